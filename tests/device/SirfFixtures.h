// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Receiver frames for tests: Almanac and Ephemeris Data with recognisable
// data bytes, written as the receiver's answers carry them.

#include <cstdint>
#include <string>
#include <vector>

#include "device/SirfFrame.h"

namespace fixtures {

// Data byte i of satellite s; includes B0 B3 pairs so that an end search
// that ignores the length would cut the frame short.
inline std::uint8_t DataByte(int s, int i) {
    if (i == 3) {
        return 0xB0;
    }
    if (i == 4) {
        return 0xB3;
    }
    return static_cast<std::uint8_t>(s * 7 + i);
}

inline std::vector<std::uint8_t> AlmanacData(int s) {
    std::vector<std::uint8_t> d;
    for (int i = 0; i < sirf::kAlmanacData; ++i) {
        d.push_back(DataByte(s, i));
    }
    return d;
}

inline std::vector<std::uint8_t> EphemerisData(int s) {
    std::vector<std::uint8_t> d;
    for (int i = 0; i < sirf::kEphemerisData; ++i) {
        d.push_back(static_cast<std::uint8_t>(DataByte(s, i) ^ 0x55));
    }
    return d;
}

inline std::string AlmanacFrame(int s) {
    std::vector<std::uint8_t> p = {0x0E, static_cast<std::uint8_t>(s)};
    const auto d = AlmanacData(s);
    p.insert(p.end(), d.begin(), d.end());
    return SirfFrame(p);
}

inline std::string EphemerisFrame(int s) {
    std::vector<std::uint8_t> p = {0x0F, static_cast<std::uint8_t>(s)};
    const auto d = EphemerisData(s);
    p.insert(p.end(), d.begin(), d.end());
    return SirfFrame(p);
}

// Clock Status Data: week 0x08F8, time of week 0x00000BB8, 9 satellites,
// drift 0x00012345, bias and GPS time filled in.
inline std::string ClockFrame() {
    return SirfFrame({0x07, 0x08, 0xF8, 0x00, 0x00, 0x0B, 0xB8, 0x09, 0x00, 0x01,
                      0x23, 0x45, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00});
}

}  // namespace fixtures
