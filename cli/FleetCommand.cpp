// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// fleet ... COMMAND [ARGUMENTS]: one command on many units at once, one
// session per line (the units on a bench of cables, the numbers a pool of
// GSM modems calls), with progress, a report and a resume.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/FleetConsole.h"
#include "cli/FleetJob.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "fleet/FleetEvents.h"
#include "fleet/FleetInput.h"
#include "fleet/FleetReport.h"
#include "fleet/FleetRun.h"
#include "fleet/LocalUnitList.h"
#include "sharedlist/SharedUnitList.h"

namespace {

// Runs one command over a set of units, each line taking its share, and turns the outcomes into a
// table, JSON or an event stream plus an exit code. RunFleetCommand checks the options, collects
// lines and units, picks a local or a shared unit list, then hands lines, list, job and console to
// a TFleetRun and polls it until it has finished. The signal handler and that polling loop share
// only this variable: the handler stores the signal number, the loop reads it and asks the run to
// stop. The helpers above RunFleetCommand detect duplicate devices, lay out tables and merge a
// resumed run into its earlier report.
volatile sig_atomic_t gFleetSignal = 0;

// Only stores the number, because little else is allowed inside a signal handler: locks,
// allocation and stream output could deadlock or corrupt state. A later signal overwrites an
// earlier one, so the exit code follows the last one received.
extern "C" void OnFleetSignal(int signal) {
    gFleetSignal = signal;
}

// Ctrl+C, SIGTERM and a closed terminal stop every line as they stop a
// single session: each unit's t3cli closes its cable session or hangs its
// call up, and the report says what was done.
void InstallFleetSignals() {
    // The empty braces zero the structure, so sa_flags is 0 and no field is left indeterminate.
    struct sigaction sa {};
    sa.sa_handler = OnFleetSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // With SIGPIPE ignored, writing to a pipe whose reader has gone fails with an error instead of
    // killing the process, so the run can still stop its lines and write its report.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// The same device under two names (/dev/serial/by-id/... and /dev/ttyUSB0).
std::string DeviceOf(const std::string& port) {
    // With a null second argument realpath allocates the result, which has to be freed here. It
    // returns null when the path cannot be resolved, for instance when no such file exists, and
    // the name is then compared as it was typed.
    char* real = realpath(port.c_str(), nullptr);
    if (!real)
        return port;
    std::string out = real;
    free(real);
    return out;
}

// Appends one line per port, marked as modem or cable. The caller passes the same devices set to
// each call, so a device named once as a cable port and again as a modem is caught too. The set
// holds resolved names, while the line keeps the name the user gave.
void AddLines(std::vector<TFleetLine>& lines, std::set<std::string>& devices,
              const std::vector<std::string>& ports, bool modem) {
    for (const std::string& p : ports) {
        if (!devices.insert(DeviceOf(p)).second)
            throw TUsageError("fleet: " + p + " is named twice (one session per port)");
        lines.push_back({p, modem});
    }
}

// Pads each cell but the last to its column width and puts two spaces between columns, so no row
// ends in padding. With widths 4 and 3, the cells "ab", "c", "d" give "ab", four spaces, "c", four
// spaces, "d". Widths count bytes, and widths needs an entry for each cell that is not the last.
std::string Row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::string c = cells[i];
        if (i + 1 < cells.size() && c.size() < widths[i])
            c += std::string(widths[i] - c.size(), ' ');
        out += (i ? "  " : "") + c;
    }
    return out;
}

