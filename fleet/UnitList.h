// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The units a fleet run works through. Each line of the run takes one unit
// at a time; a unit taken is finished (whatever its result) or given back to
// be tried again, by this line or another. The run loop knows nothing else of
// the list, so a list kept elsewhere (one several machines share) plugs in
// beside the local one.

#include <vector>

#include "fleet/FleetUnit.h"

class TUnitList {
  public:
    enum class TTake {
        Unit,  // `unit` is this line's to work on
        Wait,  // nothing now, but units other lines hold may come back
        None,  // nothing is left for this line
    };

    virtual ~TUnitList() = default;

    // The next unit `line` may work on: a cable line only the unit on its own
    // port, a modem any unit that is called and not yet taken. Thread-safe.
    virtual TTake Take(const TFleetLine& line, TFleetUnit& unit) = 0;
    // `unit` (with its calls and last reason) is to be tried again.
    virtual void GiveBack(const TFleetUnit& unit) = 0;
    // `unit` is done with, for good.
    virtual void Finish(const TFleetUnit& unit, const TUnitOutcome& outcome) = 0;
    // Every unit of the list in its order: those finished with their
    // outcome, the others not reached (with the last reason they had).
    virtual std::vector<TUnitOutcome> Outcomes() const = 0;
};
