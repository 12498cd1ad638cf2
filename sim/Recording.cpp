// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "sim/CivilTime.h"
#include "sim/Hex.h"
#include "sim/Transcript.h"

namespace t3sim {

namespace {

// Far beyond a day's session; anything bigger is not a log to replay.
constexpr size_t kMaxFileBytes = 64u << 20;
// Window-log stamps count whole seconds while transcript entries carry microseconds; scaling the
// former gives both kinds of recording the same unit.
constexpr int64_t kUsPerSecond = 1000000;
// Upper bound for a frame's length field. A larger value makes TranscriptReader treat the bytes as
// text instead of waiting for a frame that would swallow the lines after it.
constexpr size_t kMaxFramePayload = 1023;

const std::string kSent = "#Modem<-:";
const std::string kAnswer = "@Modem->:";

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of 1 to `max` digits at `pos`.
bool Number(const std::string& s, size_t& pos, size_t min, size_t max, int& out) {
    // Digits beyond `max` stay unread, so the caller's next Take fails on them. On failure `pos`
    // has already moved past the digits read, so callers must give up on the line or work on a
    // copy.
    size_t n = 0;
    out = 0;
    while (pos < s.size() && n < max && Digit(s[pos])) {
        out = out * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    return n >= min;
}

bool Take(const std::string& s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// None means the line does not have the shape of a stamp and may continue the entry before it. Bad
// means the shape fits but the values cannot be a date and time, which ends the parse with an
// error.
enum class Stamp { None, Bad, Good };

// The memo's time stamp at the start of a line: "D.M.YYYY H:MM:SS" (or a two-digit year)
// and a blank, or the line's end. `seconds` counts from 1970 on the log's own clock.
Stamp ReadStamp(const std::string& line, size_t& rest, int64_t& seconds) {
    // Works on its own position, so `rest` and `seconds` stay untouched unless the result is Good.
    size_t p = 0;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!Number(line, p, 1, 2, day) || !Take(line, p, '.') || !Number(line, p, 1, 2, month) ||
        !Take(line, p, '.'))
        return Stamp::None;
    const size_t yearAt = p;
    if (!Number(line, p, 2, 4, year))
        return Stamp::None;
    const size_t yearDigits = p - yearAt;
    // Number accepts two to four year digits, so three have to be ruled out here.
    if (yearDigits == 3 || !Take(line, p, ' ') || !Number(line, p, 1, 2, hour) ||
        !Take(line, p, ':') || !Number(line, p, 2, 2, minute) || !Take(line, p, ':') ||
        !Number(line, p, 2, 2, second))
        return Stamp::None;
    if (p < line.size() && !Take(line, p, ' '))
        return Stamp::None;
    if (yearDigits == 2)
        year += 2000;
    // The month is tested before DaysInMonth is called with it. "31.4.2024 1:00:00" has the right
    // shape but ends as Bad, since April has 30 days.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return Stamp::Bad;
    rest = p;
    // "2.1.1970 1:02:03" is one day after the start: 86400 + 3600 + 120 + 3 = 90123.
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return Stamp::Good;
}

// Splits at LF and drops one CR before it. "a\r\n\r\nb" gives "a", "" and "b"; blank lines are
// kept so that line numbers match the file, and a final LF adds no extra line.
std::vector<std::string> SplitFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string TrimLineEnds(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// "A0 A2 00 02 ..." as the engine logs a frame (pairs, single blanks, a trailing blank).
std::optional<std::string> HexPairBytes(const std::string& text) {
    std::string bytes;
    size_t p = 0;
    while (p < text.size()) {
        // A single digit left at the end is not a pair. Empty text passes and gives empty bytes,
        // not a failure.
        if (p + 2 > text.size())
            return std::nullopt;
        const int hi = HexValue(text[p]), lo = HexValue(text[p + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes += static_cast<char>(hi * 16 + lo);
        p += 2;
        if (p < text.size() && text[p] != ' ')
            return std::nullopt;
        // Steps over the one blank, or past the end after the last pair. A second blank would then
        // be read as a digit and refused.
        ++p;
    }
    return bytes;
}

// Hexadecimal digits alone do not prove a frame: a command such as "AB" also parses as a pair. The
// two start bytes decide.
bool IsFrameStart(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xA0 &&
           static_cast<uint8_t>(bytes[1]) == 0xA2;
}

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// Whether an exchange switched the GPS pass-through on or off, or started a new session.
void TrackPassThrough(const RecordedExchange& e, bool& on) {
    if (e.binary)
        return;
    // Needs the finished answer, so call it only once the exchange can receive no more. An answer
    // without "OK" leaves the pass-through off, even if it was on before.
    if (e.request == "GPSACCESS_ON")
        on = Contains(e.answer, "OK");
    else if (e.request == "GPSACCESS_OFF" || e.request == "CABLE CONNECT" ||
             e.request.rfind("ATD", 0) == 0)
        on = false;
}

bool Refuse(RecordingError& error, int line, const std::string& text, const std::string& why,
            RecordingError::Kind kind = RecordingError::Kind::Line) {
    error.kind = kind;
    error.line = line;
    error.lineText = text;
    error.reason = why;
    return false;
}

// One stamped line plus the unstamped lines after it. `text` has the marker removed, while
// `firstLine` keeps the original for error messages. Entries of kind Other form no exchange, but
// they collect their own continuation lines, which would otherwise end up in the preceding answer.
struct Entry {
    enum class Kind { Sent, Answer, Other } kind = Kind::Other;
    int line = 0;
    int64_t seconds = 0;
    std::string text;
    std::string firstLine;
};

bool ParseWindowLog(const std::vector<std::string>& lines, Recording& out, RecordingError& error) {
    // Two passes: the first joins continuation lines to their entries, the second pairs commands
    // with answers. An answer is therefore whole before it is stored or decoded.
    std::vector<Entry> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        size_t rest = 0;
        int64_t seconds = 0;
        const Stamp stamp = ReadStamp(line, rest, seconds);
        if (stamp == Stamp::Bad)
            return Refuse(error, number, line, "a time stamp that is no date and time");
        if (stamp == Stamp::None) {
            if (entries.empty())
                return Refuse(error, number, line,
                              "no time stamp: not a session log saved by the program");
            // A broken stamp in front of an exchange would make it part of the entry before.
            if (Contains(line, kSent.c_str()) || Contains(line, kAnswer.c_str()))
                return Refuse(error, number, line, "an exchange without its time stamp");
            // Puts back the line end that splitting removed: an answer logged as "A>1" with "OK"
            // on the next line becomes "A>1\r\nOK".
            entries.back().text += "\r\n" + line;
            continue;
        }
        Entry e;
        e.line = number;
        e.seconds = seconds;
        e.firstLine = line;
        std::string text = line.substr(rest);
        for (const auto& [prefix, kind] :
             {std::pair{kSent, Entry::Kind::Sent}, std::pair{kAnswer, Entry::Kind::Answer}}) {
            if (text.rfind(prefix, 0) == 0) {
                e.kind = kind;
                text.erase(0, prefix.size());
                // Only one blank belongs to the marker; further ones are part of the data.
                if (!text.empty() && text[0] == ' ')
                    text.erase(0, 1);
            }
        }
        e.text = std::move(text);
        entries.push_back(std::move(e));
    }

    bool passThrough = false;
    for (const Entry& e : entries) {
        if (e.kind == Entry::Kind::Sent) {
            // The previous exchange is evaluated only when the next command arrives, because its
            // answer is complete by then. A GPSACCESS_ON answered with OK is thus not itself
            // marked as pass-through, but the command after it is.
            if (!out.exchanges.empty())
                TrackPassThrough(out.exchanges.back(), passThrough);
            RecordedExchange x;
            x.line = e.line;
            // Until an answer is found both times are equal, so an unanswered command has an empty
            // answer and no delay.
            x.sentUs = x.answerUs = e.seconds * kUsPerSecond;
            std::string request = TrimLineEnds(e.text);
            // A frame is logged as pairs with one blank after each; a command line is not.
            if (auto bytes = HexPairBytes(request); bytes && IsFrameStart(*bytes)) {
                x.binary = true;
                request = *bytes;
            }
            x.request = std::move(request);
            // A frame counts as pass-through even if the log holds no GPSACCESS_ON before it.
            x.passThrough = x.binary || passThrough;
            out.exchanges.push_back(std::move(x));
        } else if (e.kind == Entry::Kind::Answer) {
            if (out.exchanges.empty())
                return Refuse(error, e.line, e.firstLine, "an answer without a command before it");
            RecordedExchange& x = out.exchanges.back();
            // A second answer to the same line: the first was a late reply of an earlier
            // command, the engine logs it before the line's own.
            x.answerUs = e.seconds * kUsPerSecond;
            // Answers to frames are stored as raw bytes, like the request. The trailing blanks and
            // line ends go first, since HexPairBytes refuses a line end; one in the middle of the
            // pairs still fails.
            if (x.binary) {
                std::string pairs = e.text;
                while (!pairs.empty() &&
                       (pairs.back() == ' ' || pairs.back() == '\r' || pairs.back() == '\n'))
                    pairs.pop_back();
                auto bytes = HexPairBytes(pairs);
                if (!bytes)
                    return Refuse(error, e.line, e.firstLine,
                                  "the answer to a frame is not hexadecimal pairs");
                x.answer = *bytes;
            } else {
                x.answer = e.text;
            }
        }
    }
    if (out.exchanges.empty())
        return Refuse(error, 0, "",
                      "no exchange in the file: not a session log saved by the program");
    return true;
}

// Cuts the received bytes of a transcript into lines and, in the GPS pass-through, frames.
class TranscriptReader {
  public:
    explicit TranscriptReader(Recording& out) : out_(out) {}

    void Received(uint8_t b, int line, int64_t usec) {
        // The first byte of a line or frame fixes its line number, its time and whether it may be
        // a frame. The pass-through state is looked up here because the answer to the previous
        // exchange has been collected by now.
        if (partial_.empty()) {
            partialLine_ = line;
            partialUs_ = usec;
            passThrough_ = PassThroughNow();
            frame_ = passThrough_ && b == 0xA0;
        }
        partial_ += static_cast<char>(b);
        if (frame_) {
            // While a frame is incomplete the line-end test below is skipped, so 0D or 0A inside a
            // payload does not cut it.
            switch (FrameState()) {
                case Frame::Incomplete:
                    return;
                case Frame::Complete:
                    Complete(true, usec);
                    return;
                case Frame::NotAFrame:
                    frame_ = false;  // text after all: this byte may end its line
                    break;
            }
        }
        if (b == '\r' || b == '\n') {
            // With CR LF the CR completes the line; the LF then starts a new one, is removed here
            // and leaves nothing, so no empty exchange arises.
            partial_.pop_back();
            if (!partial_.empty())
                Complete(false, usec);
        }
    }

    void Sent(const std::string& bytes, int64_t usec) {
        // Bytes sent while a line is half received are echoes, not answers.
        if (!partial_.empty() || out_.exchanges.empty() || !open_)
            return;
        RecordedExchange& x = out_.exchanges.back();
        // An answer may arrive in several pieces: they are joined, and `answerUs` ends up as the
        // time of the last one.
        x.answer += bytes;
        x.answerUs = usec;
    }

    // Drops a half-received line and closes the last exchange, so bytes sent before the first
    // command of the new connection are not added to an old answer.
    void NewConnection() {
        partial_.clear();
        open_ = false;
        forcedOff_ = true;
    }

  private:
    bool PassThroughNow() {
        if (out_.exchanges.empty() || forcedOff_)
            return false;
        // No running state is kept: the last exchange's own flag is the starting point, and its
        // effect is applied on top.
        bool on = out_.exchanges.back().passThrough;
        TrackPassThrough(out_.exchanges.back(), on);
        return on;
    }

    enum class Frame { Incomplete, Complete, NotAFrame };

    // A0 A2, two length bytes, the payload, two checksum bytes, B0 B3.
    Frame FrameState() const {
        const size_t n = partial_.size();
        if (n >= 2 && static_cast<uint8_t>(partial_[1]) != 0xA2)
            return Frame::NotAFrame;
        if (n < 4)
            return Frame::Incomplete;
        // High byte first: 00 02 is a payload of 2, and the frame is complete at 2 + 8 = 10 bytes.
        const size_t length = (static_cast<size_t>(static_cast<uint8_t>(partial_[2])) << 8) |
                              static_cast<uint8_t>(partial_[3]);
        if (length == 0 || length > kMaxFramePayload)
            return Frame::NotAFrame;
        return n >= length + 8 ? Frame::Complete : Frame::Incomplete;
    }

    void Complete(bool binary, int64_t usec) {
        RecordedExchange x;
        x.line = partialLine_;
        x.request = std::move(partial_);
        x.binary = binary;
        x.passThrough = passThrough_;
        x.sentUs = partialUs_;
        x.answerUs = usec;
        // A moved-from string has no guaranteed content, and an empty `partial_` is what marks the
        // start of the next line.
        partial_.clear();
        // The new exchange carries the state after the reconnect, so PassThroughNow can rely on
        // the last exchange again.
        forcedOff_ = false;
        open_ = true;
        out_.exchanges.push_back(std::move(x));
    }

    Recording& out_;
    std::string partial_;
    int partialLine_ = 0;
    int64_t partialUs_ = 0;
    bool passThrough_ = false;
    bool frame_ = false;
    bool open_ = false;
    bool forcedOff_ = false;
};

bool ParseTranscript(const std::vector<std::string>& lines, Recording& out, RecordingError& error) {
    TranscriptReader reader(out);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const auto entry = ParseTranscriptLine(line);
        if (!entry)
            return Refuse(error, number, line, "not a line of a t3sim transcript");
        // Received entries are fed in byte by byte, sent ones as a block. Of the remaining entries
        // only "connected" has an effect. A line still unfinished at the end of the transcript
        // yields no exchange.
        if (entry->kind == 'R')
            reader.Received(static_cast<uint8_t>(entry->bytes[0]), number, entry->usec);
        else if (entry->kind == 'S')
            reader.Sent(entry->bytes, entry->usec);
        else if (entry->bytes == "connected")
            reader.NewConnection();
    }
    if (out.exchanges.empty())
        return Refuse(error, 0, "", "no exchange in the transcript",
                      RecordingError::Kind::NoExchange);
    return true;
}

// The header settles it; without one, the first line that is neither empty nor a comment decides.
// A file with no such line is handed to ParseWindowLog, which refuses it for lack of a time stamp.
bool LooksLikeTranscript(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        if (line.rfind("# t3sim transcript", 0) == 0)
            return true;
        if (line.empty() || line[0] == '#')
            continue;
        return ParseTranscriptLine(line).has_value();
    }
    return false;
}

}  // namespace

std::string RecordingError::Text() const {
    if (line <= 0)
        return reason;
    return "line " + std::to_string(line) + ": " + reason + ": '" + lineText + "'";
}

// Resets both results first. After a refusal `out` may still hold the exchanges read up to that
// point, so use it only when true is returned.
bool ParseRecording(const std::string& bytes, Recording& out, RecordingError& error) {
    out = Recording{};
    error = RecordingError{};
    if (bytes.empty())
        return Refuse(error, 0, "", "the file is empty", RecordingError::Kind::Empty);
    std::vector<std::string> lines = SplitFileLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find('\0') != std::string::npos)
            return Refuse(error, static_cast<int>(i) + 1, "", "not text (a NUL byte)");
    if (LooksLikeTranscript(lines)) {
        out.kind = Recording::Kind::Transcript;
        return ParseTranscript(lines, out, error);
    }
    out.kind = Recording::Kind::WindowLog;
    return ParseWindowLog(lines, out, error);
}

bool ReadRecording(const std::string& path, Recording& out, RecordingError& error) {
    out = Recording{};
    error = RecordingError{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refuse(error, 0, "", "cannot read " + path + ": " + std::strerror(errno),
                      RecordingError::Kind::File);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refuse(error, 0, "", path + " is not a file", RecordingError::Kind::File);
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved because close() may overwrite errno before the message is built.
            const int why = errno;
            ::close(fd);
            return Refuse(error, 0, "", "cannot read " + path + ": " + std::strerror(why),
                          RecordingError::Kind::File);
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
        // Checked while reading, so the limit also holds if the file grows meanwhile; at most one
        // buffer is held beyond it. Exactly 64 MB is still accepted.
        if (bytes.size() > kMaxFileBytes) {
            ::close(fd);
            return Refuse(error, 0, "", path + " is larger than 64 MB: not a session log",
                          RecordingError::Kind::TooLarge);
        }
    }
    ::close(fd);
    return ParseRecording(bytes, out, error);
}

}  // namespace t3sim
