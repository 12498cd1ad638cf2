// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SessionRunner.h"

#include <signal.h>

#include "cli/CliEvents.h"
#include "cli/CliRegistry.h"
#include "cli/Options.h"
#include "cli/PortOpenError.h"
#include "cli/StderrLog.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "session/Targets.h"

namespace {

// The signal that asked to stop, 0 while none has.
volatile sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int signal) {
    gInterrupted = signal;
}

bool Interrupted() {
    return gInterrupted != 0;
}

// 128 + the signal, as a shell reports a command the signal ended.
int InterruptedCode() {
    return 128 + gInterrupted;
}

void InstallInterruptHandler() {
    // A closed terminal (SIGHUP) ends the session like Ctrl+C: the call is
    // still hung up. A reader that went away (SIGPIPE, as with "| head")
    // shows as a failed write instead, which ends the command the same way.
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

const char* const RegistrationStatus = "Ожидания регистрации в сети: AT+CREG";

}  // namespace

TSessionRunner::TSessionRunner(TCliContext& ctx, TSessionPages* pages)
    : ctx_(ctx), pages_(pages), callerThread_(std::this_thread::get_id()) {
    InstallInterruptHandler();
    queue_ = std::make_unique<TOutArray>();
    if (!pages_)
        drainThread_ = std::thread([this] { Drain(); });
}

TSessionRunner::~TSessionRunner() {
    Disconnect(ExitOk);
    drainStop_.store(true);
    if (drainThread_.joinable())
        drainThread_.join();
}

void TSessionRunner::Error(const std::string& text) {
    std::lock_guard<std::mutex> lock(errMutex_);
    ctx_.err << text << std::endl;
}

void TSessionRunner::OnElement(std::function<void(const TOutElement&)> sink) {
    std::lock_guard<std::mutex> lock(sinkMutex_);
    sink_ = std::move(sink);
}

std::string TSessionRunner::StatusPanelText(int panel) const {
    // The window shows port and phone in panels 0 and 1 once the port is open.
    if (panel == t3target::PanelPort)
        return ctx_.port;
    if (panel == t3target::PanelPhone)
        return ctx_.phone;
    return {};
}

std::string TSessionRunner::LastStatus() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return lastStatus_;
}

