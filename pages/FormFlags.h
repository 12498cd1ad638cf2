// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formFlags;
}

// The unit's raised event flags as round indicators under a header, and the
// button that resets them in the unit. Nothing here is saved or written.
class TformFlags : public TformIncl {
    Q_OBJECT

  public:
    explicit TformFlags(QWidget* parent = nullptr);
    ~TformFlags() override;

    // Base clear, then every indicator white until the unit colours it.
    void ClearValues() override;
    // The battery column exists on units newer than build 26.
    void SetupForUnit(const TController& controller) override;

  protected:
    void Retranslate() override;

  private:
    void WhitenIndicators();
    void ShowBatteryColumn(bool on);
    // The header's columns and the indicators' cells under them.
    void SetColumnWidth(int column, int width);
    void OnReset();

    std::unique_ptr<Ui::formFlags> ui_;
};