// The report as a table on standard output: a row per unit, then the summary.
void PrintReport(std::ostream& out, const std::vector<TUnitOutcome>& units,
                 const std::string& path) {
    std::vector<std::vector<std::string>> rows = {
        {"IMEI", "LINE", "PHONE", "RESULT", "EXIT", "TIME", "FILES / REASON"}};
    for (const auto& u : units) {
        std::string last;
        for (const auto& f : u.files)
            last += (last.empty() ? "" : " ") + f;
        // Files are separated by one space and the reason by two, so the reason stands apart in
        // the shared last column.
        if (!u.reason.empty())
            last += (last.empty() ? "" : "  ") + u.reason;
        // An empty text or a negative exit code shows as "-", which keeps the columns readable.
        // Adding 0.5 before the cast rounds to the nearest second: 59.6 becomes 60.1 and is cut to
        // 60.
        rows.push_back({u.imei.empty() ? "-" : u.imei, u.line.empty() ? "-" : u.line,
                        u.phone.empty() ? "-" : u.phone, ResultName(u.result),
                        u.exitCode < 0 ? "-" : std::to_string(u.exitCode),
                        TFleetConsole::Clock(static_cast<long long>(u.seconds + 0.5)), last});
    }
    // Each column becomes as wide as its longest cell, header included. The vector is sized from
    // the header row, so a row with more cells than the header would index past its end: a new
    // column needs both a heading and a cell.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& r : rows)
        for (std::size_t i = 0; i < r.size(); ++i)
            widths[i] = std::max(widths[i], r[i].size());
    for (const auto& r : rows)
        out << Row(r, widths) << '\n';
    const TFleetSummary s = Summarize(units);
    out << s.units << " units: " << s.ok << " ok, " << s.failed << " failed";
    if (s.interrupted)
        out << ", " << s.interrupted << " interrupted";
    if (s.notReached)
        out << ", " << s.notReached << " not reached";
    out << '\n';
    if (!path.empty())
        out << "report: " << path << '\n';
    out << std::flush;
}

// An earlier run's rows with the units run again put in their place.
std::vector<TUnitOutcome> Merged(std::vector<TUnitOutcome> earlier,
                                 const std::vector<TUnitOutcome>& now) {
    // Each new outcome replaces the first earlier row that did not succeed and has the same phone
    // and unit key. Rows that are already Ok are never overwritten, the order of the earlier
    // report is kept, and a new outcome with no matching row is dropped.
    for (const TUnitOutcome& n : now)
        for (TUnitOutcome& e : earlier)
            if (e.result != TUnitResult::Ok && e.phone == n.phone &&
                UnitKey(e.line, e.phone) == UnitKey(n.line, n.phone)) {
                // The break keeps one new outcome from filling several rows when the earlier
                // report lists the same unit more than once.
                e = n;
                break;
            }
    return earlier;
}

// The counts of a shared list by state: "12 units: 10 done, 1 failed, 1 waiting".
std::string Overview(const std::string& name, const std::vector<TSharedListRow>& rows) {
    // Reading a state that no row has inserts it with the count 0, so "done" and "failed" are
    // printed even when they are 0, while "taken" and "waiting" appear only when there are some.
    std::map<std::string, int> by;
    for (const auto& r : rows)
        ++by[r.state];
    std::string out = "shared list " + name + ": " + std::to_string(rows.size()) +
                      " units: " + std::to_string(by["done"]) + " done, " +
                      std::to_string(by["failed"]) + " failed";
    if (by["taken"])
        out += ", " + std::to_string(by["taken"]) + " taken";
    if (by["waiting"])
        out += ", " + std::to_string(by["waiting"]) + " waiting";
    return out;
}

// The lease is given only for a row in state "taken" and is null otherwise, so a reader need not
// guess whether a left-over number still counts. Unlike the table, the exit code goes out as it
// is, even when negative.
nlohmann::ordered_json RowsJson(const std::vector<TSharedListRow>& rows) {
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (const auto& r : rows)
        units.push_back({{"key", r.key},
                         {"called", r.called},
                         {"state", r.state},
                         {"taken_by", r.takenBy},
                         {"lease_left", r.state == "taken" ? nlohmann::ordered_json(r.leaseLeft)
                                                           : nlohmann::ordered_json(nullptr)},
                         {"attempts", r.attempts},
                         {"imei", r.imei},
                         {"line", r.line},
                         {"exit", r.exitCode},
                         {"seconds", r.seconds},
                         {"files", r.files},
                         {"reason", r.reason}});
    return units;
}

