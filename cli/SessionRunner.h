// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"

class TMainThread;
class TOutArray;
class TSessionLink;

// A front end that shows the session on pages of its own. Their steps and
// every output element run on the thread that runs the session (the
// runner's caller), inside the runner's waits, in the order the worker
// gave them: each step after every element queued before it.
class TSessionPages {
  public:
    virtual ~TSessionPages() = default;
    virtual void Apply(const TOutElement& element) = 0;
    virtual void SetupPages(const TController& controller) = 0;
    virtual void ShowUnitMode(int mode, const std::string& sleepCode) = 0;
    virtual void RunModeRule() = 0;
    virtual void RunPhonesRule() = 0;
    // The pages' controls as they are now.
    virtual void RefreshValues(TPageSnapshot& values) = 0;
};

// Exit code after Ctrl+C (the teardown has still run); SIGHUP and SIGTERM
// give 128 + their number in the same way.
inline constexpr int ExitInterrupted = 130;
// Exit code once standard output could not be written (a reader that went
// away, as with "| head"); the teardown has still run.
inline constexpr int ExitBrokenPipe = 141;

// The window's part of a session, without a window: builds the link, the
// controller and the worker thread as the main window does, drains the
// output queue on a thread of its own, treats the progress dialog's hidden
// OK press as a successful connection, prints message boxes on standard
// error, and tears everything down in the window's order. SIGINT, SIGTERM
// and SIGHUP abort as the progress dialog's "Отмена" does, and a failed
// write to standard output ends the command; the teardown still runs, so a
// GSM call is always hung up.
//
// With `pages` the session is shown on them: there is no drain thread, and
// the caller's thread drains the queue and serves the pages' window calls
// whenever it waits in the runner.
class TSessionRunner : private THeadlessWindow {
  public:
    explicit TSessionRunner(TCliContext& ctx, TSessionPages* pages = nullptr);
    ~TSessionRunner() override;
    TSessionRunner(const TSessionRunner&) = delete;
    TSessionRunner& operator=(const TSessionRunner&) = delete;

    // Opens the port and runs the connection sequence. ExitOk when the
    // session is usable; otherwise the session is already torn down and the
    // exit code comes back, with the reason on standard error.
    int Connect();
    // Runs fn on the worker thread and waits for it. ExitOk when it ran;
    // otherwise the exit code of whatever ended the session. Never returns
    // while fn still runs (Ctrl+C stops the worker and waits for it).
    // `whileWaiting`, if given, runs on this thread every 20 ms meanwhile.
    int RunOnWorker(const std::function<void(TController&)>& fn,
                    const std::function<void()>& whileWaiting = {});
    // The window's Disconnect: stops the worker and frees the link. Returns
    // `code`, or the code of a failure or interrupt that came first.
    int Disconnect(int code);

    TController& Controller() { return *controller_; }
    // The window's resume state of firmware writes; a redial hands it on.
    TFlashResume& FlashState() { return FlashResume(); }
    // A write to standard output has failed.
    bool OutputBroken() const { return !ctx_.out.good(); }
    bool CableLink() const { return ctx_.phone.empty(); }
    // One message on standard error; the drain thread writes there too.
    void Error(const std::string& text);
    // Hands every output element to `sink` as the drain takes it (on the
    // drain thread), before the runner's own handling.
    void OnElement(std::function<void(const TOutElement&)> sink);
    // Returns once everything queued so far has been drained.
    void Flush() { WaitForDrain(); }

  private:
    // The window bridge: no pages and no update dialog here; warnings go to
    // standard error and the Disconnect state and panels are the runner's own.
    // A warning box: on standard error, caption first.
    void ShowWarning(const std::string& text, const std::string& caption) override;
    // The pages' window calls, on the caller's thread (no pages: nothing).
    void SetupPages(const TController& controller) override;
    void ShowUnitMode(int mode, const std::string& sleepCode) override;
    void RunModeRule() override;
    void RunPhonesRule() override;
    void RefreshValues(TPageSnapshot& values) override;
    bool DisconnectEnabled() const override { return disconnectEnabled_.load(); }
    std::string StatusPanelText(int panel) const override;

    void Drain();
    void DrainOnce();
    void WaitForDrain();
    // Caller's thread: drains the queue and runs the window calls pending.
    void Pump();
    // Caller's thread: waits up to `time` (less when a window call comes),
    // then pumps.
    void Idle(std::chrono::milliseconds time);
    // Worker thread: runs fn on the caller's thread, after everything queued
    // so far, and waits for it.
    void OnCaller(const std::function<void()>& fn);
    // Caller's thread: waits for the worker to end, serving its window calls.
    void WaitForWorkerEnd();
    std::string LastStatus() const;
    int EndCode(int code);

    struct TCall {
        std::function<void()> fn;
        bool done = false;
    };

    TCliContext& ctx_;
    TSessionPages* pages_;
    std::thread::id callerThread_;
    std::mutex callMutex_;
    std::condition_variable callChanged_;
    std::deque<TCall*> calls_;
    std::unique_ptr<TOutArray> queue_;
    std::unique_ptr<TSessionLink> link_;
    // The link's, while it stands.
    TController* controller_ = nullptr;
    TMainThread* thread_ = nullptr;

    std::thread drainThread_;
    std::atomic<bool> drainStop_{false};
    std::atomic<unsigned> drainPasses_{0};
    std::atomic<bool> okPressed_{false};
    std::atomic<bool> disconnectPressed_{false};
    std::atomic<bool> disconnectEnabled_{false};
    std::mutex errMutex_;
    std::mutex sinkMutex_;
    std::function<void(const TOutElement&)> sink_;
    mutable std::mutex statusMutex_;
    std::string lastStatus_;
    std::chrono::steady_clock::time_point statusSince_;
};
