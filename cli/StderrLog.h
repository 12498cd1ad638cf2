// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "link/LogWriter.h"

// Log lines for a terminal: local time stamp with milliseconds, then the
// line with its CR, LF and other control bytes written as escapes, so that
// every entry stays on one line.
class TStreamLogWriter : public TLogWriter {
  public:
    explicit TStreamLogWriter(std::ostream& out) : out_(out) {}
    static std::string Escape(const std::string& text);

  private:
    void Write(const std::string& text) override;

    std::ostream& out_;
};
