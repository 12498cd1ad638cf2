// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetJob.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "cli/CliEvents.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "fleet/ChildProcess.h"
#include "fleet/FleetInput.h"

namespace {

// The unit's session writes its events here (the child's descriptor).
constexpr int kEventsFd = 3;
// The status the connection shows as it dials: from here on a failure is the call's.
const char* const DialStatus = "Набор номера";
// The per-unit file is written under this name in a folder of the line's
// own, then named after the unit once its IMEI is known.
const char* const ScratchStem = "unit";

// A status of 128 plus a signal's number: 129 is a hangup, 130 an interrupt from the keyboard, 143
// a request to terminate. Other signals, such as 139 for a segmentation fault, are treated as a
// crash by Reason.
bool IsInterrupt(int status) {
    return status == 128 + 1 || status == 128 + 2 || status == 128 + 15;
}

// Makes a text fit one row of a report: line breaks and tabs become spaces, spaces at the end go,
// and what is longer than 300 bytes is cut and marked with "...".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    constexpr std::size_t kMax = 300;
    if (text.size() > kMax)
        text = text.substr(0, kMax) + "...";
    return text;
}

std::string WithoutPrefix(std::string text) {
    if (text.rfind("t3cli: ", 0) == 0)
        text.erase(0, 7);
    return text;
}

// What a write that went wrong left, from its report.
std::string WriteReason(const nlohmann::json& doc) {
    // Gives "page.control" for each entry, or "page.key" where the entry has no control. A list
    // that is absent or no array counts as empty.
    auto names = [&](const char* key) {
        std::vector<std::string> out;
        if (doc.contains(key) && doc[key].is_array())
            for (const auto& f : doc[key]) {
                const std::string page = f.value("page", "");
                const std::string what =
                    f.contains("control") ? f.value("control", "") : f.value("key", "");
                out.push_back(page + "." + what);
            }
        return out;
    };
    // Names at most five items: seven give the first five and ", ...". The full count stands
    // before the list in the text.
    auto list = [](const std::vector<std::string>& items) {
        std::string out;
        for (std::size_t i = 0; i < items.size() && i < 5; ++i)
            out += (i ? ", " : "") + items[i];
        if (items.size() > 5)
            out += ", ...";
        return out;
    };
    std::string out;
    const auto failed = names("failed");
    const auto differ = names("differences");
    const auto unread = names("read_failed");
    if (!failed.empty())
        out += std::to_string(failed.size()) + " not written: " + list(failed);
    if (!differ.empty())
        out += std::string(out.empty() ? "" : "; ") + std::to_string(differ.size()) +
               " read back otherwise: " + list(differ);
    if (!unread.empty())
        out += std::string(out.empty() ? "" : "; ") + std::to_string(unread.size()) +
               " not read back: " + list(unread);
    // Empty when none of the three lists has an entry; Reason then goes on to the messages.
    return out;
}

// Takes the first source that has something to say, from the most exact to the least: the failed
// start, the report's error, the lists of a write, the last message, the last line of standard
// error, and at the end the bare exit status.
std::string Reason(const nlohmann::json& doc, const TChildEnd& end, const std::string& command) {
    if (!end.startError.empty())
        return end.startError;
    if (doc.is_object()) {
        // The contains() calls must come first: on a const document, operator[] with an absent key
        // is undefined. The code "incomplete" is passed over so that the lists or messages below
        // can say what was left undone.
        if (doc.contains("error") && doc["error"].is_object() &&
            doc["error"].value("code", "") != "incomplete")
            return OneLine(WithoutPrefix(doc["error"].value("message", "")));
        if (command == "write" && end.status == ExitUnverified)
            if (const std::string why = WriteReason(doc); !why.empty())
                return why;
        // Searched from the end, so the latest message that is not empty wins.
        if (doc.contains("messages") && doc["messages"].is_array())
            for (auto it = doc["messages"].rbegin(); it != doc["messages"].rend(); ++it)
                if (it->is_string() && !it->get<std::string>().empty())
                    return OneLine(WithoutPrefix(it->get<std::string>()));
    }
    // No report (it crashed): the last thing it said.
    std::string err = end.err;
    // Line ends are taken off first; otherwise the search for the last line would find the empty
    // text after the final line end.
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r'))
        err.pop_back();
    if (const auto nl = err.rfind('\n'); nl != std::string::npos)
        err.erase(0, nl + 1);
    // A status of 139 reads "ended by signal 11", followed by the last line of standard error if
    // there is one.
    if (end.status > 128 && !IsInterrupt(end.status))
        return "t3cli ended by signal " + std::to_string(end.status - 128) +
               (err.empty() ? "" : ": " + OneLine(err));
    if (!err.empty())
        return OneLine(WithoutPrefix(err));
    return "exit " + std::to_string(end.status);
}

