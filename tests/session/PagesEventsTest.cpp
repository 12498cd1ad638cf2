// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The events and modes page and the flags page against the stand-in unit,
// with the sleep-mode and flag-reset commands.
#include <gtest/gtest.h>

#include <cctype>

#include "PagesRig.h"

namespace {

using Presets = std::vector<std::pair<std::string, std::string>>;

TRigSetup With(int build, Presets presets) {
    TRigSetup s = Build(build);
    s.sim.presets = std::move(presets);
    return s;
}

const Texts AllChannels = {"Номер не используется", "Цифровой канал GSM", "SMS", "Голосовой звонок",
                           "SMS в формате Orbisk"};
// What the boxes offer with GPRS on.
const Texts GprsChannels = {"Номер не используется", "SMS", "SMS в формате Orbisk"};

// A page for writes: input 1 for history and flags, battery flag, mode 5,
// phone 1 on SMS (item 1 of the GPRS list), phone 2 not used, AND.
TPageSnapshot EventsPage() {
    TPageSnapshot v;
    const char* page = "formEvents";
    v.Set(page, "cbHS1", CheckState(true));
    v.Set(page, "cbFS1", CheckState(true));
    v.Set(page, "cbFS", CheckState(true));
    v.Set(page, "RadioButton1", CheckState(false));
    v.Set(page, "RadioButton5", CheckState(true));
    v.Set(page, "etPhone1", TextState("+79001112233"));
    v.Set(page, "etPhone2", TextState(" "));
    v.Set(page, "cb1", ItemState(1, GprsChannels));
    v.Set(page, "cb2", ItemState(0, GprsChannels));
    v.Set(page, "num1rb1", CheckState(true));
    v.Set(page, "cbTimeBtn", ItemState(3));
    for (const char* e : {"etPeriodgsmS", "etPeriodgsmH", "etPeriodgpsS", "etPeriodgpsH"})
        v.Set(page, e, TextState("00"));
    v.Set(page, "etPeriodgsmM", TextState("10"));
    v.Set(page, "etPeriodgpsM", TextState("05"));
    v.Set(page, "cbActivetime", ItemState(1));
    v.Set(page, "meGPRSTime", TextState("1092"));
    v.Set(page, "cbSendSMS", CheckState(false));
    v.Set("formGPRS", "cbGPRS", CheckState(false));
    return v;
}

// The command names of lines, without their values (names are lower case).
Texts Names(const Texts& lines) {
    Texts out;
    for (const auto& l : lines) {
        std::size_t end = 1;
        while (end < l.size() && std::islower(static_cast<unsigned char>(l[end])))
            ++end;
        out.push_back(l.substr(0, end));
    }
    return out;
}

}  // namespace

