// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPRS page: controls and defaults, the deployment's values for the
// access point, the server and the passwords, the password fields, the
// restart list's index hint and the switch that drives the events page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "PagesTestKit.h"
#include "pages/FormGprs.h"
#include "tests/support/PageTestHost.h"
#include "ui/DeploymentDefaults.h"

namespace {

// Drives the GPRS page through its named controls and reads the result back as text dumps, widget
// properties or recorded calls. TGprsWithEvents hosts the page beside TformEventsStandIn, a small
// events page that holds just the controls the switch touches and notes each call of its channel
// rule; the test without that rule uses a lone page and the pages of TPageSetFixture instead.
// Values reach the fields through LoadDefaults, ClearValues and LoadFromIni, so a test changes the
// source first (deployment, ini file, index) and calls one of these before it looks.
template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

// The controls of the events page the GPRS switch acts on, and a channel
// rule that notes how it was called.
class TformEventsStandIn : public TformIncl {
    Q_OBJECT

  public:
    // The object names and the rule's name are the only link between the two pages: this class is
    // local to the test, so the GPRS page cannot refer to its members.
    TformEventsStandIn() {
        setObjectName(QStringLiteral("formEvents"));
        auto* layout = new QVBoxLayout(this);
        mode5 = new QRadioButton(this);
        mode5->setObjectName(QStringLiteral("RadioButton5"));
        mode5->setAutoExclusive(false);
        dutyNoFix = new QToolButton(this);
        dutyNoFix->setObjectName(QStringLiteral("btnDontsleepF0"));
        dutyNoFix->setCheckable(true);
        dutyNoFix->setProperty("kind", QStringLiteral("speed"));
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("lbGPRSTime"));
        time = new QLineEdit(this);
        time->setObjectName(QStringLiteral("meGPRSTime"));
        for (QWidget* w : std::initializer_list<QWidget*>{mode5, dutyNoFix, label, time})
            layout->addWidget(w);
    }
    // Q_INVOKABLE makes the rule callable by name through Qt's meta-object system; it relies on
    // Q_OBJECT and the moc file included at the end.
    Q_INVOKABLE void ChannelRule(bool gprsOn) { calls << gprsOn; }

    QRadioButton* mode5;
    QToolButton* dutyNoFix;
    QLabel* label;
    QLineEdit* time;
    QList<bool> calls;
};

struct TGprsWithEvents {
    // Both pages go to the same host; without the events page there, the switch would have no rule
    // to call and no on-line time to set.
    TGprsWithEvents() { host.Host({&gprs, &events}); }
    TformGPRS gprs;
    TformEventsStandIn events;
    TTestHost host;
};

// The order here does not decide the order of a dump: DumpOf below gives etPswdGPRS before etIp,
// as they stand on the page.
const QStringList DeployedFields = {QStringLiteral("etAccessPoint"), QStringLiteral("etIp"),
                                    QStringLiteral("etPswdGPRS"), QStringLiteral("etPswd")};

}  // namespace

TEST(GprsPage, ControlsAndDefaults) {
    TGprsWithEvents set;
    set.gprs.LoadDefaults();
    EXPECT_EQ(DumpControls(&set.gprs),
              QStringLiteral("lbcb label \"Включен GPRS?\"\n"
                             "cbGPRS framed-check off\n"
                             "lbetGPRSphone label \"Номер телефона GPRS\"\n"
                             "etGPRSphone edit \"*99#\"\n"
                             "lbetAccessPoint label \"Точка доступа GPRS\"\n"
                             "etAccessPoint edit \"internet\"\n"
                             "lbetLoginGPRS label \"Имя пользователя GPRS\"\n"
                             "etLoginGPRS edit \"internet\"\n"
                             "lbetPswdGPRS label \"Пароль пользователя GPRS\"\n"
                             "etPswdGPRS edit \"qulvandr\"\n"
                             "btnShowPswdGPRS tool\n"
                             "lbetIp label \"IP адрес сервера для GPRS соединения\"\n"
                             "etIp edit \"192.0.2.10\"\n"
                             "lbetPort label \"Порт сервера для GPRS соединения\"\n"
                             "etPort edit \"3055\"\n"
                             "lbetPswd label \"Пароль для идентификации через GPRS\"\n"
                             "etPswd edit \"KepaVild\"\n"
                             "btnShowPswd tool\n"
                             "lbMRst label \"Время до перезагрузки модема в режиме GPRS\"\n"
                             "cbMRst combo #0 \"10 минут\"\n"));
    auto* restart = Child<QComboBox>(&set.gprs, "cbMRst");
    // Eleven items one minute apart, from 10 at index 0 to 20 at index 10, so a saved index of 4
    // means 14 minutes.
    ASSERT_EQ(restart->count(), 11);
    EXPECT_EQ(restart->itemText(10), QStringLiteral("20 минут"));
    EXPECT_FALSE(restart->isEditable());
}

