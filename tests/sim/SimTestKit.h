// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the stand-in's pty tests share: quick timings and a data call brought up by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "sim/Options.h"
#include "sim/Simulator.h"
#include "tests/sim/PtyClient.h"

// Short latency, dial and erase times, so the tests do not wait on the defaults.
inline t3sim::Options Fast() {
    t3sim::Options o;
    o.latencyMs = 5;
    o.dialDelayMs = 50;
    o.eraseDelayMs = 10;
    return o;
}

// Brings a data call up through the modem.
inline void Dial(PtyClient& c) {
    EXPECT_NE(c.Exchange("AT+CBST=7,0,1").find("OK\r\n"), std::string::npos);
    c.Send("ATD 5551234\r\n");
    EXPECT_NE(c.ReadUntil("CONNECT 9600\r\n").find("CONNECT 9600\r\n"), std::string::npos);
}

// Waits until pred holds or 5 s pass; whether it held.
inline bool WaitUntil(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// How often the stand-in has noticed its program go (its transcript's events).
inline long Disconnects(const t3sim::Simulator& sim) {
    const auto entries = sim.TranscriptEntries();
    return std::count_if(entries.begin(), entries.end(), [](const t3sim::TranscriptEntry& e) {
        return e.kind == 'E' && e.bytes == "disconnected";
    });
}

// Every byte the stand-in has read so far, in order.
inline std::string BytesReceived(const t3sim::Simulator& sim) {
    std::string bytes;
    for (const auto& e : sim.TranscriptEntries())
        if (e.kind == 'R')
            bytes += e.bytes;
    return bytes;
}
