// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <array>
#include <memory>
#include <vector>

#include "pages/PageBase.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace Ui {
class formEvents;
}

// The events and modes page: which input events write history and raise
// flags, the operating mode with its timing, the sleep-mode buttons, and the
// two alarm phones with their channels. The rules that need no widget are in
// session/PageRules.h; this class applies them to its controls.
class TformEvents : public TformIncl {
    Q_OBJECT

  public:
    explicit TformEvents(QWidget* parent = nullptr);
    ~TformEvents() override;

    // Blank alarm phones are sent as a single blank with "not used".
    void ClearMarks() override;
    // Also the offered channel kinds ("l_vis1".."l_vis5"); modes 3 to 5 fall
    // back to mode 1 until a unit shows which it has.
    void LoadFromIni(const TIniFile& ini) override;
    void SaveToIni(TIniFile& ini) override;
    // Also the switches of the offered channel kinds.
    std::vector<TValueProblem> CheckIni(const TIniFile& ini) override;
    // Modes 3 to 5 from a file, the alarm channels and SMS under the GPRS
    // switch, a blank alarm number's channel.
    QString RuleNote(const QString& section, const QString& key, const QString& given,
                     const QString& made) const override;
    // The labels beside the modes, the period fields and the alarm phones.
    QString SettingCaption(const QString& section, const QString& key) const override;
    void LoadDefaults() override;
    // Shows the controls the unit's build has and offers the Orbisk SMS kind.
    void SetupForUnit(const TController& controller) override;

    // Enables the controls that belong to the selected operating mode.
    Q_INVOKABLE void ModeRule();
    // Rebuilds both alarm channel lists for the GPRS switch given; the GPRS
    // page calls it whenever its switch changes.
    Q_INVOKABLE void ChannelRule(bool gprsOn);
    // The operating mode and sleep code read at connection; called by the
    // window after the set-up. Only units that have the sleep modes.
    Q_INVOKABLE void ShowUnitMode(int mode, QString sleepCode);

    // Kinds 1 to 5 at indexes 0 to 4: which the channel lists offer.
    const std::array<bool, 5>& OfferedKinds() const { return offeredKinds_; }
    // How long the window thread waits after posting the sleep-mode command,
    // so the worker reads the buttons before anything changes them.
    void SetSleepCommandWait(int milliseconds) { sleepCommandWaitMs_ = milliseconds; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void Retranslate() override;

  private:
    using TButtons = std::array<bool, 4>;  // 00, 0F, FF, F0

    void ModeChange();
    bool ConfirmSleep();
    void WaitForWorker();
    void NormalisePeriod(const std::array<QLineEdit*, 3>& fields);
    void ClampOnlineTime();
    void OnChannelChange();
    bool GprsOn() const;
    int SelectedMode() const;
    TButtons PressedButtons() const;
    void SetPressed(const TButtons& pressed);
    void SetModeButtonsEnabled(bool on);
    void FillChannels(QComboBox* box, const std::vector<int>& kinds, int selected);

    std::unique_ptr<Ui::formEvents> ui_;
    std::array<QRadioButton*, 5> modes_{};
    std::array<QAbstractButton*, 4> sleepButtons_{};  // in the order of TButtons
    std::array<QLineEdit*, 3> gprsPeriod_{};          // days, hours, minutes
    std::array<QLineEdit*, 3> fixPeriod_{};
    std::array<QIcon, 5> channelIcons_;

    std::array<bool, 5> offeredKinds_{true, true, true, true, true};
    TButtons prevButtonStates_{false, false, false, false};
    bool unitHasModes_ = false;         // the connected unit has mode 5 and the sleep modes
    bool modeFromFileDropped_ = false;  // the last load fell back from mode 3 to 5 to mode 1
    bool normalising_ = false;
    int sleepCommandWaitMs_ = 1000;
};
