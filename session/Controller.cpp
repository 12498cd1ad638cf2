// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/Controller.h"

#include <algorithm>
#include <thread>

#include "link/XComErr.h"
#include "session/Targets.h"

// Carries the session controller's shared plumbing: abort, the idle poll, hang-up, and the
// hand-over of work from the window to the worker thread. The window leaves a page name and a
// snapshot of values under stateMutex_; the worker adopts the snapshot, then runs the operation
// found for the command code. The poll and the hang-up talk to the unit through the device and
// modem objects, and results for the window go through the output queue.
bool IsOperationCode(std::uint8_t code) {
    switch (code) {
        case cmdReadPage:
        case cmdWritePage:
        case cmdReadAll:
        case cmdWriteAll:
        case cmdEraseHistory:
        case cmdHistoryPointer:
        case cmdResetFlags:
        case cmdReadAlmanac:
        case cmdLoadAlmanac:
        case cmdHistoryNext:
        case cmdHistoryPrev:
        case cmdHistoryDownload:
        case cmdSleepMode:
            return true;
        default:
            return false;
    }
}

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing, and it also
// accepts classes derived from the two. An EConvertError is neither, so it gives false.
bool IsLineFailure(const std::exception& e) {
    return dynamic_cast<const TModemException*>(&e) != nullptr ||
           dynamic_cast<const EDeviceError*>(&e) != nullptr;
}

// PollNow() reads timing_, so timing_ must stay declared before lastKeepAlive_, and that before
// lastPgpsQuery_, which copies it. Both intervals count from construction.
TController::TController(TModemWorker& modem, TOutArray& output, TWindowBridge& window,
                         TPollTiming timing)
    : modem_(modem),
      output_(output),
      window_(window),
      device_(std::make_unique<TDevTarvik>(modem)),
      timing_(timing),
      lastKeepAlive_(PollNow()),
      lastPgpsQuery_(lastKeepAlive_),
      currentPage_(t3target::PageCommon) {
    RegisterBuiltins();
}

TController::~TController() = default;

// The flag is set before the modem is told, so code woken by the modem's abort already finds
// Aborted true. ClearModemAbort undoes only the modem's half.
void TController::Abort() {
    Aborted.store(true);
    modem_.Abort();
}

void TController::ClearModemAbort() {
    modem_.ClearAbort();
}

bool TController::SendBootShort(const std::string& text, std::string& answer, bool log,
                                const TModemWorker::TLateReply& isLate) {
    return device_->SendRaw(text, answer, log, isLate);
}

bool TController::SendBootLong(const std::string& text, std::string& answer, bool log,
                               const TModemWorker::TLateReply& isLate) {
    return device_->SendRawLong(text, answer, log, isLate);
}

bool TController::SendBootLine(const std::string& text, std::string& answer, bool log,
                               const TModemWorker::TLateReply& isLate) {
    return device_->SendRawLong(text, answer, log, isLate);
}

void TController::Log(const std::string& text) {
    output_.PutMemo(t3target::Log, text, true, true);
}

void TController::Status(const std::string& text) {
    output_.PutText(t3target::SplashStatus, text);
}

// Sleeps in slices of at most 50 ms so that an abort is noticed soon: 120 ms goes as about 50, 50
// and 20. False means aborted, even when ms is zero.
bool TController::SleepUnlessAborted(int ms) {
    const auto end = TClock::now() + std::chrono::milliseconds(ms);
    while (!Aborted.load()) {
        const auto now = TClock::now();
        if (now >= end)
            return true;
        std::this_thread::sleep_for(
            std::min<TClock::duration>(end - now, std::chrono::milliseconds(50)));
    }
    return false;
}

TController::TClock::time_point TController::PollNow() const {
    return timing_.Now ? timing_.Now() : TClock::now();
}

// Whole ticks, rounded down: with a 1000 ms tick, 10,999 ms counts as 10, which is not more than
// KeepAliveTicks of 10, so "v" falls due at 11,000 ms. Tick must not be zero.
long long TController::TicksSince(TClock::time_point since) const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(PollNow() - since).count() /
           timing_.Tick.count();
}

void TController::Poll() {
    if (PollSuspended.load())
        return;
    std::string answer;
    if (TicksSince(lastKeepAlive_) > timing_.KeepAliveTicks) {
        device_->QueryValue("v", answer);  // keeps the data call alive; answer unused
        // Taken after the exchange, so the time the exchange took does not shorten the next
        // interval.
        lastKeepAlive_ = PollNow();
    }
    // Outside mode 5 the time of the last query stays put, so a late change to mode 5 can make the
    // query due at once.
    if (TicksSince(lastPgpsQuery_) > timing_.GpsTicks && CurrentMode == 5) {
        PollGps();
        lastPgpsQuery_ = PollNow();
    }
}

void TController::Disconnect() {
    if (window_.UpdateDialogVisible())
        return;
    // A cable session, or one with no phone number, has no call to end and skips to the window's
    // part.
    if (!CableSession.load() && !modem_.PhoneNumber().empty()) {
        try {
            modem_.ClearAbort();
            modem_.EscapeOnline();
            modem_.HangUp();
            modem_.ResetModem();
            modem_.DropRTS();
        } catch (const std::exception& e) {
            // The error stops here, so the Disconnect click below is still posted when the hang-up
            // fails.
            Log(std::string("Ошибка при отключении: ") + e.what());
        }
    }
    if (window_.DisconnectEnabled())
        output_.PutText(t3target::Disconnect, t3verb::Click);
}

void TController::SetCurrentPage(const std::string& page) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    currentPage_ = page;
}

std::string TController::CurrentPage() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return currentPage_;
}

void TController::SetSnapshot(TPageSnapshot snapshot) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    postedValues_ = std::move(snapshot);
}

void TController::AdoptSnapshot() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    // Copied, not moved, so a later command without a new snapshot sees the same values. Values()
    // is read without the lock; a snapshot posted during a command waits in postedValues_ until
    // the next adoption.
    values_ = postedValues_;
}

void TController::RegisterPage(const std::string& page, TOperation reader, TOperation writer) {
    pages_[page] = TPageOps{std::move(reader), std::move(writer)};
}

// An empty function removes the entry, after which RunOperation returns false for that code.
void TController::RegisterOperation(std::uint8_t code, TOperation operation) {
    if (operation)
        operations_[code] = std::move(operation);
    else
        operations_.erase(code);
}

// The result tells only whether an operation was registered, not whether it succeeded; what the
// operation throws passes to the caller.
bool TController::RunOperation(std::uint8_t code) {
    auto it = operations_.find(code);
    if (it == operations_.end())
        return false;
    // Copy: an operation may register another in its place.
    TOperation op = it->second;
    op(*this);
    return true;
}

const std::vector<std::string>& TController::PageOrder() {
    static const std::vector<std::string> order{
        t3target::PageCommon, t3target::PageGprs,    t3target::PageGps,   t3target::PageEvents,
        t3target::PageFlags,  t3target::PageHistory, t3target::PagePhones};
    return order;
}
