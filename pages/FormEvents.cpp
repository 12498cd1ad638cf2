// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormEvents.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <array>
#include <tuple>

#include "device/DevConstants.h"
#include "device/EventCodecs.h"
#include "device/FirmwareGate.h"
#include "pages/ChannelIcons.h"
#include "pages/ControlKinds.h"
#include "pages/PageHost.h"
#include "pages/TypingLimit.h"
#include "session/Controller.h"
#include "session/PageRules.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"
#include "ui_FormEvents.h"

namespace {

// Connects the controls of the events and modes page to rules that know no widgets: it gathers
// texts and button states, calls the rule and writes the result back. A load from a file ends by
// running ChannelRule and ModeRule, so the controls agree with the values just read. After a
// connection SetupForUnit has to come before ShowUnitMode, which does nothing until unitHasModes_
// is set. Pressing a sleep button leads through ModeChange, which may ask for confirmation, posts
// a command to the host and holds the page in a nested event loop for a while.
QString ConfirmCaption() {
    return TformEvents::tr("Подтверждение");
}
QString WarningCaption() {
    return TformEvents::tr("Предупреждение");
}

// The caption the engine knows the channel by (kept with the item) and
// shows translated.
QString ChannelCaption(int kind) {
    // Kinds count from 1 and the table from 0: kind 1 reads entry 0. A kind of 0 would wrap to a
    // huge index.
    const std::string_view name = DevConst::AlarmChannelNames[static_cast<std::size_t>(kind - 1)];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// What a masked field holds for the page rules: as shown while the user
// types in it (a blank for each position not filled), as set otherwise.
std::string FieldText(const QLineEdit* field) {
    // setText() clears the modified flag, so after PutFieldText the field is read through text(),
    // without mask blanks, until the user edits it again.
    return (field->isModified() ? field->displayText() : field->text()).toStdString();
}

// Writes a normalised text back; the cursor stays where the user typed.
void PutFieldText(QLineEdit* field, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // Leaving equal text alone keeps the undo history and the modified flag, which setText() would
    // reset, and stops the change handlers from calling each other without end.
    if (field->displayText() == value)
        return;
    const int cursor = field->cursorPosition();
    field->setText(value);
    // setText() moves the cursor to the end, which would interrupt typing in the middle of a
    // field.
    field->setCursorPosition(cursor);
}

// Room for `digits` digits and the frame, whatever the font.
void FitToDigits(QLineEdit* field, int digits) {
    const QFontMetrics fm(field->font());
    // One digit more than asked for, plus 12 pixels: a field of two digits gets the width of three
    // zeros plus 12.
    field->setFixedWidth(fm.horizontalAdvance(QString(digits + 1, QLatin1Char('0'))) + 12);
}

}  // namespace

TformEvents::TformEvents(QWidget* parent)
    : TformIncl(parent), ui_(std::make_unique<Ui::formEvents>()) {
    ui_->setupUi(this);
    // The alarm numbers' length limits typing only: a longer stored number stays whole.
    LimitTypingByProperty(this);
    // The index is the mode number less one; SelectedMode and ShowUnitMode count on this order.
    modes_ = {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3, ui_->RadioButton4,
              ui_->RadioButton5};
    // The order must match TButtons: PressedButtons, SetPressed and the index from
    // SleepButtonOfAnswer all go by position.
    sleepButtons_ = {ui_->btnDontsleep00, ui_->btnDontsleep0F, ui_->btnDontsleepFF,
                     ui_->btnDontsleepF0};
    // The S field stands first and holds the days; NormalisePeriod and ConfirmSleep pass the
    // fields on by position.
    gprsPeriod_ = {ui_->etPeriodgsmS, ui_->etPeriodgsmH, ui_->etPeriodgsmM};
    fixPeriod_ = {ui_->etPeriodgpsS, ui_->etPeriodgpsH, ui_->etPeriodgpsM};
    for (int kind = 1; kind <= 5; ++kind)
        channelIcons_[static_cast<std::size_t>(kind - 1)] = t3channelicons::ForKind(kind);

    for (QLineEdit* field : gprsPeriod_)
        FitToDigits(field, 2);
    for (QLineEdit* field : fixPeriod_)
        FitToDigits(field, 2);
    FitToDigits(ui_->meGPRSTime, 4);

    // As the form describes them: no Orbisk SMS until a unit offers it.
    FillChannels(ui_->cb1, {1, 2, 3, 4}, 0);
    FillChannels(ui_->cb2, {1, 2, 3, 4}, 0);

    for (QRadioButton* mode : modes_)
        OnBecomeChecked(mode, this, [this] { ModeRule(); });
    // A label has no signal for a plain click, so its mouse events are watched in eventFilter.
    ui_->lbrb5->installEventFilter(this);
    for (QAbstractButton* button : sleepButtons_)
        OnPress(button, this, [this] { ModeChange(); });
    for (QLineEdit* field : gprsPeriod_)
        OnTextChange(field, this, [this] { NormalisePeriod(gprsPeriod_); });
    for (QLineEdit* field : fixPeriod_)
        OnTextChange(field, this, [this] { NormalisePeriod(fixPeriod_); });
    OnTextChange(ui_->meGPRSTime, this, [this] { ClampOnlineTime(); });
    OnUserSelect(ui_->cb1, this, [this] { OnChannelChange(); });
    OnUserSelect(ui_->cb2, this, [this] { OnChannelChange(); });
}

TformEvents::~TformEvents() = default;

// ---------------------------------------------------------------------------
// The five operations

void TformEvents::ClearMarks() {
    TformIncl::ClearMarks();
    // The unit takes a blank number with "not used" as no number.
    const std::pair<QLineEdit*, QComboBox*> phones[] = {{ui_->etPhone1, ui_->cb1},
                                                        {ui_->etPhone2, ui_->cb2}};
    for (const auto& [phone, channel] : phones) {
        // Spaces alone count as blank. A phone with a number keeps its channel.
        if (!phone->text().trimmed().isEmpty())
            continue;
        channel->setCurrentIndex(0);
        phone->setText(QStringLiteral(" "));
    }
}

void TformEvents::LoadFromIni(const TIniFile& ini) {
    TformIncl::LoadFromIni(ini);
    // A missing switch counts as offered, so a file without these keys offers kinds 1 to 4.
    for (int kind = 1; kind <= 5; ++kind)
        offeredKinds_[static_cast<std::size_t>(kind - 1)] =
            ini.ReadBool(Section(), QStringLiteral("l_vis%1").arg(kind), true);
    // Only a connected unit can say whether it takes Orbisk SMS.
    offeredKinds_[4] = false;
    // The base load has already restored the boxes and the SMS switch, which this rule takes as
    // input for rebuilding the lists.
    ChannelRule(GprsOn());
    // Noted before the button changes, because RuleNote later needs to know that the file asked
    // for another mode. With mode 4 in the file, the flag is set and mode 1 gets checked.
    modeFromFileDropped_ = SelectedMode() >= 3;
    if (modeFromFileDropped_)
        modes_[0]->setChecked(true);
    // Run in any case: if the load leaves the same button checked, no change of state would
    // trigger the rule.
    ModeRule();
}

void TformEvents::SaveToIni(TIniFile& ini) {
    TformIncl::SaveToIni(ini);
    for (int kind = 1; kind <= 5; ++kind)
        ini.WriteBool(Section(), QStringLiteral("l_vis%1").arg(kind),
                      offeredKinds_[static_cast<std::size_t>(kind - 1)]);
}

std::vector<TValueProblem> TformEvents::CheckIni(const TIniFile& ini) {
    std::vector<TValueProblem> out = TformIncl::CheckIni(ini);
    for (int kind = 1; kind <= 5; ++kind) {
        const QString key = QStringLiteral("l_vis%1").arg(kind);
        // A missing key is no problem, since LoadFromIni has a default for it.
        if (!ini.ValueExists(Section(), key))
            continue;
        const QString value = ini.ReadString(Section(), key, QString());
        bool ok = false;
        // Just the success flag matters: 7 passes as a whole number, while "yes" or an empty value
        // is reported.
        value.trimmed().toInt(&ok);
        if (!ok)
            out.push_back({Section(), key, value, QStringLiteral("is no whole number (1 or 0)")});
    }
    return out;
}

QString TformEvents::SettingCaption(const QString& section, const QString& key) const {
    if (section.compare(Section(), Qt::CaseInsensitive) != 0)
        return TformIncl::SettingCaption(section, key);
    // These labels stand beside their controls rather than naming them as buddies.
    const std::pair<const QWidget*, const QLabel*> beside[] = {
        {ui_->RadioButton1, ui_->lbrb1},          {ui_->RadioButton2, ui_->lbrb2},
        {ui_->RadioButton3, ui_->lbrb3},          {ui_->RadioButton4, ui_->lbrb4},
        {ui_->RadioButton5, ui_->lbrb5},          {ui_->cbTimeBtn, ui_->lbTimeBtn},
        {ui_->cbActivetime, ui_->lbetActivetime}, {ui_->meGPRSTime, ui_->lbGPRSTime},
        {ui_->cbSendSMS, ui_->lbSendSMS}};
    // Settings keys are the object names of the controls, so renaming a control in the form also
    // changes its key.
    for (const auto& [control, label] : beside)
        if (key == control->objectName())
            return CleanCaption(label->text());
    if (key == ui_->cbFS->objectName())
        return InGroup(ui_->cbFS, CleanCaption(ui_->lbFS->text()));
    // A period's three fields: the period's label and the field's own tip.
    const std::pair<const QLabel*, std::array<const QLineEdit*, 3>> periods[] = {
        {ui_->lbetPeriodgsm, {ui_->etPeriodgsmS, ui_->etPeriodgsmH, ui_->etPeriodgsmM}},
        {ui_->lbetPeriodgps, {ui_->etPeriodgpsS, ui_->etPeriodgpsH, ui_->etPeriodgpsM}}};
    for (const auto& [label, fields] : periods)
        for (const QLineEdit* field : fields)
            if (key == field->objectName())
                return CleanCaption(label->text()) + QStringLiteral(": ") +
                       CleanCaption(field->toolTip());
    const std::tuple<const QLineEdit*, const QComboBox*, const QLabel*> phones[] = {
        {ui_->etPhone1, ui_->cb1, ui_->lbp1}, {ui_->etPhone2, ui_->cb2, ui_->lbp2}};
    for (const auto& [phone, channel, label] : phones) {
        const QString number = InGroup(phone, CleanCaption(label->text()));
        if (key == phone->objectName())
            return number;
        if (key == channel->objectName())
            return tr("%1, канал").arg(number);
    }
    // Controls without a label in the tables above get their caption from the base class.
    return TformIncl::SettingCaption(section, key);
}

QString TformEvents::RuleNote(const QString& section, const QString& key, const QString&,
                              const QString& made) const {
    if (section.compare(Section(), Qt::CaseInsensitive) != 0)
        return {};
    // The note goes to whichever mode key is asked about, because falling back from mode 4 to mode
    // 1 changes the values of both buttons.
    for (const QRadioButton* mode : modes_)
        if (key == mode->objectName() && modeFromFileDropped_)
            return QStringLiteral(
                "a settings file does not select modes 3 to 5, so mode 1 was "
                "sent");
    const std::pair<const QLineEdit*, const QComboBox*> phones[] = {{ui_->etPhone1, ui_->cb1},
                                                                    {ui_->etPhone2, ui_->cb2}};
    for (const auto& [phone, channel] : phones) {
        if (key != channel->objectName())
            continue;
        // This case is tested first because ClearMarks resets the channel of a blank phone
        // whatever the GPRS switch says. The list rule explains the remaining differences.
        if (phone->text().trimmed().isEmpty() && channel->currentIndex() == 0)
            return QStringLiteral("alarm number %1 is not set, so its channel was sent as not used")
                .arg(phone == ui_->etPhone1 ? 1 : 2);
        return QStringLiteral("the alarm channel lists follow the GPRS switch, so item %1 was sent")
            .arg(made.trimmed());
    }
    if (key == ui_->cbSendSMS->objectName()) {
        // The two notes cover SMS sent on with GPRS on, and sent off with GPRS off; the other two
        // combinations get none.
        const bool on = made.trimmed() == QLatin1String("1");
        if (GprsOn() && on)
            return QStringLiteral(
                "with GPRS on, an alarm channel in use goes out by SMS, so it "
                "was sent on");
        if (!GprsOn() && !on)
            return QStringLiteral("SMS in GPRS is for GPRS only, so it was sent off");
    }
    return {};
}

void TformEvents::LoadDefaults() {
    TformIncl::LoadDefaults();
    // The lists are rebuilt first, because FillChannels makes its own selection at the end and
    // would override the index 0 set below.
    ChannelRule(GprsOn());
    ui_->cb1->setCurrentIndex(0);
    ui_->cb2->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------
// After a connection

void TformEvents::SetupForUnit(const TController& controller) {
    const bool batteryAndModes34 = controller.NewerThan(DevGate::BatteryFlagAndModes34);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lbFS, ui_->cbFS, ui_->lbrb3, ui_->RadioButton3, ui_->lbrb4, ui_->RadioButton4})
        w->setVisible(batteryAndModes34);
    // A mode whose button has just been hidden must not stay selected, as the user could not see
    // it: 3 or 4 becomes 1.
    if (!batteryAndModes34 && (ui_->RadioButton3->isChecked() || ui_->RadioButton4->isChecked()))
        modes_[0]->setChecked(true);

