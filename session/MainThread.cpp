// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/MainThread.h"

#include <chrono>

#include "session/Targets.h"

TMainThread::TMainThread(TController& controller, TWindowBridge& window)
    : controller_(controller), window_(window) {}

TMainThread::~TMainThread() {
    if (thread_.joinable()) {
        Stop();
        thread_.join();
    }
}

void TMainThread::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

bool TMainThread::Started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

void TMainThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

std::string TMainThread::ExitError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exitError_;
}

bool TMainThread::PostTask(std::function<void(TController&)> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.load() || terminated_.load() || task_)
        return false;
    task_ = std::move(fn);
    wake_.notify_all();
    return true;
}

void TMainThread::Stop() {
    const bool cable = !window_.UpdateDialogVisible() && controller_.CableSession.load();
    bool sendHere = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cable) {
            if (started_ && !cablePointPassed_)
                cableRequested_ = true;
            else if (!cableRequested_)
                sendHere = true;
            cableRequested_ = true;  // at most one "CABLE DISCONNECT" per session
        }
        // The abort ends the worker's current exchange. Once the worker has
        // begun its own teardown, an abort would only cut its hang-up short
        // and leave the call up; decided under the lock that Teardown takes.
        if (!cablePointPassed_)
            controller_.Abort();
        terminated_.store(true);
    }
    if (sendHere)
        SendCableDisconnect();
    wake_.notify_all();
}

void TMainThread::SendCableDisconnect() {
    // The unit's own answer may echo the word DISCONNECT, which the modem
    // engine reports as a line failure: nothing here may stop the teardown.
    try {
        controller_.Device().CableDisconnect();
    } catch (const std::exception& e) {
        controller_.Log(std::string("Ошибка при отключении: ") + e.what());
    }
}

void TMainThread::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms),
                   [this] { return terminated_.load() || task_ != nullptr; });
}

void TMainThread::Execute() {
    // Cleared before connecting, not after the window steps: a command the
    // user gives as soon as the dialog has closed is not lost.
    Command.store(cmdIdle);
    bool ok = false;
    try {
        ok = controller_.Connect();
    } catch (const std::exception& e) {  // Connect catches its own; belt and braces
        std::lock_guard<std::mutex> lock(mutex_);
        exitError_ = e.what();
    }
    connected_.store(ok);
    if (!ok) {
        Teardown(false);
        controller_.Disconnect();
        window_.ResetUpdateDialog();
        finished_.store(true);
        return;
    }
    Loop();
    Teardown(!ExitError().empty());
    if (controller_.DisconnectOnExit.load())
        controller_.Disconnect();
    finished_.store(true);
}

void TMainThread::Loop() {
    try {
        window_.SetupPages(controller_);
        window_.ShowUnitMode(controller_.CurrentMode, controller_.CurrentSleepCode);
        window_.ResetUpdateDialog();
        window_.OfferUpdate(controller_);
        running_.store(true);
        while (!terminated_.load()) {
            std::function<void(TController&)> task;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                task.swap(task_);
            }
            const std::uint8_t code = Command.load(std::memory_order_acquire);
            if (task) {
                task(controller_);
            } else if (code == cmdIdle) {
                controller_.Poll();
                Sleep(50);
            } else if (IsOperationCode(code)) {
                controller_.AdoptSnapshot();
                controller_.RunOperation(code);
                Command.store(cmdIdle);
            }
            Sleep(50);
            passes_.fetch_add(1);
        }
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        exitError_ = e.what();
        lineFailure_.store(IsLineFailure(e));
        terminated_.store(true);
    }
    running_.store(false);
    {
        // A task posted at the very end is dropped, not left dangling.
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = nullptr;
    }
}

void TMainThread::Teardown(bool afterError) {
    // After an error the window's Disconnect follows and would send "CABLE
    // DISCONNECT" itself, on its own thread: to a unit that has stopped
    // answering that is 13.5 s of a window that does not answer either. It
    // goes out here instead, once.
    const bool cableAfterError =
        afterError && controller_.CableSession.load() && !window_.UpdateDialogVisible();
    bool send = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cableAfterError)
            cableRequested_ = true;
        send = cableRequested_;
        cablePointPassed_ = true;
    }
    if (controller_.Device().GpsPassThroughOpen()) {
        // A GPS command stopped inside the pass-through could not close it:
        // the line was aborted. Until it is closed the unit hands every
        // byte to its receiver, the lines below included.
        controller_.ClearModemAbort();
        try {
            controller_.Device().GpsAccessOff();
        } catch (const std::exception& e) {
            controller_.Log(std::string("Ошибка при отключении: ") + e.what());
        }
    }
    if (send) {
        // Stop aborted the line to end the current exchange quickly; this
        // one exchange must still go out.
        controller_.ClearModemAbort();
        SendCableDisconnect();
    }
}
