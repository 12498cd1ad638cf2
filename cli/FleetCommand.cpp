// fleet ... COMMAND [ARGUMENTS]: one command on many units at once, one
// session per line (the units on a bench of cables, the numbers a pool of
// GSM modems calls), with progress, a report and a resume.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <set>
#include <thread>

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

namespace {

volatile sig_atomic_t gFleetSignal = 0;

extern "C" void OnFleetSignal(int signal) {
    gFleetSignal = signal;
}

// Ctrl+C, SIGTERM and a closed terminal stop every line as they stop a
// single session: each unit's t3cli closes its cable session or hangs its
// call up, and the report says what was done.
void InstallFleetSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnFleetSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

// The same device under two names (/dev/serial/by-id/... and /dev/ttyUSB0).
std::string DeviceOf(const std::string& port) {
    char* real = realpath(port.c_str(), nullptr);
    if (!real)
        return port;
    std::string out = real;
    free(real);
    return out;
}

void AddLines(std::vector<TFleetLine>& lines, std::set<std::string>& devices,
              const std::vector<std::string>& ports, bool modem) {
    for (const std::string& p : ports) {
        if (!devices.insert(DeviceOf(p)).second)
            throw TUsageError("fleet: " + p + " is named twice (one session per port)");
        lines.push_back({p, modem});
    }
}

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
        if (!u.reason.empty())
            last += (last.empty() ? "" : "  ") + u.reason;
        rows.push_back({u.imei.empty() ? "-" : u.imei, u.line.empty() ? "-" : u.line,
                        u.phone.empty() ? "-" : u.phone, ResultName(u.result),
                        u.exitCode < 0 ? "-" : std::to_string(u.exitCode),
                        TFleetConsole::Clock(static_cast<long long>(u.seconds + 0.5)), last});
    }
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
    for (const TUnitOutcome& n : now)
        for (TUnitOutcome& e : earlier)
            if (e.result != TUnitResult::Ok && e.phone == n.phone &&
                UnitKey(e.line, e.phone) == UnitKey(n.line, n.phone)) {
                e = n;
                break;
            }
    return earlier;
}

}  // namespace

int RunFleetCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!ctx.port.empty() || !ctx.phone.empty())
        throw TUsageError(
            "fleet takes its lines from --ports, --ports-glob and --modems, not --port or "
            "--phone");
    const int redials = parsed.IntValue("redial", 3, 0);
    const bool events = parsed.Has("events");
    if (events && ctx.json)
        throw TUsageError("fleet: --events and --json both want standard output; give one");
    const std::string reportPath = parsed.Value("report", "");
    if (parsed.Has("report")) {
        if (ReportFormatOfPath(reportPath) == TReportFormat::Unknown)
            throw TUsageError("fleet: --report needs a FILE.csv or FILE.json, not '" + reportPath +
                              "'");
        if (const std::string why = CannotWrite(reportPath); !why.empty())
            throw TUsageError("fleet: --report: " + why);
    }

    std::vector<TFleetLine> lines;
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
        units = UnitsToResume(earlier);
        std::vector<std::string> ports;
        bool called = false;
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
        for (const TFleetLine& l : lines) {
            TFleetUnit u;
            u.port = l.port;
            units.push_back(u);
        }
        if (parsed.Has("phones") != parsed.Has("modems"))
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
    unsetenv("T3_PHONE");
    TLocalUnitList list(units);
    TCliUnitJob job(OwnProgramPath(), command);
    const TFleetConsole::TMode mode =
        events ? TFleetConsole::TMode::Events
        : (&ctx.Progress() == &std::cerr && isatty(STDERR_FILENO) == 1)
            ? TFleetConsole::TMode::Terminal
            : TFleetConsole::TMode::Lines;
    TFleetConsole console(ctx.Progress(), ctx.out, mode, lines, list.Outcomes());
    TFleetRun run(lines, list, job, console, redials);

    std::mutex reportMutex;
    std::string reportError;
    auto writeReport = [&] {
        if (reportPath.empty())
            return;
        std::lock_guard<std::mutex> lock(reportMutex);
        std::string error;
        const auto outcomes = resume ? Merged(earlier, run.Outcomes()) : run.Outcomes();
        if (!WriteReport(reportPath, outcomes, error))
            reportError = error;
        else
            reportError.clear();
    };
    console.OnUnitEnded(writeReport);

    InstallFleetSignals();
    run.Start();
    bool stopping = false;
    while (!run.Finished()) {
        if (gFleetSignal && !stopping) {
            stopping = true;
            console.Note("fleet: stopping: every line closes its session");
            run.Stop();
        }
        console.Redraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    run.Wait();
    writeReport();

    const std::vector<TUnitOutcome> outcomes =
        resume ? Merged(earlier, run.Outcomes()) : run.Outcomes();
    const TFleetSummary summary = Summarize(outcomes);
    int code = summary.ok == summary.units ? ExitOk : ExitUnverified;
    if (run.Refused()) {
        ctx.err << "t3cli: fleet: " << command.name << " was refused: " << run.RefusedReason()
                << '\n';
        code = ExitUsage;
    } else if (gFleetSignal) {
        code = 128 + gFleetSignal;
    }
    if (!reportError.empty()) {
        ctx.err << "t3cli: fleet: the report was not written: " << reportError << '\n';
        if (code == ExitOk)
            code = ExitFailure;
    }
    console.Finish(code, reportPath, outcomes);
    if (ctx.json) {
        ctx.report["fleet_command"] = command.name;
        ctx.report["report"] = reportPath.empty() ? nlohmann::ordered_json(nullptr)
                                                  : nlohmann::ordered_json(reportPath);
        const nlohmann::ordered_json doc = ReportJson(outcomes);
        ctx.report["units"] = doc["units"];
        ctx.report["summary"] = doc["summary"];
    } else if (!events) {
        PrintReport(ctx.out, outcomes, reportPath);
    }
    return code;
}
