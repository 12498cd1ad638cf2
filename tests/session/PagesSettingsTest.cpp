// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Common, GPRS and engineering phones pages against the stand-in unit:
// the lines on the wire, the values and marks posted, the build gates, the
// server-address rule and the failure rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "PagesRig.h"
#include "session/Targets.h"

namespace {

using Presets = std::vector<std::pair<std::string, std::string>>;

TRigSetup With(int build, Presets presets) {
    TRigSetup s = Build(build);
    s.sim.presets = std::move(presets);
    return s;
}

// The values are picked so that the two ways of writing a number differ on the wire: the object
// number keeps its decimal digits (50 goes out as 0050), while latitude, longitude and interval go
// out in hex (230 as 00E6, 300 as 012C, 5 as 05). Without `pointsInterval` the label lbPI is
// hidden, and the page code then leaves out "timefix" in both directions.
TPageSnapshot CommonPage(bool pointsInterval) {
    TPageSnapshot v;
    v.Set("formCommon", "etObjNum", TextState("50"));
    v.Set("formCommon", "etLat", TextState("230"));
    v.Set("formCommon", "etLon", TextState("300"));
    v.Set("formCommon", "etPI", TextState("5"));
    v.Set("formCommon", "cbSgl", CheckState(true));
    v.Set("formCommon", "cbFixtrid", CheckState(false));
    if (!pointsInterval)
        v.Set("formCommon", "lbPI", HiddenState());
    return v;
}

}  // namespace

TEST(CommonPage, ReadPostsDecodedValuesWithBlueMarks) {
    // The two switches are stored inverted: FF in "turn" must untick its box (0), and 00 in
    // "fixtrid" must tick it (-1). "timefix" 0A is hex and shows as 10, but "object" 0050 is read
    // as decimal 50.
    TPageRig rig(With(82, {{"object", "0050"},
                           {"latit", "00E6"},
                           {"longit", "012C"},
                           {"turn", "FF"},
                           {"fixtrid", "00"},
                           {"timefix", "0A"}}));
    rig.Use(CommonPage(true));
    rig.Run([](TController& c) { c.ReadCommonPage(); });
    // "+timefix" comes between the coordinates and the switches, not at the end, so the order is
    // checked as well as the set of commands.
    EXPECT_EQ(rig.Lines(),
              (Texts{"+object", "+latit", "+longit", "+timefix", "+turn", "+fixtrid", "+imei"}));
    // A mark is posted before the value it belongs to. The IMEI has no field on the page: it goes
    // to status panel 4 and gets no mark.
    EXPECT_EQ(rig.Shown(), (Texts{"mark formCommon.lbetObjNum=clBlue", "set formCommon.etObjNum=50",
                                  "mark formCommon.lbetLat=clBlue", "set formCommon.etLat=230",
                                  "mark formCommon.lbetLon=clBlue", "set formCommon.etLon=300",
                                  "mark formCommon.lbPI=clBlue", "set formCommon.etPI=10",
                                  "mark formCommon.lbSgl=clBlue", "set formCommon.cbSgl=0",
                                  "mark formCommon.lbFixTrid=clBlue", "set formCommon.cbFixtrid=-1",
                                  "status 4=IMEI: 356938035643809"}));
}

TEST(CommonPage, WriteEncodesEachField) {
    TPageRig rig(Build(82));
    rig.Use(CommonPage(true));
    rig.Run([](TController& c) { c.WriteCommonPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+object0050", "+latit00E6", "+longit012C", "+timefix05",
                                  "+turn00", "+fixtridFF"}));
    EXPECT_EQ(rig.sim.Param("latit"), "00E6");
    const Texts shown = rig.Shown();
    // One blue mark for each of the six fields and nothing else: a write does not post values back
    // to the page.
    EXPECT_EQ(shown.size(), 6u);
    for (const auto& s : shown)
        EXPECT_NE(s.find("=clBlue"), std::string::npos) << s;
}

// The gates of "fixtrid" (42) and "imei" (80) and the points-interval switch,
// on both sides.
struct GateCase {
    int build;
    // Whether the points interval label is visible, which alone decides about "timefix" in these
    // cases.
    bool pointsInterval;
    Texts reads;
    Texts writes;
};

class CommonGates : public ::testing::TestWithParam<GateCase> {};