TEST(GprsPage, DeploymentValuesComeFromTheDefaultsFilesNotFromTheForm) {
    TGprsWithEvents set;
    for (const QString& name : DeployedFields)
        EXPECT_TRUE(HintOf(Child<QLineEdit>(&set.gprs, name.toLatin1().constData())).isEmpty())
            << name.toStdString() << " must not carry a built-in default";

    // The user's file overrides the installed one key by key.
    TTempFiles files;
    const QString installed = files.Write(
        "[formGPRS]\netAccessPoint=apn.operator\netIp=10.1.2.3\netPswdGPRS=one\netPswd=two\n",
        QStringLiteral("installed.ini"));
    // Section and key differ in letter case from the installed file and still match. The six bytes
    // come out as six Cyrillic letters, so the file is read in a one-byte code page, not as UTF-8.
    // Only etPswd is overridden; the other three values stay the installed ones.
    const QString user =
        files.Write("[FORMGPRS]\netpswd=\xCF\xE0\xF0\xEE\xEB\xFC\n", QStringLiteral("user.ini"));
    set.host.UseDeployment(std::make_unique<TDeploymentDefaults>(installed, user));
    set.gprs.LoadDefaults();
    EXPECT_EQ(DumpOf(&set.gprs, DeployedFields),
              QStringLiteral("etAccessPoint edit \"apn.operator\"\n"
                             "etPswdGPRS edit \"one\"\n"
                             "etIp edit \"10.1.2.3\"\n"
                             "etPswd edit \"Пароль\"\n"));

    // A deployment without a value leaves the field empty.
    set.host.UseDeployment(
        std::make_unique<TDeploymentDefaults>(files.Path(QStringLiteral("none.ini")), QString()));
    set.gprs.LoadDefaults();
    EXPECT_EQ(Child<QLineEdit>(&set.gprs, "etIp")->text(), QString());
}

