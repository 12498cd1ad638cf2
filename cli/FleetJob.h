// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The commands of a fleet run, each unit's session in a t3cli of its own.
// The settings commands hold the window's pages, widgets that Qt allows on
// the one GUI thread of a process only, and a session's interrupt, its
// standard streams and its Qt application are the process's: a process per
// session keeps every session as a single t3cli runs it, and a crash or a
// hang of one unit away from the others.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fleet/UnitJob.h"

// COMMAND [ARGUMENTS] of `t3cli fleet`, checked.
struct TFleetCommand {
    std::string name;                    // info, read, write, flash, history, gps-save
    std::vector<std::string> args;       // its options, the per-unit file's left out
    std::vector<std::string> arguments;  // its arguments (pages), after "--"
    std::string outDir;                  // read, history, gps-save: where the per-unit files go
    std::string extension;               // of the per-unit file ("ini", "csv", "txt", ...)
    // Command-line options of t3cli passed on to every unit's session
    // (--no-wait-reg, --reg-timeout SEC).
    std::vector<std::string> globals;
    int redials = 3;
};

// Parses COMMAND [ARGUMENTS] with the command's own syntax; throws
// TUsageError for a mistake. `redials` goes to the commands that redial by
// themselves.
TFleetCommand ParseFleetCommand(const std::vector<std::string>& words, int redials);

class TCliUnitJob : public TUnitJob {
  public:
    // `program`: the t3cli to run for each unit.
    TCliUnitJob(std::string program, TFleetCommand command);

    TJobEnd Run(const TFleetLine& line, const TFleetUnit& unit, const TEvents& events,
                const std::atomic<bool>& stop) override;
    bool ResumesItself() const override;

    // What a unit's t3cli is run with; `file` is where its per-unit file goes.
    std::vector<std::string> ChildArgs(const TFleetLine& line, const TFleetUnit& unit,
                                       const std::string& file) const;

  private:
    // The name of the unit's files: its IMEI, else its port's or number's;
    // a name this run gave already (one unit listed under two numbers) gets
    // the number or port after it, so that no file of this run is lost.
    std::string FileStem(const TFleetUnit& unit, const std::string& imei);

    std::string program_;
    TFleetCommand command_;
    std::mutex namesMutex_;
    std::map<std::string, std::string> names_;  // stem: the unit (port or number) it is for
};

// The program running now, for its own children.
std::string OwnProgramPath();