// Read and write run on one rig, one after the other. The second comparison expects the write's
// lines alone, so the lines of the read must no longer be in what `Lines()` returns.
TEST_P(CommonGates, SendOnlyWhatTheUnitAndThePageHave) {
    const GateCase& g = GetParam();
    TPageRig rig(Build(g.build));
    rig.Use(CommonPage(g.pointsInterval));
    rig.Run([](TController& c) { c.ReadCommonPage(); });
    EXPECT_EQ(rig.Lines(), g.reads);
    rig.Run([](TController& c) { c.WriteCommonPage(); });
    EXPECT_EQ(rig.Lines(), g.writes);
}

// Both gates are strict: build 42 goes without "fixtrid" and 43 has it, build 80 goes without
// "imei" and 81 has it. "+imei" shows up only among the reads, since the page never writes it.
INSTANTIATE_TEST_SUITE_P(
    Builds, CommonGates,
    ::testing::Values(
        GateCase{42,
                 false,
                 {"+object", "+latit", "+longit", "+turn"},
                 {"+object0050", "+latit00E6", "+longit012C", "+turn00"}},
        GateCase{
            43,
            true,
            {"+object", "+latit", "+longit", "+timefix", "+turn", "+fixtrid"},
            {"+object0050", "+latit00E6", "+longit012C", "+timefix05", "+turn00", "+fixtridFF"}},
        GateCase{80,
                 false,
                 {"+object", "+latit", "+longit", "+turn", "+fixtrid"},
                 {"+object0050", "+latit00E6", "+longit012C", "+turn00", "+fixtridFF"}},
        GateCase{81,
                 false,
                 {"+object", "+latit", "+longit", "+turn", "+fixtrid", "+imei"},
                 {"+object0050", "+latit00E6", "+longit012C", "+turn00", "+fixtridFF"}}),
    [](const ::testing::TestParamInfo<GateCase>& p) {
        // GoogleTest needs a unique name of letters, digits and underscores for each case, for
        // example Build43WithInterval.
        return "Build" + std::to_string(p.param.build) +
               (p.param.pointsInterval ? "WithInterval" : "");
    });

TEST(CommonPage, AFieldThatIsNoNumberEndsTheWriteThere) {
    TPageRig rig(Build(82));
    TPageSnapshot v = CommonPage(false);
    // The middle character is the letter O, not a zero, so the conversion to a number fails.
    v.Set("formCommon", "etLon", TextState("3O0"));
    rig.Use(v);
    EXPECT_THROW(rig.Run([](TController& c) { c.WriteCommonPage(); }), EConvertError);
    // Each field is converted just before its own line goes out, so the object number and latitude
    // have already reached the unit when the longitude throws. Nothing takes them back, and the
    // fields after it are not sent.
    EXPECT_EQ(rig.Lines(), (Texts{"+object0050", "+latit00E6"}));
}

TEST(CommonPage, AnUnansweredParameterTurnsRedAndTheReadGoesOn) {
    TPageRig rig(With(82, {{"latit", "00E6"}}));
    // The pattern covers every command that begins with "latit", so the repeated attempts stay
    // unanswered too.
    rig.sim.AddFault("silence@cmd:latit*");
    rig.Use(CommonPage(false));
    rig.Run([](TController& c) { c.ReadCommonPage(); });
    const Texts shown = rig.Shown();
    EXPECT_TRUE(TPageRig::Has(shown, "mark formCommon.lbetLat=clRed"));
    // 230 is what the preset 00E6 would decode to; seeing it would mean the answer got through in
    // spite of the fault.
    EXPECT_FALSE(
        TPageRig::Has(TPageRig::Only(shown, "set formCommon.etLat"), "set formCommon.etLat=230"));
    EXPECT_TRUE(TPageRig::Has(shown, "mark formCommon.lbetLon=clBlue"));
    const Texts lines = rig.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+latit"), 3);  // three attempts
    // "+imei" is the last command of this page on build 82, so the read ran to its end after the
    // failure.
    EXPECT_EQ(lines.back(), "+imei");
}

// ---- GPRS page ----

