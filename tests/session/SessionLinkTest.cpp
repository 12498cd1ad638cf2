// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The session link against the in-process stand-in over a real pty: what it
// opens, where it logs, and what its teardown says to the unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "SessionFixture.h"
#include "link/ModemWorker.h"
#include "session/HeadlessWindow.h"
#include "session/SessionLink.h"
#include "tests/support/RecordingLog.h"

namespace {

using Lines = std::vector<std::string>;

long Count(const Lines& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The session log's entries queued so far.
Lines MemoLines(TOutArray& queue) {
    Lines out;
    while (auto e = queue.Take())
        if (e->Kind == okMemo)
            out.push_back(static_cast<const TMemoOut&>(*e).Value);
    return out;
}

t3sim::Options QuickUnit() {
    t3sim::Options o;
    o.latencyMs = 2;
    return o;
}

}  // namespace

TEST(SessionLink, APortThatCannotBeOpenedThrowsAndLogsNothing) {
    TOutArray queue;
    THeadlessWindow window;
    TLinkSettings settings;
    settings.device = "/nonexistent/ttyUSB9";
    EXPECT_ANY_THROW(TSessionLink(queue, window, settings));
    EXPECT_EQ(MemoLines(queue), Lines{});
}

TEST(SessionLink, ExchangesGoToTheSessionLogAnotherWriterOrNowhere) {
    struct TCase {
        const char* name;
        bool ownWriter;
        bool unlogged;
        bool inSessionLog;
        bool inOwnWriter;
    };
    for (const TCase c : {TCase{"session log", false, false, true, false},
                          TCase{"own writer", true, false, false, true},
                          TCase{"unlogged", true, true, false, false}}) {
        SCOPED_TRACE(c.name);
        THeadlessWindow window;
        RecordingLog own;
        TSessionRig rig(QuickUnit());
        TLinkSettings settings;
        settings.log = c.ownWriter ? &own : nullptr;
        settings.unlogged = c.unlogged;
        rig.OpenCable(window, 82, settings);
        std::string answer;
        ASSERT_TRUE(rig.modem->SendCommand("+object", answer, "OK", 1, 4500, true));
        const auto sent = [](const Lines& lines) {
            return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.find("#Modem<-: +object") != std::string::npos;
            });
        };
        EXPECT_EQ(sent(MemoLines(rig.queue)), c.inSessionLog);
        EXPECT_EQ(sent(own.Lines()), c.inOwnWriter);
    }
}

TEST(SessionLink, AWorkerNeverStartedLeavesACableSessionOpenedByHandAlone) {
    THeadlessWindow window;
    TSessionRig rig(QuickUnit());
    rig.OpenCable(window, 82);
    ASSERT_TRUE(rig.sim.CableSession());
    rig.Close();
    EXPECT_EQ(Count(rig.sim.Lines(), "CABLE DISCONNECT"), 0);
    EXPECT_TRUE(rig.sim.CableSession());
}

TEST(SessionLink, AWorkerTheFrontEndStoppedSaysCableDisconnectOnceWhenTheLinkGoes) {
    // The window stops the worker and waits for it in a loop of its own,
    // then drops the link, which stops it once more.
    TSessionSetup setup;
    setup.sim.build = 82;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    s.thread->Stop();
    s.thread->WaitFor();
    s.Close();
    const Lines lines = s.Lines();
    EXPECT_EQ(Count(lines, "CABLE DISCONNECT"), 1);
    EXPECT_EQ(lines.back(), "CABLE DISCONNECT");
    EXPECT_FALSE(s.sim.CableSession());
}
