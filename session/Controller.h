// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/DevTarvik.h"
#include "device/HistoryDownload.h"
#include "link/ModemWorker.h"
#include "session/OutArray.h"
#include "session/PageSnapshot.h"
#include "session/SettingsOutcome.h"
#include "session/WindowBridge.h"

// Command codes the window and the pages post to the worker thread.
enum TCommandCode : std::uint8_t {
    cmdIdle = 0,
    cmdReadPage = 3,
    cmdWritePage = 4,
    cmdReadAll = 5,
    cmdWriteAll = 6,
    cmdEraseHistory = 17,
    cmdHistoryPointer = 18,
    cmdResetFlags = 26,
    cmdReadAlmanac = 28,
    cmdLoadAlmanac = 29,
    cmdHistoryNext = 31,
    cmdHistoryPrev = 32,
    cmdSleepMode = 35,
    // The whole history ring or a range of it into the download given by
    // SetHistoryDownload.
    cmdHistoryDownload = 36,
};

// True for the codes above other than cmdIdle.
bool IsOperationCode(std::uint8_t code);

// The idle poll's clock: "v" after more than KeepAliveTicks whole ticks,
// "PGPS" after more than GpsTicks (in mode 5). The product keeps one-second
// ticks; tests may use a shorter tick.
struct TPollTiming {
    using TNow = std::function<std::chrono::steady_clock::time_point()>;

    std::chrono::milliseconds Tick{1000};
    int KeepAliveTicks = 10;
    int GpsTicks = 30;
    // Where the poll reads the time; empty: the steady clock. Lets a test
    // move the poll's time by hand instead of waiting it out.
    TNow Now = nullptr;
};

// A conversion error: a text that should be a number is not.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Failures of the line itself: the modem engine's and the serial port's.
bool IsLineFailure(const std::exception& e);

// The session controller: one per connection. Runs the connection sequence,
// the teardown and the idle poll, and orchestrates page reads and writes.
// Reaches the window only through the output queue and the window bridge.
class TController {
  public:
    using TOperation = std::function<void(TController&)>;

    TController(TModemWorker& modem, TOutArray& output, TWindowBridge& window,
                TPollTiming timing = {});
    ~TController();
    TController(const TController&) = delete;
    TController& operator=(const TController&) = delete;

    // ---- connection (worker thread) ----
    bool Connect();
    bool CheckVersion();
    void ReadHardwareType();
    bool ReadModeAndSleep();
    bool PollGps();
    void Disconnect();
    void Poll();

    // ---- any thread ----
    void Abort();
    void ClearModemAbort();

    // ---- boot-loader pass-throughs ----
    // `isLate` names answers of earlier steps, which the wait passes over.
    bool SendBootShort(const std::string& text, std::string& answer, bool log,
                       const TModemWorker::TLateReply& isLate = {});
    bool SendBootLong(const std::string& text, std::string& answer, bool log,
                      const TModemWorker::TLateReply& isLate = {});
    bool SendBootLine(const std::string& text, std::string& answer, bool log,
                      const TModemWorker::TLateReply& isLate = {});

    // ---- orchestration (worker thread) ----
    void BeginBusy();
    void EndBusy();
    void MarkResult(const TOutTarget& label, bool success);
    // The reads and writes of settings: the current page, or every page.
    // Each ends with SettingsOutcome() set and, unless it did all it had to
    // do on one page, a message box saying how it ended. A unit that lets
    // UnitLostAfter exchanges in a row go unanswered is taken as lost
    // (EUnitLost). An error is passed on after the message: it ends the
    // session. A cancel (CancelSettings) ends the command, not the session.
    void ReadPage();
    void WritePage();
    void ReadAll();
    void WriteAll();
    static constexpr int UnitLostAfter = 3;
    // Any thread: the read or write of settings in progress stops before its
    // next exchange. One that comes while none runs is dropped by the next.
    void CancelSettings() { settingsCancelled_.store(true); }
    // How the last read or write of settings ended (a copy; any thread).
    TSettingsOutcome SettingsOutcome() const;
    // The pages read to their end in this session, component names (any
    // thread): what the window's pages show of them came from the unit.
    std::set<std::string> PagesRead() const;

