#pragma once

// What the stand-in's pty tests share: quick timings and a data call brought up by hand.

#include <gtest/gtest.h>

#include <string>

#include "sim/Options.h"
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
