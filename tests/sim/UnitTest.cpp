// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's command language and parameter store, line by line (no line involved).

#include <gtest/gtest.h>

#include "sim/Fault.h"
#include "sim/Unit.h"

namespace {

using t3sim::Unit;
using t3sim::UnitConfig;

// With the cable flag off, HandleLine answers from the first line on; with it on, as in
// CableSessionGatesEverything, even +v gets silence until CABLE CONNECT. The default build, 082,
// passes the build gates tried below.
UnitConfig Config(const std::string& version = "REV 07.600.082") {
    UnitConfig c;
    c.cable = false;
    c.version = version;
    return c;
}

// HandleLine may return no answer at all, which is not the same as an ERROR answer. Mapping that
// case to a marker lets silence be compared like any other text.
std::string Answer(Unit& unit, const std::string& line) {
    auto a = unit.HandleLine(line);
    return a ? a->text : "<silence>";
}

struct Case {
    const char* version;
    const char* line;
    const char* answer;
};

// Writes are answered OK and kept as sent; every other form is refused.
TEST(UnitCommands, WritesAreCheckedAndKeptInTheUnitsEncoding) {
    // Rows that differ in one detail pin a limit from both sides: activetime takes 0258 and
    // refuses 0259, and fixtrid is refused at build 042 and accepted at 043. Keep such rows
    // together when a limit moves.
    const Case cases[] = {
        {"REV 07.600.082", "+object0050", "OK\r\n"},
        {"REV 07.600.082", "+object50", "ERROR\r\n"},  // "%.4d" gives four digits
        {"REV 07.600.082", "+object00A0", "ERROR\r\n"},
        {"REV 07.600.082", "+latit00E6", "OK\r\n"},
        {"REV 07.600.082", "+latit00e6", "ERROR\r\n"},  // upper case only
        {"REV 07.600.082", "+latitE6", "ERROR\r\n"},
        {"REV 07.600.082", "+latit100E6", "ERROR\r\n"},  // wider than the field
        {"REV 07.600.082", "+timefix0A", "OK\r\n"},
        {"REV 07.600.082", "+turnFF", "OK\r\n"},
        {"REV 07.600.082", "+turnff", "ERROR\r\n"},
        {"REV 07.600.082", "+turn0", "ERROR\r\n"},
        {"REV 07.600.082", "+IPport5001", "OK\r\n"},
        {"REV 07.600.082", "+IPport65536", "ERROR\r\n"},
        {"REV 07.600.082", "+ing3 ", "OK\r\n"},  // an empty cell goes as one blank
        {"REV 07.600.082", "+ingA123", "ERROR\r\n"},
        {"REV 07.600.082", "+alphon1+79001234567", "OK\r\n"},
        {"REV 07.600.082", "+alphon2+79001234567", "ERROR\r\n"},
        {"REV 07.600.082", "+flagact4304", "OK\r\n"},
        {"REV 07.600.082", "+flagact0005", "ERROR\r\n"},  // there is no mode 6
        {"REV 07.600.082", "+flagact8000", "ERROR\r\n"},
        {"REV 07.600.026", "+flagact4000", "ERROR\r\n"},  // no battery flag before build 27
        {"REV 07.600.026", "+flagact0002", "ERROR\r\n"},  // nor mode 3
        {"REV 07.600.057", "+flagact0004", "ERROR\r\n"},  // mode 5 from build 58
        {"REV 07.600.058", "+flagact4104", "OK\r\n"},
        {"REV 07.600.082", "+activetime0258", "OK\r\n"},
        {"REV 07.600.082", "+activetime0259", "ERROR\r\n"},
        {"REV 07.600.082", "+dontsleepF0", "OK\r\n"},
        {"REV 07.600.082", "+dontsleep0", "ERROR\r\n"},
        {"REV 07.600.082", "+periodgsm000A", "OK\r\n"},
        {"REV 07.600.057", "+periodgsm000A", "ERROR\r\n"},  // gated: build > 57
        {"REV 07.600.042", "+fixtrid00", "ERROR\r\n"},      // gated: build > 42
        {"REV 07.600.043", "+fixtrid00", "OK\r\n"},
        {"REV 07.600.037", "+presstime05", "ERROR\r\n"},
        {"REV 07.700.010", "+presstime05", "OK\r\n"},  // a newer shell has everything
        {"REV 07.600.082", "+vREV", "ERROR\r\n"},      // query-only commands take no value
        {"REV 07.600.082", "+MFLAG0000", "ERROR\r\n"},
        {"REV 07.600.082", "+mflag00", "ERROR\r\n"},
        {"REV 07.600.082", "+nosuchcommand", "ERROR\r\n"},
        {"REV 07.600.082", "object0050", "ERROR\r\n"},      // not framed
        {"REV 07.600.082", "+CABLE CONNECT", "ERROR\r\n"},  // framed when it must not be
        {"REV 07.600.082", "cable connect", "ERROR\r\n"},
    };
    for (const auto& c : cases) {
        // A new unit for every row keeps a value stored by one row from affecting the next, so
        // rows can be reordered.
        Unit unit(Config(c.version));
        EXPECT_EQ(Answer(unit, c.line), c.answer) << c.version << " " << c.line;
    }
}

TEST(UnitCommands, ReadsAnswerWhatWasWritten) {
    Unit unit(Config());
    EXPECT_EQ(Answer(unit, "+object"), "object>0001\r\nOK\r\n");
    ASSERT_EQ(Answer(unit, "+object0050"), "OK\r\n");
    EXPECT_EQ(Answer(unit, "+object"), "object>0050\r\nOK\r\n");
    // The blank after ing3 is the value. If the line were trimmed on the way in, it would turn
    // into the read below and the answer would not be a plain OK.
    ASSERT_EQ(Answer(unit, "+ing3 "), "OK\r\n");
    EXPECT_EQ(Answer(unit, "+ing3"), "ing3> \r\nOK\r\n");
    // The escape E8 ends at the n, which is no hex digit, so the literal holds one byte E8 and
    // then nternet.ru.
    ASSERT_EQ(Answer(unit, "+GAPN\xE8nternet.ru"),
              "OK\r\n");  // Windows-1251 bytes kept as they are
    EXPECT_EQ(Answer(unit, "+GAPN"), "GAPN>\xE8nternet.ru\r\nOK\r\n");
    EXPECT_EQ(Answer(unit, "+gphone" + std::string(65, '1')), "ERROR\r\n");
    EXPECT_EQ(*unit.Param("object"), "0050");
    EXPECT_EQ(*unit.Param("ing3"), " ");
}

// A frozen parameter takes a write as any other but keeps its value; a bad
// value is still refused, and the other parameters are not touched.
TEST(UnitCommands, AFrozenParameterAnswersOkAndKeepsItsValue) {
    UnitConfig config = Config();
    config.frozen = {"object", "ing3"};
    Unit unit(config);
    EXPECT_EQ(Answer(unit, "+object0050"), "OK\r\n");
    EXPECT_EQ(Answer(unit, "+object"), "object>0001\r\nOK\r\n");
    // Four digits are required of a frozen parameter too, so the form is checked whether or not
    // the value would be kept.
    EXPECT_EQ(Answer(unit, "+object50"), "ERROR\r\n");
    EXPECT_EQ(Answer(unit, "+ing3+79001234567"), "OK\r\n");
    EXPECT_EQ(*unit.Param("ing3"), "");
    EXPECT_EQ(Answer(unit, "+ing4+79001234567"), "OK\r\n");
    EXPECT_EQ(*unit.Param("ing4"), "+79001234567");
    EXPECT_EQ(Answer(unit, "+latit00E7"), "OK\r\n");
    EXPECT_EQ(*unit.Param("latit"), "00E7");
}

TEST(UnitCommands, IdentificationFollowsTheBuild) {
    const struct {
        const char* version;
        const char* typepan;
        const char* imei;
    } cases[] = {
        {"REV 07.600.062", "ERROR\r\n", "ERROR\r\n"},
        {"REV 07.600.063", "typepan>38\r\nOK\r\n", "ERROR\r\n"},
        {"REV 07.600.075", "typepan>0138\r\nOK\r\n", "ERROR\r\n"},
        {"REV 07.600.082", "typepan>01003F\r\nOK\r\n", "imei>356938035643809\r\nOK\r\n"},
    };
    for (const auto& c : cases) {
        Unit unit(Config(c.version));
        EXPECT_EQ(Answer(unit, "+v"), std::string("v>") + c.version + "\r\nOK\r\n");
        EXPECT_EQ(Answer(unit, "+typepan"), c.typepan) << c.version;
        EXPECT_EQ(Answer(unit, "+imei"), c.imei) << c.version;
    }
    // A typepan given in the configuration wins over the one that follows from the build: 075
    // answers 0138 in the table above, but 0230 here.
    UnitConfig given = Config("REV 07.600.075");
    given.typepan = "0230";
    Unit unit(given);
    EXPECT_EQ(Answer(unit, "+typepan"), "typepan>0230\r\nOK\r\n");
}

TEST(UnitCommands, FlagsAndPositionPoll) {
    Unit unit(Config());
    // Letter case tells two commands apart: MFLAG reads the flags and leaves them, mflag clears
    // them. The sequence 0005, clear, 0000 depends on this order.
    EXPECT_EQ(Answer(unit, "+MFLAG"), "MFLAG>0005\r\nOK\r\n");
    EXPECT_EQ(Answer(unit, "+mflag"), "OK\r\n");
    EXPECT_EQ(Answer(unit, "+MFLAG"), "MFLAG>0000\r\nOK\r\n");
    EXPECT_EQ(Answer(unit, "+PGPS"), "ERROR\r\n");  // mode 1
    ASSERT_EQ(Answer(unit, "+flagact0004"), "OK\r\n");
    EXPECT_EQ(Answer(unit, "+PGPS"), "PGPS>A,5545.1234,N,03737.0000,E\r\nOK\r\n");
    // Two polls were sent, but the refused one is not counted.
    EXPECT_EQ(unit.PgpsCount(), 1);
}

TEST(UnitCommands, CableSessionGatesEverything) {
    UnitConfig c = Config();
    c.cable = true;
    Unit unit(c);
    EXPECT_EQ(Answer(unit, "+v"), "<silence>");
    EXPECT_EQ(Answer(unit, "CABLE DISCONNECT"), "<silence>");
    EXPECT_EQ(Answer(unit, "CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(Answer(unit, "+v"), "v>REV 07.600.082\r\nOK\r\n");
    const std::string off = Answer(unit, "CABLE DISCONNECT");
    EXPECT_EQ(off, "CABLE>OFF\r\nOK\r\n");
    // GpsPassThroughTest.cpp notes that the program takes the word disconnect for a broken line,
    // so the reply to this command must not echo it.
    EXPECT_EQ(off.find("DISCONNECT"), std::string::npos);
    EXPECT_EQ(Answer(unit, "+v"), "<silence>");
    EXPECT_EQ(Answer(unit, "CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    // A line reset ends the session without any command, so CABLE CONNECT is needed again before
    // +v is answered.
    unit.LineReset();
    EXPECT_EQ(Answer(unit, "+v"), "<silence>");
}

TEST(UnitState, SavedStoreLoadsBackAndDamageIsRefused) {
    Unit a(Config());
    // The password begins with a blank and holds a backslash, an equals sign and a byte above 7F.
    // The saved form is lines of name=value with backslash escapes, so these are the characters
    // that could be lost on the way back.
    ASSERT_EQ(Answer(a, "+gprspswd s\\e=cr\xE9t"), "OK\r\n");
    ASSERT_EQ(Answer(a, "+ing0 "), "OK\r\n");
    const std::string saved = a.SaveState();
    Unit b(Config());
    std::string error;
    ASSERT_TRUE(b.LoadState(saved, error)) << error;
    EXPECT_EQ(b.Params(), a.Params());

    Unit c(Config());
    // The same unit is given the refused files one after another: an unknown name, a wrong header,
    // an escape cut short and values of the wrong form. What it holds at the end shows whether one
    // of them left something behind.
    EXPECT_FALSE(c.LoadState("t3sim-state 1\nparam nosuch=1\n", error));
    EXPECT_FALSE(c.LoadState("something else\n", error));
    EXPECT_FALSE(c.LoadState("t3sim-state 1\nparam object=\\x4\n", error));
    // A value the unit could never have taken on the wire is damage too.
    EXPECT_FALSE(c.LoadState("t3sim-state 1\nparam flagact=0\n", error));
    EXPECT_NE(error.find("flagact"), std::string::npos) << error;
    EXPECT_FALSE(c.LoadState("t3sim-state 1\nparam object=12\n", error));
    EXPECT_EQ(*c.Param("object"), "0001");  // untouched by a refused file
    // The poll is still refused, as in the starting mode 1, so the file with flagact=0 did not
    // change the mode.
    EXPECT_EQ(Answer(c, "+PGPS"), "ERROR\r\n");

    // The form is checked, not this build's gates: a store saved by newer firmware loads.
    UnitConfig old = Config();
    // On the wire build 026 refuses flagact4000 and build 057 refuses flagact0004, so build 020 is
    // too old for both parts of 4004.
    old.version = "REV 07.600.020";
    Unit d(old);
    EXPECT_TRUE(d.LoadState("t3sim-state 1\nparam flagact=4004\n", error)) << error;
}

TEST(FaultSpec, Grammar) {
    // A spec is a kind, optionally a colon and a number, then @ and a trigger with its argument.
    // slow must have the number, error may go without it, and a colon with nothing after it is
    // refused.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"silence@after:3", true},    {"error@cmd:object", true},
        {"garbage@cmd:v*", true},     {"slow:1500@after:0", true},
        {"drop@block:40", true},      {"close@cmd:CABLE CONNECT", true},
        {"slow@after:1", false},      {"slow:x@after:1", false},
        {"boom@after:1", false},      {"error", false},
        {"error@cmd:", false},        {"error@after:-1", false},
        {"error@block:", false},      {"error@when:3", false},
        {"error:1500@cmd:EE*", true}, {"error:@cmd:EE", false},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by an earlier row cannot satisfy the
        // check for a text on refusal.
        std::string error;
        EXPECT_EQ(t3sim::ParseFault(c.text, &error).has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    const auto f = t3sim::ParseFault("slow:250@cmd:read*");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, t3sim::FaultKind::Slow);
    EXPECT_EQ(f->slowMs, 250);
    EXPECT_EQ(f->trigger, t3sim::TriggerKind::Command);
    // The star is taken off the command and kept as repeat, so read* is stored as read.
    EXPECT_EQ(f->command, "read");
    EXPECT_TRUE(f->repeat);
}

TEST(FaultSpec, TriggersCountFromWhenTheFaultWasSet) {
    t3sim::FaultPlan plan;
    // The 10 and the last number are the counts at the moment of setting. after:2 set at 10 lets
    // 11 and 12 pass and fires at 13.
    plan.Add(*t3sim::ParseFault("error@after:2"), 10, 0);
    plan.Add(*t3sim::ParseFault("silence@cmd:imei*"), 10, 0);
    // block:1 set at a block count of 5 lets count 6 pass and fires at 7.
    plan.Add(*t3sim::ParseFault("drop@block:1"), 10, 5);
    EXPECT_FALSE(plan.Match("v", 11, std::nullopt));
    EXPECT_FALSE(plan.Match("v", 12, std::nullopt));
    auto hit = plan.Match("v", 13, std::nullopt);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, t3sim::FaultKind::Error);
    EXPECT_FALSE(plan.Match("v", 14, std::nullopt));  // used up
    EXPECT_TRUE(plan.Match("imei", 15, std::nullopt));
    EXPECT_TRUE(plan.Match("imei", 16, std::nullopt));  // '*': every time
    EXPECT_FALSE(plan.Match("W0000:..", 17, 6));
    hit = plan.Match("W0008:..", 18, 7);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, t3sim::FaultKind::Drop);
}

}  // namespace
