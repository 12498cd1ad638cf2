// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rows a view of a fleet run shows, one per unit: from a report, or
// kept up to date from the run's events (FleetEvents.h).

#include <string>
#include <vector>

#include "fleet/FleetEvents.h"

struct TFleetRow {
    enum class TState {
        Waiting,  // not started yet
        Working,  // its session runs
        Again,    // its call did not come up or was lost: it is to be called again
        Ended,    // done with: `unit.result` says how
    };
    TUnitOutcome unit;
    TState state = TState::Waiting;
    std::string step;  // what its session does now
    long done = -1, total = -1, secondsLeft = -1;
};

class TFleetRows {
  public:
    // The rows of a report, each as it ended.
    void Load(const std::vector<TUnitOutcome>& report);
    // Takes one event of a run; the row it changed, -1 for none (the list
    // event replaces every row, the end of the run changes none).
    int Apply(const TFleetEvent& event);

    const std::vector<TFleetRow>& Rows() const { return rows_; }
    bool Finished() const { return finished_; }
    int ExitCode() const { return exitCode_; }
    const std::string& ReportPath() const { return report_; }

  private:
    int RowOf(const std::string& line, const std::string& phone);

    std::vector<TFleetRow> rows_;
    bool finished_ = false;
    int exitCode_ = -1;
    std::string report_;
};
