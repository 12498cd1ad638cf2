// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "pages/PageBase.h"

class QLineEdit;
class QTimer;
struct TAlmanacInfo;

namespace Ui {
class formGPS;
}

// The GPS receiver's almanac and ephemeris: saved from the unit into a text
// file and loaded from such a file into the unit. The page tree offers it
// only for units that have the receiver's pass-through, and only where
// current.ini allows it (GPSfix/SL_AlEh = 1).
class TformGPS : public TformIncl {
    Q_OBJECT

  public:
    explicit TformGPS(QWidget* parent = nullptr);
    ~TformGPS() override;

    bool ShownInTree() const override { return inTree_; }
    // Decides the tree entry; a page that leaves the tree hands the front
    // to the engineering phones page.
    void SetupForUnit(const TController& controller) override;

  protected:
    void Retranslate() override;

  private:
    void ChooseFile(QLineEdit* edit, bool forSaving);
    // The folder of the file chosen last, else of the field's file, else home.
    QString StartFolder(const QLineEdit* edit) const;
    void Post(std::uint8_t code);
    // What the file in etLoad holds, under it: the almanac's week, reference time and age,
    // its satellites, the ephemeris; in red what speaks against loading it.
    void ShowAlmanacInfo();
    // Before a load: an old almanac asks, too few healthy satellites warn. False when the
    // user said no.
    bool ConfirmLoad();

    std::unique_ptr<Ui::formGPS> ui_;
    bool inTree_ = false;
    QString lastFolder_;
    QTimer* infoTimer_ = nullptr;  // the file is judged once typing pauses
};