    // Worker thread: the page writes send only the lines of these steps
    // (TWriteStep::command, session/WriteSteps.h), the others left out with
    // their labels unmarked, until WriteEveryStep. A write of the values
    // that differ from a file goes through the pages' own writers this way.
    void WriteOnlySteps(std::set<std::string> commands) { writeOnly_ = std::move(commands); }
    void WriteEveryStep() { writeOnly_.reset(); }
    bool WritesStep(const std::string& command) const {
        return !writeOnly_ || writeOnly_->count(command) != 0;
    }

    // ---- page operations (worker thread; session/Pages*.cpp) ----
    // Each reads its page values from Values(), the snapshot of the command.
    void ReadCommonPage();
    void WriteCommonPage();
    void ReadGprsPage();
    void WriteGprsPage();
    void ReadPhonesPage();
    void WritePhonesPage();
    void ReadEventsPage();
    void WriteEventsPage();
    // The flags page read and the erase say whether the unit answered (for
    // front ends without a window; the window learns it from the output).
    bool ReadFlagsPage();
    void ReadSleepMode();
    // The history page reads say whether the unit answered every read.
    bool ReadHistoryPage();
    bool HistoryPrevPage();
    bool HistoryNextPage();
    // Lines "AAAA>record" in reading order.
    void PostHistoryRows(const std::vector<std::string>& lines);
    void PostHistoryRow(const std::string& address, const std::string& record);
    bool EraseHistory();
    void SaveAlmanacEphemeris();
    void LoadAlmanacEphemeris();
    // Columns of the history list for this unit's build: 10 or 14.
    int HistoryColumnCount() const;
    // Runs or resumes `download` (session/HistoryDownload.cpp) with the busy
    // marks, its progress on the download dialog (and told to `listener`,
    // on this thread), and Abort as its cancel, after which the session goes
    // on. A line failure is logged and ends the session as in a page read;
    // the download keeps what it took. A unit that answers none of three
    // exchanges in a row is lost ("Блок не отвечает", logged): the download
    // stops and the session is left as it is.
    enum class THistoryDownloadEnd { Finished, Cancelled, Failed, Lost };
    THistoryDownloadEnd DownloadHistory(
        THistoryDownload& download,
        const std::function<void(const THistoryProgress&)>& listener = {});
    // Window thread, before posting cmdHistoryDownload: the download it runs.
    // The caller keeps it too and may only look at it again once the command
    // has ended (the dialog's "Close").
    void SetHistoryDownload(std::shared_ptr<THistoryDownload> download);
    // Any thread: the download posted or running stops after the read in
    // progress, and the session goes on; a cancel that comes after it has
    // ended does nothing.
    void CancelHistoryDownload();

    // The page operations run by ReadPage / WritePage, keyed by the page's
    // component name. An empty function means the page has none.
    void RegisterPage(const std::string& page, TOperation reader, TOperation writer);
    // The operation a command code runs; replaces the built-in one.
    void RegisterOperation(std::uint8_t code, TOperation operation);
    // Runs the operation registered for code; false when there is none.
    bool RunOperation(std::uint8_t code);

    // Window thread, before posting a page command.
    void SetCurrentPage(const std::string& page);
    std::string CurrentPage() const;
    // Window thread, before posting a command that reads page values.
    void SetSnapshot(TPageSnapshot snapshot);
    // Worker thread, when it picks a command up: the values posted last.
    void AdoptSnapshot();
    const TPageSnapshot& Values() const { return values_; }
    // Worker thread: the window applies what is queued, and Values() then
    // holds the controls as they are now.
    void RefreshValues() { window_.RefreshValues(values_); }

