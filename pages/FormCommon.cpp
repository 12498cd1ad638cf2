// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormCommon.h"

#include "device/FirmwareGate.h"
#include "pages/ControlKinds.h"
#include "pages/InputController.h"
#include "pages/TypingLimit.h"
#include "session/Controller.h"
#include "ui/IniFile.h"
#include "ui_FormCommon.h"

namespace {

// Runs the general settings page on top of the TformIncl load and save. The points-interval field
// has no separate flag: whether its label is hidden is the state, set from the settings file on
// load and written back on save. The 3D-fix controls start hidden until SetupForUnit finds a unit
// that has them.
const QString PointsIntervalKey = QStringLiteral("PointsInterval");
constexpr int PointsIntervalMax = 255;

}  // namespace

TformCommon::TformCommon(QWidget* parent)
    : TformIncl(parent), ui_(std::make_unique<Ui::formCommon>()) {
    ui_->setupUi(this);
    LimitTypingByProperty(this);
    TInputController::DigitKeyFilter(ui_->etPI);
    OnTextChange(ui_->etPI, this, [this] { ClampPointsInterval(); });
    ShowPointsInterval(false);
    ui_->lbFixTrid->hide();
    ui_->cbFixtrid->hide();
}

TformCommon::~TformCommon() = default;

void TformCommon::LoadFromIni(const TIniFile& ini) {
    TformIncl::LoadFromIni(ini);
    ShowPointsInterval(ini.ReadString(Section(), PointsIntervalKey, QString()) ==
                       QLatin1String("1"));
}

void TformCommon::SaveToIni(TIniFile& ini) {
    TformIncl::SaveToIni(ini);
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the page is off screen, and a save would then lose the switch.
    ini.WriteString(Section(), PointsIntervalKey,
                    ui_->lbPI->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
}

void TformCommon::SetupForUnit(const TController& controller) {
    const bool fixtrid = controller.NewerThan(DevGate::Fixtrid);
    ui_->lbFixTrid->setVisible(fixtrid);
    ui_->cbFixtrid->setVisible(fixtrid);
}

void TformCommon::ShowPointsInterval(bool on) {
    ui_->lbPI->setVisible(on);
    ui_->etPI->setVisible(on);
}

void TformCommon::ClampPointsInterval() {
    bool ok = false;
    const int value = ui_->etPI->text().toInt(&ok);
    // Empty text fails the conversion and becomes 0; 300 becomes 255. Both results pass this check
    // unchanged, so writing them back cannot loop.
    if (!ok)
        ui_->etPI->setText(QStringLiteral("0"));
    else if (value > PointsIntervalMax)
        ui_->etPI->setText(QString::number(PointsIntervalMax));
}

void TformCommon::Retranslate() {
    ui_->retranslateUi(this);
}
