// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the link layer's log lines go. The link layer knows only this
// interface; the session layer supplies the writer that feeds the log memo.
//
// Every line passes through WriteLine, which takes the values of the unit's
// two passwords ("gprspswd", "servpswd") out of it before a writer sees it,
// whichever exchange the text came from (a late reply may arrive in the wait
// of another command).
class TLogWriter {
  public:
    virtual ~TLogWriter() = default;
    // One log entry, without a line end of its own (sent text keeps its CR LF).
    void WriteLine(const std::string& text) { Write(MaskSecrets(text)); }

    // The text with every password value after its name replaced by
    // "********"; an empty value stays empty.
    static std::string MaskSecrets(const std::string& text);

  protected:
    virtual void Write(const std::string& text) = 0;
};
