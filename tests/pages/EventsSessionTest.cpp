// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The events and modes page against the stand-in unit: every control the
// session's sequences of the page read or post to is on the page with a
// kind that takes its value; the page's values go to the unit and come back
// unchanged; the mode read at connection is shown; the sleep-mode questions
// end in the unit's sleep code.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <set>

#include "EventsPageFixture.h"
#include "PagesSessionRig.h"
#include "ui/Dialogs.h"

namespace {

using Presets = std::vector<std::pair<std::string, std::string>>;

t3sim::Options Unit(int build, Presets presets = {}) {
    t3sim::Options o;
    o.build = build;
    o.presets = std::move(presets);
    return o;
}

bool TakesValues(TControlKind kind) {
    switch (kind) {
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
        case TControlKind::SpeedButton:
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox:
            return true;
        default:
            return false;
    }
}

// The controls a run of op reads: it runs on a snapshot that has none of
// them (each read is noted as missing), and every control it then stumbles
// over because the text is no number gets "0" for the next run.
std::set<std::string> ControlsRead(TPagesSession& s, const std::function<void(TController&)>& op) {
    TPageSnapshot values;
    std::set<std::string> read;
    for (int run = 0; run < 50; ++run) {
        TPageSnapshot given = values;
        s.bridge.fixedValues = &given;
        bool converted = true;
        try {
            s.Run(op, given);
        } catch (const EConvertError&) {
            converted = false;
        }
        s.bridge.fixedValues = nullptr;
        const std::set<std::string> missing = s.controller->Values().Missing();
        read.insert(missing.begin(), missing.end());
        if (converted)
            return read;
        for (const std::string& key : missing) {
            const std::size_t dot = key.find('.');
            values.Edit(key.substr(0, dot), key.substr(dot + 1)).Text = "0";
        }
    }
    ADD_FAILURE() << "the sequence never ran through";
    return read;
}

class EventsSession : public ::testing::Test {
  protected:
    TPageSetFixture f;
    TformEvents* page = f.Get<TformEvents>("formEvents");

