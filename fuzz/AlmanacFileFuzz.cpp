// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any file text through the almanac file reader: nothing may crash, a file
// that reads gives lines that load and write out as they came, and its
// judgement counts what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/AlmanacFile.h"
#include "device/AlmanacInfo.h"
#include "device/SirfFrame.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TAlmanacFile file;
    std::string error;
    if (!ParseAlmanacText(text, file, error)) {
        Check(!error.empty() && file.almanac.empty() && file.ephemeris.empty());
        return 0;
    }
    Check(file.almanac.size() <= 32);
    // What the GPS page shows of it.
    const TAlmanacInfo info = JudgeAlmanac(file, 1700000000, 1800000000);
    Check(info.satellites == static_cast<int>(file.almanac.size()));
    Check(info.healthy <= info.satellites);
    Check(info.ephemerisSatellites == static_cast<int>(file.ephemeris.size()));
    Check(file.Drift().empty() || file.Drift().size() == 11);
    std::string frame;
    Check(BuildSetAlmanac(file.almanac, frame) == file.AlmanacComplete());
    for (const auto& line : file.ephemeris) {
        Check(BuildSetEphemeris(line, frame));
    }
    // What the writer would put in a file reads back the same.
    std::string again;
    for (const auto& line : file.Lines()) {
        again += line + "\r\n";
    }
    TAlmanacFile back;
    Check(ParseAlmanacText(again, back, error));
    Check(back.Lines() == file.Lines());
    return 0;
}
