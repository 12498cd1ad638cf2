#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"

class TComPortWorker;
class TLogMemoWriter;
class TMainThread;
class TModemWorker;
class TOutArray;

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
class TSessionRunner : private THeadlessWindow {
public:
    explicit TSessionRunner(TCliContext& ctx);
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
    void ShowWarning(const std::string& text, const std::string& caption) override {
        Error(caption + ": " + text);
    }
    bool DisconnectEnabled() const override { return disconnectEnabled_.load(); }
    std::string StatusPanelText(int panel) const override;

    void Drain();
    void DrainOnce();
    void WaitForDrain();
    std::string LastStatus() const;
    int EndCode(int code);

    TCliContext& ctx_;
    std::unique_ptr<TOutArray> queue_;
    std::unique_ptr<TLogMemoWriter> log_;
    std::unique_ptr<TComPortWorker> port_;
    std::unique_ptr<TModemWorker> modem_;
    std::unique_ptr<TController> controller_;
    std::unique_ptr<TMainThread> thread_;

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