// fleet --shared-list NAME --status: the whole list as the registry holds it.
int PrintSharedStatus(TCliContext& ctx, TSharedUnitList& list, const std::string& name) {
    std::vector<TSharedListRow> rows;
    std::string error;
    if (!list.Rows(rows, error)) {
        ctx.err << "t3cli: fleet: shared list " << name << ": " << error << '\n';
        return ExitFailure;
    }
    // With JSON nothing is printed here: the rows are only put into ctx.report.
    if (ctx.json) {
        ctx.report["shared_list"] = name;
        ctx.report["units"] = RowsJson(rows);
        return ExitOk;
    }
    std::vector<std::vector<std::string>> table = {
        {"UNIT", "STATE", "BY", "TRIES", "IMEI", "EXIT", "LINE / REASON"}};
    for (const auto& r : rows) {
        std::string by = r.takenBy.empty() ? "-" : r.takenBy;
        // A taken row also says how long its lease still runs. The cast drops any fraction, so
        // 12.9 shows as "lease 12 s", and a negative value means that the lease has run out.
        if (r.state == "taken")
            by += r.leaseLeft >= 0
                      ? " (lease " + std::to_string(static_cast<long>(r.leaseLeft)) + " s)"
                      : " (lease ran out)";
        std::string last = r.line;
        if (!r.reason.empty())
            last += (last.empty() ? "" : "  ") + r.reason;
        table.push_back({r.key, r.state, by, std::to_string(r.attempts),
                         r.imei.empty() ? "-" : r.imei,
                         r.exitCode < 0 ? "-" : std::to_string(r.exitCode), last});
    }
    std::vector<std::size_t> widths(table[0].size(), 0);
    for (const auto& r : table)
        for (std::size_t i = 0; i < r.size(); ++i)
            widths[i] = std::max(widths[i], r[i].size());
    for (const auto& r : table)
        ctx.out << Row(r, widths) << '\n';
    ctx.out << Overview(name, rows) << '\n' << std::flush;
    return ExitOk;
}

}  // namespace

