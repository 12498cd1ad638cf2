// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/Hex.h"

namespace t3sim {

// Records the line's traffic as entries with time stamps, and turns entries into text lines and
// back. Received, Sent and Event measure the time from origin_ and hand an entry to Add, which
// writes it to the file if one is open and keeps it in memory if keep_ is set. ParseTranscriptLine
// reads the lines that FormatTranscriptLine makes and refuses damaged ones.
std::string FormatTranscriptLine(const TranscriptEntry& entry) {
    std::string line(1, entry.kind);
    line += ' ';
    line += std::to_string(entry.usec);
    if (entry.kind == 'E') {
        line += ' ';
        line += entry.bytes;
        return line;
    }
    for (unsigned char c : entry.bytes) {
        line += ' ';
        line += kHexDigits[c >> 4];
        line += kHexDigits[c & 15];
    }
    return line;
}

// Comment lines yield nullopt like damaged ones, since '#' is no known kind.
std::optional<TranscriptEntry> ParseTranscriptLine(const std::string& line) {
    if (line.size() < 3 || line[1] != ' ')
        return std::nullopt;
    TranscriptEntry e;
    e.kind = line[0];
    if (e.kind != 'R' && e.kind != 'S' && e.kind != 'E')
        return std::nullopt;
    size_t pos = 2;
    size_t end = line.find(' ', pos);
    const std::string stamp =
        line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // Beyond 18 digits the stamp would not fit: a damaged line, not a time.
    if (stamp.empty() || stamp.size() > 18)
        return std::nullopt;
    for (char c : stamp)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Cannot throw: the stamp is 1 to 18 digits by now, and the largest int64_t has 19.
    e.usec = std::stoll(stamp);
    if (e.kind == 'E') {
        if (end != std::string::npos)
            e.bytes = line.substr(end + 1);
        return e;
    }
    // Each round starts with end on a blank. In "S 12 4F 4B" end is 4, then 7, and after 4B it is
    // 10, the length of the line, which ends the loop. A blank at the end is refused, as no two
    // digits follow it.
    while (end != std::string::npos) {
        pos = end + 1;
        if (pos + 2 > line.size())
            return std::nullopt;
        const int hi = HexValue(line[pos]), lo = HexValue(line[pos + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        e.bytes += static_cast<char>(hi * 16 + lo);
        end = pos + 2;
        if (end == line.size())
            break;
        if (line[end] != ' ')
            return std::nullopt;
    }
    if (e.bytes.empty() || (e.kind == 'R' && e.bytes.size() != 1))
        return std::nullopt;
    return e;
}

Transcript::~Transcript() {
    if (file_)
        std::fclose(file_);
}

bool Transcript::OpenFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write the transcript " + path + ": " + std::strerror(errno);
        return false;
    }
    // On success the stream owns the descriptor and the destructor closes both; on failure it is
    // closed here.
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        ::close(fd);
        error = "cannot write the transcript " + path;
        return false;
    }
    std::fputs(
        "# t3sim transcript: R <usec> <byte received> | S <usec> <bytes sent> | E <usec> <event>\n",
        file_);
    return true;
}

void Transcript::Add(TranscriptEntry entry) {
    if (file_) {
        // Formatted before the entry is moved into entries_, which leaves it without its text.
        const std::string line = FormatTranscriptLine(entry);
        std::fwrite(line.data(), 1, line.size(), file_);
        std::fputc('\n', file_);
    }
    if (keep_)
        entries_.push_back(std::move(entry));
}

void Transcript::Received(Clock::time_point at, const uint8_t* data, size_t n) {
    const int64_t usec =
        std::chrono::duration_cast<std::chrono::microseconds>(at - origin_).count();
    // One entry for each byte, all with the stamp of the whole read.
    for (size_t i = 0; i < n; ++i)
        Add(TranscriptEntry{'R', usec, std::string(1, static_cast<char>(data[i]))});
}

void Transcript::Sent(Clock::time_point at, const char* data, size_t n) {
    // An S line without bytes would be refused by the parser, so none is written.
    if (n == 0)
        return;
    const int64_t usec =
        std::chrono::duration_cast<std::chrono::microseconds>(at - origin_).count();
    Add(TranscriptEntry{'S', usec, std::string(data, n)});
}

void Transcript::Event(Clock::time_point at, const std::string& text) {
    const int64_t usec =
        std::chrono::duration_cast<std::chrono::microseconds>(at - origin_).count();
    Add(TranscriptEntry{'E', usec, text});
}

void Transcript::Flush() {
    if (file_)
        std::fflush(file_);
}

}  // namespace t3sim