TEST(GprsPage, PasswordsShowDotsUntilTheirButtonIsHeld) {
    TGprsWithEvents set;
    set.gprs.show();
    for (auto [edit, button] :
         {std::pair{"etPswdGPRS", "btnShowPswdGPRS"}, std::pair{"etPswd", "btnShowPswd"}}) {
        SCOPED_TRACE(edit);
        auto* field = Child<QLineEdit>(&set.gprs, edit);
        auto* reveal = Child<QToolButton>(&set.gprs, button);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // Press and release are sent apart, since a click would hide the state in between, the
        // only time the text is readable.
        QTest::mousePress(reveal, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
        QTest::mouseRelease(reveal, Qt::LeftButton);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // The keyboard holds it the same way.
        reveal->setFocus();
        QTest::keyPress(reveal, Qt::Key_Space);
        EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
        QTest::keyRelease(reveal, Qt::Key_Space);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    }
}

TEST(GprsPage, RestartListFallsBackToTheIndexInItsHint) {
    TGprsWithEvents set;
    auto* restart = Child<QComboBox>(&set.gprs, "cbMRst");
    // Any index but 0 would do: the selection must differ from the default, or a ClearValues that
    // does nothing would pass.
    restart->setCurrentIndex(7);
    set.gprs.ClearValues();
    EXPECT_EQ(restart->currentText(), QStringLiteral("10 минут"));
    restart->setCurrentIndex(-1);
    set.gprs.LoadDefaults();
    EXPECT_EQ(restart->currentText(), QStringLiteral("10 минут")) << "not an empty selection";

    TTempFiles files;
    const TIniFile ini(files.Write("[formGPRS]\ncbMRst=4\n"));
    set.gprs.LoadFromIni(ini);
    EXPECT_EQ(restart->currentText(), QStringLiteral("14 минут")) << "saved as its item index";
}

TEST(GprsPage, TypingLimitsOfTheTextFields) {
    TGprsWithEvents set;
    const std::pair<const char*, int> limits[] = {
        {"etGPRSphone", 35}, {"etAccessPoint", 35}, {"etLoginGPRS", 35}, {"etPswdGPRS", 35},
        {"etIp", 15},        {"etPort", 8},         {"etPswd", 8}};
    for (auto [name, limit] : limits) {
        SCOPED_TRACE(name);
        auto* edit = Child<QLineEdit>(&set.gprs, name);
        edit->clear();
        TypeText(edit, QString(40, QLatin1Char('7')));
        EXPECT_EQ(edit->text().size(), limit);
    }
}

TEST(GprsPage, SwitchRunsTheEventsPageChannelRuleOnEveryChange) {
    TGprsWithEvents set;
    auto* gprs = Child<QCheckBox>(&set.gprs, "cbGPRS");
    gprs->click();
    gprs->click();
    TTempFiles files;
    const TIniFile on(files.Write("[formGPRS]\ncbGPRS=1\n"));
    set.gprs.LoadFromIni(on);
    set.gprs.LoadFromIni(on);  // no change, no rule
    set.gprs.LoadDefaults();
    // Traced: the clicks switch on and off, the first load switches on, the second finds it on
    // already, and the defaults switch off. Loading therefore runs the rule just as a click does.
    EXPECT_EQ(set.events.calls, (QList<bool>{true, false, true, false}));
}

TEST(GprsPage, SwitchSetsTheOnLineTimeInMode5UnlessOnDutyWithoutFixing) {
    struct Case {
        bool mode5;
        bool dutyNoFix;
        bool gprsOn;
        bool timeEnabled;  // starting enabled, or disabled when gprsOn is false
    };
    // The time starts equal to gprsOn, the opposite of what the switch would set, so a row where
    // timeEnabled equals gprsOn proves it was left alone. Only the first two rows differ: in mode
    // 5 without dutyNoFix, switching on disables the time and switching off enables it.
    const Case cases[] = {
        {true, false, true, false},  // GPRS keeps the unit on line: no on-line time
        {true, false, false, true},   {true, true, true, true},  // untouched
        {true, true, false, false},                              // untouched
        {false, false, true, true},                              // untouched
        {false, false, false, false},                            // untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode5 << c.dutyNoFix << c.gprsOn);
        TGprsWithEvents set;
        auto* gprs = Child<QCheckBox>(&set.gprs, "cbGPRS");
        // Sets the opposite state first, so that the later setChecked is a real change and emits
        // toggled. This comes before the controls are prepared because with gprsOn false it
        // switches GPRS on and may already touch them; the lines below overwrite that.
        gprs->setChecked(!c.gprsOn);
        set.events.mode5->setChecked(c.mode5);
        set.events.dutyNoFix->setChecked(c.dutyNoFix);
        set.events.time->setEnabled(c.gprsOn);
        set.events.label->setEnabled(c.gprsOn);
        gprs->setChecked(c.gprsOn);
        EXPECT_EQ(set.events.time->isEnabled(), c.timeEnabled);
        EXPECT_EQ(set.events.label->isEnabled(), c.timeEnabled);
    }
}

TEST(GprsPage, SwitchWithoutAnEventsPageRuleChangesOnlyThisPage) {
    TformGPRS alone;
    // Nothing is checked after this click: the point is that it ends normally with no host to ask.
    Child<QCheckBox>(&alone, "cbGPRS")->click();  // no host at all
    TPageSetFixture pages;                        // an events page without the rule
    Child<QCheckBox>(pages.Get<TformIncl>("formGPRS"), "cbGPRS")->click();
    EXPECT_TRUE(Child<QCheckBox>(pages.Get<TformIncl>("formGPRS"), "cbGPRS")->isChecked());
}

#include "GprsPageTest.moc"
