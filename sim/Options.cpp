// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Options.h"

#include <charconv>
#include <cstdio>
#include <map>

// CLI11's inlined string handling trips GCC's -Wnull-dereference analysis
// (a false positive inside the library).
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>

#include "sim/Fault.h"
#include "sim/SupportOptions.h"

namespace t3sim {

namespace {

// Turns the command line of t3sim into an Options and supplies the help text. ParseCommandLine
// first has CheckTokens look at the raw arguments, then lets CLI11 parse them with the names in
// kOptionNames. Normalised flattens the result into names and values in the order given, and
// ApplyOptions checks each value and stores it. Names that ApplyOptions has no branch for go on to
// ParseSupportOption. A new option therefore needs a table entry as well as code that handles its
// value. Errors come back as a text in error together with a false result.
bool ToInt(const std::string& text, long min, long max, long& out) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars takes neither a leading blank nor a plus sign, and the test p == end refuses
    // trailing text such as the x in "12x". A number too large for long is reported through ec.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= min && out <= max;
}

// An empty text is not hexadecimal. The number of digits is not looked at, so an odd count passes.
bool IsHex(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

}  // namespace

// An explicit version text wins over the build number. Build 82 gives "REV 07.600.082", padded to
// three digits.
std::string VersionFor(const Options& options) {
    if (!options.version.empty())
        return options.version;
    char text[32];
    std::snprintf(text, sizeof text, "REV 07.600.%03d", options.build);
    return text;
}

namespace {

// Every option of t3sim: its name and whether it takes a value.
struct TOptionName {
    const char* name;
    bool takesValue;
};
// Both CheckTokens and the CLI11 setup read this table. A name missing here is refused as unknown
// before ApplyOptions sees it, and a wrong takesValue changes how the argument after the option is
// read.
constexpr TOptionName kOptionNames[] = {
    {"link", true},
    {"modem", false},
    {"build", true},
    {"unit-version", true},
    {"typepan", true},
    {"imei", true},
    {"latency", true},
    {"line-rate", true},
    {"history", true},
    {"wrapped", false},
    {"record-every", true},
    {"seed", true},
    {"echo", false},
    {"reply-form", true},
    {"transcript", true},
    {"fault", true},
    {"state", true},
    {"creg", true},
    {"register-after", true},
    {"dial", true},
    {"dial-to", true},
    {"dial-delay", true},
    {"set", true},
    {"frozen", true},
    {"flashed-version", true},
    {"erase-delay", true},
    {"verbose", false},
    {"replay", true},
    {"strict", false},
    {"speed", true},
    {"gps-date", true},
    {"almanac-date", true},
    {"gps-unhealthy", true},
};

// Expects the name without its dashes. The null result for an unknown name is no error in itself:
// "--help" and "--version" are not in the table either.
const TOptionName* FindOption(const std::string& name) {
    for (const TOptionName& o : kOptionNames)
        if (name == o.name)
            return &o;
    return nullptr;
}

// What CLI11 does not check: a flag given a value, and an option's value
// that looks like an option itself (a forgotten value would swallow the
// next option); "--opt=-x" is how such a value is given.
bool CheckTokens(const std::vector<std::string>& tokens, std::string& error) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        // Whatever follows a bare "--" is an argument and not an option, so there is nothing more
        // to check.
        if (t == "--")
            return true;
        if (t.rfind("--", 0) != 0)
            continue;
        const auto eq = t.find('=');
        // For "--imei=-1" the '=' is at position 6, and the four characters from position 2 give
        // "imei".
        const std::string name = t.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const TOptionName* o = FindOption(name);
        // Unknown names are passed over here; ParseCommandLine reports them after CLI11 has run.
        if (!o)
            continue;
        if (!o->takesValue && eq != std::string::npos) {
            error = "--" + name + " takes no value";
            return false;
        }
        // An option at the very end with no value gets past this test, and CLI11 then raises the
        // error for it.
        if (o->takesValue && eq == std::string::npos && i + 1 < tokens.size()) {
            const std::string& next = tokens[i + 1];
            // A single "-" is accepted as a value; only something longer that begins with '-' is
            // taken for a forgotten value.
            if (next.size() > 1 && next[0] == '-') {
                error = "--" + name + " needs a value, not the option '" + next + "' (--" + name +
                        "=" + next + " if it is the value)";
                return false;
            }
            ++i;
        }
    }
    return true;
}

