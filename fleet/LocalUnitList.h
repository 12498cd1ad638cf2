// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The unit list of one machine: the units on the ports given, the numbers of
// a phone list, or the units an earlier report did not finish.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "fleet/UnitList.h"

class TLocalUnitList : public TUnitList {
  public:
    // Units in the order given. A unit whose key (port or number) came
    // before is left out.
    explicit TLocalUnitList(const std::vector<TFleetUnit>& units);

    TTake Take(const TFleetLine& line, TFleetUnit& unit) override;
    void GiveBack(const TFleetUnit& unit) override;
    void Finish(const TFleetUnit& unit, const TUnitOutcome& outcome) override;
    std::vector<TUnitOutcome> Outcomes() const override;

    std::size_t Size() const { return entries_.size(); }

  private:
    enum class TState { Waiting, Taken, Finished };
    struct TEntry {
        TFleetUnit unit;
        TState state = TState::Waiting;
        TUnitOutcome outcome;
    };
    TEntry* Find(const TFleetUnit& unit);

    mutable std::mutex mutex_;
    std::vector<TEntry> entries_;
    // Called units waiting, in the order they are to be called: one given
    // back goes to the end, so that a busy number waits its turn.
    std::deque<std::size_t> calls_;
};

// The units of an earlier run's report that did not succeed: failed,
// interrupted or not reached; a cable unit by its port, a called one by its
// number.
std::vector<TFleetUnit> UnitsToResume(const std::vector<TUnitOutcome>& report);
