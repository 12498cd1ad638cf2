// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any file through the reader of saved session logs and transcripts, and the unit a replay
// builds of what reads: nothing may crash, a refusal names a line of the file, and the unit
// answers every line it is asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/Recording.h"
#include "sim/Replay.h"
#include "sim/Unit.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

size_t LineCount(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    t3sim::Recording recording;
    t3sim::RecordingError error;
    if (!t3sim::ParseRecording(text, recording, error)) {
        Check(!error.reason.empty());
        Check(error.line >= 0 && static_cast<size_t>(error.line) <= LineCount(text));
        return 0;
    }
    Check(!recording.exchanges.empty());
    for (const auto& x : recording.exchanges)
        Check(x.line >= 1 && static_cast<size_t>(x.line) <= LineCount(text));
    for (bool strict : {false, true}) {
        t3sim::Replay replay(recording, {strict, 0});
        t3sim::UnitConfig config;
        replay.Configure(config);
        t3sim::Unit unit(config);
        std::string why;
        if (!replay.Seed(unit, why))
            continue;
        std::string note;
        for (const auto& x : recording.exchanges)
            if (!x.passThrough && unit.Listening(x.request))
                replay.HandleLine(unit, x.request, note);
    }
    return 0;
}