// The options CLI11 took, in the order given, as "--name" [value] again.
std::vector<std::string> Normalised(const CLI::App& app) {
    // CLI11 lists an option in its parse order once for each time it was given, but keeps all its
    // values in one list. The counter in taken pairs them up: for "--set a=1 --seed 3 --set b=2"
    // the first "--set" gets a=1 and the second gets b=2.
    std::vector<std::string> out;
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* o : app.parse_order()) {
        // get_name prefers the long name, so "-v" arrives in ApplyOptions as "--verbose", the only
        // spelling tested there.
        out.push_back(o->get_name());
        // A flag expects no items, so only its name is passed on.
        if (o->get_items_expected_max() > 0) {
            const auto& results = o->results();
            std::size_t& k = taken[o];
            out.push_back(k < results.size() ? results[k] : std::string());
            ++k;
        }
    }
    return out;
}

// Declared ahead because ParseCommandLine calls it before its definition. All unnamed namespace
// blocks in one source file are the same namespace, so the definition further down matches.
bool ApplyOptions(const std::vector<std::string>& tokens, Options& out, std::string& error);

}  // namespace

// Without the version pointer, "--version" still returns true, with nothing to show that it was
// given and out left as it was.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, bool& help,
                      std::string& error) {
    return ParseCommandLine(argc, argv, out, help, error, nullptr);
}

// True also stands for a help or version request, where out has not been filled, so a caller has
// to look at those flags before using out. argv[0] must be present, since the tokens are taken
// from argv + 1.
bool ParseCommandLine(int argc, const char* const* argv, Options& out, bool& help,
                      std::string& error, bool* version) {
    help = false;
    if (version)
        *version = false;
    std::vector<std::string> tokens(argv + 1, argv + argc);
    // Runs before CLI11, so a fault found here is reported even when "--help" is on the same line.
    if (!CheckTokens(tokens, error))
        return false;
    CLI::App app{"t3sim", "t3sim"};
    app.set_help_flag("-h,--help");
    // Unknown options and stray arguments are collected instead of thrown, so that the messages
    // below can name them.
    app.allow_extras();
    app.add_flag("--version");
    for (const TOptionName& o : kOptionNames) {
        std::string names = std::string("--") + o.name;
        if (std::string(o.name) == "verbose")
            names = "-v," + names;
        // TakeAll keeps every occurrence, which the repeatable options need; for the others
        // ApplyOptions lets the last one win, so "--seed 1 --seed 2" gives 2. expected(1) without
        // extra arguments stops an option from swallowing more than one value.
        if (o.takesValue)
            app.add_option(names)
                ->expected(1)
                ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                ->allow_extra_args(false);
        else
            app.add_flag(names)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself derived from ParseError, so this handler has to stand before the
        // general one, or help would be reported as an error.
        help = true;
        return true;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        // "--link: 1 required TEXT missing"
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && error.rfind("--", 0) == 0)
            error = error.substr(0, error.find(':')) + " needs a value";
        return false;
    }
    // Tested before the leftover arguments, so "--version" wins over an unknown option on the same
    // line.
    if (app.count("--version") > 0) {
        if (version)
            *version = true;
        return true;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& a = extras.front();
        // Only the first leftover is reported. "--foo=3" is named as "--foo", while a single "-"
        // counts as an argument.
        if (a.size() > 1 && a[0] == '-' && a != "--")
            error = "unknown option " + a.substr(0, a.find('='));
        else
            error = "t3sim takes no arguments, not '" +
                    (a == "--" && extras.size() > 1 ? extras[1] : a) + "'";
        return false;
    }
    return ApplyOptions(Normalised(app), out, error);
}

