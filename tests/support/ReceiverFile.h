// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An almanac and ephemeris file as the GPS save makes it of the stand-in
// receiver's answers, without a port: the receiver's own frames through the
// save's own extraction.

#include <cstdio>
#include <string>
#include <vector>

#include "device/AlmanacFile.h"
#include "device/SirfFrame.h"
#include "sim/GpsPassThrough.h"

namespace receiverfile {

// What the receiver answers to some bytes, as the engine hands it on: pairs
// and blanks.
inline std::string Ask(t3sim::GpsPassThrough& gps, const std::string& bytes) {
    std::string answer;
    gps.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), answer);
    std::string pairs;
    for (unsigned char c : answer) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X ", c);
        pairs += buf;
    }
    return pairs;
}

inline std::string Bytes(const char* pairs) {
    std::vector<std::uint8_t> b;
    ParseHexPairs(pairs, b);
    return {b.begin(), b.end()};
}

inline TAlmanacFile SavedFrom(t3sim::GpsPassThrough& gps) {
    gps.Begin();
    Ask(gps, "$PSRF100,0,9600,8,0,0*0D\r\n");
    TAlmanacFile f;
    std::string timeText;
    if (ParseClockStatus(Ask(gps, Bytes(sirf::kPollClock)), timeText, f.driftLine))
        f.timeLine = ClockFileLine(timeText);
    ExtractAlmanacLines(Ask(gps, Bytes(sirf::kPollAlmanac)), f.almanac);
    ExtractEphemerisLines(Ask(gps, Bytes(sirf::kPollEphemeris)), f.ephemeris);
    return f;
}

// The same written to `path` as the save writes it; false when it was not.
inline bool SaveFrom(t3sim::GpsPassThrough& gps, const std::string& path) {
    std::string error;
    return WriteAlmanacFile(path, SavedFrom(gps), error);
}

}  // namespace receiverfile
