// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lines, units and results of a fleet run: many units worked through at
// once, one session per line.

#include <string>
#include <vector>

// One line of a fleet run: a serial port with a unit's cable on it, or a GSM
// modem that calls units by their numbers.
struct TFleetLine {
    std::string port;    // the device
    bool modem = false;  // a GSM modem: it calls the units of the list
};

// One unit of the list, as a line takes it.
struct TFleetUnit {
    std::string port;        // over a cable: the port it hangs on; empty for a unit called
    std::string phone;       // through a modem: its number; empty on a cable
    std::string imei;        // as far as known (from an earlier run or this one)
    int calls = 0;           // calls made to it in this run
    std::string lastReason;  // why the last try did not finish it

    // The unit's name in the list: its port or its number.
    const std::string& Key() const { return phone.empty() ? port : phone; }
    bool Called() const { return !phone.empty(); }
};

enum class TUnitResult { Ok, Failed, Interrupted, NotReached };

// "ok", "failed", "interrupted", "not-reached": the report's words.
const char* ResultName(TUnitResult result);
bool ResultOfName(const std::string& name, TUnitResult& result);

// What became of one unit: a row of the report.
struct TUnitOutcome {
    std::string imei;
    std::string line;  // the port or modem it was worked on; a cable unit's port when not reached
    std::string phone;
    TUnitResult result = TUnitResult::NotReached;
    int exitCode = -1;  // of the unit's command; -1 when it never ran
    double seconds = 0;
    std::vector<std::string> files;
    std::string reason;  // one line, when it did not succeed

    bool operator==(const TUnitOutcome&) const = default;
};