namespace {

// Values go straight into out as they are read, so after a false result out may be partly filled.
// Options are applied in order, and a later single value replaces an earlier one.
bool ApplyOptions(const std::vector<std::string>& tokens, Options& out, std::string& error) {
    std::vector<const char*> args{"t3sim"};
    // The pointers refer to the strings in tokens, which must stay unchanged while args is in use.
    for (const std::string& t : tokens)
        args.push_back(t.c_str());
    const int argc = static_cast<int>(args.size());
    const char* const* argv = args.data();
    // Needed because out.build alone cannot tell a build given on the command line from its
    // default.
    bool haveBuild = false;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only names end up in this list, since value() moves i past each option's value.
        // CheckSupportOptions receives it after the loop.
        given.push_back(arg);
        // Takes the next token and advances i, so it may be called just once for an option; a
        // second call would take the following option's name as a value.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Reads and checks in one step. On failure error already holds the full message, so the
        // branches below only return false.
        auto number = [&](long min, long max, long& n) {
            std::string v;
            if (!value(v))
                return false;
            if (!ToInt(v, min, max, n)) {
                error = arg + ": '" + v + "' is not a number from " + std::to_string(min) + " to " +
                        std::to_string(max);
                return false;
            }
            return true;
        };
        long n = 0;
        std::string v;
        if (arg == "--link") {
            if (!value(out.linkPath))
                return false;
        } else if (arg == "--modem") {
            out.modem = true;
        } else if (arg == "--build") {
            // The limit of 999 matches the three digits that VersionFor prints.
            if (!number(0, 999, n))
                return false;
            out.build = static_cast<int>(n);
            haveBuild = true;
        } else if (arg == "--unit-version") {
            if (!value(out.version))
                return false;
            // An empty text has to be refused, because an empty version means "not given" both to
            // VersionFor and to the check after the loop.
            if (out.version.empty()) {
                error = "--unit-version needs a text";
                return false;
            }
        } else if (arg == "--typepan") {
            if (!value(out.typepan))
                return false;
            if (!IsHex(out.typepan)) {
                error = "--typepan: '" + out.typepan + "' is not hexadecimal";
                return false;
            }
        } else if (arg == "--imei") {
            if (!value(out.imei))
                return false;
        } else if (arg == "--latency") {
            if (!number(0, 600000, n))
                return false;
            out.latencyMs = static_cast<int>(n);
        } else if (arg == "--line-rate") {
            if (!number(0, 4000000, n))
                return false;
            out.lineRate = static_cast<int>(n);
        } else if (arg == "--history") {
            if (!number(0, 100000000, n))
                return false;
            out.history = static_cast<int>(n);
        } else if (arg == "--wrapped") {
            out.wrapped = true;
        } else if (arg == "--record-every") {
            if (!number(0, 100000000, n))
                return false;
            out.recordEvery = static_cast<int>(n);
        } else if (arg == "--seed") {
            // The limit is the largest 32-bit unsigned value, so the cast below loses nothing.
            if (!number(0, 4294967295L, n))
                return false;
            out.seed = static_cast<uint32_t>(n);
        } else if (arg == "--echo") {
            out.echo = true;
        } else if (arg == "--reply-form") {
            if (!value(v))
                return false;
            if (v == "lines")
                out.replyForm = ReplyForm::Lines;
            else if (v == "one-line")
                out.replyForm = ReplyForm::OneLine;
            else if (v == "unnamed")
                out.replyForm = ReplyForm::Unnamed;
            else if (v == "bare")
                out.replyForm = ReplyForm::Bare;
            else {
                error = "--reply-form: '" + v + "' is not one of lines, one-line, unnamed, bare";
                return false;
            }
        } else if (arg == "--transcript") {
            if (!value(out.transcriptPath))
                return false;
        } else if (arg == "--fault") {
            if (!value(v))
                return false;
            // The fault is parsed here only to refuse a bad one early, with the message from
            // ParseFault; what gets stored is the text itself.
            if (!ParseFault(v, &error))
                return false;
            out.faults.push_back(v);
        } else if (arg == "--state") {
            if (!value(out.statePath))
                return false;
        } else if (arg == "--creg") {
            if (!value(v))
                return false;
            if (v == "home")
                out.registration = Registration::Home;
            else if (v == "searching")
                out.registration = Registration::Searching;
            else if (v == "roaming")
                out.registration = Registration::Roaming;
            else if (v == "report")
                out.registration = Registration::ReportMode;
            else if (v == "denied")
                out.registration = Registration::Denied;
            else {
                error =
                    "--creg: '" + v + "' is not one of home, searching, roaming, report, denied";
                return false;
            }
        } else if (arg == "--register-after") {
            if (!number(0, 1000000, n))
                return false;
            out.registerAfter = static_cast<int>(n);
        } else if (arg == "--dial" || arg == "--dial-to") {
            // Both options share the result names. "600=busy" given to "--dial-to" is split into
            // the number 600 and the result busy, and from there on v is handled as for "--dial".
            if (!value(v))
                return false;
            std::string dialled;
            if (arg == "--dial-to") {
                const auto eq = v.find('=');
                // An empty number is refused, since an empty dialled is the mark for a plain
                // "--dial" further down.
                if (eq == std::string::npos || eq == 0) {
                    error = "--dial-to: expected NUMBER=RESULT, got '" + v + "'";
                    return false;
                }
                dialled = v.substr(0, eq);
                v.erase(0, eq + 1);
            }
            DialOutcome outcome;
            if (v == "connect")
                outcome = DialOutcome::Connect;
            else if (v == "busy")
                outcome = DialOutcome::Busy;
            else if (v == "no-carrier")
                outcome = DialOutcome::NoCarrier;
            else if (v == "no-answer")
                outcome = DialOutcome::NoAnswer;
            else {
                error = arg + ": '" + v + "' is not one of connect, busy, no-carrier, no-answer";
                return false;
            }
            // Pairs are appended in the order given, and a number named twice stays in the list
            // twice.
            if (dialled.empty())
                out.dial = outcome;
            else
                out.dialTo.emplace_back(dialled, outcome);
        } else if (arg == "--dial-delay") {
            if (!number(0, 600000, n))
                return false;
            out.dialDelayMs = static_cast<int>(n);
        } else if (arg == "--set") {
            if (!value(v))
                return false;
            // The first '=' splits the text, so "a=b=c" presets a to "b=c". The value may be
            // empty, the name may not.
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set: expected NAME=VALUE, got '" + v + "'";
                return false;
            }
            out.presets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--frozen") {
            if (!value(v))
                return false;
            // The name is stored as given, without a check that such a parameter exists.
            out.frozen.push_back(v);
        } else if (arg == "--flashed-version") {
            if (!value(out.flashedVersion))
                return false;
        } else if (arg == "--erase-delay") {
            if (!number(0, 600000, n))
                return false;
            out.eraseDelayMs = static_cast<int>(n);
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (const auto taken = ParseSupportOption(arg, value, out, error);
                   taken != OptionTaken::No) {
            // The message has been left to ParseSupportOption, which gets error by argument. It
            // also receives value, so it can step i past a value of its own.
            if (taken == OptionTaken::Failed)
                return false;
        } else {
            // CLI11 has already refused names outside kOptionNames, so this is reached by a table
            // entry that neither this chain nor ParseSupportOption handles.
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop so that the order of the two options makes no difference.
    if (haveBuild && !out.version.empty()) {
        error = "--build and --unit-version exclude each other";
        return false;
    }
    // Comes last because it gets the finished options along with the names that were given.
    return CheckSupportOptions(out, given, error);
}

}  // namespace

// Joins the fixed text, the part from SupportHelpText and the closing lines. None of it is built
// from kOptionNames or from the limits in ApplyOptions, so a changed option or default has to be
// changed here by hand as well.
std::string HelpText() {
    return R"(Usage: t3sim [options]

Stand-in for a Tarvik-3 unit (and optionally the GSM modem in front of it) on a
pseudo-terminal. Prints the path of the far end on the first line of standard
output and serves any number of connections until SIGINT or SIGTERM.

Line:
  --link PATH          also make PATH a symbolic link to the far end
  --modem              a GSM modem sits in front of the unit (AT commands, dial,
                       data mode, "+++"); without it the port is the unit's cable
  --latency MS         the unit's time before it answers (default 20)
  --line-rate BPS      pace the bytes sent at BPS bit/s, 10 bits a byte
                       (default 0: as fast as the pty takes them)
  --echo               the unit echoes every byte it receives
  --reply-form FORM    how a read is answered: lines (NAME>VALUE, then OK on a
                       line of its own; default), one-line (NAME>VALUE OK),
                       unnamed (>VALUE, then OK), bare (VALUE, then OK)
  --transcript FILE    write every byte received and every chunk sent, with
                       time stamps in microseconds (format in sim/README.md)
  --verbose, -v        log every line taken and its answer on standard error

Unit:
  --build N            firmware build, "v" answers REV 07.600.NNN (default 82)
  --unit-version TEXT  the whole "v" answer instead (excludes --build)
  --typepan HEX        "typepan" answer (default: one that fits the build)
  --imei TEXT          "imei" answer (default 356938035643809)
  --set NAME=VALUE     preset a parameter in the unit's own encoding, e.g.
                       --set flagact=0004 (operating mode 5), --set MFLAG=1005;
                       repeatable
  --history N          records in the history ring (default 0: erased)
  --wrapped            the history ring has come round
  --record-every N     the unit writes the next record of its track every N lines
                       it takes, as a running unit does (default 0: never)
  --seed N             seed of the track, garbage and GPS data (default 1)
  --flashed-version T  "v" answer after a firmware write (default REV 07.600.082)
  --erase-delay MS     the boot loader's time for "BE" (default 2000)
  --state FILE         keep the parameter store, the history and a flashed version
                       in FILE across runs (created readable by its owner only)
  --frozen NAME        the parameter NAME (as --set names it, e.g. object, ing3)
                       answers a write with OK but keeps its value; repeatable

Modem (with --modem):
  --creg STATE         AT+CREG? answer: home (+CREG: 0,1, default), searching
                       (0,2), roaming (0,5), report (1,1), denied (0,3)
  --register-after N   answer "searching" to the first N AT+CREG? queries
  --dial RESULT        how ATD ends: connect (CONNECT 9600, default), busy,
                       no-carrier, no-answer
  --dial-to NUMBER=RESULT  how a call to NUMBER ends instead (repeatable): the
                       busy or silent units of a pool of numbers
  --dial-delay MS      pause before the dial result (default 1500)

Faults:
  --fault KIND@TRIGGER[*]   repeatable
      KIND     silence | error | error:MS | garbage | slow:MS | drop | close |
               cut:N | drop:N (the answer stops after N bytes; drop:N then
               loses the line)
      TRIGGER  after:N   the exchange after the first N
               cmd:NAME  a line beginning with NAME (unit lines without '+')
               block:N   the firmware block after the first N blocks
      *        every time the trigger holds, not only the first
      e.g. --fault error@cmd:object  --fault drop@block:40  --fault silence@after:3*

)" + SupportHelpText() +
           "An option's value is its next argument or follows '='; a value that\n"
           "begins with '-' only after '=' (--imei=-1).\n"
           "  --version            the program's version\n"
           "  --help, -h           this text\n";
}

}  // namespace t3sim