namespace {

// The address is a parameter because whether it may be written depends on the controller's
// `ServerNameMode`. Item 0 of cbMRst stands for the value 10 and goes out as 0A.
TPageSnapshot GprsPage(const std::string& address) {
    TPageSnapshot v;
    v.Set("formGPRS", "cbGPRS", CheckState(true));
    v.Set("formGPRS", "etGPRSphone", TextState("*99#"));
    v.Set("formGPRS", "etAccessPoint", TextState("internet.example"));
    v.Set("formGPRS", "etLoginGPRS", TextState("user"));
    v.Set("formGPRS", "etPswdGPRS", TextState("s3cret"));
    v.Set("formGPRS", "etIp", TextState(address));
    v.Set("formGPRS", "etPort", TextState("3055"));
    v.Set("formGPRS", "etPswd", TextState("KeyCode1"));
    v.Set("formGPRS", "cbMRst", ItemState(0));
    return v;
}

}  // namespace

TEST(GprsPage, ReadPostsEveryValueAndKeepsTheSecretsOutOfTheLog) {
    // Both passwords are preset to known texts so that the log can be searched for them below. In
    // "timegpres", 14 is hex for 20, which is item 10 of cbMRst because the list starts at 10.
    TPageRig rig(With(82, {{"gprsena", "00"},
                           {"gprspswd", "s3cret"},
                           {"servpswd", "KeyCode1"},
                           {"IPport", "3055"},
                           {"timegpres", "14"}}));
    rig.Run([](TController& c) { c.ReadGprsPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+gprsena", "+gphone", "+GAPN", "+gprsname", "+gprspswd",
                                  "+IPadr", "+IPport", "+servpswd", "+timegpres"}));
    const Texts all = rig.Shown(true);
    Texts shown, log;
    // Log entries carry the prefix "log "; they are split off so that values and log can be
    // checked apart.
    for (const auto& s : all)
        (s.rfind("log ", 0) == 0 ? log : shown).push_back(s);
    EXPECT_EQ(TPageRig::Only(shown, "set "),
              (Texts{"set formGPRS.cbGPRS=-1", "set formGPRS.etGPRSphone=*99***1#",
                     "set formGPRS.etAccessPoint=internet", "set formGPRS.etLoginGPRS=gdata",
                     "set formGPRS.etPswdGPRS=s3cret", "set formGPRS.etIp=192.0.2.10",
                     "set formGPRS.etPort=3055", "set formGPRS.etPswd=KeyCode1",
                     "set formGPRS.cbMRst=10"}));
    EXPECT_EQ(TPageRig::Only(shown, "mark ").size(), 9u);
    // Each logged exchange leaves two entries, hence 7 * 2 = 14.
    EXPECT_EQ(log.size(), 14u);  // seven exchanges logged, the two secret ones not
    // The count alone would not notice a password inside one of the other entries, so each entry
    // is searched as well.
    for (const auto& s : log) {
        EXPECT_EQ(s.find("s3cret"), std::string::npos) << s;
        EXPECT_EQ(s.find("KeyCode1"), std::string::npos) << s;
    }
}

TEST(GprsPage, WriteEncodesEachField) {
    TPageRig rig(Build(82));
    // Mode 1 lets a server name through. In mode 0 this address would be refused and the "+IPadr"
    // line would be missing.
    rig.controller->ServerNameMode = 1;
    rig.Use(GprsPage("tracker.example.org"));
    rig.Run([](TController& c) { c.WriteGprsPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+gprsena00", "+gphone*99#", "+GAPNinternet.example",
                                  "+gprsnameuser", "+gprspswds3cret", "+IPadrtracker.example.org",
                                  "+IPport3055", "+servpswdKeyCode1", "+timegpres0A"}));
    // The password has to reach the unit unchanged while the log stays without it.
    EXPECT_EQ(rig.sim.Param("gprspswd"), "s3cret");
    for (const auto& s : TPageRig::Only(rig.Shown(true), "log "))
        EXPECT_EQ(s.find("s3cret"), std::string::npos) << s;
}

