// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The events and modes page on real widgets: its controls as the form
// describes them, the set-up by firmware build and the unit's mode, the mode
// rule, the sleep-mode buttons with their questions, the period and on-line
// time rules, the alarm channel lists, and its settings-file operations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "EventsPageFixture.h"
#include "ui/IniFile.h"

namespace {

// Works the events page through its real widgets and checks what each action leaves shown,
// enabled, selected, saved or posted. EventsPage holds the set of pages and finds controls by
// object name; its Setup gives the page a unit of a chosen build, which decides the controls and
// channel kinds on offer, so tests of newer features call it first. The sleep-button tests move
// the pages to a host that records commands and answers the questions from a script. The settings
// tests handle the GPRS page before this one, because the channel lists depend on its switch.
const QString NotUsed = QStringLiteral("Номер не используется");
const QString GsmData = QStringLiteral("Цифровой канал GSM");
const QString Sms = QStringLiteral("SMS");
const QString Voice = QStringLiteral("Голосовой звонок");
const QString Orbisk = QStringLiteral("SMS в формате Orbisk");

// Pressed reports the buttons in this order. The first one stays hidden on the page but can still
// be pressed by code.
const char* const SleepButtons[] = {"btnDontsleep00", "btnDontsleep0F", "btnDontsleepFF",
                                    "btnDontsleepF0"};

class EventsPage : public ::testing::Test {
  protected:
    // A wait of 0 keeps a click that posts a command from holding up the test; the one test about
    // the wait sets its own.
    EventsPage() : page(f.Get<TformEvents>("formEvents")) { page->SetSleepCommandWait(0); }

    // Control throws when no child has this name and type, so a misspelt name ends the test with a
    // message instead of a null pointer.
    template <class T = QWidget>
    T* C(const char* name) {
        return Control<T>(page, name);
    }
    QAbstractButton* Button(const char* name) { return C<QAbstractButton>(name); }

