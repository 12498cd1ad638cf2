// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A session as it was recorded: the log the program's window saved, or a t3sim transcript,
// read back as the exchanges that went over the line. `--replay` builds a unit from them.
//
// The saved log (Windows-1251 text, one memo line a line):
//   <date> <time> #Modem<-: <line sent>         <date> is D.M.YYYY, <time> H:MM:SS
//   <date> <time> @Modem->: <answer>
//   <lines without a time stamp>                 the rest of an entry whose text held CR LF
//   <date> <time> <anything else>                the program's own messages, SetRTS, ClrRTS
// The line breaks of an entry stand for the CR LF of the text on the line. A SiRF frame
// sent through the GPS pass-through, and its answer, are logged as hexadecimal pairs.
//
// The transcript: see Transcript.h. Received bytes are cut into lines at CR or LF, and into
// SiRF frames while the GPS pass-through is on; the chunks sent after a line up to the next
// one are its answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace t3sim {

struct RecordedExchange {
    int line = 0;              // the file line that holds the request (from 1)
    std::string request;       // the text line without CR LF, or the bytes of a SiRF frame
    bool binary = false;       // a frame sent through the GPS pass-through
    bool passThrough = false;  // sent while the GPS pass-through was on (frames and lines)
    std::string answer;        // the bytes that came back; empty when nothing did
    int64_t sentUs = 0;        // on the file's own clock
    int64_t answerUs = 0;      // when the answer was complete (sentUs when none came)
};

struct Recording {
    enum class Kind { WindowLog, Transcript };
    Kind kind = Kind::WindowLog;
    std::vector<RecordedExchange> exchanges;
};

// Why a file was refused: the line that could not be read (0: the file as a whole).
struct RecordingError {
    enum class Kind {
        File,        // it cannot be read, or is no plain file
        Empty,       // nothing in it
        TooLarge,    // far larger than any session's log
        Line,        // `line` does not read
        NoExchange,  // nothing went to the unit
    };
    Kind kind = Kind::File;
    int line = 0;
    std::string lineText;
    std::string reason;
    // "line 12: <reason>: <line text>", or the reason alone.
    std::string Text() const;
};

// Reads the bytes of a saved log or a transcript. A file that is neither, or whose lines
// do not read, is refused with the first line that does not.
bool ParseRecording(const std::string& bytes, Recording& out, RecordingError& error);
bool ReadRecording(const std::string& path, Recording& out, RecordingError& error);

}  // namespace t3sim