    const bool holdTime = controller.NewerThan(DevGate::Presstime);
    ui_->lbTimeBtn->setVisible(holdTime);
    ui_->cbTimeBtn->setVisible(holdTime);

    // Kept in a member because ShowUnitMode, called later, depends on it.
    unitHasModes_ = controller.NewerThan(DevGate::Modes);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lbrb5,          ui_->RadioButton5,  ui_->lbetPeriodgsm,  ui_->etPeriodgsmS,
             ui_->lbColonGsm1,    ui_->etPeriodgsmH,  ui_->lbColonGsm2,    ui_->etPeriodgsmM,
             ui_->lbetPeriodgps,  ui_->etPeriodgpsS,  ui_->lbColonGps1,    ui_->etPeriodgpsH,
             ui_->lbColonGps2,    ui_->etPeriodgpsM,  ui_->lbetActivetime, ui_->cbActivetime,
             ui_->lbGPRSTime,     ui_->meGPRSTime,    ui_->gbSleepMode,    ui_->btnDontsleep0F,
             ui_->btnDontsleepFF, ui_->btnDontsleepF0})
        w->setVisible(unitHasModes_);
    // Set only by the mode the unit reports or by a settings file, never by hand.
    ui_->btnDontsleep00->setVisible(false);

    // Replaces the false that LoadFromIni put here. The lists do not follow the flag by
    // themselves, so ChannelRule has to run after it.
    offeredKinds_[4] = controller.NewerThan(DevGate::OrbiskSms);
    ChannelRule(GprsOn());
}