// A folder left by an earlier run is as good as a new one, so EEXIST counts as success. A new one
// is open to its owner only.
bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The files the unit's session left in `scratch`, renamed into `dir` after
// the unit ("unit.ini" becomes "IMEI.ini", "unit.partial.csv"
// "IMEI.partial.csv"); the folder goes.
std::vector<std::string> TakeFiles(const std::string& scratch, const std::string& dir,
                                   const std::string& name, std::string& problem) {
    std::vector<std::string> files;
    DIR* d = opendir(scratch.c_str());
    if (!d)
        return files;
    // The names are gathered before anything is renamed or deleted, since changing a folder while
    // readdir walks it leaves open which entries it returns.
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    for (const std::string& n : names) {
        const std::string from = scratch + "/" + n;
        // Only files that begin with the scratch stem are results; the others are deleted, so that
        // rmdir finds the folder empty.
        if (n.rfind(ScratchStem, 0) != 0) {
            unlink(from.c_str());
            continue;
        }
        const std::string to = dir + "/" + name + n.substr(std::strlen(ScratchStem));
        // An existing file of the same name in the folder is replaced, as rename does.
        if (rename(from.c_str(), to.c_str()) == 0) {
            files.push_back(to);
        } else {
            // The file stays where it is and is listed under that path, so the list names a file
            // that exists. With several failures the last one is reported.
            problem = "cannot name " + from + " " + to + ": " + std::strerror(errno);
            files.push_back(from);
        }
    }
    // After a failed rename the folder still holds a result and is kept.
    if (problem.empty())
        rmdir(scratch.c_str());
    return files;
}

// Deletes the entries one level deep and leaves the folder itself. One that cannot be opened, or
// does not exist, is passed over in silence.
void EmptyFolder(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    for (const auto& n : names)
        unlink((path + "/" + n).c_str());
}

void CheckFolder(const std::string& command, const std::string& dir) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        // Makes the last part of the path only; the folder above it must exist.
        if (mkdir(dir.c_str(), 0700) != 0)
            throw TUsageError("fleet " + command + ": cannot make the folder " + dir + ": " +
                              std::strerror(errno));
        return;
    }
    if (!S_ISDIR(st.st_mode))
        throw TUsageError("fleet " + command + ": --out names a folder, and " + dir +
                          " is none (each unit gets a file of its own there)");
    // Creating files in a folder takes both the right to write and the right to enter it.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        throw TUsageError("fleet " + command + ": cannot write in " + dir + ": " +
                          std::strerror(errno));
}

}  // namespace

