// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The progress of a fleet run for a program that shows it (t3cli fleet
// --events writes them, the window's "Парк" reads them): one JSON document
// a line.
//   {"event":"units","units":[unit...]}      the whole list at the start
//   {"event":"started","line":L,"phone":P,"imei":I}
//   {"event":"progress","line":L,"phone":P,"imei":I,"text":T,"done":N,"total":N,"left":S}
//   {"event":"ended","line":L,"again":B,"unit":unit}   again: the unit is to be called again
//   {"event":"line-ended","line":L,"reason":R}          R: why the line was given up, or ""
//   {"event":"finished","exit":N,"report":PATH,"units":[unit...],"summary":{...}}
// A unit is a row of the report (FleetReport.h). A unit is known by its
// number when it is called, else by its line.

#include <string>
#include <vector>

#include "fleet/FleetUnit.h"

struct TFleetEvent {
    enum class TKind { Units, Started, Progress, Ended, LineEnded, Finished };
    TKind kind = TKind::Progress;
    std::string line, phone, imei;
    std::string text;                 // progress: what the unit's command does now
    long done = -1, total = -1;       // progress: its count, -1 for none
    long secondsLeft = -1;            // progress: -1 when not known
    bool again = false;               // ended
    TUnitOutcome unit;                // ended
    std::vector<TUnitOutcome> units;  // units; finished: every unit as it ended
    std::string reason;               // line-ended
    int exitCode = -1;                // finished
    std::string report;               // finished: the report file, or ""
};

std::string FleetEventLine(const TFleetEvent& event);
bool ParseFleetEvent(const std::string& line, TFleetEvent& event);

// The key a unit row is known by: its number, or its line.
inline std::string UnitKey(const std::string& line, const std::string& phone) {
    return phone.empty() ? line : phone;
}