void TformEvents::ShowUnitMode(int mode, QString sleepCode) {
    // Without sleep modes, with mode 0 or with an empty code there is nothing to show, and the
    // buttons keep what they had.
    if (!unitHasModes_ || mode == 0 || sleepCode.isEmpty())
        return;
    // A mode byte above 04 names no mode of the page: none is shown, and a
    // write then sends no mode either.
    for (std::size_t i = 0; i < modes_.size(); ++i)
        SetButtonChecked(modes_[i], static_cast<int>(i) + 1 == mode);
    // The result is used directly as an index, so it has to lie in 0 to 3.
    const int button = SleepButtonOfAnswer(sleepCode.toStdString());
    sleepButtons_[static_cast<std::size_t>(button)]->setChecked(true);
    // Comes last because the rule reads both the selected mode and the pressed sleep button.
    ModeRule();
}

// ---------------------------------------------------------------------------
// Rules

void TformEvents::ModeRule() {
    // The whole decision is made from three inputs: the mode (0 if none is checked), the four
    // sleep buttons and the GPRS switch. The lines below just carry it over to the widgets.
    const TModeEnabling e = ModeRuleStates(SelectedMode(), PressedButtons(), GprsOn());
    ui_->lbTimeBtn->setEnabled(e.TimeBtn);
    ui_->cbTimeBtn->setEnabled(e.TimeBtn);
    ui_->lbetPeriodgsm->setEnabled(e.GprsPeriod);
    for (QLineEdit* field : gprsPeriod_)
        field->setEnabled(e.GprsPeriod);
    ui_->lbetPeriodgps->setEnabled(e.FixPeriod);
    for (QLineEdit* field : fixPeriod_)
        field->setEnabled(e.FixPeriod);
    for (QWidget* colon : {ui_->lbColonGsm1, ui_->lbColonGsm2, ui_->lbColonGps1, ui_->lbColonGps2})
        colon->setEnabled(e.Colons);
    SetModeButtonsEnabled(e.ModeButtons);
    ui_->lbetActivetime->setEnabled(e.ActiveTime);
    ui_->cbActivetime->setEnabled(e.ActiveTime);
    ui_->lbGPRSTime->setEnabled(e.OnlineTime);
    ui_->meGPRSTime->setEnabled(e.OnlineTime);
    if (!e.Mode5)
        return;
    // This snapshot, taken in mode 5, is what ModeChange compares a new press with and returns to
    // when the user refuses. Running the rule between a press and that comparison would lose the
    // old state.
    prevButtonStates_ = PressedButtons();
    NormalisePeriod(fixPeriod_);
}