struct AddressCase {
    int serverNameMode;
    std::string address;
    // Whether the "+IPadr" line goes to the unit.
    bool sent;
    std::string mark;  // "" = the label is not marked
    // Whether the user gets the message that the modem does not support a server name.
    bool warned;
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, DecidesWhatIsWrittenAndShown) {
    const AddressCase& a = GetParam();
    TPageRig rig(Build(82));
    rig.controller->ServerNameMode = static_cast<std::uint8_t>(a.serverNameMode);
    rig.Use(GprsPage(a.address));
    rig.Run([](TController& c) { c.WriteGprsPage(); });
    const Texts lines = rig.Lines();
    EXPECT_EQ(TPageRig::Has(lines, "+IPadr" + a.address), a.sent);
    // Only the address line may drop out: nine lines with it, eight without.
    EXPECT_EQ(lines.size(), a.sent ? 9u : 8u);  // the rest of the page goes out in any case
    const Texts shown = rig.Shown();
    const Texts marks = TPageRig::Only(shown, "mark formGPRS.lbetIp");
    // Compares the whole list, so a second mark on the label, such as blue followed by red, fails
    // too.
    EXPECT_EQ(marks, a.mark.empty() ? Texts{} : Texts{"mark formGPRS.lbetIp=" + a.mark});
    const std::string warning =
        "call ShowWarning Предупреждение: Ваш модем не поддерживает имя "
        "сервера в виде " +
        a.address + "\r\nЗначение не было записано!!!";
    const long warnedAt = TPageRig::IndexOf(shown, warning);
    EXPECT_EQ(warnedAt >= 0, a.warned);
    if (a.warned) {
        // The warning has to be raised before the label turns red.
        EXPECT_LT(warnedAt, TPageRig::IndexOf(shown, "mark formGPRS.lbetIp=clRed"));
    }
}

// Mode 0 takes a number but refuses a name with a warning and a red label. Mode 1 takes the name.
// Mode 2 skips the address altogether, name or number, without mark or warning.
INSTANTIATE_TEST_SUITE_P(
    Modes, ServerAddress,
    ::testing::Values(AddressCase{0, "tracker.example.org", false, "clRed", true},
                      AddressCase{0, "192.0.2.77", true, "clBlue", false},
                      AddressCase{1, "tracker.example.org", true, "clBlue", false},
                      AddressCase{2, "tracker.example.org", false, "", false},
                      AddressCase{2, "192.0.2.77", false, "", false}),
    [](const ::testing::TestParamInfo<AddressCase>& p) {
        // Only the first letter tells a name from a number here, so a name that does not begin
        // with 't' would be labelled Number.
        return "Mode" + std::to_string(p.param.serverNameMode) +
               (p.param.address[0] == 't' ? "Name" : "Number");
    });

// ---- Engineering phones page ----

namespace {

// `disp` is the name of the one radio button to check. `numbers` may hold at most ten entries,
// since the grid has eleven rows and row 0 takes no number.
TPageSnapshot PhonesPage(bool enabled, const Texts& numbers, const char* disp,
                         const std::string& time) {
    TPageSnapshot v;
    v.Set("formPhones", "cbPhones", CheckState(enabled));
    TControlState grid;
    grid.Cells.assign(11, Texts{"", ""});
    // Cells are indexed row first, then column: entry 0 lands in row 1, column 1, and is written
    // as "ing0".
    for (std::size_t i = 0; i < numbers.size(); ++i)
        grid.Cells[i + 1][1] = numbers[i];
    v.Set("formPhones", "SG1", grid);
    v.Set("formPhones", disp, CheckState(true));
    v.Set("formPhones", "etTime", TextState(time));
    return v;
}

}  // namespace

struct DispCase {
    std::string stored;
    Texts posted;
};

class PhonesRead : public ::testing::TestWithParam<DispCase> {};

TEST_P(PhonesRead, PostsNumbersDispatcherAndThenRunsTheEnablingRule) {
    TPageRig rig(With(82, {{"enaing", "00"},
                           {"ing0", "+79001112233"},
                           {"ing9", "112"},
                           {"disp", GetParam().stored}}));
    rig.Run([](TController& c) { c.ReadPhonesPage(); });
    Texts expectedLines{"+enaing"};
    for (int d = 0; d < 10; ++d)
        expectedLines.push_back("+ing" + std::to_string(d));
    expectedLines.push_back("+disp");
    EXPECT_EQ(rig.Lines(), expectedLines);

    Texts expected{"mark formPhones.lbPhones=clBlue", "set formPhones.cbPhones=-1",
                   "cell formPhones.SG1[1,1]=+79001112233"};
    // A number the unit does not have still posts an empty cell, which clears whatever the grid
    // showed before. Parameter "ing" d belongs to row d + 1, so "ing9" fills row 10.
    for (int row = 2; row <= 9; ++row)
        expected.push_back("cell formPhones.SG1[1," + std::to_string(row) + "]=");
    expected.push_back("cell formPhones.SG1[1,10]=112");
    for (const auto& p : GetParam().posted)
        expected.push_back(p);
    // The rule must come last, because it works on the switch and the dispatcher buttons that were
    // just posted.
    expected.push_back("call RunPhonesRule");
    EXPECT_EQ(rig.Shown(), expected);
}

