#include "cli/SessionRunner.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "link/ComPortWorker.h"
#include "link/ModemWorker.h"
#include "session/LogMemoWriter.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/Targets.h"

namespace {

volatile sig_atomic_t gInterrupted = 0;

extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
}

const char* const RegistrationStatus = "Ожидания регистрации в сети: AT+CREG";

bool IsClick(const std::string& text) {
    if (text.size() != 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i)
        if ((text[i] & ~0x20) != "CLICK"[i])
            return false;
    return true;
}

// A memo entry keeps the CR LF of the line sent; show it as one terminal line.
std::string AsTerminalLine(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        out += text[i];
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

bool SessionInterrupted() {
    return gInterrupted != 0;
}

void TSessionRunner::InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

TSessionRunner::TSessionRunner(TSessionOptions options) : options_(std::move(options)) {
    InstallInterruptHandler();
    queue_ = std::make_unique<TOutArray>();
    drainThread_ = std::thread([this] { Drain(); });
}

TSessionRunner::~TSessionRunner() {
    Disconnect(exitOk);
    drainStop_.store(true);
    if (drainThread_.joinable())
        drainThread_.join();
}

std::string TSessionRunner::StatusPanelText(int panel) const {
    if (panel == t3target::PanelPhone)
        return options_.Phone;
    if (panel == t3target::PanelPort)
        return options_.Port;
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
    // Two full passes after the call: everything queued before it has been seen.
    const auto start = drainPasses_.load();
    while (drainPasses_.load() < start + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TSessionRunner::DrainOnce() {
    while (auto e = queue_->Take()) {
        switch (e->Kind) {
            case okMemo: {
                const auto& m = static_cast<const TMemoOut&>(*e);
                if (options_.Verbose && m.Show)
                    std::cerr << AsTerminalLine(m.Value) << std::endl;
                break;
            }
            case okControl: {
                const auto& c = static_cast<const TControlOut&>(*e);
                if (c.Target == t3target::SplashStatus) {
                    std::lock_guard<std::mutex> lock(statusMutex_);
                    lastStatus_ = c.Value;
                    statusSince_ = std::chrono::steady_clock::now();
                } else if (c.Target == t3target::SplashOk && IsClick(c.Value)) {
                    okPressed_.store(true);
                } else if (c.Target == t3target::Disconnect && IsClick(c.Value)) {
                    disconnectPressed_.store(true);
                }
                break;
            }
            case okMsg:
                std::cerr << static_cast<const TMsgOut&>(*e).Value << std::endl;
                break;
            default:
                break;
        }
    }
}

int TSessionRunner::Connect() {
    log_ = std::make_unique<TLogMemoWriter>(*queue_);
    try {
        port_ = std::make_unique<TComPortWorker>(options_.Port, true, log_.get(), false);
        port_->ReopenPort();
    } catch (const std::exception& e) {
        port_.reset();
        std::cerr << "Ошибка при открытии Com порта! " << e.what() << std::endl;
        return exitLineFailure;
    }
    modem_ = std::make_unique<TModemWorker>(port_.get(), false, log_.get(), options_.Phone,
                                            options_.WaitRegistration);
    controller_ = std::make_unique<TController>(*modem_, *queue_, *this);
    thread_ = std::make_unique<TMainThread>(*controller_, *this);
    thread_->Start();

    using namespace std::chrono;
    while (!okPressed_.load()) {
        if (SessionInterrupted()) {
            interrupted_ = true;
            return Disconnect(exitInterrupted);
        }
        if (thread_->Finished()) {
            // Everything the sequence queued must be seen before judging.
            WaitForDrain();
            if (okPressed_.load())
                break;
            if (controller_->ConnectLineFailure) {
                std::cerr << controller_->ConnectError << std::endl;
                return Disconnect(exitLineFailure);
            }
            std::cerr << LastStatus() << std::endl;
            return Disconnect(exitFailed);
        }
        if (options_.RegTimeoutSec > 0) {
            std::lock_guard<std::mutex> lock(statusMutex_);
            if (lastStatus_ == RegistrationStatus &&
                steady_clock::now() - statusSince_ > seconds(options_.RegTimeoutSec)) {
                std::cerr << lastStatus_ << ": no registration within " << options_.RegTimeoutSec
                          << " s" << std::endl;
                statusSince_ = steady_clock::now();
                thread_->Stop();
                thread_->WaitFor();
                return Disconnect(exitFailed);
            }
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    // The window enables its Disconnect button once the dialog closed with OK.
    disconnectEnabled_.store(true);
    if (controller_->ShellVersion != 600) {
        std::cerr << "Несовместимая оболочка" << std::endl;
        return Disconnect(exitFailed);
    }
    return exitOk;
}

int TSessionRunner::RunOnWorker(const std::function<void(TController&)>& fn) {
    struct TDone {
        std::atomic<bool> Flag{false};
    };
    auto done = std::make_shared<TDone>();
    bool posted = false;
    while (true) {
        if (SessionInterrupted()) {
            interrupted_ = true;
            return exitInterrupted;
        }
        if (thread_->Finished() || disconnectPressed_.load())
            return SessionEndCode();
        if (!posted)
            posted = thread_->PostTask([fn, done](TController& c) {
                fn(c);
                done->Flag.store(true);
            });
        if (posted && done->Flag.load())
            return exitOk;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int TSessionRunner::SessionEndCode() {
    if (thread_) {
        thread_->WaitFor();
        if (!thread_->ExitError().empty()) {
            std::cerr << thread_->ExitError() << std::endl;
            return thread_->LineFailure() ? exitLineFailure : exitFailed;
        }
    }
    return exitFailed;
}

int TSessionRunner::Disconnect(int code) {
    if (thread_) {
        thread_->Stop();
        thread_->WaitFor();
        if (code == exitOk && !thread_->ExitError().empty()) {
            std::cerr << thread_->ExitError() << std::endl;
            code = thread_->LineFailure() ? exitLineFailure : exitFailed;
        }
        thread_.reset();
    }
    controller_.reset();
    modem_.reset();
    port_.reset();
    log_.reset();
    if (SessionInterrupted() && code == exitOk)
        code = exitInterrupted;
    return code;
}

bool ParseSessionOptions(std::vector<std::string>& args, TSessionOptions& options,
                         std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--port") {
            if (!value(options.Port))
                return false;
        } else if (a == "--phone") {
            if (!value(options.Phone))
                return false;
        } else if (a == "--no-wait-reg") {
            options.WaitRegistration = false;
        } else if (a == "--reg-timeout") {
            std::string text;
            if (!value(text))
                return false;
            char* end = nullptr;
            const long sec = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || sec < 1 || sec > 86400) {
                error = "--reg-timeout takes whole seconds, 1 to 86400: " + text;
                return false;
            }
            options.RegTimeoutSec = static_cast<int>(sec);
        } else if (a == "--verbose") {
            options.Verbose = true;
        } else {
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return true;
}