// Checks all it can before a unit is worked on, so that a mistake stops the run once, at its
// start, instead of failing in every session.
TFleetCommand ParseFleetCommand(const std::vector<std::string>& words, int redials) {
    if (words.empty())
        throw TUsageError("fleet needs a COMMAND: info, read, write, flash, history or gps-save");
    TFleetCommand c;
    c.name = words.front();
    c.redials = redials;
    const TCliCommand* inner = nullptr;
    for (const TCliCommand& command : CliCommands())
        if (c.name == command.name)
            inner = &command;
    // Being a command of t3cli is not enough: only these six run in a fleet, and both tests must
    // hold.
    const bool runs = c.name == "info" || c.name == "read" || c.name == "write" ||
                      c.name == "flash" || c.name == "history" || c.name == "gps-save";
    if (!inner || !runs)
        throw TUsageError("fleet: no command '" + c.name +
                          "' (info, read, write, flash, history, gps-save)");
    // The command's own syntax, with what a fleet means otherwise: --out is
    // the folder of the per-unit files, and history's --format their kind.
    TCommandSyntax syntax = inner->syntax;
    for (TOptionSpec& o : syntax.options)
        if (std::string(o.name) == "out")
            o.completes = "dir";
    // In a fleet gps-save takes a folder through --out and no argument of its own; ChildArgs later
    // hands each child its file as the argument.
    if (c.name == "gps-save") {
        syntax.options.push_back({"out", true, "dir"});
        syntax.maxArguments = 0;
    }
    if (c.name == "history")
        syntax.options.push_back({"format", true});
    const TParsedArgs parsed =
        ParseCommandArgs(c.name, syntax, std::vector<std::string>(words.begin() + 1, words.end()));
    const bool perUnitFile = c.name == "read" || c.name == "history" || c.name == "gps-save";
    if (perUnitFile) {
        c.outDir = parsed.Value("out", "");
        if (c.outDir.empty())
            throw TUsageError("fleet " + c.name + " needs --out DIR (a file per unit, DIR/IMEI." +
                              (c.name == "read"      ? "ini"
                               : c.name == "history" ? "csv"
                                                     : "txt") +
                              ")");
    }
    if (c.name == "write") {
        const std::string in = parsed.Value("in", "");
        if (in.empty())
            throw TUsageError("fleet write needs --in FILE.ini");
        // Tested here because each unit's child is given the same file.
        if (access(in.c_str(), R_OK) != 0)
            throw TUsageError("fleet write: cannot read " + in);
    } else if (c.name == "flash") {
        if (!parsed.Has("yes"))
            throw TUsageError("fleet flash writes firmware into every unit: give --yes");
    } else if (c.name == "history") {
        if (!parsed.Has("all"))
            throw TUsageError("fleet history downloads the whole ring: give --all");
        const std::string format = parsed.Value("format", "csv");
        if (format != "csv" && format != "gpx" && format != "kml" && format != "png" &&
            format != "svg")
            throw TUsageError("fleet history: --format is csv, gpx, kml, png or svg, not '" +
                              format + "'");
        c.extension = format;
    }
    // The count from the fleet's own option is added for these two commands further down, so one
    // given here would be a second --redial for the child.
    if ((c.name == "flash" || c.name == "history") && parsed.Has("redial"))
        throw TUsageError("fleet " + c.name + ": give --redial N to fleet, before the command");
    if (c.name == "read")
        c.extension = "ini";
    if (c.name == "gps-save")
        c.extension = "txt";
    // Passed on as the parser took them: NAME=VALUE, so that no value can be
    // taken for an option, and the arguments after "--".
    for (const auto& [name, value] : parsed.given) {
        // These are the fleet's own: the folder turns into a file path for each unit in ChildArgs,
        // and the format lives on only as that file's extension.
        if ((perUnitFile && name == "out") || name == "format")
            continue;
        // Looks up whether the option takes a value: "yes" is passed on as "--yes", "in" with the
        // value a.ini as "--in=a.ini".
        const bool flag = [&] {
            for (const TOptionSpec& o : syntax.options)
                if (name == o.name)
                    return !o.takesValue;
            return false;
        }();
        c.args.push_back("--" + name + (flag ? "" : "=" + value));
    }
    if (c.name == "flash" || c.name == "history")
        c.args.push_back("--redial=" + std::to_string(redials));
    c.arguments = parsed.positionals;
    if (!c.outDir.empty()) {
        // "out//" becomes "out", while "/" alone stays as it is.
        while (c.outDir.size() > 1 && c.outDir.back() == '/')
            c.outDir.pop_back();
        CheckFolder(c.name, c.outDir);
    }
    return c;
}

TCliUnitJob::TCliUnitJob(std::string program, TFleetCommand command)
    : program_(std::move(program)), command_(std::move(command)) {}

// Names the same commands that ParseFleetCommand gives --redial to; the two places must be changed
// together.
bool TCliUnitJob::ResumesItself() const {
    return command_.name == "flash" || command_.name == "history";
}

// Order matters: t3cli's own options stand before the command's name, the command's options after
// it, and the arguments after "--", where one that begins with a dash is not taken for an option.
std::vector<std::string> TCliUnitJob::ChildArgs(const TFleetLine& line, const TFleetUnit& unit,
                                                const std::string& file) const {
    std::vector<std::string> a{program_};
    a.insert(a.end(), command_.globals.begin(), command_.globals.end());
    // The fleet runs without T3_PORT and T3_PHONE (RunFleetCommand), so
    // that a cable line never dials a number from the environment.
    a.push_back("--port=" + line.port);
    if (unit.Called())
        a.push_back("--phone=" + unit.phone);
    a.insert(a.end(), {"--json", "--events-fd=" + std::to_string(kEventsFd), command_.name});
    a.insert(a.end(), command_.args.begin(), command_.args.end());
    // These two take their file as an option. For gps-save it is the last argument, so it has to
    // come after "--".
    if (command_.name == "read" || command_.name == "history")
        a.push_back("--out=" + file);
    a.push_back("--");
    a.insert(a.end(), command_.arguments.begin(), command_.arguments.end());
    if (command_.name == "gps-save")
        a.push_back(file);
    return a;
}

