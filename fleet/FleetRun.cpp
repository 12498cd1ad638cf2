// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetRun.h"

#include <algorithm>

// Works a unit list with one thread per line, each looping through Take, the job's Run and Settle
// until the list has nothing for it, the run is stopped or refused, or its modem is given up. The
// threads share the list, the job and the observer, and meet through two atomic flags and a change
// counter under the mutex that wakes lines waiting for a unit. Start comes first, then Wait;
// Outcomes adds to the list's results why a unit was not reached.
TFleetRun::TFleetRun(std::vector<TFleetLine> lines, TUnitList& list, TUnitJob& job,
                     TFleetObserver& observer, int redials)
    : lines_(std::move(lines)), list_(list), job_(job), observer_(observer), redials_(redials) {
    // Counts in the member, since the parameter has already been moved from.
    modemsLeft_ = static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [](const TFleetLine& l) { return l.modem; }));
}

// The threads use this object's members, so they must be joined before those are destroyed.
TFleetRun::~TFleetRun() {
    Stop();
    Wait();
}

void TFleetRun::Start() {
    // Set before any thread exists, so a line that ends at once cannot take the count below zero.
    // Each thread keeps a reference into lines_, which must not change from here on.
    running_.store(static_cast<int>(lines_.size()));
    for (const TFleetLine& line : lines_)
        threads_.emplace_back([this, &line] { RunLine(line); });
}

void TFleetRun::Stop() {
    // The flag goes up before the wake-up, so a waiting line that checks its condition sees it.
    stop_.store(true);
    Changed();
}

void TFleetRun::Wait() {
    // Joined threads are skipped, so the destructor may wait again after an explicit Wait.
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
}

std::string TFleetRun::RefusedReason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusedReason_;
}

void TFleetRun::RunLine(const TFleetLine& line) {
    int strikes = 0;
    std::string retired;
    while (!stop_.load() && !refused_.load()) {
        TFleetUnit unit;
        std::uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Read before Take, so a change between Take and the wait is not missed: with 4 seen
            // and the counter at 5 by then, the wait returns at once.
            seen = changes_;
        }
        const TUnitList::TTake take = list_.Take(line, unit);
        if (take == TUnitList::TTake::None)
            break;
        if (take == TUnitList::TTake::Wait) {
            // Another line holds what may come back: wait for it to settle
            // (a list kept elsewhere changes unseen: look again now and then).
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(500),
                              [&] { return changes_ != seen || stop_.load(); });
            continue;
        }
        // A stop or refusal may come while Take runs; the unit goes back unstarted and counts as
        // not reached.
        if (stop_.load() || refused_.load()) {
            list_.GiveBack(unit);
            break;
        }
        observer_.UnitStarted(line, unit);
        const auto start = std::chrono::steady_clock::now();
        const TJobEnd end = job_.Run(
            line, unit,
            [&](const TUnitEvent& e) {
                // Kept as soon as it is known, so later events and the outcome carry it even if
                // the job's end brings none.
                if (e.kind == TUnitEvent::TKind::Connected && !e.imei.empty())
                    unit.imei = e.imei;
                observer_.UnitEvent(line, unit, e);
            },
            stop_);
        const bool giveUp =
            Settle(line, unit, end, std::chrono::steady_clock::now() - start, strikes);
        // Comes after Settle, so the lines it wakes find the list already updated.
        Changed();
        if (giveUp) {
            retired = end.reason;
            break;
        }
    }
    observer_.LineEnded(line, retired);
    // Lowered after LineEnded returns, so once Finished() is true no observer call is still to
    // come.
    running_.fetch_sub(1);
    Changed();
}

void TFleetRun::Changed() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++changes_;
    }
    changed_.notify_all();
}

// Returns true only when the line's modem is to be given up. A case that leaves the switch by
// break finishes the unit as Failed.
bool TFleetRun::Settle(const TFleetLine& line, TFleetUnit& unit, const TJobEnd& end,
                       std::chrono::steady_clock::duration took, int& strikes) {
    if (!end.imei.empty())
        unit.imei = end.imei;
    TUnitOutcome o;
    o.imei = unit.imei;
    o.line = line.port;
    o.phone = unit.phone;
    o.exitCode = end.exitCode;
    o.seconds = std::chrono::duration<double>(took).count();
    o.files = end.files;
    o.reason = end.reason;
    o.result = TUnitResult::Failed;

    // The outcome goes to the observer as Failed with the again flag; the reason stays with the
    // unit, for Outcomes to quote if no later try finishes it.
    auto again = [&](const std::string& reason) {
        unit.lastReason = reason;
        list_.GiveBack(unit);
        observer_.UnitEnded(line, unit, o, true);
    };
    auto finish = [&](TUnitResult result) {
        o.result = result;
        if (result == TUnitResult::Ok)
            o.reason.clear();
        list_.Finish(unit, o);
        observer_.UnitEnded(line, unit, o, false);
    };

    using K = TJobEnd::TKind;
    // Only failures in a row count: fail, done, fail leaves one strike, while fail, fail reaches
    // ModemStrikes and retires the modem.
    if (end.kind != K::ModemFailed)
        strikes = 0;
    switch (end.kind) {
        case K::Done:
            finish(TUnitResult::Ok);
            return false;
        case K::Interrupted:
            finish(TUnitResult::Interrupted);
            return false;
        case K::Refused: {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Stored before the flag is raised, so whoever sees Refused() finds the reason in
                // place.
                refusedReason_ = end.reason;
            }
            refused_.store(true);
            finish(TUnitResult::Failed);
            return false;
        }
        case K::ModemFailed:
            if (!line.modem)
                break;
            // Not the unit's fault: it waits for this or another modem, uncounted.
            again(end.reason);
            if (++strikes < ModemStrikes)
                return false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                modemReason_ = line.port + ": " + end.reason;
                --modemsLeft_;
            }
            return true;
        case K::NotConnected:
        case K::LineLost: {
            // A call that never came up is dialled again, but a lost one only if the job does not
            // resume by itself. A cable line gets no redial.
            const bool redial =
                line.modem && (end.kind == K::NotConnected || !job_.ResumesItself());
            if (!redial)
                break;
            // With redials_ at 2, calls 1 and 2 give the unit back and the third finishes it with
            // " (3 calls)" added. After a stop it is finished at once.
            ++unit.calls;
            if (unit.calls <= redials_ && !stop_.load()) {
                again(end.reason);
                return false;
            }
            if (unit.calls > 1)
                o.reason += " (" + std::to_string(unit.calls) + " calls)";
            break;
        }
        case K::Failed:
            break;
    }
    finish(TUnitResult::Failed);
    return false;
}

std::vector<TUnitOutcome> TFleetRun::Outcomes() const {
    // Fetched before mutex_ is taken, so this lock is not held during the list's own work.
    std::vector<TUnitOutcome> out = list_.Outcomes();
    std::lock_guard<std::mutex> lock(mutex_);
    for (TUnitOutcome& o : out) {
        if (o.result != TUnitResult::NotReached)
            continue;
        std::string why;
        // The first cause that holds wins, refusal before stop. The modem reason must be set as
        // well, because a run without modems also has none left.
        if (refused_.load())
            why = "not started: the command was refused";
        else if (stop_.load())
            why = "stopped before it was done";
        else if (!o.phone.empty() && modemsLeft_ == 0 && !modemReason_.empty())
            why = "no modem left to call it (" + modemReason_ + ")";
        else
            why = "not reached";
        if (!o.reason.empty())
            why += "; last try: " + o.reason;
        o.reason = why;
    }
    return out;
}