    template <class T = QWidget>
    T* C(const char* name) {
        return Control<T>(page, name);
    }
};

TEST_F(EventsSession, EveryControlTheSequencesUseIsOnThePageWithAKindThatTakesItsValue) {
    TPagesSession s(f.pages, Unit(82, {{"gprsena", "00"}, {"dontsleep", "0F"}}));
    std::set<std::string> read;
    for (const auto& op : std::vector<std::function<void(TController&)>>{
             [](TController& c) { c.ReadEventsPage(); },
             [](TController& c) { c.WriteEventsPage(); }, [](TController& c) { c.ReadSleepMode(); },
             [](TController& c) { c.RunOperation(cmdSleepMode); }}) {
        const std::set<std::string> names = ControlsRead(s, op);
        read.insert(names.begin(), names.end());
    }
    // Every branch ran: the unit has every gated parameter.
    for (const char* name : {"formEvents.cbFS", "formEvents.cbTimeBtn", "formEvents.meGPRSTime",
                             "formEvents.btnDontsleepFF", "formEvents.cb2", "formGPRS.cbGPRS"})
        EXPECT_TRUE(read.count(name)) << name;

    const std::string prefix = std::string(t3target::PageEvents) + ".";
    for (const std::string& key : read) {
        if (key.rfind(prefix, 0) != 0)
            continue;  // other pages answer for their own names
        const std::string name = key.substr(prefix.size());
        QObject* control = page->findChild<QObject*>(QString::fromStdString(name));
        ASSERT_NE(control, nullptr) << "the sequences read " << key << ", which the page lacks";
        EXPECT_TRUE(TakesValues(KindOf(control))) << key << " is a " << KindName(KindOf(control));
    }

    int posted = 0;
    for (const TPosted& p : s.bridge.posted) {
        if (p.Form != t3target::PageEvents)
            continue;
        ++posted;
        ASSERT_NE(p.Target, nullptr)
            << "the sequences post to " << p.Form << "." << p.Control << ", which the page lacks";
        if (p.Mark)
            EXPECT_EQ(KindOf(p.Target), TControlKind::Label) << p.Control << " gets marks";
        else
            EXPECT_TRUE(TakesValues(KindOf(p.Target)) && p.Applied)
                << p.Control << " (" << KindName(KindOf(p.Target)) << ") did not take " << p.Value;
    }
    EXPECT_GT(posted, 40);
    EXPECT_NE(std::find(s.bridge.calls.begin(), s.bridge.calls.end(), "ModeRule()"),
              s.bridge.calls.end());
}

// ---- values through the unit and back ----

struct RoundTripCase {
    bool gprs;
    int cb1, cb2;  // item indexes in the lists of that GPRS state
    std::string allogic;
};

class EventsRoundTrip : public EventsSession, public ::testing::WithParamInterface<RoundTripCase> {
  protected:
    // Everything away from the defaults; mode 5 asleep without constant fixing.
    void FillPage() {
        C<QCheckBox>("cbHS1")->setChecked(true);
        C<QCheckBox>("cbFS2")->setChecked(true);
        C<QCheckBox>("cbFS")->setChecked(true);
        C<QRadioButton>("RadioButton5")->setChecked(true);
        C<QAbstractButton>("btnDontsleepFF")->setChecked(true);
        C<QComboBox>("cbTimeBtn")->setCurrentIndex(3);
        C<QLineEdit>("etPeriodgsmS")->setText(QStringLiteral("01"));
        C<QLineEdit>("etPeriodgsmH")->setText(QStringLiteral("02"));
        C<QLineEdit>("etPeriodgsmM")->setText(QStringLiteral("03"));
        C<QLineEdit>("etPeriodgpsH")->setText(QStringLiteral("04"));
        C<QLineEdit>("etPeriodgpsM")->setText(QStringLiteral("30"));
        C<QComboBox>("cbActivetime")->setCurrentIndex(2);
        C<QLineEdit>("meGPRSTime")->setText(QStringLiteral("1092"));
        C<QLineEdit>("etPhone1")->setText(QStringLiteral("+79001112233"));
        C<QLineEdit>("etPhone2")->setText(QStringLiteral("89004445566"));
        C<QRadioButton>("num1rb1")->setChecked(true);
        page->ModeRule();
    }
    static QString WithoutMarks(QString dump) {
        return dump.remove(QRegularExpression(QStringLiteral(" clBlue")));
    }
};

TEST_P(EventsRoundTrip, WhatThePageWritesItReadsBack) {
    const RoundTripCase& c = GetParam();
    TPagesSession s(f.pages, Unit(82, {{"gprsena", c.gprs ? "00" : "FF"}, {"dontsleep", "FF"}}));
    s.bridge.SetupPages(*s.controller);
    QCheckBox* gprs = GprsSwitch(f);
    gprs->setChecked(c.gprs);
    FillPage();
    C<QComboBox>("cb1")->setCurrentIndex(c.cb1);
    C<QComboBox>("cb2")->setCurrentIndex(c.cb2);
    // Over GPRS a chosen channel means SMS: the write ticks it.
    C<QCheckBox>("cbSendSMS")->setChecked(c.gprs);
    page->ClearMarks();
    const QString written = DumpControls(page);

    s.Run([](TController& controller) { controller.WriteEventsPage(); });
    EXPECT_EQ(s.sim.Param("zact"), "01");
    EXPECT_EQ(s.sim.Param("flagact"), "4204");
    EXPECT_EQ(s.sim.Param("alphon0"), "+79001112233");
    EXPECT_EQ(s.sim.Param("allogic"), c.allogic);
    EXPECT_EQ(s.sim.Param("presstime"), "05");
    EXPECT_EQ(s.sim.Param("periodgsm"), "061B");  // 1563 minutes
    EXPECT_EQ(s.sim.Param("periodgps"), "010E");  // 270 minutes
    EXPECT_EQ(s.sim.Param("activetime"), "0258");
    EXPECT_EQ(s.sim.Param("activegsm"), "FFF0");
    EXPECT_EQ(s.sim.Param("gprssms"), c.gprs ? "00" : "FF");

    // The other way: a page on its defaults, with the other GPRS state, reads the unit.
    gprs->setChecked(!c.gprs);
    page->LoadDefaults();
    C<QAbstractButton>("btnDontsleep0F")->setChecked(true);
    page->ClearValues();
    s.Run([](TController& controller) { controller.ReadEventsPage(); });
    EXPECT_EQ(WithoutMarks(DumpControls(page)), written);
    EXPECT_EQ(gprs->isChecked(), c.gprs);
}

INSTANTIATE_TEST_SUITE_P(Gprs, EventsRoundTrip,
                         ::testing::Values(
                             // Voice on number 1, GSM data on number 2, AND: 3 + 8 x 1 = 0B.
                             RoundTripCase{false, 3, 1, "0B"},
                             // Over GPRS: SMS and Orbisk SMS: 2 + 8 x 4 = 22.
                             RoundTripCase{true, 1, 2, "22"}));

// ---- after a connection ----

TEST_F(EventsSession, TheModeReadAtConnectionIsShownAndGoingToSleepReachesTheUnit) {
    TPagesSession s(f.pages, Unit(82, {{"flagact", "0004"}, {"dontsleep", "F0"}}));
    TSessionHost host;
    host.Host(f.pages);
    host.session = &s;
    page->SetSleepCommandWait(0);

    s.Run([](TController& c) { c.ReadModeAndSleep(); });
    s.bridge.SetupPages(*s.controller);
    s.bridge.ShowUnitMode(s.controller->CurrentMode, s.controller->CurrentSleepCode);
    EXPECT_TRUE(C<QRadioButton>("RadioButton5")->isChecked());
    EXPECT_TRUE(C<QAbstractButton>("btnDontsleepF0")->isChecked());
    EXPECT_TRUE(C("btnDontsleepFF")->isEnabled());

    // Refused at the last question: nothing goes to the unit.
    s.sim.ClearTranscript();
    host.running = true;
    host.dialogs.answers = {TDialogs::Yes, TDialogs::Ok, TDialogs::No};
    C<QAbstractButton>("btnDontsleepFF")->click();
    EXPECT_EQ(host.dialogs.Take().size(), 3);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(s.sim.Param("dontsleep"), "F0");
    EXPECT_TRUE(C<QAbstractButton>("btnDontsleepF0")->isChecked());

    host.dialogs.answers = {TDialogs::Yes, TDialogs::Ok, TDialogs::Yes};
    C<QAbstractButton>("btnDontsleepFF")->click();
    EXPECT_EQ(host.dialogs.Take().size(), 3);
    EXPECT_EQ(s.sim.Param("dontsleep"), "FF");
    // Back on duty: no questions.
    C<QAbstractButton>("btnDontsleepF0")->click();
    EXPECT_TRUE(host.dialogs.Take().isEmpty());
    EXPECT_EQ(s.sim.Param("dontsleep"), "F0");
}

// A picture for people: the page after reading a unit in mode 5 with GPRS
// on, written where T3_SCREENSHOT_DIR points.
TEST_F(EventsSession, RendersAfterAReadFromTheStandIn) {
    TPagesSession s(f.pages, Unit(82, {{"gprsena", "00"},
                                       {"flagact", "4304"},
                                       {"zact", "01"},
                                       {"dontsleep", "FF"},
                                       {"alphon0", "+79001112233"},
                                       {"allogic", "E2"},
                                       {"periodgsm", "05A0"},
                                       {"gprssms", "00"}}));
    GprsSwitch(f);
    s.bridge.SetupPages(*s.controller);
    page->ClearValues();
    s.Run([](TController& c) { c.ReadEventsPage(); });
    f.owner.resize(880, 600);
    page->setGeometry(0, 0, 880, 600);
    page->raise();
    f.owner.show();
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    QCoreApplication::processEvents();
    const QPixmap shot = page->grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("T3_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/page-formEvents-mode5.png")));
    }
}

}  // namespace
