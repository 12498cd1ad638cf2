// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "firmware/BootBlock.h"
#include "firmware/FlashProgress.h"
#include "firmware/UpdateView.h"

class TController;

// The run's own waits; the exchanges' time-outs are the controller's.
struct TFlashTiming {
    int FinalWaitMs = 15000;  // while the unit takes the new firmware in
    int FinalStepMs = 150;    // one progress part each
};

// The step at which a run of the boot-loader protocol failed.
enum class TFlashStep {
    None,
    NoImage,     // the image has no data lines, or a row that may not be sent
    BootLoader,  // "v" never answered by the boot loader
    Erase,       // "BE" not confirmed
    Block,       // a block not acknowledged
    End,         // "EE" refused or not confirmed
    Cancelled,   // the user stopped the write between two steps
};

// The flashing thread: writes a built-in image into the unit through its
// boot loader, over the session's controller, while the session's worker
// thread is stopped. Enters the boot loader ("BL"), checks it ("v"),
// erases ("BE", unless the resume state continues an earlier run of the
// same image into the same unit), sends the blocks with their checksums,
// closes with the four bank sums ("EE") and waits while the unit takes the
// new firmware in. Every block is built before the first command goes out.
// Keeps the window's resume state (TWindowBridge::FlashResume) after every
// acknowledged block when resume is allowed.
//
// Stop: Stop() raises the controller's Abort, which ends a pending wait at
// once, and the terminate request. From then on the run starts no further
// command (except "BL" when it has not got past it) and makes no further
// call of the view. An abort of the modem engine after the run has cleared
// it counts as a stop request too, so a front end that runs Execute on the
// session's worker thread stops it by stopping that thread.
class TUpdateThread {
  public:
    using TClock = std::chrono::steady_clock;

    // `lines`: line 0 the header, lines 1 to N the data lines. `start`: the
    // time the elapsed and remaining times count from.
    TUpdateThread(TController& controller, std::vector<std::string> lines, TUpdateView& view,
                  TClock::time_point start = TClock::now(), TFlashTiming timing = {});
    // Waits for the thread if it was started.
    ~TUpdateThread();
    TUpdateThread(const TUpdateThread&) = delete;
    TUpdateThread& operator=(const TUpdateThread&) = delete;

    // Runs Execute on a thread of its own.
    void Start();
    // The whole run on the calling thread.
    void Execute();
    // The controller's Abort and the terminate request; any thread.
    void Stop();
    void Terminate() { terminated_.store(true); }
    void WaitFor();
    bool Finished() const { return finished_.load(); }

    // Outcome, valid once Finished. FailedStep also names the step an error
    // of the line broke off.
    bool Succeeded() const { return succeeded_.load(); }
    // "EE" was confirmed (the unit has the new firmware), even if a stop
    // came during the final wait.
    bool EndAcknowledged() const { return endAcknowledged_.load(); }
    TFlashStep FailedStep() const { return failedStep_.load(); }
    // The run ended on a line failure: an error of the line, or an answer
    // that told of one.
    bool LineFailure() const { return lineFailure_.load(); }
    bool StopRequested() const;
    // The text of the error that ended the run, if one did.
    std::string Error() const;
    // "BE" or a block went out: the unit's flash no longer holds what it did.
    bool FlashTouched() const { return touched_.load(); }
    // What the run wrote, valid once Finished: the image's identity, the row
    // its blocks began at (1: from the start, after a refused resume too)
    // and the blocks the unit acknowledged in this run.
    std::string ImageId() const;
    int StartRow() const { return startRow_.load(); }
    int BlocksAcknowledged() const { return blocksAcknowledged_.load(); }

  private:
    enum class TExchange { Short, Long, Line };

    bool Run();
    bool Send(TExchange kind, const std::string& text, std::string& answer,
              const std::string& ownAddress = {});
    bool EnterAndCheck();
    bool Erase();
    bool SendBlocks(const std::vector<TBootBlock>& blocks, const std::string& image);
    bool SendEnd(const std::string& command);
    bool FinalWait();
    void Fail(TFlashStep step) { failedStep_.store(step); }

    // View calls, dropped after a stop request.
    template <class F>
    void Show(F&& call) {
        if (!StopRequested())
            call(view_);
    }
    void Step();
    void ShowElapsed();
    void ShowRemaining();
    void ShowTimes();
    long long ElapsedSeconds() const;

    TController& controller_;
    std::vector<std::string> lines_;
    TUpdateView& view_;
    TClock::time_point start_;
    TFlashTiming timing_;
    TFlashProgress progress_;

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> cleared_{false};  // the run has cleared the modem's abort flag
    std::atomic<bool> finished_{false};
    std::atomic<bool> succeeded_{false};
    std::atomic<bool> endAcknowledged_{false};
    std::atomic<bool> lineFailure_{false};
    std::atomic<bool> touched_{false};
    std::atomic<TFlashStep> failedStep_{TFlashStep::None};
    std::atomic<int> startRow_{1};
    std::atomic<int> blocksAcknowledged_{0};
    std::string imageId_;                    // under errorMutex_
    TFlashStep current_ = TFlashStep::None;  // the step in progress, for an error
    mutable std::mutex errorMutex_;
    std::string error_;
};
