// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetConsole.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "fleet/FleetEvents.h"
#include "fleet/FleetInput.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole seconds, rounded down. The steady clock keeps the elapsed time right when the system's
// time is set during a run.
long long SecondsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - t).count();
}

std::size_t TerminalWidth() {
    winsize w{};
    // A failed call (standard error is no terminal) or a width of 20 or less gives 120, so the
    // result is always above 20 and Draw can take one off it.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 20)
        return w.ws_col;
    return 120;
}

// Cuts at `width` characters (UTF-8 sequences kept whole).
std::string Fit(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, so only first bytes are counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // The cut falls just before the first byte of the character that is one too many: five
        // two-byte letters cut at 2 give 4 bytes.
        if (++chars > width)
            return text.substr(0, i);
    }
    return text;
}

// Counts characters, not bytes, so that columns line up for names outside ASCII too. Text that is
// already wide enough comes back whole; cutting is Fit's part.
std::string Pad(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

// The unit as the lines show it: its IMEI once known, else the number it
// is called at (a cable unit is its line's until then).
std::string UnitName(const TFleetUnit& u) {
    return !u.imei.empty() ? u.imei : u.phone;
}

}  // namespace

// Rounds down: 2 of 3 gives "66%", and "100%" appears only once done reaches total. A count not
// known yet (-1) or a total of zero gives an empty string.
std::string TFleetConsole::Percent(long done, long total) {
    if (done < 0 || total <= 0)
        return {};
    return std::to_string(done * 100 / total) + "%";
}

std::string TFleetConsole::Clock(long long s) {
    if (s < 0)
        s = 0;
    char buf[32];
    // Hours are neither padded nor wrapped at a day: 3725 gives "1:02:05", 90000 gives "25:00:00".
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// Only the number of units is kept, for the summary; their list goes out once, as the first event.
// The lines are all made here and none is added later, so a reference from Of stays valid.
TFleetConsole::TFleetConsole(std::ostream& err, std::ostream& out, TMode mode,
                             const std::vector<TFleetLine>& lines,
                             const std::vector<TUnitOutcome>& units)
    : err_(err), out_(out), mode_(mode), units_(units.size()) {
    for (const TFleetLine& l : lines) {
        TLine v;
        v.line = l;
        v.name = mode == TMode::Terminal ? FileNameOf(l.port) : l.port;
        lines_.push_back(v);
    }
    if (mode_ == TMode::Events) {
        TFleetEvent e;
        e.kind = TFleetEvent::TKind::Units;
        e.units = units;
        out_ << FleetEventLine(e) << std::endl;
    }
}

TFleetConsole::TLine& TFleetConsole::Of(const TFleetLine& line) {
    for (TLine& l : lines_)
        if (l.line.port == line.port)
            return l;
    return lines_.front();
}

// Silent outside Lines mode. It takes no lock: its callers hold mutex_, which is not recursive, so
// locking here would hang them.
void TFleetConsole::Say(const std::string& text) {
    if (mode_ == TMode::Lines)
        err_ << text << std::endl;
}

void TFleetConsole::Note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mode_ == TMode::Events)
        return;
    if (mode_ == TMode::Terminal) {
        // The lines are brought up to date first, then the note is written below them; with drawn_
        // at 0 the next Draw does not move the cursor up over it.
        Draw();
        drawn_ = 0;  // the note stays above the next drawing
    }
    err_ << text << std::endl;
}

void TFleetConsole::UnitStarted(const TFleetLine& line, const TFleetUnit& unit) {
    std::lock_guard<std::mutex> lock(mutex_);
    TLine& l = Of(line);
    l.unit = UnitName(unit);
    l.step = unit.Called() ? "calling " + unit.phone : "connecting";
    // -1 stands for "not known": Text then shows neither a count nor a time left until an event
    // brings them.
    l.done = l.total = l.left = -1;
    // Before "::" the compiler looks for types and namespaces only, so this is the clock's alias
    // and not the member function Clock.
    l.unitSince = l.stepSince = Clock::now();
    l.working = true;
    l.note.clear();
    l.toldTenth = -1;
    if (mode_ == TMode::Events) {
        TFleetEvent e;
        e.kind = TFleetEvent::TKind::Started;
        e.line = line.port;
        e.phone = unit.phone;
        e.imei = unit.imei;
        out_ << FleetEventLine(e) << std::endl;
        return;
    }
    Say(Who(l) + (unit.calls > 0 ? ": calling again" : ": started"));
}

