// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A line's child process: its outputs and event lines kept apart, its exit
// status, a stop delivered as SIGINT that it may answer in its own time.

#include <gtest/gtest.h>

#include "fleet/ChildProcess.h"

namespace {

TEST(ChildProcess, OutputsAndEventLinesComeApartWithTheExitStatus) {
    std::atomic<bool> stop{false};
    std::vector<std::string> lines;
    const TChildEnd end = RunChild(
        {"/bin/sh", "-c", "echo one >&3; echo out; echo err >&2; printf 'two\\nlast' >&3; exit 4"},
        3, [&](const std::string& l) { lines.push_back(l); }, stop);
    EXPECT_EQ(end.status, 4);
    EXPECT_EQ(end.out, "out\n");
    EXPECT_EQ(end.err, "err\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "last"}));
    EXPECT_TRUE(end.startError.empty());
}

TEST(ChildProcess, AStopIsASigintTheChildMayAnswerInItsOwnTime) {
    std::atomic<bool> stop{false};
    std::vector<std::string> lines;
    // The child says it is ready, then waits; on SIGINT it tidies up first.
    const TChildEnd end = RunChild(
        {"/bin/sh", "-c",
         "trap 'echo closing >&3; sleep 0.2; echo closed >&3; exit 130' INT; echo ready >&3; "
         "while :; do sleep 0.05; done"},
        3,
        [&](const std::string& l) {
            lines.push_back(l);
            if (l == "ready")
                stop.store(true);
        },
        stop);
    EXPECT_EQ(end.status, 130);
    EXPECT_EQ(lines, (std::vector<std::string>{"ready", "closing", "closed"}));
}

TEST(ChildProcess, AProgramThatIsNotThereOrDiesBySignalSaysSo) {
    std::atomic<bool> stop{false};
    const TChildEnd missing = RunChild({"/nonexistent/t3cli"}, 3, {}, stop);
    EXPECT_EQ(missing.status, 127);
    EXPECT_NE(missing.startError.find("/nonexistent/t3cli"), std::string::npos);
    const TChildEnd killed = RunChild({"/bin/sh", "-c", "kill -SEGV $$"}, 3, {}, stop);
    EXPECT_EQ(killed.status, 128 + 11);
}

}  // namespace
