// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/LocalUnitList.h"

#include <algorithm>
#include <set>

// Keeps the unit list in memory and hands units to lines, under one mutex. A unit goes out through
// Take and returns through GiveBack, to be tried again, or Finish, with its outcome. Units to be
// called also queue by index in calls_; entries are neither added nor removed after construction,
// so the indices hold.
TLocalUnitList::TLocalUnitList(const std::vector<TFleetUnit>& units) {
    std::set<std::string> seen;
    for (const TFleetUnit& u : units) {
        // The first of two equal units wins; the prefix keeps a port and a number with the same
        // text apart.
        if (!seen.insert((u.Called() ? "phone:" : "port:") + u.Key()).second)
            continue;
        TEntry e;
        e.unit = u;
        entries_.push_back(e);
        if (u.Called())
            calls_.push_back(entries_.size() - 1);
    }
}

// The caller must hold the mutex, as the pointer leads into the shared entries.
TLocalUnitList::TEntry* TLocalUnitList::Find(const TFleetUnit& unit) {
    for (TEntry& e : entries_)
        if (e.unit.Called() == unit.Called() && e.unit.Key() == unit.Key())
            return &e;
    return nullptr;
}

TUnitList::TTake TLocalUnitList::Take(const TFleetLine& line, TFleetUnit& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (line.modem) {
        if (!calls_.empty()) {
            TEntry& e = entries_[calls_.front()];
            calls_.pop_front();
            e.state = TState::Taken;
            unit = e.unit;
            return TTake::Unit;
        }
        // A unit another modem holds may still be given back, so a modem is told None only once no
        // called unit is out.
        const bool held = std::any_of(entries_.begin(), entries_.end(), [](const TEntry& e) {
            return e.unit.Called() && e.state == TState::Taken;
        });
        return held ? TTake::Wait : TTake::None;
    }
    for (TEntry& e : entries_) {
        if (e.unit.Called() || e.unit.port != line.port)
            continue;
        if (e.state == TState::Waiting) {
            e.state = TState::Taken;
            unit = e.unit;
            return TTake::Unit;
        }
        if (e.state == TState::Taken)
            return TTake::Wait;
    }
    return TTake::None;
}

void TLocalUnitList::GiveBack(const TFleetUnit& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    TEntry* e = Find(unit);
    // Only a taken unit is accepted, so giving one back twice cannot queue it twice.
    if (!e || e->state != TState::Taken)
        return;
    // Brings back the call count and last reason. The unit joins the end of the queue, behind
    // those already waiting.
    e->unit = unit;
    e->state = TState::Waiting;
    if (unit.Called())
        calls_.push_back(static_cast<std::size_t>(e - entries_.data()));
}

void TLocalUnitList::Finish(const TFleetUnit& unit, const TUnitOutcome& outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    TEntry* e = Find(unit);
    if (!e)
        return;
    // Leaves the queue, or a modem could still take a finished unit.
    if (e->state == TState::Waiting && unit.Called())
        calls_.erase(std::remove(calls_.begin(), calls_.end(),
                                 static_cast<std::size_t>(e - entries_.data())),
                     calls_.end());
    e->unit = unit;
    e->state = TState::Finished;
    e->outcome = outcome;
}

std::vector<TUnitOutcome> TLocalUnitList::Outcomes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TUnitOutcome> out;
    for (const TEntry& e : entries_) {
        if (e.state == TState::Finished) {
            out.push_back(e.outcome);
            continue;
        }
        // Units still out with a line are listed as not reached too, with their last failure as
        // the reason.
        TUnitOutcome o;
        o.imei = e.unit.imei;
        o.line = e.unit.port;
        o.phone = e.unit.phone;
        o.result = TUnitResult::NotReached;
        o.reason = e.unit.lastReason;
        out.push_back(o);
    }
    return out;
}

std::vector<TFleetUnit> UnitsToResume(const std::vector<TUnitOutcome>& report) {
    std::vector<TFleetUnit> units;
    for (const TUnitOutcome& o : report) {
        if (o.result == TUnitResult::Ok)
            continue;
        TFleetUnit u;
        u.imei = o.imei;
        // For a called unit the report's line is the modem, so only the number is kept. The call
        // count starts again at 0.
        if (o.phone.empty())
            u.port = o.line;
        else
            u.phone = o.phone;
        if (u.Key().empty())
            continue;
        units.push_back(u);
    }
    return units;
}
