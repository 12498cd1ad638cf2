// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StderrLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

// Builds the text byte by byte. A backslash is doubled so that a typed "\r" can be told from a
// real CR, which comes out with a single one.
std::string TStreamLogWriter::Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // With a signed char, bytes from 0x80 up would be negative and pass for control bytes; as
        // unsigned they go through unchanged, which keeps UTF-8 text readable.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void TStreamLogWriter::Write(const std::string& text) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char full[80];
    // Padded to three digits, so 7 ms reads ".007".
    std::snprintf(full, sizeof full, "%s.%03d", stamp, static_cast<int>(ms));
    out_ << full << ' ' << Escape(text) << std::endl;
}
