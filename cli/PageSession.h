// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A session for the page commands of t3cli: the runner of `info` with the
// page output collected, and page operations run on the worker with the
// page values a window would have posted with them.

#include <functional>
#include <string>

#include "cli/Commands.h"
#include "cli/PageOutput.h"
#include "cli/SessionRunner.h"

class TPageSession {
  public:
    // With `pages` the session is also shown on them (see TSessionRunner).
    explicit TPageSession(TCliContext& ctx, bool showSecrets = false,
                          TSessionPages* pages = nullptr);

    // ExitOk when the session is usable (see TSessionRunner::Connect).
    int Connect();
    // Runs fn on the worker with `values` as the command's page values and
    // returns once everything it posted has been collected. `whileWaiting`
    // runs on this thread every 20 ms meanwhile.
    int Run(const TPageSnapshot& values, const std::function<void(TController&)>& fn,
            const std::function<void()>& whileWaiting = {});
    int Disconnect(int code) { return runner_.Disconnect(code); }

    TController& Controller() { return runner_.Controller(); }
    TPageCollector& Output() { return output_; }
    void Error(const std::string& text) { runner_.Error(text); }

  private:
    TPageCollector output_;
    TSessionRunner runner_;
};

// Why FILE cannot be written, empty when it can (as far as one can tell
// before writing it).
std::string CannotWrite(const std::string& file);

// Upper-case four hex digits of one to four hex digits; empty when `text`
// is not that.
std::string FourHexDigits(const std::string& text);
