// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A session with the stand-in behind its modem, GPS pass-through included, recorded in its
// transcript and replayed over the pty: strict gives back the recorded bytes, the loose
// replay a unit that holds what was written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sim/GpsPassThrough.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/sim/PtyClient.h"
#include "tests/sim/SimTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kPollClock("\xA0\xA2\x00\x02\x90\x00\x00\x90\xB0\xB3", 10);

// The steps of a short session, with what came back for each.
std::vector<std::string> Session(const std::string& device) {
    PtyClient c(device);
    EXPECT_TRUE(c.IsOpen());
    std::vector<std::string> got;
    Dial(c);
    got.push_back(c.Exchange("+v"));
    got.push_back(c.Exchange("+object0123"));
    got.push_back(c.Exchange("+object"));
    got.push_back(c.Exchange("GPSACCESS_ON"));
    c.Send("$PSRF100,0,9600,8,0,0*0D\r\n");
    got.push_back(c.ReadUntil("OK\r\n"));
    c.Send(kPollClock, 2);
    got.push_back(c.ReadUntil("\xB0\xB3"));
    c.Send("GPSACCESS_OFF\r\n");
    got.push_back(c.ReadUntil("OK\r\n"));
    return got;
}

}  // namespace

TEST(ReplayPty, ATranscriptReplaysStrictlyAsRecordedAndLooselyAsAUnit) {
    const TTempFolder folder("t3sim-replay");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    const std::string transcript = dir + "/transcript.txt";

    auto recorded = Fast();
    recorded.modem = true;
    recorded.build = 70;
    recorded.transcriptPath = transcript;
    std::vector<std::string> original;
    {
        t3sim::Simulator sim(recorded);
        ASSERT_TRUE(sim.Start());
        sim.WithUnit([](t3sim::Unit& u) { u.Gps()->Options().periodic = false; });
        original = Session(sim.DevicePath());
    }
    ASSERT_EQ(original.size(), 7u);
    EXPECT_EQ(original[0], "v>REV 07.600.070\r\nOK\r\n");
    EXPECT_NE(original[5].find("\xA0\xA2\x00\x14\x07"), std::string::npos);

    auto strict = Fast();
    strict.replayPath = transcript;
    strict.strict = true;
    strict.speed = 0;
    {
        t3sim::Simulator sim(strict);
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        EXPECT_TRUE(sim.Modem().present) << "the transcript went through a modem";
        EXPECT_EQ(Session(sim.DevicePath()), original);
    }

    auto loose = Fast();
    loose.replayPath = transcript;
    {
        t3sim::Simulator sim(loose);
        ASSERT_TRUE(sim.Start());
        EXPECT_EQ(sim.Param("object"), "0123");
        EXPECT_EQ(sim.Param("v"), "REV 07.600.070");
        PtyClient c(sim.DevicePath());
        Dial(c);
        EXPECT_EQ(c.Exchange("+object4567"), "OK\r\n");
        EXPECT_EQ(c.Exchange("+object"), "object>4567\r\nOK\r\n");
    }
}