// Checks the whole command line before any line starts and throws TUsageError for a wrong
// combination, so a usage mistake found here costs no session. Failures met later are printed to
// ctx.err and turned into the returned exit code.
int RunFleetCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!ctx.port.empty() || !ctx.phone.empty())
        throw TUsageError(
            "fleet takes its lines from --ports, --ports-glob and --modems, not --port or "
            "--phone");
    const int redials = parsed.IntValue("redial", 3, 0);
    const bool events = parsed.Has("events");
    // Both would write to standard output, and events mixed with a JSON document could not be
    // parsed.
    if (events && ctx.json)
        throw TUsageError("fleet: --events and --json both want standard output; give one");
    // A list several machines share lives in the PostgreSQL registry.
    const bool shared = parsed.Has("shared-list");
    const std::string listName = parsed.Value("shared-list", "");
    if (shared) {
        if (listName.empty())
            throw TUsageError("fleet --shared-list needs a NAME");
        // Past this check ctx.registry is not null and points at a PostgreSQL registry. The later
        // uses of ctx.registry->Location() rely on it, as they are reached only with
        // --shared-list.
        if (!ctx.registry || ctx.registry->Location().kind != TRegistryLocation::TKind::Postgres)
            throw TUsageError(
                "fleet --shared-list needs a PostgreSQL registry (--registry postgresql://... "
                "or [Registry] Url=): only a database server can share a list between machines");
        if (parsed.Has("resume"))
            throw TUsageError(
                "fleet --shared-list keeps what is left to do in the list itself: no --resume "
                "with it (run the same command again to go on)");
    } else if (parsed.Has("lease") || parsed.Has("status")) {
        throw TUsageError("fleet: --lease and --status go with --shared-list NAME");
    }
    TSharedUnitList::TOptions sharing;
    sharing.leaseSeconds = parsed.IntValue("lease", 60, 2);
    if (parsed.Has("status")) {
        TSharedUnitList list(ctx.registry->Location(), listName, sharing);
        std::string error;
        // Opened with no units, since a status query brings none of its own. A missing list is a
        // usage error; any other result but Joined is reported as a failure.
        const auto opened = list.Open({}, error);
        if (opened == TSharedUnitList::TOpen::NoSuchList)
            throw TUsageError("fleet --status: " + error);
        if (opened != TSharedUnitList::TOpen::Joined) {
            ctx.err << "t3cli: fleet: shared list " << listName << ": " << error << '\n';
            return ExitFailure;
        }
        return PrintSharedStatus(ctx, list, listName);
    }
    const std::string reportPath = parsed.Value("report", "");
    // The format and the path are checked up front, so that a long run does not end with a report
    // that could never have been written.
    if (parsed.Has("report")) {
        if (ReportFormatOfPath(reportPath) == TReportFormat::Unknown)
            throw TUsageError("fleet: --report needs a FILE.csv or FILE.json, not '" + reportPath +
                              "'");
        if (const std::string why = CannotWrite(reportPath); !why.empty())
            throw TUsageError("fleet: --report: " + why);
    }

    std::vector<TFleetLine> lines;
    // Shared by all the AddLines calls below, so duplicates are found across --ports, --ports-glob
    // and --modems together.
    std::set<std::string> devices;
    std::vector<TFleetUnit> units;
    std::vector<TUnitOutcome> earlier;
    const bool resume = parsed.Has("resume");
    if (resume) {
        if (parsed.Has("ports") || parsed.Has("ports-glob") || parsed.Has("phones"))
            throw TUsageError(
                "fleet --resume takes the units from REPORT: no --ports, --ports-glob or "
                "--phones with it (the modems to call with, --modems, yes)");
        std::string error;
        if (!ReadReport(parsed.Value("resume", ""), earlier, error))
            throw TUsageError("fleet --resume: " + error);
        // The earlier outcomes are kept whole for merging later; only the units picked from them
        // are run again.
        units = UnitsToResume(earlier);
        std::vector<std::string> ports;
        bool called = false;
        // A cable unit is tied to its own port, so that port becomes a line again. A called unit
        // can go out through whichever modem is given now, so it only makes --modems necessary.
        for (const TFleetUnit& u : units) {
            if (u.Called())
                called = true;
            else
                ports.push_back(u.port);
        }
        AddLines(lines, devices, ports, false);
        if (called && !parsed.Has("modems"))
            throw TUsageError("fleet --resume: REPORT has units to call: give --modems");
    } else {
        if (parsed.Has("ports"))
            AddLines(lines, devices, SplitList(parsed.Value("ports", "")), false);
        if (parsed.Has("ports-glob")) {
            std::string error;
            const auto ports = PortsOfPattern(parsed.Value("ports-glob", ""), error);
            if (ports.empty())
                throw TUsageError("fleet --ports-glob: " + error);
            AddLines(lines, devices, ports, false);
        }
        // At this point lines holds only cable ports, and each port is also a unit. The modems are
        // added further down for this reason: if they were added before this loop, each modem
        // would become a unit itself.
        for (const TFleetLine& l : lines) {
            TFleetUnit u;
            u.port = l.port;
            units.push_back(u);
        }
        // A machine joining a shared list calls its numbers without the file.
        if (parsed.Has("phones") && !parsed.Has("modems"))
            throw TUsageError("fleet: --modems and --phones go together");
        // Modems without numbers make sense only with a shared list, which can supply the numbers.
        // Numbers without modems are refused above in either case.
        if (parsed.Has("modems") && !parsed.Has("phones") && !shared)
            throw TUsageError("fleet: --modems and --phones go together");
        if (parsed.Has("phones")) {
            std::vector<std::string> numbers, notes;
            std::string error;
            if (!ReadPhoneList(parsed.Value("phones", ""), numbers, notes, error))
                throw TUsageError("fleet --phones: " + error);
            for (const auto& note : notes)
                ctx.err << "fleet: " << note << '\n';
            for (const auto& n : numbers) {
                TFleetUnit u;
                u.phone = n;
                units.push_back(u);
            }
        }
    }
    if (parsed.Has("modems"))
        AddLines(lines, devices, SplitList(parsed.Value("modems", "")), true);
    // Has to come before the check for empty lines: when nothing is left to resume there may be no
    // lines either, and a finished fleet would be answered with a usage error instead of success.
    if (resume && units.empty()) {
        ctx.err << "fleet: every unit of " << parsed.Value("resume", "")
                << " succeeded; nothing to resume\n";
        return ExitOk;
    }
    if (lines.empty())
        throw TUsageError(
            "fleet needs its lines: --ports P1,P2,..., --ports-glob PATTERN, or "
            "--modems M1,M2,... with --phones FILE");

    TFleetCommand command = ParseFleetCommand(args.positionals, redials);
    if (!ctx.waitRegistration)
        command.globals.push_back("--no-wait-reg");
    if (ctx.regTimeoutSec > 0)
        command.globals.push_back("--reg-timeout=" + std::to_string(ctx.regTimeoutSec));
    // Each child records its own session, into the registry this run was given.
    if (ctx.noRegistry)
        command.globals.push_back("--no-registry");
    else if (!ctx.registryUrl.empty())
        command.globals.push_back("--registry=" + ctx.registryUrl);

    // Each unit's t3cli gets its line and number from here, never from the
    // environment's defaults for one unit.
    unsetenv("T3_PORT");
    // The environment is changed while no line has been started yet, because unsetenv must not run
    // while another thread may be reading the environment.
    unsetenv("T3_PHONE");

    TLocalUnitList local(units);
    std::unique_ptr<TSharedUnitList> sharedList;
    if (shared) {
        sharedList = std::make_unique<TSharedUnitList>(ctx.registry->Location(), listName, sharing);
        std::string error;
        // The units go along so the list can be created from them; a machine that only joins may
        // bring none. A missing list or one with other units ends as a usage error, an unavailable
        // one as a failure, all before any line starts.
        switch (sharedList->Open(units, error)) {
            case TSharedUnitList::TOpen::Created:
                ctx.err << "fleet: shared list " << listName << " made with " << sharedList->Size()
                        << " units; other machines join it with "
                        << "--shared-list " << listName << '\n';
                break;
            case TSharedUnitList::TOpen::Joined:
                ctx.err << "fleet: shared list " << listName << " joined (" << sharedList->Size()
                        << " units) as " << sharedList->Owner() << '\n';
                break;
            case TSharedUnitList::TOpen::NoSuchList:
            case TSharedUnitList::TOpen::OtherUnits:
                throw TUsageError("fleet --shared-list: " + error);
            case TSharedUnitList::TOpen::Unavailable:
                ctx.err << "t3cli: fleet: shared list " << listName << ": " << error << '\n';
                return ExitFailure;
        }
    }
    // The cast gives both branches the common base type, so the result is a reference to one of
    // the two lists and not a copy. Both are declared before job, console and run, so they are
    // destroyed after them.
    TUnitList& list = sharedList ? static_cast<TUnitList&>(*sharedList) : local;
    TCliUnitJob job(OwnProgramPath(), command);
    // --events wins over the rest. The redrawn terminal display is used only when progress goes to
    // std::cerr itself and standard error is a terminal; progress sent elsewhere or into a file
    // gets plain lines.
    const TFleetConsole::TMode mode =
        events ? TFleetConsole::TMode::Events
        : (&ctx.Progress() == &std::cerr && isatty(STDERR_FILENO) == 1)
            ? TFleetConsole::TMode::Terminal
            : TFleetConsole::TMode::Lines;
    TFleetConsole console(ctx.Progress(), ctx.out, mode, lines, list.Outcomes());
    TFleetRun run(lines, list, job, console, redials);

    std::mutex reportMutex;
    std::string reportError;
    // Writes the full report each time, so after each ended unit the file shows the run as it
    // stands. It captures by reference, so the variables it uses, run included, must outlive the
    // last call.
    auto writeReport = [&] {
        if (reportPath.empty())
            return;
        // Keeps two calls from writing the same file at once and guards reportError. The outcomes
        // are fetched under the same lock; fetched before it, an older state could be written over
        // a newer one.
        std::lock_guard<std::mutex> lock(reportMutex);
        std::string error;
        const auto outcomes = resume ? Merged(earlier, run.Outcomes()) : run.Outcomes();
        // A later success clears the error, so a passing failure such as a briefly full disk does
        // not count once the final report has been written.
        if (!WriteReport(reportPath, outcomes, error))
            reportError = error;
        else
            reportError.clear();
    };
    // Registered before run.Start(), so that the first unit to end already updates the report.
    console.OnUnitEnded(writeReport);

    InstallFleetSignals();
    run.Start();
    bool stopping = false;
    while (!run.Finished()) {
        // The stop request is made here and not in the handler, where such a call would not be
        // allowed. The flag makes it happen once, however many signals arrive. The loop then goes
        // on until the lines have finished, since each still has its session to close.
        if (gFleetSignal && !stopping) {
            stopping = true;
            console.Note("fleet: stopping: every line closes its session");
            run.Stop();
        }
        console.Redraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    run.Wait();
    // Written once more after all lines are done, so the file holds the final outcomes even if no
    // unit ended or an earlier write failed.
    writeReport();

    const std::vector<TUnitOutcome> outcomes =
        resume ? Merged(earlier, run.Outcomes()) : run.Outcomes();
    // The whole list as it stands, then the connection goes (what the
    // registry could not take yet is tried once more).
    std::vector<TSharedListRow> sharedRows;
    bool sharedRead = false;
    if (sharedList) {
        std::string error;
        // The rows are read while the list is still open, and the notes are taken after Close() so
        // that those it adds are shown too. If reading fails, the final output simply leaves the
        // shared list out.
        sharedRead = sharedList->Rows(sharedRows, error);
        sharedList->Close();
        for (const std::string& note : sharedList->TakeNotes())
            console.Note("fleet: " + note);
    }
    const TFleetSummary summary = Summarize(outcomes);
    // One unit that is not ok is enough for ExitUnverified: 11 ok of 12 is not success, whether
    // the last one failed, was interrupted or was not reached.
    int code = summary.ok == summary.units ? ExitOk : ExitUnverified;
    // A refused command takes precedence over a signal, and a signal over the unit counts. The
    // signal code follows the shell convention: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    if (run.Refused()) {
        ctx.err << "t3cli: fleet: " << command.name << " was refused: " << run.RefusedReason()
                << '\n';
        code = ExitUsage;
    } else if (gFleetSignal) {
        code = 128 + gFleetSignal;
    }
    if (!reportError.empty()) {
        ctx.err << "t3cli: fleet: the report was not written: " << reportError << '\n';
        // A report that could not be written turns only a success into a failure; a more telling
        // code from the units, a refusal or a signal is kept.
        if (code == ExitOk)
            code = ExitFailure;
    }
    console.Finish(code, reportPath, outcomes);
    if (ctx.json) {
        ctx.report["fleet_command"] = command.name;
        ctx.report["report"] = reportPath.empty() ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(reportPath);
        // doc is const, and reading a missing key from a const nlohmann object is undefined, so
        // ReportJson must always supply "units" and "summary".
        const nlohmann::ordered_json doc = ReportJson(outcomes);
        ctx.report["units"] = doc["units"];
        ctx.report["summary"] = doc["summary"];
        if (sharedRead) {
            ctx.report["shared_list"] = listName;
            ctx.report["shared_units"] = RowsJson(sharedRows);
        }
    } else if (!events) {
        PrintReport(ctx.out, outcomes, reportPath);
        if (sharedRead)
            ctx.out << Overview(listName, sharedRows) << '\n' << std::flush;
    }
    return code;
}