TEST(EventsPage, ReadDecodesEveryParameter) {
    TPageRig rig(With(82, {{"gprsena", "00"},
                           {"zact", "02"},
                           {"flagact", "4302"},
                           {"alphon0", "+79001112233"},
                           {"allogic", "11"},
                           {"presstime", "0A"},
                           {"dontsleep", "0F"},
                           {"periodgsm", "05A0"},
                           {"periodgps", "005B"},
                           {"activetime", "0258"},
                           {"activegsm", "0078"},
                           {"gprssms", "00"}}));
    TPageSnapshot v;
    v.Set("formEvents", "cb1", ItemState(0, AllChannels));
    v.Set("formEvents", "cb2", ItemState(0, GprsChannels));
    rig.Use(v);
    rig.Run([](TController& c) { c.ReadEventsPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+gprsena", "+zact", "+flagact", "+alphon0", "+alphon1",
                                  "+allogic", "+presstime", "+dontsleep", "+periodgsm",
                                  "+periodgps", "+activetime", "+activegsm", "+gprssms"}));
    const Texts shown = rig.Shown();
    EXPECT_EQ(TPageRig::Only(shown, "set "),
              (Texts{"set formGPRS.cbGPRS=-1", "set formEvents.cbHS1=0", "set formEvents.cbHS2=-1",
                     "set formEvents.cbFS1=-1", "set formEvents.cbFS2=-1", "set formEvents.cbFS=-1",
                     "set formEvents.RadioButton1=0", "set formEvents.RadioButton2=0",
                     "set formEvents.RadioButton3=-1", "set formEvents.RadioButton4=0",
                     "set formEvents.RadioButton5=0", "set formEvents.etPhone1=+79001112233",
                     "set formEvents.etPhone2=",
                     // allogic 11: phone 1 on GSM data, phone 2 on SMS, AND; the
                     // boxes find the items by their captions in the lists the
                     // GPRS switch rebuilt, which offer no GSM data
                     "set formEvents.num1rb1=-1", "set formEvents.num1rb2=0",
                     "set formEvents.cb1=0", "set formEvents.cb2=1", "set formEvents.cbTimeBtn=8",
                     "set formEvents.btnDontsleep0F=true", "set formEvents.etPeriodgsmS=01",
                     "set formEvents.etPeriodgsmH=00", "set formEvents.etPeriodgsmM=00",
                     "set formEvents.etPeriodgpsS=00", "set formEvents.etPeriodgpsH=01",
                     "set formEvents.etPeriodgpsM=31", "set formEvents.cbActivetime=2",
                     "set formEvents.meGPRSTime=2", "set formEvents.cbSendSMS=-1"}));
    // The mode rule runs once the sleep button is shown, before the periods come.
    const long rule = TPageRig::IndexOf(shown, "call RunModeRule");
    EXPECT_GT(rule, TPageRig::IndexOf(shown, "set formEvents.btnDontsleep0F=true"));
    EXPECT_LT(rule, TPageRig::IndexOf(shown, "set formEvents.etPeriodgsmS=01"));
    EXPECT_EQ(TPageRig::Only(shown, "mark formGPRS.lbcb"), (Texts{"mark formGPRS.lbcb=clBlue"}));
    for (const auto& label : {"lbp1", "lbp2"})
        EXPECT_EQ(TPageRig::Only(shown, std::string("mark formEvents.") + label).size(), 2u);
}

// The unit's GPRS switch reaches the page before the alarm channels are
// picked: the items come from the lists the switch rebuilt, whichever state
// the page was in when the read was posted.
struct ChannelPickCase {
    std::string gprsena;  // "00" is on
    bool pageGprsBefore;
    std::string allogic;
    Texts expected;
};

class EventsChannelPick : public ::testing::TestWithParam<ChannelPickCase> {};

TEST_P(EventsChannelPick, ItemsComeFromTheListsOfTheUnitsGprsState) {
    const ChannelPickCase& p = GetParam();
    TPageRig rig(With(82, {{"gprsena", p.gprsena}, {"allogic", p.allogic}}));
    TPageSnapshot v;
    const Texts& lists = p.pageGprsBefore ? GprsChannels : AllChannels;
    v.Set("formGPRS", "cbGPRS", CheckState(p.pageGprsBefore));
    v.Set("formEvents", "cb1", ItemState(0, lists));
    v.Set("formEvents", "cb2", ItemState(0, lists));
    rig.Use(v);
    rig.Run([](TController& c) { c.ReadEventsPage(); });
    const Texts shown = rig.Shown();
    Texts picked = TPageRig::Only(shown, "set formEvents.cb1");
    for (const auto& s : TPageRig::Only(shown, "set formEvents.cb2"))
        picked.push_back(s);
    EXPECT_EQ(picked, p.expected);
    // What the write would then send: the same channels back.
    rig.controller->RefreshValues();
    rig.Use(rig.bridge.model);
    rig.Take();
    rig.Run([](TController& c) { c.WriteEventsPage(); });
    const Texts lines = rig.Lines();
    EXPECT_TRUE(TPageRig::Has(lines, "+allogic" + p.allogic)) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Gprs, EventsChannelPick,
    ::testing::Values(
        // GPRS on in the unit, off on the page: phone 1 on SMS (code 2) is
        // item 1 of the GPRS lists, not item 2 of the full ones.
        ChannelPickCase{"00", false, "3A", {"set formEvents.cb1=1", "set formEvents.cb2=0"}},
        // Orbisk SMS (code 4) for phone 2, both phones on SMS formats.
        ChannelPickCase{"00", false, "22", {"set formEvents.cb1=1", "set formEvents.cb2=2"}},
        // GPRS off in the unit, on on the page: voice (code 3) is offered again.
        ChannelPickCase{"FF", true, "3B", {"set formEvents.cb1=3", "set formEvents.cb2=0"}}),
    [](const ::testing::TestParamInfo<ChannelPickCase>& p) {
        return "Case" + std::to_string(p.index);
    });

