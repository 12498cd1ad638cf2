#pragma once

#include <string>

// Where the link layer's log lines go. The link layer knows only this
// interface; the session layer supplies the writer that feeds the log memo.
class TLogWriter {
public:
    virtual ~TLogWriter() = default;
    // One log entry, without a line end of its own (sent text keeps its CR LF).
    virtual void WriteLine(const std::string& text) = 0;
};
