// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every byte the stand-in receives and every chunk it sends, with time stamps.
//
// Line format (one entry a line, fields separated by one blank):
//   R <usec> <HH>            one byte received
//   S <usec> <HH> <HH> ...   one chunk written to the line
//   E <usec> <text>          an event: connected, disconnected, closed, opened <path>
// <usec> is microseconds since the stand-in started (steady clock), HH two upper-case
// hexadecimal digits. Lines beginning with '#' are comments.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace t3sim {

using Clock = std::chrono::steady_clock;

struct TranscriptEntry {
    char kind = 'R';  // 'R', 'S' or 'E'
    int64_t usec = 0;
    std::string bytes;  // the byte(s), or the event text
};

std::string FormatTranscriptLine(const TranscriptEntry& entry);
std::optional<TranscriptEntry> ParseTranscriptLine(const std::string& line);

class Transcript {
  public:
    explicit Transcript(Clock::time_point origin) : origin_(origin) {}
    ~Transcript();
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Starts writing to a file as well (created readable by its owner only: the line
    // carries the unit's passwords).
    bool OpenFile(const std::string& path, std::string& error);

    void Received(Clock::time_point at, const uint8_t* data, size_t n);
    void Sent(Clock::time_point at, const char* data, size_t n);
    void Event(Clock::time_point at, const std::string& text);
    void Flush();
    // Whether entries are kept in memory as well (the file gets them in any case).
    void Keep(bool keep) { keep_ = keep; }

    const std::vector<TranscriptEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

  private:
    void Add(TranscriptEntry entry);

    Clock::time_point origin_;
    std::vector<TranscriptEntry> entries_;
    std::FILE* file_ = nullptr;
    bool keep_ = true;
};

}  // namespace t3sim
