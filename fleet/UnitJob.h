// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command a fleet run carries out on each unit, as the run loop sees it.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "fleet/FleetUnit.h"

// What a unit's session tells while it runs.
struct TUnitEvent {
    enum class TKind {
        Status,     // a step of the connection ("Набор номера: ...")
        Connected,  // the session is up: `imei` and `version` as the unit gave them
        Step,       // what the command does now, with its count where it has one
    };
    TKind kind = TKind::Step;
    std::string text;
    std::string imei, version;
    long done = -1, total = -1;  // -1: no count
    long secondsLeft = -1;       // -1: not known
};

// How the command on one unit ended.
struct TJobEnd {
    enum class TKind {
        Done,          // it did what was asked
        Failed,        // the unit did not do it (it answered otherwise, refused, fell silent)
        NotConnected,  // the call did not come up: busy, no answer, no carrier
        LineLost,      // the session was up and the line or the call was lost
        ModemFailed,   // the modem did not get as far as dialling: its own fault, not the unit's
        Interrupted,   // stopped (Ctrl+C); the session was still closed
        Refused,       // the command itself is wrong: no unit will take it
    };
    TKind kind = TKind::Failed;
    int exitCode = -1;
    std::string imei;
    std::vector<std::string> files;
    std::string reason;  // one line, when it did not succeed
};

class TUnitJob {
  public:
    using TEvents = std::function<void(const TUnitEvent&)>;

    virtual ~TUnitJob() = default;
    // Carries the command out on `unit` over `line` and returns how it ended.
    // Runs on the line's own thread, several at once (one per line); `events`
    // is called on that thread. Once `stop` is set it ends the unit's session
    // as an interrupt does (hang-up, cable disconnect) and returns.
    virtual TJobEnd Run(const TFleetLine& line, const TFleetUnit& unit, const TEvents& events,
                        const std::atomic<bool>& stop) = 0;
    // The command redials and goes on by itself after a lost call (a
    // firmware write, a history download): the run leaves that to it.
    virtual bool ResumesItself() const = 0;
};
