// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C while t3cli's session runner waits for an operation on the worker.
// In a binary of its own: the interrupt stays noted for the whole process.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "cli/SessionRunner.h"
#include "sim/Simulator.h"

TEST(CliInterrupt, RunOnWorkerReturnsOnlyOnceTheOperationHasEnded) {
    t3sim::Simulator sim(t3sim::Options{});
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    std::ostringstream out, err;
    TCliContext ctx{sim.DevicePath(), false, out, err};
    TSessionRunner runner(ctx);
    ASSERT_EQ(runner.Connect(), ExitOk) << err.str();

    // The operation owns the caller's locals until it returns: it may not
    // outlive RunOnWorker.
    std::atomic<bool> inside{false};
    std::atomic<bool> ended{false};
    std::thread interrupter([&] {
        while (!inside.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGINT);
    });
    const int code = runner.RunOnWorker([&](TController& c) {
        inside.store(true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!c.Aborted.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // winding down
        ended.store(true);
    });
    const bool endedOnReturn = ended.load();
    interrupter.join();
    EXPECT_EQ(code, ExitInterrupted);
    EXPECT_TRUE(endedOnReturn);
    EXPECT_EQ(runner.Disconnect(code), ExitInterrupted);
    // The cable session was still closed.
    EXPECT_FALSE(sim.CableSession());
}
