// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Options.h"

class TCliRegistry;
class TCliEvents;

// Exit codes of t3cli.
enum : int {
    ExitOk = 0,          // the command did what was asked
    ExitNoMatch = 1,     // the answer did not hold what was expected
    ExitUsage = 2,       // a mistake in the command line
    ExitFailure = 3,     // the line or the modem failed
    ExitUnverified = 4,  // write: a parameter was not written or reads back otherwise
};

// What every command gets: the global options and the two streams.
struct TCliContext {
    std::string port;
    bool verbose = false;
    std::ostream& out;
    std::ostream& err;
    // Session commands (info, send): the unit's phone number behind a GSM
    // modem (empty: the unit's cable), the registration wait and its limit.
    std::string phone = {};
    bool waitRegistration = true;
    int regTimeoutSec = 0;  // 0: no limit
    // --json: the command puts what it found into `report` instead of
    // printing lines, and the tool prints the report as one document.
    bool json = false;
    nlohmann::ordered_json report = nlohmann::ordered_json::object();
    // Progress bars and stage texts: standard error, but not among the
    // messages of a report.
    std::ostream* progress = nullptr;
    std::ostream& Progress() { return progress ? *progress : err; }
    // The unit registry: --registry URL, --no-registry, and what records in
    // it (null in tests that run a command without the tool around it).
    std::string registryUrl = {};
    bool noRegistry = false;
    TCliRegistry* registry = nullptr;
    // --events-fd: the command's progress for a program that runs it.
    TCliEvents* events = nullptr;
    // Where the command is (open_port, connect, read, write, ...): the
    // `step` of the report's error when it fails.
    std::string step = "arguments";
    // The command being run (its name), and what its failure was when the
    // last message does not say it (the report's error message).
    std::string command = {};
    std::string failure = {};
};

// One entry of the command table. `run` gets the command's options and
// arguments as the parser took them and returns the exit code; it throws
// TUsageError for a mistake in them.
struct TCliCommand {
    const char* name;
    const char* synopsis;  // arguments after the name
    const char* help;      // indented description lines
    TCommandSyntax syntax;
    int (*run)(TCliContext& ctx, const TParsedArgs& args);
};

const std::vector<TCliCommand>& CliCommands();

int RunAtCommand(TCliContext& ctx, const TParsedArgs& args);
int RunInfoCommand(TCliContext& ctx, const TParsedArgs& args);
int RunSendCommand(TCliContext& ctx, const TParsedArgs& args);
int RunReadCommand(TCliContext& ctx, const TParsedArgs& args);
int RunFlagsCommand(TCliContext& ctx, const TParsedArgs& args);
int RunHistoryCommand(TCliContext& ctx, const TParsedArgs& args);
int RunEraseHistoryCommand(TCliContext& ctx, const TParsedArgs& args);
int RunNspointCommand(TCliContext& ctx, const TParsedArgs& args);
int RunGpsSaveCommand(TCliContext& ctx, const TParsedArgs& args);
int RunGpsLoadCommand(TCliContext& ctx, const TParsedArgs& args);
int RunGpsInfoCommand(TCliContext& ctx, const TParsedArgs& args);
int RunSleepModeCommand(TCliContext& ctx, const TParsedArgs& args);
int RunFlashCommand(TCliContext& ctx, const TParsedArgs& args);
int RunWriteCommand(TCliContext& ctx, const TParsedArgs& args);
int RunDiffCommand(TCliContext& ctx, const TParsedArgs& args);
int RunUnitsCommand(TCliContext& ctx, const TParsedArgs& args);
int RunUnitCommand(TCliContext& ctx, const TParsedArgs& args);
int RunFleetCommand(TCliContext& ctx, const TParsedArgs& args);
int RunPortsCommand(TCliContext& ctx, const TParsedArgs& args);

// The whole tool, for main() and for tests.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
