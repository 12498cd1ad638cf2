#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/Controller.h"
#include "session/WindowBridge.h"

class TComPortWorker;
class TLogMemoWriter;
class TMainThread;
class TModemWorker;
class TOutArray;

// Exit codes of the session commands.
enum : int {
    exitOk = 0,
    exitFailed = 1,  // the connection or the unit said no
    exitUsage = 2,
    exitLineFailure = 3,  // the line failed (modem engine or serial port)
    exitInterrupted = 130,
};

struct TSessionOptions {
    std::string Port;
    std::string Phone;  // empty: the unit's own cable
    bool WaitRegistration = true;
    int RegTimeoutSec = 0;  // 0: wait until interrupted, as the window does
    bool Verbose = false;   // session log on standard error
};

// The window's part of a session, without a window: builds the link, the
// controller and the worker thread as the main window does, drains the
// output queue on its own thread, treats the progress dialog's hidden OK
// press as a successful connection, prints message boxes on standard
// error, and tears everything down in the window's order. SIGINT aborts as
// the progress dialog's "Отмена" does; the teardown still runs.
class TSessionRunner : private TWindowBridge {
  public:
    explicit TSessionRunner(TSessionOptions options);
    ~TSessionRunner() override;
    TSessionRunner(const TSessionRunner&) = delete;
    TSessionRunner& operator=(const TSessionRunner&) = delete;

    // Opens the port and runs the connection sequence. exitOk when the
    // session is usable; otherwise the exit code, with the reason printed.
    int Connect();
    // Runs fn on the worker thread and waits for it. exitOk when it ran;
    // otherwise the exit code of whatever ended the session.
    int RunOnWorker(const std::function<void(TController&)>& fn);
    // Stops the worker (the window's Disconnect) and frees the link.
    // Returns `code`, or the code of a line failure or interrupt that ended
    // the session first.
    int Disconnect(int code);

    TController& Controller() { return *controller_; }
    bool CableLink() const { return options_.Phone.empty(); }

  private:
    // TWindowBridge
    void SetupPages(const TController&) override {}
    void ShowUnitMode(int, const std::string&) override {}
    void ResetUpdateDialog() override {}
    bool OfferUpdate(const TController&) override { return false; }
    void RunModeRule() override {}
    bool UpdateDialogVisible() const override { return false; }
    bool DisconnectEnabled() const override { return disconnectEnabled_.load(); }
    std::string StatusPanelText(int panel) const override;
    TFlashResume& FlashResume() override { return flashResume_; }

    void Drain();
    void DrainOnce();
    void WaitForDrain();
    std::string LastStatus() const;
    int SessionEndCode();
    static void InstallInterruptHandler();

    TSessionOptions options_;
    std::unique_ptr<TOutArray> queue_;
    std::unique_ptr<TLogMemoWriter> log_;
    std::unique_ptr<TComPortWorker> port_;
    std::unique_ptr<TModemWorker> modem_;
    std::unique_ptr<TController> controller_;
    std::unique_ptr<TMainThread> thread_;
    TFlashResume flashResume_;

    std::thread drainThread_;
    std::atomic<bool> drainStop_{false};
    std::atomic<unsigned> drainPasses_{0};
    std::atomic<bool> okPressed_{false};
    std::atomic<bool> disconnectPressed_{false};
    std::atomic<bool> disconnectEnabled_{false};
    mutable std::mutex statusMutex_;
    std::string lastStatus_;
    std::chrono::steady_clock::time_point statusSince_;
    bool interrupted_ = false;
};

// Whether SIGINT has arrived since the runner installed its handler.
bool SessionInterrupted();

// Reads the session options in front of the command word:
//   --port DEVICE [--phone NUMBER] [--no-wait-reg] [--reg-timeout SEC] [--verbose]
// Consumes them from args; false with a message on a bad option.
bool ParseSessionOptions(std::vector<std::string>& args, TSessionOptions& options,
                         std::string& error);

// The session commands: "info" and "send TEXT" (stdout gets the result).
int RunInfoCommand(const TSessionOptions& options, std::ostream& out);
int RunSendCommand(const TSessionOptions& options, const std::string& text, std::ostream& out);
