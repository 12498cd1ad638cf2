// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "session/Controller.h"
#include "session/WindowBridge.h"

// The worker thread of one connection: runs the connection sequence, then
// polls the unit or runs the one command the window posted last, until it
// is stopped or an error ends the session; then tears the session down.
class TMainThread {
  public:
    TMainThread(TController& controller, TWindowBridge& window);
    // Waits for the thread if it still runs (after Stop).
    ~TMainThread();
    TMainThread(const TMainThread&) = delete;
    TMainThread& operator=(const TMainThread&) = delete;

    void Start();
    // One slot, no queue: a later post replaces a pending one.
    void PostCommand(std::uint8_t code) { Command.store(code, std::memory_order_release); }
    // Runs fn on the worker thread between polls, under the loop's error
    // guard, as a command would run (for front ends without command codes).
    // Returns false when the loop is not running or a task is still pending.
    bool PostTask(std::function<void(TController&)> fn);
    // Asks the thread to end; returns at once. Sends "CABLE DISCONNECT" to a
    // cable session first, on the worker after its current exchange (or
    // here, when the worker no longer runs), so two exchanges never meet on
    // the line. A worker already in its own teardown is left to finish its
    // hang-up rather than aborted.
    void Stop();
    void WaitFor();
    bool Started() const;
    bool Finished() const { return finished_.load(); }
    bool Terminated() const { return terminated_.load(); }
    // Whole passes the loop has made (each a poll or one command or task,
    // then its pause). Counting passes tells a caller that the loop went
    // round, where a guess at the time a pass takes would not.
    std::uint64_t Passes() const { return passes_.load(); }

    // Outcome, valid once Finished.
    bool Connected() const { return connected_.load(); }
    // The error that ended the loop, if any; LineFailure when it was a line
    // failure (modem engine or serial port).
    std::string ExitError() const;
    bool LineFailure() const { return lineFailure_.load(); }

    std::atomic<std::uint8_t> Command{cmdIdle};

  private:
    void Execute();
    void Loop();
    // `afterError`: an error ended the loop.
    void Teardown(bool afterError);
    void SendCableDisconnect();
    void Sleep(int ms);

    TController& controller_;
    TWindowBridge& window_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> lineFailure_{false};
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> passes_{0};

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    bool cableRequested_ = false;    // Stop asked for "CABLE DISCONNECT"
    bool cablePointPassed_ = false;  // the worker will send nothing more
    bool started_ = false;
    std::function<void(TController&)> task_;
    std::string exitError_;
};
