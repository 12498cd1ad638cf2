// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a fleet run shows while it goes: on a terminal one line per port or
// modem (unit, step, percentage, time left) and a summary line, redrawn in
// place; elsewhere a line per event; for a program (--events) the events as
// JSON lines on standard output.

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "fleet/FleetRun.h"

class TFleetConsole : public TFleetObserver {
  public:
    enum class TMode { Terminal, Lines, Events };

    TFleetConsole(std::ostream& err, std::ostream& out, TMode mode,
                  const std::vector<TFleetLine>& lines, const std::vector<TUnitOutcome>& units);

    void UnitStarted(const TFleetLine& line, const TFleetUnit& unit) override;
    void UnitEvent(const TFleetLine& line, const TFleetUnit& unit,
                   const TUnitEvent& event) override;
    void UnitEnded(const TFleetLine& line, const TFleetUnit& unit, const TUnitOutcome& outcome,
                   bool again) override;
    void LineEnded(const TFleetLine& line, const std::string& reason) override;

    // Runs after each unit that ended for good (the report is written there).
    void OnUnitEnded(std::function<void()> fn) { onEnded_ = std::move(fn); }
    // A message of the run's own ("stopping every line").
    void Note(const std::string& text);
    // On a terminal: draws the lines as they are now (called every few
    // hundred ms); nothing otherwise.
    void Redraw();
    // The drawing ends (the lines stay on screen); the "finished" event.
    void Finish(int exitCode, const std::string& report, const std::vector<TUnitOutcome>& units);

    // A count's percentage and the time left as shown: "45%", "0:01:10 left".
    static std::string Percent(long done, long total);
    static std::string Clock(long long seconds);

  private:
    struct TLine {
        TFleetLine line;
        std::string name;  // as the lines show it
        std::string unit;  // the unit now: IMEI, else its number or port
        std::string step;
        long done = -1, total = -1, left = -1;
        std::chrono::steady_clock::time_point unitSince, stepSince;
        bool working = false;
        std::string note;  // after the unit: what became of it; a line given up: why
        int toldTenth = -1;
    };
    TLine& Of(const TFleetLine& line);
    std::string Text(const TLine& l) const;
    std::string Who(const TLine& l) const;
    std::string Summary() const;
    void Say(const std::string& text);  // a line of its own (not on a terminal's drawing)
    void Draw();
    long LeftOf(const TLine& l) const;

    std::mutex mutex_;
    std::ostream& err_;
    std::ostream& out_;
    TMode mode_;
    std::vector<TLine> lines_;
    std::size_t units_;
    int ok_ = 0, failed_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int drawn_ = 0;  // terminal lines drawn last time
    std::function<void()> onEnded_;
};