// Runs one session and returns when its child has ended. The events tell how far the session got,
// and together with the exit status that decides the kind of end.
TJobEnd TCliUnitJob::Run(const TFleetLine& line, const TFleetUnit& unit, const TEvents& events,
                         const std::atomic<bool>& stop) {
    std::string scratch;
    if (!command_.outDir.empty()) {
        // Each line has a folder named after its port, so lines working at the same time do not
        // mix their files; this holds as long as a line has one unit at a time. It lies inside the
        // output folder, so the finished files need only be renamed.
        scratch = command_.outDir + "/.t3fleet-" + FileNameOf(line.port);
        MakeFolder(scratch);
        EmptyFolder(scratch);  // what a run that was killed left
    }
    // Used only by commands that write a file per unit, and ParseFleetCommand does not let those
    // through without a folder.
    const std::string file = scratch + "/" + ScratchStem + "." + command_.extension;

    bool dialled = false;
    bool connected = false;
    // Starts as the IMEI from the unit's entry; the one seen on connecting replaces it, and the
    // one in the final report replaces both.
    std::string imei = unit.imei;
    const TChildEnd end = RunChild(
        ChildArgs(line, unit, file), kEventsFd,
        [&](const std::string& text) {
            TUnitEvent e;
            if (!ParseCliEvent(text, e))
                return;
            // Matched by the start of the text, so DialStatus has to agree with what the child
            // really shows. If it did not, a failed call on a modem line would be classed as a
            // modem failure.
            if (e.kind == TUnitEvent::TKind::Status && e.text.rfind(DialStatus, 0) == 0)
                dialled = true;
            if (e.kind == TUnitEvent::TKind::Connected) {
                connected = true;
                if (!e.imei.empty())
                    imei = e.imei;
            }
            events(e);
        },
        stop);

    // With exceptions turned off, output that is no JSON, as after a crash, gives a discarded
    // value; is_object() is then false and the report is passed over.
    const nlohmann::json doc = nlohmann::json::parse(end.out, nullptr, false);
    TJobEnd out;
    out.exitCode = end.status;
    if (doc.is_object() && doc.contains("imei") && doc["imei"].is_string())
        imei = doc["imei"].get<std::string>();
    out.imei = imei;

    using K = TJobEnd::TKind;
    // The first match wins, so the order carries meaning. A failure before the connection while a
    // stop is asked for counts as interrupted, not as the unit's fault. On a modem line a failure
    // before dialling is the modem's; after dialling but without a connection, ExitFailure means
    // the call did not get through. ExitFailure once connected is a lost line. What is left, such
    // as an unverified write, is a failure of the work itself.
    if (!end.startError.empty())
        out.kind = K::Refused;  // no unit can be worked on without its t3cli
    else if (end.status == ExitOk)
        out.kind = K::Done;
    else if (IsInterrupt(end.status) || (stop.load() && !connected && end.status != ExitOk))
        out.kind = K::Interrupted;
    else if (end.status == ExitUsage)
        out.kind = K::Refused;
    else if (line.modem && !dialled)
        out.kind = K::ModemFailed;
    else if (line.modem && !connected && end.status == ExitFailure)
        out.kind = K::NotConnected;
    else if (connected && end.status == ExitFailure)
        out.kind = K::LineLost;
    else
        out.kind = K::Failed;
    if (out.kind != K::Done)
        out.reason = Reason(doc, end, command_.name);

    // Done after failures too, so that a partial file is kept and named after its unit.
    if (!scratch.empty()) {
        std::string problem;
        out.files = TakeFiles(scratch, command_.outDir, FileStem(unit, imei), problem);
        // A session that went well still fails if its file could not be named; one that failed
        // already keeps its first reason.
        if (!problem.empty() && out.kind == K::Done) {
            out.kind = K::Failed;
            out.reason = problem;
        }
    }
    // The backup is listed under the path the child reported and is not moved.
    if (doc.is_object() && doc.contains("backup") && doc["backup"].is_string())
        out.files.push_back(doc["backup"].get<std::string>());
    return out;
}

// A unit that is called again gets the name it had before. If another unit holds the name, the
// port or number is added: a second number with IMEI 123 gives "123_" and that number. The lock is
// needed because sessions of several lines may end together.
std::string TCliUnitJob::FileStem(const TFleetUnit& unit, const std::string& imei) {
    const std::string own = FileNameOf(unit.Key());
    std::string stem = imei.empty() ? own : FileNameOf(imei);
    std::lock_guard<std::mutex> lock(namesMutex_);
    // emplace leaves an existing entry alone, so `at` shows which unit took the name first.
    const auto [at, fresh] = names_.emplace(stem, unit.Key());
    if (!fresh && at->second != unit.Key()) {
        stem += "_" + own;
        names_.emplace(stem, unit.Key());
    }
    return stem;
}

std::string OwnProgramPath() {
    char buf[PATH_MAX];
    // readlink puts no zero at the end, so the string is built from the length it returns. If the
    // link cannot be read, the bare name "t3cli" is used.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "t3cli";
    return std::string(buf, static_cast<std::size_t>(n));
}