void TformEvents::ChannelRule(bool gprsOn) {
    // Passes the untranslated caption kept with the item, so the rule works the same in every
    // interface language. A box without a selection gives an empty string.
    auto caption = [](const QComboBox* box) {
        return box->currentIndex() >= 0 ? ItemSourceText(box, box->currentIndex()).toStdString()
                                        : std::string();
    };
    // The leading :: calls the free function; the member of the same name would hide it.
    // Everything is read before the first box is refilled, since refilling clears the old
    // selection.
    const TChannelLists lists =
        ::ChannelRule(offeredKinds_, gprsOn, caption(ui_->cb1), ui_->cb1->currentIndex(),
                      caption(ui_->cb2), ui_->cb2->currentIndex(), ui_->cbSendSMS->isChecked());
    ui_->gbSMS->setVisible(lists.SmsGroupVisible);
    ui_->cbSendSMS->setChecked(lists.SendSms);
    FillChannels(ui_->cb1, lists.Kinds, lists.Item1);
    FillChannels(ui_->cb2, lists.Kinds, lists.Item2);
}

void TformEvents::NormalisePeriod(const std::array<QLineEdit*, 3>& fields) {
    // Writing one field back changes it again: the first pass does it all.
    if (normalising_)
        return;
    normalising_ = true;
    // All three texts are read before one is written, so the rule judges a single consistent
    // period and not a half-updated one.
    const TPeriodTexts p =
        ::NormalisePeriod({FieldText(fields[0]), FieldText(fields[1]), FieldText(fields[2])});
    PutFieldText(fields[1], p.Hours);
    PutFieldText(fields[2], p.Minutes);
    PutFieldText(fields[0], p.Days);
    normalising_ = false;
}