void TFleetConsole::UnitEvent(const TFleetLine& line, const TFleetUnit& unit,
                              const TUnitEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    TLine& l = Of(line);
    l.unit = UnitName(unit);
    std::string text = event.text;
    if (event.kind == TUnitEvent::TKind::Connected)
        text = "connected" + (event.version.empty() ? "" : ", " + event.version);
    // A step is told apart by its text alone, so events that repeat the text only move its count.
    const bool newStep = text != l.step;
    if (newStep) {
        // A step counts its pace from where its count began: "read formGPRS"
        // goes on from "read formCommon".
        if (text.substr(0, text.find(' ')) != l.step.substr(0, l.step.find(' ')) ||
            event.total != l.total || event.done < l.done)
            l.stepSince = Clock::now();
        l.step = text;
        l.toldTenth = -1;
    }
    l.done = event.done;
    l.total = event.total;
    l.left = event.secondsLeft;
    if (mode_ == TMode::Events) {
        TFleetEvent e;
        e.kind = TFleetEvent::TKind::Progress;
        e.line = line.port;
        e.phone = unit.phone;
        e.imei = unit.imei;
        e.text = text;
        e.done = event.done;
        e.total = event.total;
        // LeftOf reads the counts stored just above, so the event must be filled after them. It
        // carries the estimate when the unit gave no time of its own.
        e.secondsLeft = LeftOf(l);
        out_ << FleetEventLine(e) << std::endl;
        return;
    }
    // Off a terminal: a line for each new step, and one each tenth of a long one.
    const int tenth =
        event.total > 0 && event.done >= 0 ? static_cast<int>(event.done * 10 / event.total) : -1;
    if (!newStep && tenth == l.toldTenth)
        return;
    l.toldTenth = tenth;
    if (mode_ == TMode::Lines)
        Say(Who(l) + ": " + Text(l));
}

void TFleetConsole::UnitEnded(const TFleetLine& line, const TFleetUnit& unit,
                              const TUnitOutcome& outcome, bool again) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TLine& l = Of(line);
        l.unit = UnitName(unit);
        l.working = false;
        l.done = l.total = l.left = -1;
        // A unit that is to be called again is counted neither as ok nor as failed, so each unit
        // counts once, at its last call, and Summary shows it as waiting until then.
        if (!again) {
            if (outcome.result == TUnitResult::Ok)
                ++ok_;
            else
                ++failed_;
        }
        // Adding a half before the cast rounds to the nearest second: 59.6 becomes "0:01:00".
        const std::string took = Clock(static_cast<long long>(outcome.seconds + 0.5));
        if (again)
            l.note = "not done, to be called again: " + outcome.reason;
        else if (outcome.result == TUnitResult::Ok)
            l.note = "ok in " + took;
        else
            l.note = std::string(ResultName(outcome.result)) + " (exit " +
                     std::to_string(outcome.exitCode) + ") after " + took + ": " + outcome.reason;
        if (mode_ == TMode::Events) {
            TFleetEvent e;
            e.kind = TFleetEvent::TKind::Ended;
            e.line = line.port;
            e.again = again;
            e.unit = outcome;
            out_ << FleetEventLine(e) << std::endl;
        } else {
            Say(Who(l) + ": " + l.note);
        }
    }
    // Called after the lock is released, so the callback may use Note or Redraw without hanging on
    // mutex_.
    if (!again && onEnded_)
        onEnded_();
}

void TFleetConsole::LineEnded(const TFleetLine& line, const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    TLine& l = Of(line);
    l.working = false;
    // An empty reason means that the line was not given up; the note of its last unit then stays
    // on show.
    if (!reason.empty())
        l.note = "given up: " + reason;
    if (mode_ == TMode::Events) {
        TFleetEvent e;
        e.kind = TFleetEvent::TKind::LineEnded;
        e.line = line.port;
        e.reason = reason;
        out_ << FleetEventLine(e) << std::endl;
        return;
    }
    if (!reason.empty())
        Say(l.name + ": " + l.note);
}

