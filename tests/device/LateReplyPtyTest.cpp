// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A reply that arrives after its command's wait has ended lands in the wait
// of the next command. It must not be taken for that command's answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/Simulator.h"
#include "tests/device/UnitPeer.h"
#include "tests/support/RecordingLog.h"

namespace {

// Short waits, so that a slow answer outlives its first attempt quickly.
constexpr int kWaitMs = 300;

struct LateCase {
    const char* first;   // answered too late for its first attempt
    const char* second;  // asked next; the late reply comes inside its wait
    const char* secondValue;
    const char* set;  // a parameter the unit holds ("" for none)
};

// Against the stand-in: the first command's first answer is due 500 ms after
// its line, when the second command has waited for about 150 ms; the second
// command's own first answer comes only after its first attempt, so the
// late reply is the only answer inside that attempt.
const LateCase kLateCases[] = {
    {"typepan", "imei", "356938035643809", ""},
    {"IPadr", "IPport", "5000", ""},
    {"ing2", "ing3", "+79004445566", "ing3=+79004445566"},
    {"gprspswd", "gprsname", "gdata", "gprspswd=GpSecret42"},
    {"MFLAG", "flagact", "0000", ""},
};

class LateReply : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateReply, IsNotTakenForTheNextCommandsAnswer) {
    const LateCase& c = GetParam();
    t3sim::Options options;
    options.latencyMs = 2;
    t3sim::Simulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    if (*c.set) {
        const std::string set = c.set;
        const auto eq = set.find('=');
        ASSERT_TRUE(sim.SetParam(set.substr(0, eq), set.substr(eq + 1), &error)) << error;
    }
    RecordingLog log;
    DeviceOnPty link(sim.DevicePath(), &log);
    TDevTarvik& dev = *link.device;
    ASSERT_TRUE(dev.CableConnect());
    ASSERT_TRUE(sim.AddFault(std::string("slow:500@cmd:") + c.first));
    ASSERT_TRUE(sim.AddFault(std::string("slow:400@cmd:") + c.second));

    std::string value;
    ASSERT_TRUE(dev.QueryValueTimed(c.first, value, true, kWaitMs));  // its second attempt
    EXPECT_TRUE(dev.QueryValueTimed(c.second, value, true, kWaitMs));
    EXPECT_EQ(value, c.secondValue);
    // The late reply is logged as what it is, and a password never shows.
    EXPECT_EQ(log.All().find("GpSecret42"), std::string::npos) << log.All();
}

INSTANTIATE_TEST_SUITE_P(Commands, LateReply, ::testing::ValuesIn(kLateCases),
                         [](const auto& p) { return std::string(p.param.second); });

// A scripted unit puts other replies in front of the one asked for.
TEST(LateReplyNames, OnlyAnotherCommandsNameMakesAReplyLate) {
    struct Case {
        const char* sent;
        const char* reply;
        bool ok;
        const char* value;
    };
    const Case cases[] = {
        {"imei", "typepan>01003F\r\nOK\r\nimei>356938035643809\r\nOK\r\n", true, "356938035643809"},
        {"v", "CABLE>ON\r\nOK\r\nv>REV 07.600.082\r\nOK\r\n", true, "REV 07.600.082"},
        {"ing3", "ing2>+7900\r\nOK\r\nalphon1>+7901\r\nOK\r\nING3>+7911\r\nOK\r\n", true, "+7911"},
        // Two commands told apart by letter case only.
        {"mflag", "MFLAG>1005\r\nOK\r\n\r\nOK\r\n", true, ""},
        // Names that are no command of the unit: the reply is the answer.
        {"imei", "abc>17\r\nOK\r\n", true, "17"},
        {"imei", "\r\n>17\r\nOK\r\n", true, "17"},
        {"imei", "17\r\nOK\r\n", true, "17"},
        // Its own name, even from an earlier attempt: the answer.
        {"imei", "imei>1111\r\nOK\r\nimei>2222\r\nOK\r\n", true, "1111"},
        // Only a late reply: no answer at all.
        {"IPport", "IPadr>192.0.2.10\r\nOK\r\n", false, ""},
    };
    for (const Case& c : cases) {
        UnitPeer unit;
        const std::string framed = std::string("+") + c.sent;
        const std::string reply = c.reply;
        unit.Start([&](const std::string& line, bool, int) {
            return line == framed ? reply : std::string();
        });
        DeviceOnPty link(unit.Path());
        std::string value = "stale";
        EXPECT_EQ(link.device->QueryValueTimed(c.sent, value, true, kWaitMs), c.ok) << c.reply;
        EXPECT_EQ(value, c.value) << c.reply;
        unit.Stop();
    }
}

// The history read's lines are addresses, not command names.
TEST(LateReplyNames, RecordLinesAreTheReadsOwnReply) {
    EXPECT_FALSE(TDevTarvik::IsLateReply("read00000001", "0000>01FE\r\n0001>00FF\r\nOK"));
    EXPECT_TRUE(TDevTarvik::IsLateReply("read00000001", "point>0020\r\nOK"));
    EXPECT_FALSE(TDevTarvik::IsLateReply("object0050", "\r\nOK"));
    EXPECT_TRUE(TDevTarvik::IsLateReply("object0050", "latit>00E6\r\nOK"));
    EXPECT_FALSE(TDevTarvik::IsLateReply("CABLE DISCONNECT", "CABLE>OFF\r\nOK"));
}

}  // namespace