    void Setup(int build) {
        // The unit is gone when Setup returns, so the tests see what SetupForUnit has already
        // applied to the page.
        TOfflineUnit unit(build);
        page->SetupForUnit(unit.controller);
    }
    // Mode 5 on a unit that has it, with this sleep button pressed.
    void Mode5(const char* button) {
        Setup(82);
        C<QRadioButton>("RadioButton5")->setChecked(true);
        Button(button)->setChecked(true);
        // setChecked does not emit clicked, so the rule is run by hand to bring the enabled states
        // in line with the button.
        page->ModeRule();
    }
    // Joins the names of all pressed buttons, so two down at once give two names and fail a
    // comparison with one. With none down the result is empty.
    QString Pressed() {
        QString down;
        for (const char* b : SleepButtons)
            if (Button(b)->isChecked())
                down += QString::fromLatin1(b) + QLatin1Char(' ');
        return down.trimmed();
    }
    // Gives one digit per name, in the order passed: "100" means that the first control is enabled
    // and the other two are not. A control inside a disabled parent counts as disabled too.
    QString Enabled(std::initializer_list<const char*> names) {
        QString s;
        for (const char* n : names)
            s += C(n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    void SetGprs(bool on) { GprsSwitch(f)->setChecked(on); }

    // Must stay declared before page, whose initialiser takes the page out of it; members are
    // built in the order of declaration.
    TPageSetFixture f;
    TformEvents* page;
};

// The page as the form describes it: modes 1 and 2, "Или", the duty mode
// without constant fixing pressed, both channel lists on kinds 1 to 4; the
// controls of newer units hidden, the mode 5 fields disabled.
const char* const Fresh =
    "lbSrab label \"Срабатывание\"\n"
    "cbHS1 check off \"Вход 1\"\n"
    "cbHS2 check off \"Вход 2\"\n"
    "lbSrab2 label \"Срабатывание\"\n"
    "cbFS1 check off \"Вход 1\"\n"
    "cbFS2 check off \"Вход 2\"\n"
    "cbFS check off hidden\n"
    "lbFS label \"Батарея разряжена\" hidden\n"
    "lbrb1 label \"Режим 1\"\n"
    "RadioButton1 radio on\n"
    "lbrb2 label \"Режим 2\"\n"
    "RadioButton2 radio off\n"
    "lbrb3 label \"Режим 3\" hidden\n"
    "RadioButton3 radio off hidden\n"
    "lbrb4 label \"Режим 4\" hidden\n"
    "RadioButton4 radio off hidden\n"
    "lbrb5 label \"Режим 5\" hidden\n"
    "RadioButton5 radio off hidden\n"
    "lbTimeBtn label \"Время удержания кнопки (сек.)\" hidden\n"
    "cbTimeBtn combo #0 \"1\" hidden\n"
    "lbetPeriodgsm label \"Период выхода устройства в GPRS (сут:чч:мм)\" hidden disabled\n"
    "etPeriodgsmS masked \"00\" hidden disabled\n"
    "lbColonGsm1 label \":\" hidden disabled\n"
    "etPeriodgsmH masked \"00\" hidden disabled\n"
    "lbColonGsm2 label \":\" hidden disabled\n"
    "etPeriodgsmM masked \"10\" hidden disabled\n"
    "lbetPeriodgps label \"Период фиксации координат (сут:чч:мм)\" hidden disabled\n"
    "etPeriodgpsS masked \"00\" hidden disabled\n"
    "lbColonGps1 label \":\" hidden disabled\n"
    "etPeriodgpsH masked \"00\" hidden disabled\n"
    "lbColonGps2 label \":\" hidden disabled\n"
    "etPeriodgpsM masked \"10\" hidden disabled\n"
    "lbetActivetime label \"Максимальное время для GPS фиксации\" hidden disabled\n"
    "cbActivetime combo #0 \"до фиксации\" hidden disabled\n"
    "lbGPRSTime label \"Время на связи (от 2 до 1092 мин.)\" hidden disabled\n"
    "meGPRSTime masked \"0002\" hidden disabled\n"
    "btnDontsleep00 speed up hidden disabled\n"
    "btnDontsleep0F speed up hidden disabled\n"
    "btnDontsleepFF speed up hidden disabled\n"
    "btnDontsleepF0 speed down hidden disabled\n"
    "lbp1 label \"1\"\n"
    "etPhone1 edit \"\"\n"
    "cb1 image-combo #0 \"Номер не используется\"\n"
    "lbp2 label \"2\"\n"
    "etPhone2 edit \"\"\n"
    "cb2 image-combo #0 \"Номер не используется\"\n"
    "num1rb1 radio off \"И\"\n"
    "num1rb2 radio on \"Или\"\n"
    "lbSendSMS label \"Отправлять SMS в GPRS\"\n"
    "cbSendSMS check off\n";

TEST_F(EventsPage, StartsAsTheFormDescribesIt) {
    // The dump compares names, kinds, values and states in one go, so a control added, moved or
    // renamed on the page has to be changed in Fresh as well.
    EXPECT_EQ(DumpControls(page), QString::fromUtf8(Fresh));
    EXPECT_EQ(page->objectName(), QStringLiteral("formEvents"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Настройки событий, выходов"));
    EXPECT_EQ(Items(C<QComboBox>("cb1")), (QStringList{NotUsed, GsmData, Sms, Voice}));
    EXPECT_TRUE(C<QGroupBox>("gbSMS")->isHidden());
    EXPECT_TRUE(C<QGroupBox>("gbSleepMode")->isHidden());
    // The alarm numbers: typing stops at 30, a longer stored number stays whole.
    auto* phone = C<QLineEdit>("etPhone1");
    QTest::keyClicks(phone, QString(33, QLatin1Char('7')));
    EXPECT_EQ(phone->text(), QString(30, QLatin1Char('7')));
    // QLineEdit's own maxLength would cut a text set by code too, so the limit of 30 has to act on
    // typing alone.
    phone->setText(QString(33, QLatin1Char('8')));
    EXPECT_EQ(phone->text().size(), 33);
    phone->clear();
    EXPECT_EQ(C<QComboBox>("cb1")->maxVisibleItems(), 10);
    EXPECT_EQ(Items(C<QComboBox>("cbTimeBtn")),
              (QStringList{"1", "1,5", "2", "2,5", "3", "3,5", "4", "4,5", "5"}));
    EXPECT_EQ(Items(C<QComboBox>("cbActivetime")),
              (QStringList{"до фиксации", "5 минут", "10 минут", "15 минут"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(C<QComboBox>("cb1")->itemIcon(i).isNull()) << i;
}

// ---- the set-up after a connection ----

struct GateCase {
    int build;
    // What a unit of this build must show. In the table below a flag that has come on stays on for
    // the higher builds.
    bool battery34, holdTime, modes, orbisk;
};

// Takes WithParamInterface rather than TestWithParam, because EventsPage already brings in the
// Test base and a second one would be ambiguous.
class EventsPageGates : public EventsPage, public ::testing::WithParamInterface<GateCase> {};

TEST_P(EventsPageGates, ShowTheControlsOfTheUnitsBuild) {
    const GateCase& c = GetParam();
    Setup(c.build);
    // Asks isHidden, since the page is not on screen here and isVisible would be false for
    // controls that are meant to be shown.
    auto shown = [&](const char* name) { return !C(name)->isHidden(); };
    for (const char* n : {"lbFS", "cbFS", "lbrb3", "RadioButton3", "lbrb4", "RadioButton4"})
        EXPECT_EQ(shown(n), c.battery34) << n;
    for (const char* n : {"lbTimeBtn", "cbTimeBtn"})
        EXPECT_EQ(shown(n), c.holdTime) << n;
    for (const char* n :
         {"lbrb5",          "RadioButton5",  "lbetPeriodgsm", "etPeriodgsmS",  "lbColonGsm1",
          "etPeriodgsmH",   "lbColonGsm2",   "etPeriodgsmM",  "lbetPeriodgps", "etPeriodgpsS",
          "lbColonGps1",    "etPeriodgpsH",  "lbColonGps2",   "etPeriodgpsM",  "lbetActivetime",
          "cbActivetime",   "lbGPRSTime",    "meGPRSTime",    "gbSleepMode",   "btnDontsleep0F",
          "btnDontsleepFF", "btnDontsleepF0"})
        EXPECT_EQ(shown(n), c.modes) << n;
    EXPECT_FALSE(shown("btnDontsleep00")) << "never shown";
    // Index 4 is the Orbisk kind, which also has to appear as the last entry of both lists.
    EXPECT_EQ(page->OfferedKinds()[4], c.orbisk);
    QStringList expected{NotUsed, GsmData, Sms, Voice};
    if (c.orbisk)
        expected << Orbisk;
    EXPECT_EQ(Items(C<QComboBox>("cb1")), expected);
    EXPECT_EQ(Items(C<QComboBox>("cb2")), expected);
}

// The builds stand in pairs around each limit: 26 and 27 for the battery and modes 3 and 4, 37 and
// 38 for the hold time, 57 and 58 for mode 5 and its fields, 61 and 62 for Orbisk.
INSTANTIATE_TEST_SUITE_P(Builds, EventsPageGates,
                         ::testing::Values(GateCase{26, false, false, false, false},
                                           GateCase{27, true, false, false, false},
                                           GateCase{37, true, false, false, false},
                                           GateCase{38, true, true, false, false},
                                           GateCase{57, true, true, false, false},
                                           GateCase{58, true, true, true, false},
                                           GateCase{61, true, true, true, false},
                                           GateCase{62, true, true, true, true}));

TEST_F(EventsPage, AnOlderUnitFallsBackFromModesItDoesNotHave) {
    Setup(82);
    // Build 82 has mode 4 and build 26 does not, so the second set-up has to move the selection to
    // mode 1 and not just hide the button.
    C<QRadioButton>("RadioButton4")->setChecked(true);
    Setup(26);
    EXPECT_TRUE(C<QRadioButton>("RadioButton1")->isChecked());
    // A newer shell counts as newer than every build.
    TOfflineUnit newer(0);
    // Build 0 would fail all the limits by itself, so mode 5 can be shown here just because of the
    // shell number.
    newer.controller.ShellVersion = 601;
    page->SetupForUnit(newer.controller);
    EXPECT_FALSE(C("RadioButton5")->isHidden());
}

TEST_F(EventsPage, ShowUnitModeSelectsTheModeAndTheSleepButtonByCode) {
    // FFFF selects the same button as FF, and A5, which matches none of the other codes, ends at
    // btnDontsleepF0.
    const std::pair<const char*, const char*> codes[] = {{"00", "btnDontsleep00"},
                                                         {"0F", "btnDontsleep0F"},
                                                         {"FFFF", "btnDontsleepFF"},
                                                         {"F0", "btnDontsleepF0"},
                                                         {"A5", "btnDontsleepF0"}};
    Setup(82);
    for (const auto& [code, button] : codes) {
        // Leaves mode 5 before each code, so that finding it selected afterwards is the work of
        // this call.
        C<QRadioButton>("RadioButton2")->setChecked(true);
        page->ShowUnitMode(5, QString::fromLatin1(code));
        EXPECT_TRUE(C<QRadioButton>("RadioButton5")->isChecked()) << code;
        EXPECT_EQ(Pressed(), QString::fromLatin1(button)) << code;
    }
    // The mode rule ran: mode 5 asleep without constant fixing enables the periods.
    page->ShowUnitMode(5, QStringLiteral("FF"));
    EXPECT_EQ(Enabled({"etPeriodgsmM", "etPeriodgpsM", "btnDontsleepF0", "meGPRSTime"}),
              QStringLiteral("1111"));

    // Nothing to apply: no mode known, no code read, or a unit without the modes.
    page->ShowUnitMode(0, QStringLiteral("0F"));
    // The call above has a code but no mode, this one a mode but a null code; either gap leaves
    // the page as it was.
    page->ShowUnitMode(3, QString());
    EXPECT_TRUE(C<QRadioButton>("RadioButton5")->isChecked());
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleepFF"));
    Setup(57);
    // Build 57 is one below the limit for mode 5, so even a complete mode and code change nothing.
    page->ShowUnitMode(2, QStringLiteral("0F"));
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleepFF"));
}

// ---- the mode rule ----

TEST_F(EventsPage, ModeRuleFollowsTheRadioButtonsAndTheSleepButtons) {
    Setup(82);
    // The digit strings below follow this order. "110000000000" thus means that the hold time and
    // its label are enabled and the rest is off.
    const auto fields = {"lbTimeBtn",     "cbTimeBtn",      "lbetPeriodgsm", "etPeriodgsmS",
                         "lbetPeriodgps", "etPeriodgpsM",   "lbColonGsm1",   "btnDontsleepFF",
                         "cbActivetime",  "lbetActivetime", "meGPRSTime",    "lbGPRSTime"};
    C<QRadioButton>("RadioButton3")->setChecked(true);  // fires the rule
    EXPECT_EQ(Enabled(fields), QStringLiteral("110000000000"));
    C<QRadioButton>("RadioButton5")->setChecked(true);
    // The gsm period is off and the gps period on, yet lbColonGsm1, the seventh digit, is on: in
    // mode 5 the colon does not follow the period next to it.
    EXPECT_EQ(Enabled(fields), QStringLiteral("110011111100")) << "on duty, no fixing";
    Button("btnDontsleep0F")->click();
    // The reverse of the case before: the gsm period and the time on line are enabled, the gps
    // period and the fixing time are not.
    EXPECT_EQ(Enabled(fields), QStringLiteral("111100110011")) << "asleep, fixing all the time";
    Button("btnDontsleepFF")->click();
    EXPECT_EQ(Enabled(fields), QStringLiteral("111111111111"));
    SetGprs(true);  // the time on line is the GPRS server's business then
    page->ModeRule();
    // Against the line before, just the last two digits fall: the time on line and its label.
    EXPECT_EQ(Enabled(fields), QStringLiteral("111111111100"));
    C<QRadioButton>("RadioButton2")->setChecked(true);
    EXPECT_EQ(Enabled(fields), QStringLiteral("000000000000"));
}

TEST_F(EventsPage, ClickingTheMode5LabelRunsTheRuleWithoutSelectingMode5) {
    // GPRS is still off here, which leaves meGPRSTime enabled and gives the label click below
    // something to change.
    Mode5("btnDontsleepFF");
    EXPECT_TRUE(C("meGPRSTime")->isEnabled());
    // The switch changes without the page hearing of it; the label click
    // brings the rule up to date.
    {
        const QSignalBlocker quiet(GprsSwitch(f));
        GprsSwitch(f)->setChecked(true);
    }
    QTest::mouseClick(C("lbrb5"), Qt::LeftButton);
    EXPECT_FALSE(C("meGPRSTime")->isEnabled());

    C<QRadioButton>("RadioButton1")->setChecked(true);
    QTest::mouseClick(C("lbrb5"), Qt::LeftButton);
    EXPECT_TRUE(C<QRadioButton>("RadioButton1")->isChecked());
}

TEST_F(EventsPage, ModeRuleNormalisesTheFixingPeriodInMode5) {
    Setup(82);
    {
        // Without the blocker the field's own change handler would raise 03 to 10 at once, and the
        // test would not show that the mode rule does it too.
        const QSignalBlocker quiet(C("etPeriodgpsM"));
        C<QLineEdit>("etPeriodgpsM")->setText(QStringLiteral("03"));
    }
    C<QRadioButton>("RadioButton5")->setChecked(true);
    // With days and hours at 00 the period was three minutes, below the minimum of ten.
    EXPECT_EQ(C<QLineEdit>("etPeriodgpsM")->text(), QStringLiteral("10"));
}

// ---- the sleep-mode buttons ----

// A window whose PostCommand notes the buttons the worker would read.
class TRecordingHost : public TTestHost {
  public:
    void PostCommand(std::uint8_t code) override {
        // The base class records the code in posted; what follows adds the state of the buttons at
        // that very moment.
        TTestHost::PostCommand(code);
        QString down;
        for (const char* b : SleepButtons) {
            auto* button = Page(QStringLiteral("formEvents"))
                               ->findChild<QAbstractButton*>(QString::fromLatin1(b));
            if (button->isChecked())
                down = QString::fromLatin1(b);
        }
        // One entry is added per command, an empty one if no button is down, so downAtPost runs in
        // step with posted.
        downAtPost << down;
    }
    QStringList downAtPost;
};

class EventsSleepButtons : public EventsPage {
  protected:
    EventsSleepButtons() {
        // From here the pages talk to the recording host instead of the fixture's own, so commands
        // and questions are looked up in host, not in f.host.
        host.Host(f.pages);
        Mode5("btnDontsleepF0");
        // Switched on last: without a running session a click neither asks nor posts, so setting
        // up mode 5 leaves no traces in the records.
        host.running = true;
    }
    TScriptedDialogs& Dialogs() { return host.dialogs; }
    TRecordingHost host;
};

// The expected text begins with the kind of dialog and its title, so a changed title fails these
// tests as well as a changed question.
const QString Q1 = QStringLiteral(
    "question Подтверждение: Вы уверены, что хотите перевести устройство в спящий режим?");
const QString Q3 = QStringLiteral("question Подтверждение: Вы уверены?");
// Builds the second question around the period, which is given as it is shown to the user, without
// leading zeros.
QString Q2(const char* period) {
    return QStringLiteral(
               "question Предупреждение: ВНИМАНИЕ! Устройство не будет доступно в "
               "течение ") +
           QString::fromUtf8(period) + QStringLiteral(" !");
}

TEST_F(EventsSleepButtons, GoingToSleepAsksThreeTimesThenPostsTheCommand) {
    // Days and hours are set before the minutes. With both still at 00, minutes of 05 would be
    // raised to 10 and the question would name another period.
    C<QLineEdit>("etPeriodgsmS")->setText(QStringLiteral("01"));
    C<QLineEdit>("etPeriodgsmH")->setText(QStringLiteral("02"));
    C<QLineEdit>("etPeriodgsmM")->setText(QStringLiteral("05"));
    Button("btnDontsleepFF")->click();
    // The fields hold 01, 02 and 05 and the question reads 1, 2 and 5. With no answers scripted,
    // all three questions are accepted.
    EXPECT_EQ(Dialogs().Take(), (QStringList{Q1, Q2("1 сут. 2 час. 5 мин."), Q3}));
    EXPECT_EQ(host.posted, (std::vector<std::uint8_t>{cmdSleepMode}));
    // The new button must be down before the command is posted, because the worker reads the
    // buttons when it handles it.
    EXPECT_EQ(host.downAtPost, QStringList{"btnDontsleepFF"});
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleepFF"));
    EXPECT_EQ(Enabled({"btnDontsleep0F", "btnDontsleepFF", "btnDontsleepF0"}),
              QStringLiteral("111"));
    // Override cursors stack up for the whole application, so one left behind would outlast the
    // click.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Pressed again while it is down: the command goes at once.
    Button("btnDontsleepFF")->click();
    EXPECT_TRUE(Dialogs().Take().isEmpty());
    EXPECT_EQ(host.posted.size(), 2u);
}

struct RefusalCase {
    // The answers are given in order, one per question. With Yes and then Cancel the second
    // question is refused, the third is not asked, and asked is 2.
    std::vector<TDialogs::TButton> answers;
    int asked;
};

class EventsSleepRefusal : public EventsSleepButtons,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EventsSleepRefusal, RestoresThePreviousButtonAndPostsNothing) {
    Button("btnDontsleep0F")->click();  // from fixing all the time this time
    // The click above posted a command of its own; it and the dialog record are emptied so that
    // the checks see the refused click alone.
    host.posted.clear();
    Dialogs().Take();
    for (TDialogs::TButton b : GetParam().answers)
        Dialogs().answers.push_back(b);
    Button("btnDontsleepFF")->click();
    EXPECT_EQ(Dialogs().Take().size(), GetParam().asked);
    EXPECT_TRUE(host.posted.empty());
    // The click had already pressed btnDontsleepFF, so the page has to put back the button that
    // was down before it, not the one the fixture started with.
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleep0F"));
    // The rule ran for the button restored: fixing all the time.
    EXPECT_EQ(Enabled({"btnDontsleepFF", "etPeriodgpsM", "cbActivetime"}), QStringLiteral("100"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first and third questions are refused with No or Cancel, the second with Cancel, so each of
// the three is tried as the one that stops the command.
INSTANTIATE_TEST_SUITE_P(
    Answers, EventsSleepRefusal,
    ::testing::Values(RefusalCase{{TDialogs::No}, 1}, RefusalCase{{TDialogs::Cancel}, 1},
                      RefusalCase{{TDialogs::Yes, TDialogs::Cancel}, 2},
                      RefusalCase{{TDialogs::Yes, TDialogs::Ok, TDialogs::No}, 3},
                      RefusalCase{{TDialogs::Yes, TDialogs::Ok, TDialogs::Cancel}, 3}));

TEST_F(EventsSleepButtons, OtherChangesPostAtOnceAndTheWindowWaitsWithTheButtonsOff) {
    // The other sleep tests run with no wait; this one needs time in which a timer can fire while
    // the click is still being handled.
    page->SetSleepCommandWait(30);
    // What the window does meanwhile: its timers run, the buttons stay off.
    QString duringWait;
    // The timer can fire just when events are processed, so duringWait gets a value by the check
    // below if the page keeps the event loop running inside click. Otherwise it stays empty and
    // the comparison fails.
    QTimer::singleShot(0, page, [&] {
        duringWait = Enabled({"btnDontsleep0F", "btnDontsleepFF", "btnDontsleepF0"});
    });
    // Going from btnDontsleepF0 to btnDontsleep0F asks nothing, unlike the way to btnDontsleepFF.
    Button("btnDontsleep0F")->click();
    EXPECT_TRUE(Dialogs().Take().isEmpty());
    EXPECT_EQ(host.downAtPost, QStringList{"btnDontsleep0F"});
    EXPECT_EQ(duringWait, QStringLiteral("000"));
    EXPECT_EQ(Enabled({"btnDontsleep0F", "btnDontsleepFF", "btnDontsleepF0"}),
              QStringLiteral("111"));
}

TEST_F(EventsSleepButtons, WithoutASessionAClickChangesOnlyThePage) {
    host.running = false;
    Button("btnDontsleepFF")->click();
    EXPECT_TRUE(Dialogs().Take().isEmpty());
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleepFF"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The rule remembered the new button: with a session now, pressing it
    // again asks nothing.
    host.running = true;
    Button("btnDontsleepFF")->click();
    EXPECT_TRUE(Dialogs().Take().isEmpty());
    // One command, from the second click; the first came without a session and posted nothing.
    EXPECT_EQ(host.posted.size(), 1u);
}

// ---- periods and the time on line ----

struct PeriodCase {
    const char* set[3];  // days, hours, minutes, set by code in that order
    const char* shown[3];
};

class EventsPeriods : public EventsPage, public ::testing::WithParamInterface<PeriodCase> {};

// Runs the same values through the gsm and the gps period, since both follow one set of limits.
TEST_P(EventsPeriods, EveryChangeLeavesAPeriodInRange) {
    for (const char* prefix : {"etPeriodgsm", "etPeriodgps"}) {
        const std::string p(prefix);
        QLineEdit* fields[] = {C<QLineEdit>((p + "S").c_str()), C<QLineEdit>((p + "H").c_str()),
                               C<QLineEdit>((p + "M").c_str())};
        // Each setText runs the page's correction, so the order counts: the minutes are judged
        // against the days and hours already in place.
        for (int i = 0; i < 3; ++i)
            fields[i]->setText(QString::fromLatin1(GetParam().set[i]));
        // The texts are read after all three are set, because a change in one field can rewrite
        // another.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fields[i]->text(), QString::fromLatin1(GetParam().shown[i])) << prefix << i;
    }
}

// In turn: the minimum of ten minutes; the maximum of seven days, which turns 01 minutes into 00;
// hours and minutes held to 23 and 59; single digits padded to two.
INSTANTIATE_TEST_SUITE_P(Fields, EventsPeriods,
                         ::testing::Values(PeriodCase{{"00", "00", "05"}, {"00", "00", "10"}},
                                           PeriodCase{{"07", "00", "01"}, {"07", "00", "00"}},
                                           PeriodCase{{"00", "25", "70"}, {"00", "23", "59"}},
                                           PeriodCase{{"01", "2", "3"}, {"01", "02", "03"}}));

TEST_F(EventsPage, TypingIntoAPeriodFieldKeepsTheCursorWhereTheUserTypes) {
    Mode5("btnDontsleepFF");
    // The page has to be on screen for setFocus to take effect.
    page->show();
    QLineEdit* minutes = C<QLineEdit>("etPeriodgsmM");
    // One hour in the period keeps the ten-minute minimum out of the way, so the minutes are not
    // corrected halfway through typing 53.
    C<QLineEdit>("etPeriodgsmH")->setText(QStringLiteral("01"));
    minutes->setFocus();
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("53"));
    EXPECT_EQ(minutes->text(), QStringLiteral("53"));
    // Over seven days: the whole period goes to seven days at once.
    QLineEdit* days = C<QLineEdit>("etPeriodgsmS");
    days->setFocus();
    days->setCursorPosition(0);
    QTest::keyClicks(days, QStringLiteral("08"));
    // The days and minutes are joined for the check: 08 days become 07, and the 53 minutes typed
    // before drop to 00.
    EXPECT_EQ(days->text() + minutes->text(), QStringLiteral("0700"));
}

TEST_F(EventsPage, OnlineTimeStaysBetweenTwoAndTenNinetyTwoMinutes) {
    QLineEdit* field = C<QLineEdit>("meGPRSTime");
    // Values below 2 rise to 2, values above 1092 fall to it, and shorter numbers are padded to
    // four digits, so 120 reads 0120.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0002"},    {"1", "0002"},    {"2", "0002"},   {"120", "0120"},
        {"1093", "1092"}, {"9999", "1092"}, {"1092", "1092"}};
    for (const auto& [set, shown] : cases) {
        field->setText(QString::fromLatin1(set));
        EXPECT_EQ(field->text(), QString::fromLatin1(shown)) << set;
    }
}

// ---- the alarm channels ----

TEST_F(EventsPage, GprsOnOffersOnlySmsKindsAndKeepsSelectionsByCaption) {
    Setup(82);
    // SMS is entry 2 here but entry 1 in the shorter list, so keeping the index instead of the
    // caption would end up on Orbisk.
    C<QComboBox>("cb1")->setCurrentIndex(2);  // SMS
    C<QComboBox>("cb2")->setCurrentIndex(3);  // voice
    SetGprs(true);
    EXPECT_EQ(Items(C<QComboBox>("cb1")), (QStringList{NotUsed, Sms, Orbisk}));
    EXPECT_EQ(C<QComboBox>("cb1")->currentText(), Sms);
    EXPECT_EQ(C<QComboBox>("cb2")->currentIndex(), 0) << "voice is gone";
    EXPECT_FALSE(C("gbSMS")->isHidden());
    EXPECT_TRUE(C<QCheckBox>("cbSendSMS")->isChecked());
    // The flags stand in the order of the full list: not used, GSM data, SMS, voice, Orbisk. GPRS
    // takes out the second and the fourth.
    EXPECT_EQ(page->OfferedKinds(), (std::array<bool, 5>{true, false, true, false, true}));

    // Entry 2 is Orbisk in the short list and moves to entry 4 in the full one, so the caption is
    // put to the test in the other direction too.
    C<QComboBox>("cb1")->setCurrentIndex(2);  // Orbisk
    SetGprs(false);
    EXPECT_EQ(Items(C<QComboBox>("cb2")), (QStringList{NotUsed, GsmData, Sms, Voice, Orbisk}));
    EXPECT_EQ(C<QComboBox>("cb1")->currentText(), Orbisk);
    EXPECT_TRUE(C("gbSMS")->isHidden());
    EXPECT_FALSE(C<QCheckBox>("cbSendSMS")->isChecked());
}

TEST_F(EventsPage, ChoosingAChannelWithGprsOnTicksSmsOnlyForTheFirstNumber) {
    SetGprs(true);
    QComboBox* cb1 = C<QComboBox>("cb1");
    QComboBox* cb2 = C<QComboBox>("cb2");
    // Switching GPRS on has ticked the box; it is cleared to show which list ticks it again.
    C<QCheckBox>("cbSendSMS")->setChecked(false);
    cb2->setFocus();
    // A key press counts as a choice by the user and emits activated, which setCurrentIndex does
    // not. No unit was set up, so SMS is the entry right after the first.
    QTest::keyClick(cb2, Qt::Key_Down);
    EXPECT_EQ(cb2->currentText(), Sms);
    EXPECT_FALSE(C<QCheckBox>("cbSendSMS")->isChecked()) << "only cb1 is examined";
    QTest::keyClick(cb1, Qt::Key_Down);
    EXPECT_TRUE(C<QCheckBox>("cbSendSMS")->isChecked());

    // A selection by code fires nothing.
    C<QCheckBox>("cbSendSMS")->setChecked(false);
    cb1->setCurrentIndex(0);
    // Goes to the same SMS entry that ticked the box when it was chosen by key.
    cb1->setCurrentIndex(1);
    EXPECT_FALSE(C<QCheckBox>("cbSendSMS")->isChecked());
}

TEST_F(EventsPage, BeforeAWriteBlankNumbersBecomeOneBlankWithNumberNotUsed) {
    C<QLineEdit>("etPhone1")->setText(QStringLiteral("   "));
    C<QComboBox>("cb1")->setCurrentIndex(2);
    C<QLineEdit>("etPhone2")->setText(QStringLiteral("+79001112233"));
    C<QComboBox>("cb2")->setCurrentIndex(3);
    // The first row has three blanks and a channel: it is cut to one blank and its channel goes to
    // 0. The second row has a number and keeps both.
    page->ClearMarks();
    EXPECT_EQ(C<QLineEdit>("etPhone1")->text(), QStringLiteral(" "));
    EXPECT_EQ(C<QComboBox>("cb1")->currentIndex(), 0);
    EXPECT_EQ(C<QLineEdit>("etPhone2")->text(), QStringLiteral("+79001112233"));
    EXPECT_EQ(C<QComboBox>("cb2")->currentIndex(), 3);
}

// ---- settings files and defaults ----

struct TTempIni {
    // Deletes the directory and the file in it when the struct goes out of scope.
    QTemporaryDir dir;
    QString Path() const { return dir.filePath(QStringLiteral("events.ini")); }
    void Write(const QByteArray& bytes) const {
        QFile f(Path());
        // A failed ASSERT_TRUE returns from Write and not from the test that called it, which goes
        // on with no file written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Saved and loaded in the window's order: the GPRS page before this one.
void SaveBoth(TPageSetFixture& f, TIniFile& ini) {
    for (const char* name : {"formGPRS", "formEvents"})
        f.host.Page(QString::fromLatin1(name))->SaveToIni(ini);
}
void LoadBoth(TPageSetFixture& f, const TIniFile& ini) {
    // The GPRS switch must hold the file's value before the events page loads, because that page
    // decides from it which channel kinds to offer.
    for (const char* name : {"formGPRS", "formEvents"})
        f.host.Page(QString::fromLatin1(name))->LoadFromIni(ini);
}

TEST_F(EventsPage, SettingsFileRoundTripRestoresEveryControl) {
    Setup(82);
    C<QCheckBox>("cbHS2")->setChecked(true);
    C<QCheckBox>("cbFS1")->setChecked(true);
    C<QCheckBox>("cbFS")->setChecked(true);
    C<QRadioButton>("RadioButton2")->setChecked(true);
    C<QComboBox>("cbTimeBtn")->setCurrentIndex(4);
    C<QLineEdit>("etPeriodgsmS")->setText(QStringLiteral("02"));
    C<QLineEdit>("etPeriodgpsH")->setText(QStringLiteral("05"));
    C<QComboBox>("cbActivetime")->setCurrentIndex(3);
    C<QLineEdit>("meGPRSTime")->setText(QStringLiteral("0500"));
    Button("btnDontsleep0F")->setChecked(true);
    C<QLineEdit>("etPhone1")->setText(QStringLiteral("+79001112233"));
    C<QLineEdit>("etPhone2")->setText(QString());
    C<QRadioButton>("num1rb1")->setChecked(true);
    struct Side {
        bool gprs;
        // The index counts in the list offered on that side: 3 is voice with GPRS off, 1 is SMS
        // with GPRS on.
        int cb1;
    };
    // GPRS off, and on: then SMS is ticked and voice is not offered.
    for (const Side side : {Side{false, 3}, Side{true, 1}}) {
        // Comes before the channel and the SMS box, because the switch rebuilds the lists and sets
        // the box itself.
        SetGprs(side.gprs);
        C<QComboBox>("cb1")->setCurrentIndex(side.cb1);
        C<QCheckBox>("cbSendSMS")->setChecked(side.gprs);
        const QString saved = DumpControls(page);

        TTempIni tmp;
        {
            TIniFile ini(tmp.Path());
            SaveBoth(f, ini);
            ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
        }
        TPageSetFixture other;
        // The receiving page starts with the opposite switch, so a matching dump shows that
        // loading changed it and did not just find it right.
        GprsSwitch(other)->setChecked(!side.gprs);
        auto* loaded = other.Get<TformEvents>("formEvents");
        TOfflineUnit unit(82);
        // The same build as the saving page, or the dumps would differ in hidden controls and in
        // the Orbisk entry.
        loaded->SetupForUnit(unit.controller);
        TIniFile ini(tmp.Path());
        LoadBoth(other, ini);
        EXPECT_EQ(DumpControls(loaded), saved) << "GPRS " << side.gprs;

        QFile file(tmp.Path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const char* line :
             {"l_vis1=1\n", "l_vis3=1\n", "l_vis5=1\n", "btnDontsleep0F=1\n", "meGPRSTime=0500\n"})
            EXPECT_TRUE(bytes.contains(line)) << line << "\n" << bytes.toStdString();
        // With GPRS on, the keys for GSM data and voice, l_vis2 and l_vis4, are written as 0; the
        // other kinds stay at 1.
        EXPECT_TRUE(bytes.contains(side.gprs ? "l_vis2=0\nl_vis3=1\nl_vis4=0\n"
                                             : "l_vis2=1\nl_vis3=1\nl_vis4=1\n"));
    }
}

TEST_F(EventsPage, LoadingFallsBackToMode1AndWithdrawsOrbiskWhateverTheFileSays) {
    Setup(82);
    TTempIni tmp;
    tmp.Write(
        "[formEvents]\nRadioButton1=0\nRadioButton5=1\nl_vis1=1\nl_vis2=0\nl_vis3=1\n"
        "l_vis4=0\nl_vis5=1\ncb1=1\n");
    TIniFile ini(tmp.Path());
    page->LoadFromIni(ini);
    EXPECT_TRUE(C<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(page->OfferedKinds(), (std::array<bool, 5>{true, true, true, true, false}))
        << "GPRS is off: data and voice are offered again";
    EXPECT_EQ(Items(C<QComboBox>("cb1")), (QStringList{NotUsed, GsmData, Sms, Voice}));
    // The rule ran for mode 1: nothing of mode 5 is enabled.
    EXPECT_EQ(Enabled({"etPeriodgsmM", "btnDontsleepFF"}), QStringLiteral("00"));

    // Without the keys every kind is offered, but Orbisk still only once a unit says so.
    TTempIni empty;
    empty.Write("[formEvents]\nRadioButton3=1\n");
    TIniFile none(empty.Path());
    page->LoadFromIni(none);
    EXPECT_TRUE(C<QRadioButton>("RadioButton1")->isChecked());
    // The unit set up at the start had Orbisk, so this load, like the one before it, leaves it
    // withdrawn until another set-up.
    EXPECT_FALSE(page->OfferedKinds()[4]);
}

TEST_F(EventsPage, DefaultsResetTheValuesAndTheChannelsButNotTheModeButtonsOrTheLogic) {
    Setup(82);
    Mode5("btnDontsleep0F");
    C<QCheckBox>("cbHS1")->setChecked(true);
    C<QLineEdit>("etPhone1")->setText(QStringLiteral("123"));
    C<QComboBox>("cb1")->setCurrentIndex(2);
    // Entry 4 is Orbisk, present because of build 82; the defaults put the selection back to 0 but
    // keep the entry, hence five items below.
    C<QComboBox>("cb2")->setCurrentIndex(4);
    C<QComboBox>("cbTimeBtn")->setCurrentIndex(5);
    C<QLineEdit>("meGPRSTime")->setText(QStringLiteral("0300"));
    C<QRadioButton>("num1rb1")->setChecked(true);
    page->LoadDefaults();
    EXPECT_FALSE(C<QCheckBox>("cbHS1")->isChecked());
    EXPECT_TRUE(C<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(C<QLineEdit>("etPhone1")->text(), QString());
    EXPECT_EQ(C<QComboBox>("cb1")->currentIndex(), 0);
    EXPECT_EQ(C<QComboBox>("cb2")->currentIndex(), 0);
    EXPECT_EQ(Items(C<QComboBox>("cb2")).size(), 5);
    EXPECT_EQ(C<QComboBox>("cbTimeBtn")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(C<QLineEdit>("meGPRSTime")->text(), QStringLiteral("0002"));
    // The mode goes back to 1, but the sleep button and the choice between the two inputs' logic
    // stay as they were set before the defaults.
    EXPECT_EQ(Pressed(), QStringLiteral("btnDontsleep0F"));
    EXPECT_TRUE(C<QRadioButton>("num1rb1")->isChecked());
}

}  // namespace