std::string TFleetConsole::Who(const TLine& l) const {
    return l.unit.empty() ? l.name : l.name + ": " + l.unit;
}

// The time the unit reported goes first; otherwise the pace so far is carried on: 30 of 120 done
// in 15 seconds leaves 15 * 90 / 30 = 45. Before the first item, which would divide by zero, and
// once the count is full, the answer is -1.
long TFleetConsole::LeftOf(const TLine& l) const {
    if (l.left >= 0)
        return l.left;
    // At the pace of the step so far.
    if (l.done > 0 && l.total > l.done) {
        const double spent = std::chrono::duration<double>(Clock::now() - l.stepSince).count();
        return static_cast<long>(
            spent * static_cast<double>(l.total - l.done) / static_cast<double>(l.done) + 0.5);
    }
    return -1;
}

std::string TFleetConsole::Text(const TLine& l) const {
    std::string text = l.step;
    // The same bounds as in Percent, so the percentage is never empty here.
    if (l.total > 0 && l.done >= 0)
        text += " " + std::to_string(l.done) + "/" + std::to_string(l.total) + " " +
                Percent(l.done, l.total);
    if (const long left = LeftOf(l); left >= 0)
        text += ", " + Clock(left) + " left";
    return text;
}

std::string TFleetConsole::Summary() const {
    int working = 0;
    for (const TLine& l : lines_)
        working += l.working ? 1 : 0;
    // Worked out from the other counts rather than kept: 10 units with 4 ok, 1 failed and 3
    // working leave 2. A result below zero is shown as 0.
    const long waiting = static_cast<long>(units_) - ok_ - failed_ - working;
    return std::to_string(units_) + " units: " + std::to_string(ok_) + " ok, " +
           std::to_string(failed_) + " failed, " + std::to_string(working) + " working, " +
           std::to_string(waiting < 0 ? 0 : waiting) + " waiting; " + Clock(SecondsSince(start_)) +
           " elapsed";
}

void TFleetConsole::Draw() {
    if (mode_ != TMode::Terminal)
        return;
    // One column is left free so that a full row does not wrap. A wrapped row would take two on
    // the screen, and drawn_ would no longer say how far to go back up.
    const std::size_t width = TerminalWidth() - 1;
    std::size_t nameWidth = 4;
    std::size_t unitWidth = 4;
    for (const TLine& l : lines_) {
        nameWidth = std::max(nameWidth, std::min<std::size_t>(l.name.size(), 20));
        unitWidth = std::max(unitWidth, std::min<std::size_t>(l.unit.size(), 16));
    }
    std::string text;
    // Moves the cursor to the start of the first row drawn last time. Each row is then erased
    // before it is written, so a shorter text leaves no rest of a longer one.
    if (drawn_ > 0)
        text += "\x1b[" + std::to_string(drawn_) + "F";
    for (const TLine& l : lines_) {
        const std::string state = l.working ? Text(l) : l.note.empty() ? "waiting" : l.note;
        text += "\x1b[2K" +
                Fit(Pad(Fit(l.name, 20), nameWidth) + "  " + Pad(Fit(l.unit, 16), unitWidth) +
                        "  " + state,
                    width) +
                "\n";
    }
    text += "\x1b[2K" + Fit(Summary(), width) + "\n";
    // Everything goes out in one write, after the whole picture has been put together, which keeps
    // half-drawn rows off the screen.
    err_ << text << std::flush;
    // Must equal the number of line ends written above: one for each line and one for the summary.
    drawn_ = static_cast<int>(lines_.size()) + 1;
}

void TFleetConsole::Redraw() {
    std::lock_guard<std::mutex> lock(mutex_);
    Draw();
}

void TFleetConsole::Finish(int exitCode, const std::string& report,
                           const std::vector<TUnitOutcome>& units) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mode_ == TMode::Events) {
        TFleetEvent e;
        e.kind = TFleetEvent::TKind::Finished;
        e.exitCode = exitCode;
        e.report = report;
        e.units = units;
        out_ << FleetEventLine(e) << std::endl;
        return;
    }
    Draw();
    // Whatever is drawn later starts below the final state instead of over it.
    drawn_ = 0;
}
