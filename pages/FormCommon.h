// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formCommon;
}

// The unit's general settings: object number, position thresholds, route
// smoothing, the points interval and the 3D-fix filter.
class TformCommon : public TformIncl {
    Q_OBJECT

  public:
    explicit TformCommon(QWidget* parent = nullptr);
    ~TformCommon() override;

    // Base load, then the points-interval switch (key PointsInterval, only
    // ever set by editing the file) shows or hides the field.
    void LoadFromIni(const TIniFile& ini) override;
    void SaveToIni(TIniFile& ini) override;
    // The 3D-fix filter exists on units newer than build 42.
    void SetupForUnit(const TController& controller) override;
    // Shows or hides the points interval, as the switch in a file does
    // (t3cli's --points-interval).
    void ShowPointsInterval(bool on);

  protected:
    void Retranslate() override;

  private:
    // The interval is a byte: more than 255 becomes 255, no number 0.
    void ClampPointsInterval();

    std::unique_ptr<Ui::formCommon> ui_;
};