void TformEvents::ClampOnlineTime() {
    // Writing the text may call this handler again. That ends as soon as clamping leaves the text
    // as it is, because PutFieldText then writes nothing.
    PutFieldText(ui_->meGPRSTime, ::ClampOnlineTime(FieldText(ui_->meGPRSTime)));
}

void TformEvents::OnChannelChange() {
    // Over GPRS an alarm reaches the first number by SMS only.
    if (GprsOn() && ui_->cb1->currentIndex() > 0)
        ui_->cbSendSMS->setChecked(true);
}

// ---------------------------------------------------------------------------
// The sleep-mode buttons

void TformEvents::ModeChange() {
    // Copied right away, because ModeRule overwrites the member when TRestore runs.
    const TButtons before = prevButtonStates_;
    const TButtons now = PressedButtons();
    // Keeps a second press from starting another change while the dialogs or the wait run their
    // event loops.
    SetModeButtonsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever happens below, the buttons come back under the mode rule.
    struct TRestore {
        TformEvents* page;
        // Runs on each way out: no session, a refused question or a posted command.
        ~TRestore() {
            // Input held back during WaitForWorker is not discarded by Qt but delivered at the
            // next chance. Delivering it here, while the buttons are still disabled, keeps such
            // clicks from starting another mode change.
            QCoreApplication::processEvents();
            // Enabled first, so that ModeRule has the last word and can disable them again for the
            // current mode.
            page->SetModeButtonsEnabled(true);
            page->ModeRule();
            QApplication::restoreOverrideCursor();
        }
    } restore{this};

    TPageHost* host = Host();
    // Without a running session no command is posted, and the new button state simply stays on the
    // page.
    if (!host || !host->SessionRunning())
        return;
    if (SleepModeNeedsConfirmation(before, now)) {
        if (!ConfirmSleep()) {
            // Has to happen before the return: the ModeRule call in TRestore then records the old
            // buttons as the state to compare with next time.
            SetPressed(before);
            return;
        }
        // Redraws at once the area the dialogs covered, before the wait starts.
        repaint();
    }
    // Posting does not wait for the command to run, hence the pause that follows.
    host->PostCommand(cmdSleepMode);
    WaitForWorker();
}

