// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What the flashing thread shows while it runs: the update dialog's side of
// a run. The thread makes every call itself and waits until it returns, so
// an implementation that lives on the window thread must run each call
// there and block the caller until it is done (the dialog does this with a
// blocking queued call). After a stop request the thread makes no further
// call; TUpdateDialog also drops a call that was already on its way.
class TUpdateView {
  public:
    virtual ~TUpdateView() = default;

    // The run has started (the dialog's state 2).
    virtual void Running() = 0;
    virtual void ProgressTotal(int parts) = 0;
    // One part more.
    virtual void ProgressStep() = 0;
    // Parts complete := total.
    virtual void ProgressFull() = 0;
    // One of the stage texts of BootText, shown in black.
    virtual void Stage(const std::string& text) = 0;
    // SecondsToText of the whole seconds since the start.
    virtual void Elapsed(const std::string& text) = 0;
    // SecondsToText of the estimated seconds still to go.
    virtual void Remaining(const std::string& text) = 0;
    // Before the end command: the dialog's exit button is disabled.
    virtual void DisableExit() = 0;
    virtual void Success() = 0;
    // The run ended without success (and without a stop request).
    virtual void Failure() = 0;
};
