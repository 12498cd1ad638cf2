// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The almanac and ephemeris file: text lines of hexadecimal pairs, CR LF.
//   line 1       receiver time when saved: time of week (4 bytes), week (2)
//   line 2       receiver clock drift (4 bytes, 11 characters)
//   lines 3-34   Almanac Data frames, satellites 1 to 32 in order; a
//                satellite the receiver did not report is left out
//   then         Ephemeris Data frames, one per satellite that had one
struct TAlmanacFile {
    std::string timeLine;
    std::string driftLine;
    std::vector<std::string> almanac;
    std::vector<std::string> ephemeris;

    // The file's lines in order.
    std::vector<std::string> Lines() const;
    // Line 2 when it is a drift (exactly 11 characters), else empty.
    std::string Drift() const;
    // All 32 satellites present, so the almanac can be loaded.
    bool AlmanacComplete() const;
};

// Splits file text into lines (CR LF, LF or CR) and checks every frame
// line: an almanac line must be a whole Almanac Data frame of the next
// satellite in order, every line after the almanac a whole Ephemeris Data
// frame. Fewer than three lines or any damaged frame line fails, with the
// reason in `error`; lines 1 and 2 are taken as they are.
bool ParseAlmanacText(const std::string& text, TAlmanacFile& out, std::string& error);

// Reads and checks a file as ParseAlmanacText does.
bool ReadAlmanacFile(const std::string& path, TAlmanacFile& out, std::string& error);

// Writes the file as every file of the program is written (WriteFileAtomically):
// a failed write leaves the old file as it was and says why.
bool WriteAlmanacFile(const std::string& path, const TAlmanacFile& file, std::string& error);
