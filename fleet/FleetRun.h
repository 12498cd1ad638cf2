// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fleet run: one thread per line, each working through the unit list one
// unit at a time, so that a line that fails, a dropped call or a silent unit
// never holds up the others.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fleet/UnitJob.h"
#include "fleet/UnitList.h"

// What the run tells as it goes; called on the lines' threads, several at
// once.
class TFleetObserver {
  public:
    virtual ~TFleetObserver() = default;
    virtual void UnitStarted(const TFleetLine& line, const TFleetUnit& unit) = 0;
    virtual void UnitEvent(const TFleetLine& line, const TFleetUnit& unit,
                           const TUnitEvent& event) = 0;
    // `again`: the unit goes back to the list for another call.
    virtual void UnitEnded(const TFleetLine& line, const TFleetUnit& unit,
                           const TUnitOutcome& outcome, bool again) = 0;
    // The line has nothing more to do; `reason` says why it was given up
    // (a modem that fails), empty when it simply ran out of units.
    virtual void LineEnded(const TFleetLine& line, const std::string& reason) = 0;
};

class TFleetRun {
  public:
    // `redials`: how many more calls a unit gets after the first when its
    // call does not come up or is lost (the command's own redials aside).
    TFleetRun(std::vector<TFleetLine> lines, TUnitList& list, TUnitJob& job,
              TFleetObserver& observer, int redials);
    ~TFleetRun();
    TFleetRun(const TFleetRun&) = delete;
    TFleetRun& operator=(const TFleetRun&) = delete;

    void Start();
    // Every line ends the unit it works on as an interrupt does, and takes
    // no other. Safe from any thread.
    void Stop();
    bool Finished() const { return running_.load() == 0; }
    // Waits for every line to end.
    void Wait();

    // Every unit of the list, in its order, with what became of it; a unit
    // not reached says why.
    std::vector<TUnitOutcome> Outcomes() const;
    bool Stopped() const { return stop_.load(); }
    // A unit's command was refused as a command (the same for every unit):
    // no further unit was started.
    bool Refused() const { return refused_.load(); }
    std::string RefusedReason() const;

    // After a modem fails this many times in a row before dialling, it is
    // given up and its units are left to the other modems.
    static constexpr int ModemStrikes = 2;

  private:
    void RunLine(const TFleetLine& line);
    // Wakes the lines that wait for a unit to come back.
    void Changed();
    // Decides what becomes of `unit` after its job ended: finished or given back.
    bool Settle(const TFleetLine& line, TFleetUnit& unit, const TJobEnd& end,
                std::chrono::steady_clock::duration took, int& strikes);

    std::vector<TFleetLine> lines_;
    TUnitList& list_;
    TUnitJob& job_;
    TFleetObserver& observer_;
    int redials_;
    std::vector<std::thread> threads_;
    std::atomic<int> running_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> refused_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t changes_ = 0;
    std::string refusedReason_;
    std::string modemReason_;  // why the last modem given up was given up
    int modemsLeft_ = 0;
};
