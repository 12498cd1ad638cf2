// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any receiver answer through the SiRF parsers: nothing may crash or read
// past the text, and every line taken from it is a whole frame of its kind
// that loads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/SirfFrame.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);

    std::string timeText, drift;
    if (ParseClockStatus(answer, timeText, drift)) {
        Check(timeText.size() == 17 && drift.size() == 11);
        Check(ClockFileLine(timeText).size() == 17);
    }

    std::vector<std::string> almanac;
    const bool complete = ExtractAlmanacLines(answer, almanac);
    Check(almanac.size() <= 32);
    Check(!complete || almanac.size() == 32);
    std::vector<std::uint8_t> bytes;
    for (const auto& line : almanac) {
        Check(ParseHexPairs(line, bytes) && bytes.size() == 38);
        std::vector<std::uint8_t> payload;
        Check(AlmanacLineData(line, bytes[5], payload) && payload.size() == 28);
    }
    std::string frame;
    Check(BuildSetAlmanac(almanac, frame) == complete);

    std::vector<std::string> ephemeris;
    ExtractEphemerisLines(answer, ephemeris);
    Check(ephemeris.size() <= 32);
    for (const auto& line : ephemeris) {
        Check(BuildSetEphemeris(line, frame));
        Check(ParseHexPairs(frame, bytes) && bytes.size() == 99);
    }

    if (ParseHexPairs(answer, bytes)) {
        Check(HexPairs(bytes).size() == (bytes.empty() ? 0 : bytes.size() * 3 - 1));
    }
    return 0;
}