bool TformEvents::ConfirmSleep() {
    // Host() is not tested here; ModeChange has already made sure there is one.
    TDialogs& dialogs = Host()->Dialogs();
    if (dialogs.Question(this, tr("Вы уверены, что хотите перевести устройство в спящий режим?"),
                         ConfirmCaption(),
                         TDialogs::Yes | TDialogs::No | TDialogs::Cancel) != TDialogs::Yes)
        return false;
    // The second question names the period from the GPRS fields, as they stand now. The text is
    // built untranslated and goes through Shown for display.
    const std::string period = GprsPeriodText(
        {FieldText(gprsPeriod_[0]), FieldText(gprsPeriod_[1]), FieldText(gprsPeriod_[2])});
    if (dialogs.Question(
            this,
            tr("ВНИМАНИЕ! Устройство не будет доступно в течение %1 !").arg(t3text::Shown(period)),
            WarningCaption(), TDialogs::Ok | TDialogs::Cancel) != TDialogs::Ok)
        return false;
    // The last of three questions. An answer other than Yes, or OK for the second, ends the chain
    // with false, and closing a dialog counts as a refusal if it gives Cancel.
    return dialogs.Question(this, tr("Вы уверены?"), ConfirmCaption(),
                            TDialogs::Yes | TDialogs::No | TDialogs::Cancel) == TDialogs::Yes;
}

void TformEvents::WaitForWorker() {
    // The worker reads the buttons when it picks the command up; the window
    // keeps drawing and draining meanwhile, but takes no input.
    QEventLoop loop;
    // The wait ends by the clock, not by a reply from the worker: 1000 ms unless
    // SetSleepCommandWait has changed it. With the loop as context, the timer cannot call it after
    // it is gone.
    QTimer::singleShot(sleepCommandWaitMs_, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TformEvents::eventFilter(QObject* watched, QEvent* event) {
    // A click on the mode 5 label runs the mode rule without selecting mode 5.
    if (watched == ui_->lbrb5 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Counts as a click if the left button is released over the label; dragging off it before
        // letting go does nothing.
        if (mouse->button() == Qt::LeftButton &&
            ui_->lbrb5->rect().contains(mouse->position().toPoint()))
            ModeRule();
    }
    // The event is passed on, so the label still handles it as usual.
    return TformIncl::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Helpers

bool TformEvents::GprsOn() const {
    TPageHost* host = Host();
    // No host, no GPRS page or no such check box all count as GPRS off. The box is found by object
    // name, so renaming it in that form would silently turn this into a constant false.
    TformIncl* gprs = host ? host->Page(QString::fromLatin1(t3target::PageGprs)) : nullptr;
    const QCheckBox* box = gprs ? gprs->findChild<QCheckBox*>(QStringLiteral("cbGPRS")) : nullptr;
    return box && box->isChecked();
}

int TformEvents::SelectedMode() const {
    // Stays 0 if no button is checked, which ShowUnitMode can bring about.
    int selected = 0;
    for (int mode = 1; mode <= 5; ++mode)
        if (modes_[static_cast<std::size_t>(mode - 1)]->isChecked())
            selected = mode;
    return selected;
}

TformEvents::TButtons TformEvents::PressedButtons() const {
    TButtons pressed{};
    for (std::size_t i = 0; i < pressed.size(); ++i)
        pressed[i] = sleepButtons_[i]->isChecked();
    return pressed;
}

void TformEvents::SetPressed(const TButtons& pressed) {
    // Exclusive, one button always down: lift the rule while setting all four.
    ui_->bgSleepMode->setExclusive(false);
    // A group under its exclusive rule refuses to uncheck its checked button, so the starting
    // state of prevButtonStates_, with all four up, could not be restored otherwise.
    for (std::size_t i = 0; i < pressed.size(); ++i)
        sleepButtons_[i]->setChecked(pressed[i]);
    ui_->bgSleepMode->setExclusive(true);
}

void TformEvents::SetModeButtonsEnabled(bool on) {
    for (QAbstractButton* button : sleepButtons_)
        button->setEnabled(on);
}

void TformEvents::FillChannels(QComboBox* box, const std::vector<int>& kinds, int selected) {
    // Clearing also drops the selection, so callers pass the wanted index and it is set again once
    // the list is full.
    box->clear();
    for (int kind : kinds) {
        const QString caption = ChannelCaption(kind);
        box->addItem(channelIcons_[static_cast<std::size_t>(kind - 1)], t3text::Shown(caption));
        // The item shows the translated caption and keeps the source one under ItemSourceRole,
        // which ChannelRule and Retranslate read back.
        box->setItemData(box->count() - 1, caption, ItemSourceRole);
    }
    // An index outside the new list selects nothing: with four items, 3 picks the last one and 4
    // gives -1.
    box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}

void TformEvents::Retranslate() {
    ui_->retranslateUi(this);
    // Replaces just the visible text, so the selection, the icon and the source caption survive a
    // change of language without rebuilding the lists.
    for (QComboBox* box : {ui_->cb1, ui_->cb2})
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, t3text::Shown(ItemSourceText(box, i)));
}