void TSessionRunner::Drain() {
    while (!drainStop_.load()) {
        DrainOnce();
        drainPasses_.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    DrainOnce();
}

void TSessionRunner::WaitForDrain() {
    if (pages_) {
        Pump();
        return;
    }
    // Two whole passes after the call: everything queued before it was seen.
    const unsigned start = drainPasses_.load();
    while (drainPasses_.load() < start + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TSessionRunner::DrainOnce() {
    while (auto e = queue_->Take()) {
        {
            std::lock_guard<std::mutex> lock(sinkMutex_);
            if (sink_)
                sink_(*e);
        }
        if (pages_)
            pages_->Apply(*e);
        switch (e->Kind) {
            case okMemo: {
                // One log entry may hold CR LF: escaped, it stays one line.
                const auto& m = static_cast<const TMemoOut&>(*e);
                if (ctx_.verbose && m.Show) {
                    // The log as it is, not a message of the tool's.
                    std::lock_guard<std::mutex> lock(errMutex_);
                    ctx_.Progress() << TStreamLogWriter::Escape(m.Value) << std::endl;
                }
                break;
            }
            case okControl: {
                const auto& c = static_cast<const TControlOut&>(*e);
                if (c.Target == t3target::SplashStatus) {
                    std::lock_guard<std::mutex> lock(statusMutex_);
                    lastStatus_ = c.Value;
                    statusSince_ = std::chrono::steady_clock::now();
                    if (ctx_.events)
                        ctx_.events->Status(c.Value);
                } else if (c.Target == t3target::SplashOk && t3verb::IsClick(c.Value)) {
                    okPressed_.store(true);
                } else if (c.Target == t3target::Disconnect && t3verb::IsClick(c.Value)) {
                    disconnectPressed_.store(true);
                }
                break;
            }
            case okMsg:
                Error(static_cast<const TMsgOut&>(*e).Value);
                break;
            default:
                break;
        }
    }
}

void TSessionRunner::Pump() {
    DrainOnce();
    while (true) {
        TCall* call = nullptr;
        {
            std::lock_guard<std::mutex> lock(callMutex_);
            if (calls_.empty())
                return;
            call = calls_.front();
            calls_.pop_front();
        }
        // What the worker queued before it asked comes first.
        DrainOnce();
        try {
            call->fn();
        } catch (...) {
            // The worker must not wait for ever; the pages stay as they are.
        }
        {
            std::lock_guard<std::mutex> lock(callMutex_);
            call->done = true;
        }
        callChanged_.notify_all();
    }
}

void TSessionRunner::Idle(std::chrono::milliseconds time) {
    if (!pages_) {
        std::this_thread::sleep_for(time);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(callMutex_);
        callChanged_.wait_for(lock, time, [this] { return !calls_.empty(); });
    }
    Pump();
}

void TSessionRunner::OnCaller(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == callerThread_) {
        Pump();
        fn();
        return;
    }
    TCall call{fn};
    std::unique_lock<std::mutex> lock(callMutex_);
    calls_.push_back(&call);
    callChanged_.notify_all();
    callChanged_.wait(lock, [&] { return call.done; });
}

void TSessionRunner::WaitForWorkerEnd() {
    while (!thread_->Finished())
        Idle(std::chrono::milliseconds(5));
    thread_->WaitFor();
    if (pages_)
        Pump();
}

void TSessionRunner::ShowWarning(const std::string& text, const std::string& caption) {
    if (pages_)
        OnCaller([&] { Error(caption + ": " + text); });
    else
        Error(caption + ": " + text);
}

void TSessionRunner::SetupPages(const TController& controller) {
    if (pages_)
        OnCaller([&] { pages_->SetupPages(controller); });
}

void TSessionRunner::ShowUnitMode(int mode, const std::string& sleepCode) {
    if (pages_)
        OnCaller([&] { pages_->ShowUnitMode(mode, sleepCode); });
}

void TSessionRunner::RunModeRule() {
    if (pages_)
        OnCaller([&] { pages_->RunModeRule(); });
}

void TSessionRunner::RunPhonesRule() {
    if (pages_)
        OnCaller([&] { pages_->RunPhonesRule(); });
}

void TSessionRunner::RefreshValues(TPageSnapshot& values) {
    if (pages_)
        OnCaller([&] { pages_->RefreshValues(values); });
}

int TSessionRunner::Connect() {
    if (ctx_.port.empty())
        throw TUsageError("this command needs --port DEVICE");
    if (ctx_.registry)
        ctx_.registry->Connecting();
    TLinkSettings settings;
    settings.device = ctx_.port;
    settings.phone = ctx_.phone;
    settings.waitRegistration = ctx_.waitRegistration;
    TWindowBridge& bridge = *this;
    ctx_.step = "open_port";
    try {
        link_ = std::make_unique<TSessionLink>(*queue_, bridge, settings);
    } catch (const std::exception& e) {
        ctx_.failure = e.what();
        Error(PortOpenFailureText(e, ctx_.port));
        return ExitFailure;
    }
    ctx_.step = "connect";
    controller_ = &link_->Controller();
    thread_ = &link_->Worker();
    link_->Start();

    using namespace std::chrono;
    while (!okPressed_.load()) {
        if (Interrupted())
            return Disconnect(InterruptedCode());
        if (thread_->Finished()) {
            WaitForDrain();
            if (okPressed_.load())
                break;
            if (controller_->ConnectLineFailure) {
                Error(controller_->ConnectError);
                return Disconnect(ExitFailure);
            }
            const std::string& failedAt = controller_->ConnectFailedAt;
            if (CableLink() && failedAt == "CABLE CONNECT") {
                Error("the unit did not answer \"CABLE CONNECT\" on " + ctx_.port +
                      ": check that the cable is plugged in at both ends, that the unit has "
                      "power, and that " +
                      ctx_.port + " is the cable's port");
                return Disconnect(ExitNoMatch);
            }
            // The progress dialog would stay open with this text.
            std::string status = LastStatus();
            if (status.empty())
                status = "the connection failed";
            if (!failedAt.empty())
                status += " (no usable answer to \"" + failedAt + "\")";
            Error(status);
            return Disconnect(ExitNoMatch);
        }
        if (ctx_.regTimeoutSec > 0) {
            bool expired = false;
            {
                std::lock_guard<std::mutex> lock(statusMutex_);
                expired = lastStatus_ == RegistrationStatus &&
                          steady_clock::now() - statusSince_ > seconds(ctx_.regTimeoutSec);
            }
            if (expired) {
                Error(std::string(RegistrationStatus) + ": no registration within " +
                      std::to_string(ctx_.regTimeoutSec) + " s");
                return Disconnect(ExitNoMatch);
            }
        }
        Idle(milliseconds(20));
    }
    // The window enables its Disconnect button once the dialog closed with OK.
    disconnectEnabled_.store(true);
    if (controller_->ShellVersion != 600) {
        // The sequence itself pressed Disconnect after OK.
        Error("Несовместимая оболочка");
        return Disconnect(ExitNoMatch);
    }
    if (ctx_.registry)
        ctx_.registry->SessionStarted(*controller_, ctx_.port, ctx_.phone,
                                      [this](const std::string& text) { Error(text); });
    if (ctx_.events)
        ctx_.events->Connected(controller_->Imei, controller_->VersionText);
    ctx_.step = ctx_.command.empty() ? "connected" : ctx_.command;
    if (pages_) {
        // The pages' set-up for this unit comes after OK: whatever the
        // caller does to the pages next must come after it.
        const int code = RunOnWorker([](TController&) {});
        if (code != ExitOk)
            return Disconnect(code);
    }
    return ExitOk;
}

int TSessionRunner::RunOnWorker(const std::function<void(TController&)>& fn,
                                const std::function<void()>& whileWaiting) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    bool posted = false;
    while (true) {
        if (Interrupted()) {
            // fn may hold the caller's locals: it must have ended when we
            // return. Stopping aborts its exchanges, so that is soon.
            thread_->Stop();
            WaitForWorkerEnd();
            return InterruptedCode();
        }
        // Nobody reads what the command prints any more: nothing to go on for.
        if (!posted && OutputBroken())
            return ExitBrokenPipe;
        if (thread_->Finished() || disconnectPressed_.load())
            return EndCode(ExitNoMatch);
        if (!posted)
            posted = thread_->PostTask([fn, done](TController& c) {
                fn(c);
                done->store(true);
            });
        if (posted && done->load())
            return ExitOk;
        if (whileWaiting)
            whileWaiting();
        Idle(std::chrono::milliseconds(20));
    }
}

// The code of an error that ended the worker loop, else `code`.
int TSessionRunner::EndCode(int code) {
    WaitForWorkerEnd();
    const std::string error = thread_->ExitError();
    if (!error.empty()) {
        Error(error);
        return thread_->LineFailure() ? ExitFailure : ExitNoMatch;
    }
    return code;
}

int TSessionRunner::Disconnect(int code) {
    std::string endError;
    bool endLineFailure = false;
    if (thread_) {
        thread_->Stop();
        WaitForWorkerEnd();
        if (code == ExitOk)
            code = EndCode(code);
        endError = thread_->ExitError();
        endLineFailure = thread_->LineFailure();
    }
    thread_ = nullptr;
    controller_ = nullptr;
    link_.reset();
    if (code == ExitOk && Interrupted())
        code = InterruptedCode();
    if (code == ExitOk && OutputBroken())
        code = ExitBrokenPipe;
    if (ctx_.registry)
        ctx_.registry->SessionEnded(code, endError, endLineFailure);
    return code;
}