    // Log line with time stamp in the main window's log memo.
    void Log(const std::string& text);
    // Status line of the connection progress dialog.
    void Status(const std::string& text);

    // "Newer than build n": shell above 600, or 600 with a build above n.
    bool NewerThan(int build) const {
        return ShellVersion > 600 || (ShellVersion == 600 && BuildNumber > build);
    }

    TDevTarvik& Device() { return *device_; }
    TModemWorker& Modem() { return modem_; }
    TOutArray& Output() { return output_; }
    TWindowBridge& Window() { return window_; }

    // The pages in the window's creation order.
    static const std::vector<std::string>& PageOrder();

    // ---- state ----
    std::atomic<bool> Aborted{false};
    int FirstShownRecord = -1;
    int LastShownRecord = -1;
    std::atomic<bool> CableSession{false};
    std::string VersionText;
    int ShellVersion = -1;
    int BuildNumber = -1;
    std::uint8_t ServerNameMode = 0;
    int HardwareVariant = 0;
    int FlashType = 0;
    std::atomic<bool> PollSuspended{false};
    std::atomic<bool> DisconnectOnExit{true};
    // The events page's operating mode (1 to 5, 0 unknown) and sleep code,
    // as read at connection; handed to the window by ShowUnitMode.
    int CurrentMode = 0;
    std::string CurrentSleepCode;
    // Status bar texts learned at connection (for front ends without a window).
    std::string FlashName;
    std::string Imei;
    // The error caught by Connect, if any, and whether it was a line failure
    // (modem engine or serial port) rather than, say, a conversion error.
    std::string ConnectError;
    bool ConnectLineFailure = false;
    // The command whose missing or unusable answer ended the connection
    // sequence ("CABLE CONNECT", "ATD ...", "v", "flagact", "dontsleep",
    // "PGPS"); empty when none did.
    std::string ConnectFailedAt;
    // What the last GPS save or load could not do, empty when it did it all
    // (also logged; for front ends without a window).
    std::string GpsFailure;

  private:
    using TClock = std::chrono::steady_clock;

    // Aborted, or the line aborted under the operation.
    bool Interrupted() const;

    bool SleepUnlessAborted(int ms);
    // The poll's time (TPollTiming::Now).
    TClock::time_point PollNow() const;
    long long TicksSince(TClock::time_point since) const;
    // The current page's reader or writer under the busy marks.
    void RunPageOperation(bool write);
    // A settings command: the current page, or every page that has the
    // operation; the outcome, its message, the Cancel button.
    void RunSettingsCommand(bool write, bool all);
    void RegisterBuiltins();

    // Built-in command operations.
    void HistoryPointer();
    void RunPostedHistoryDownload();
    void ResetFlags();
    void SleepMode();
    // The page readers and writers and the remaining command operations.
    void RegisterPageOperations();

    TModemWorker& modem_;
    TOutArray& output_;
    TWindowBridge& window_;
    std::unique_ptr<TDevTarvik> device_;
    TPollTiming timing_;
    TClock::time_point lastKeepAlive_;
    TClock::time_point lastPgpsQuery_;

    std::atomic<bool> settingsCancelled_{false};

    // guards currentPage_, postedValues_, postedDownload_, the download's two
    // flags, settingsOutcome_ and pagesRead_
    mutable std::mutex stateMutex_;
    TSettingsOutcome settingsOutcome_;
    std::set<std::string> pagesRead_;
    std::optional<std::set<std::string>> writeOnly_;  // worker thread only
    std::string currentPage_;
    TPageSnapshot postedValues_;
    std::shared_ptr<THistoryDownload> postedDownload_;
    bool downloadPending_ = false;    // posted or running: a cancel reaches it
    bool downloadCancelled_ = false;  // the window's cancel came
    TPageSnapshot values_;

    struct TPageOps {
        TOperation Reader;
        TOperation Writer;
    };
    std::map<std::string, TPageOps> pages_;
    std::map<std::uint8_t, TOperation> operations_;
};