TEST(EventsPage, AllogicC7ReadsBothPhonesUnusedWithOr) {
    TPageRig rig(With(82, {{"allogic", "C7"}}));
    TPageSnapshot v;
    v.Set("formEvents", "cb1", ItemState(2, AllChannels));
    rig.Use(v);  // cb2 has no items: item 0
    rig.Run([](TController& c) { c.ReadEventsPage(); });
    const Texts shown = rig.Shown();
    for (const auto& s : {"set formEvents.num1rb1=0", "set formEvents.num1rb2=-1",
                          "set formEvents.cb1=0", "set formEvents.cb2=0"})
        EXPECT_TRUE(TPageRig::Has(shown, s)) << s;
}

struct SleepCase {
    std::string stored;
    std::string button;
};

class SleepPick : public ::testing::TestWithParam<SleepCase> {};

TEST_P(SleepPick, TheAnswerPicksOneButton) {
    TPageRig rig(With(82, {{"dontsleep", GetParam().stored}}));
    rig.Run([](TController& c) { c.ReadSleepMode(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+dontsleep"}));
    EXPECT_EQ(rig.Shown(),
              (Texts{"set formEvents." + GetParam().button + "=true", "call RunModeRule"}));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SleepPick,
    ::testing::Values(SleepCase{"F0", "btnDontsleepF0"}, SleepCase{"0F", "btnDontsleep0F"},
                      SleepCase{"FF", "btnDontsleepFF"}, SleepCase{"00", "btnDontsleep00"}),
    [](const ::testing::TestParamInfo<SleepCase>& p) { return "Code" + p.param.stored; });

TEST(EventsPage, WriteEncodesEveryParameterAndSetsTheMode) {
    TPageRig rig(Build(58));
    rig.Use(EventsPage());
    rig.Run([](TController& c) { c.WriteEventsPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+zact01", "+flagact4104", "+alphon0+79001112233", "+alphon1 ",
                                  "+allogic3A", "+presstime05", "+periodgsm000A", "+periodgps0005",
                                  "+activetime012C", "+activegsmFFF0", "+gprssmsFF"}));
    EXPECT_EQ(rig.controller->CurrentMode, 5);
    EXPECT_EQ(rig.sim.Param("flagact"), "4104");
    const Texts shown = rig.Shown();
    EXPECT_EQ(TPageRig::Only(shown, "set ").size(), 0u);
    EXPECT_EQ(shown.size(), 12u);  // one mark a parameter, two for allogic
}

TEST(EventsPage, OrLogicAndGprsForceSms) {
    TPageRig rig(Build(82));
    TPageSnapshot v = EventsPage();
    v.Set("formEvents", "num1rb1", CheckState(false));
    v.Set("formEvents", "num1rb2", CheckState(true));
    v.Set("formGPRS", "cbGPRS", CheckState(true));
    rig.Use(v);
    rig.Run([](TController& c) { c.WriteEventsPage(); });
    const Texts lines = rig.Lines();
    EXPECT_TRUE(TPageRig::Has(lines, "+allogicFA"));
    EXPECT_EQ(lines.back(), "+gprssms00");
    const Texts shown = rig.Shown();
    // The page shows the switch on before the write's mark comes.
    EXPECT_LT(TPageRig::IndexOf(shown, "set formEvents.cbSendSMS=-1"),
              TPageRig::IndexOf(shown, "mark formEvents.lbSendSMS=clBlue"));
}

TEST(EventsPage, APeriodFieldThatIsNoNumberEndsTheWriteThere) {
    TPageRig rig(Build(82));
    TPageSnapshot v = EventsPage();
    v.Set("formEvents", "etPeriodgpsH", TextState(" 1"));
    rig.Use(v);
    EXPECT_THROW(rig.Run([](TController& c) { c.WriteEventsPage(); }), EConvertError);
    const Texts lines = rig.Lines();
    EXPECT_EQ(lines.back(), "+periodgsm000A");
}

// The gates 26 (battery flag), 37 (presstime) and 57 (mode 5 timing and the
// sleep modes) on both sides.
struct EventsGate {
    int build;
    Texts reads;
    Texts writes;
};

class EventsGates : public ::testing::TestWithParam<EventsGate> {};

TEST_P(EventsGates, SendOnlyWhatTheFirmwareKnows) {
    const EventsGate& g = GetParam();
    TPageRig rig(With(g.build, {{"flagact", g.build > 26 ? "4100" : "0100"}}));
    TPageSnapshot v = EventsPage();
    v.Set("formEvents", "RadioButton5", CheckState(false));
    v.Set("formEvents", "RadioButton2", CheckState(true));
    rig.Use(v);
    rig.Run([](TController& c) { c.ReadEventsPage(); });
    EXPECT_EQ(Names(rig.Lines()), g.reads);
    const Texts shown = rig.Shown();
    EXPECT_EQ(TPageRig::Only(shown, "set formEvents.cbFS=").size(), g.build > 26 ? 1u : 0u);
    rig.Use(v);  // the page as the test set it, not as the read left it
    rig.Run([](TController& c) { c.WriteEventsPage(); });
    const Texts writes = rig.Lines();
    EXPECT_EQ(Names(writes), Names(g.writes));
    EXPECT_EQ(writes[1], g.writes[1]);  // flagact: the battery bit only where it exists
}

const Texts BaseReads = {"+gprsena", "+zact", "+flagact", "+alphon", "+alphon", "+allogic"};
const Texts BaseWrites = {"+zact", "+flagact", "+alphon", "+alphon", "+allogic"};

Texts Join(Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Builds, EventsGates,
    ::testing::Values(
        EventsGate{26, Join(BaseReads, {"+gprssms"}),
                   Join({"+zact", "+flagact0101"}, {"+alphon", "+alphon", "+allogic", "+gprssms"})},
        EventsGate{27, Join(BaseReads, {"+gprssms"}),
                   Join({"+zact", "+flagact4101"}, {"+alphon", "+alphon", "+allogic", "+gprssms"})},
        EventsGate{38, Join(BaseReads, {"+presstime", "+gprssms"}),
                   Join({"+zact", "+flagact4101"},
                        {"+alphon", "+alphon", "+allogic", "+presstime", "+gprssms"})},
        EventsGate{57, Join(BaseReads, {"+presstime", "+gprssms"}),
                   Join({"+zact", "+flagact4101"},
                        {"+alphon", "+alphon", "+allogic", "+presstime", "+gprssms"})},
        EventsGate{58,
                   Join(BaseReads, {"+presstime", "+dontsleep", "+periodgsm", "+periodgps",
                                    "+activetime", "+activegsm", "+gprssms"}),
                   Join({"+zact", "+flagact4101"},
                        {"+alphon", "+alphon", "+allogic", "+presstime", "+periodgsm", "+periodgps",
                         "+activetime", "+activegsm", "+gprssms"})}),
    [](const ::testing::TestParamInfo<EventsGate>& p) {
        return "Build" + std::to_string(p.param.build);
    });

// ---- Flags page and the two commands ----

TEST(FlagsPage, RaisedFlagsColourTheirIndicatorsOnly) {
    TPageRig rig(With(82, {{"MFLAG", "1005"}}));
    rig.Run([](TController& c) { c.ReadFlagsPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+MFLAG"}));
    EXPECT_EQ(rig.Shown(), (Texts{"set formFlags.shs1=clLime", "set formFlags.shs2=clLime",
                                  "set formFlags.sh=clRed"}));
}

TEST(FlagsPage, ResetAndSleepModeCommands) {
    TPageRig rig(Build(82));
    TPageSnapshot v;
    v.Set("formEvents", "btnDontsleepFF", DownState(true));
    rig.Use(v);
    rig.Run([](TController& c) {
        EXPECT_TRUE(c.RunOperation(cmdResetFlags));
        EXPECT_TRUE(c.RunOperation(cmdSleepMode));
    });
    EXPECT_EQ(rig.Lines(), (Texts{"+mflag", "+dontsleepFF"}));
    EXPECT_EQ(rig.sim.Param("dontsleep"), "FF");
}