// 00 and FF select the on and off buttons; another value is a time in hex, so 1E selects the timed
// button and then posts 30.
INSTANTIATE_TEST_SUITE_P(
    Dispatcher, PhonesRead,
    ::testing::Values(DispCase{"00", {"set formPhones.rbDispOn=-1"}},
                      DispCase{"FF", {"set formPhones.rbDispOff=-1"}},
                      DispCase{"1E",
                               {"set formPhones.rbDispOnTime=-1", "set formPhones.etTime=30"}}),
    [](const ::testing::TestParamInfo<DispCase>& p) { return "Disp" + p.param.stored; });

TEST(PhonesPage, WriteSendsEveryCellAndTheDispatcherTime) {
    TPageRig rig(Build(82));
    rig.Use(PhonesPage(true, {"+79001112233", "", "112"}, "rbDispOnTime", "30"));
    rig.Run([](TController& c) { c.WritePhonesPage(); });
    // An empty cell is sent as a single space, as in "+ing1 ", and not skipped. "+ing2112" is
    // parameter "ing2" with the number 112.
    Texts expected{"+enaing00", "+ing0+79001112233", "+ing1 ", "+ing2112"};
    for (int d = 3; d < 10; ++d)
        expected.push_back("+ing" + std::to_string(d) + " ");
    expected.push_back("+disp1E");
    EXPECT_EQ(rig.Lines(), expected);
    // Only the switch gets a mark; the ten numbers and the dispatcher post nothing.
    EXPECT_EQ(rig.Shown(), (Texts{"mark formPhones.lbPhones=clBlue"}));
    EXPECT_EQ(rig.sim.Param("ing1"), " ");
}

TEST(PhonesPage, AllCellsEmptyUnticksTheSwitchBeforeWritingIt) {
    TPageRig rig(Build(82));
    // The switch is ticked here, but there is no number to go with it.
    rig.Use(PhonesPage(true, {}, "rbDispOff", "1"));
    rig.Run([](TController& c) { c.WritePhonesPage(); });
    const Texts lines = rig.Lines();
    // One switch, ten numbers and one dispatcher line: the empty cells are still written.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "+enaingFF");
    EXPECT_EQ(lines.back(), "+dispFF");
    // The box is unticked before the mark is posted, so the page agrees with the FF sent to the
    // unit.
    EXPECT_EQ(rig.Shown(), (Texts{"set formPhones.cbPhones=0", "mark formPhones.lbPhones=clBlue"}));
}

// Unticking the switch runs the page's enabling rule, which selects
// "Выключена": the dispatcher goes out as the page then shows it, not as the
// buttons stood when the write was posted.
TEST(PhonesPage, AllCellsEmptySendsTheDispatcherTheUntickedPageShows) {
    for (const char* radio : {"rbDispOn", "rbDispOnTime"}) {
        TPageRig rig(Build(82));
        // With the timed button, 30 would go out as 1E if the buttons were taken from the posted
        // snapshot; the expected FF shows they are not.
        rig.Use(PhonesPage(true, {}, radio, "30"));
        rig.Run([](TController& c) { c.WritePhonesPage(); });
        const Texts lines = rig.Lines();
        ASSERT_FALSE(lines.empty()) << radio;
        EXPECT_EQ(lines.front(), "+enaingFF") << radio;
        EXPECT_EQ(lines.back(), "+dispFF") << radio;
        EXPECT_TRUE(rig.bridge.model.Checked("formPhones", "rbDispOff")) << radio;
    }
}

TEST(PhonesPage, ADispatcherTimeThatIsNoNumberIsSwallowed) {
    TPageRig rig(Build(82));
    // The single number keeps the switch ticked. With all cells empty the off button would be
    // selected and the bad time would never be converted.
    rig.Use(PhonesPage(true, {"1"}, "rbDispOnTime", "x1"));
    // Unlike the Common page, where a bad number throws out of the write, this page keeps the
    // error to itself.
    EXPECT_NO_THROW(rig.Run([](TController& c) { c.WritePhonesPage(); }));
    const Texts lines = rig.Lines();
    // The switch and the ten numbers go out, but no "+disp" line follows them.
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.back(), "+ing9 ");
}
