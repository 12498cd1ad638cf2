// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>

#include "link/LogWriter.h"
#include "session/OutArray.h"

// Feeds the link layer's log lines into the main window's log memo through
// the output queue, each with the local date and time in front. It never
// touches the memo itself, so any thread may write.
class TLogMemoWriter : public TLogWriter {
  public:
    explicit TLogMemoWriter(TOutArray& output, TOutTarget memo = {"formMain", "Memo1"})
        : output_(output), memo_(std::move(memo)) {}

  private:
    void Write(const std::string& text) override;

    TOutArray& output_;
    TOutTarget memo_;
};
