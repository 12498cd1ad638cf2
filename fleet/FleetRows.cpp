// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetRows.h"

// Turns a saved report or a run's live events into rows for display. Load fills the rows from a
// report and marks the run finished, while Apply takes one event at a time and returns the index
// of the row it touched. Both work on the same row list, and Apply finds its row through RowOf,
// which adds one when none matches.
void TFleetRows::Load(const std::vector<TUnitOutcome>& report) {
    rows_.clear();
    for (const auto& u : report) {
        TFleetRow r;
        r.unit = u;
        r.state = TFleetRow::TState::Ended;
        rows_.push_back(r);
    }
    finished_ = true;
    exitCode_ = -1;
    report_.clear();
}

// A number alone identifies a called unit, whichever modem works on it; the line counts only when
// both numbers are empty. An append may move the rows, so callers take the index first and the
// reference after.
int TFleetRows::RowOf(const std::string& line, const std::string& phone) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].unit.phone == phone && (!phone.empty() || rows_[i].unit.line == line))
            return static_cast<int>(i);
    // A unit the list did not name (an event of another run): shown all the same.
    TFleetRow r;
    r.unit.line = line;
    r.unit.phone = phone;
    rows_.push_back(r);
    return static_cast<int>(rows_.size()) - 1;
}

int TFleetRows::Apply(const TFleetEvent& e) {
    using K = TFleetEvent::TKind;
    switch (e.kind) {
        case K::Units:
            rows_.clear();
            for (const auto& u : e.units) {
                TFleetRow r;
                r.unit = u;
                rows_.push_back(r);
            }
            finished_ = false;
            return -1;
        case K::Started: {
            const int i = RowOf(e.line, e.phone);
            TFleetRow& r = rows_[static_cast<std::size_t>(i)];
            r.state = TFleetRow::TState::Working;
            // A called unit may come back on another modem, so the row follows the line that has
            // it now.
            r.unit.line = e.line;
            // An event without an IMEI leaves the one already known in place.
            if (!e.imei.empty())
                r.unit.imei = e.imei;
            r.step.clear();
            r.done = r.total = r.secondsLeft = -1;
            return i;
        }
        case K::Progress: {
            const int i = RowOf(e.line, e.phone);
            TFleetRow& r = rows_[static_cast<std::size_t>(i)];
            r.state = TFleetRow::TState::Working;
            if (!e.imei.empty())
                r.unit.imei = e.imei;
            r.step = e.text;
            r.done = e.done;
            r.total = e.total;
            r.secondsLeft = e.secondsLeft;
            return i;
        }
        case K::Ended: {
            const int i = RowOf(e.unit.line, e.unit.phone);
            TFleetRow& r = rows_[static_cast<std::size_t>(i)];
            r.unit = e.unit;
            r.state = e.again ? TFleetRow::TState::Again : TFleetRow::TState::Ended;
            r.step.clear();
            r.done = r.total = r.secondsLeft = -1;
            return i;
        }
        case K::LineEnded:
            return -1;
        case K::Finished:
            finished_ = true;
            exitCode_ = e.exitCode;
            report_ = e.report;
            // The run's last word on every unit, the ones not reached with why.
            for (const auto& u : e.units) {
                TFleetRow& r = rows_[static_cast<std::size_t>(RowOf(u.line, u.phone))];
                r.unit = u;
            }
            // Rows still Working or Again are closed too, so no progress outlives the run.
            for (TFleetRow& r : rows_) {
                r.state = TFleetRow::TState::Ended;
                r.step.clear();
                r.done = r.total = r.secondsLeft = -1;
            }
            return -1;
    }
    return -1;
}
