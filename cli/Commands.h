#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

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
};

// One entry of the command table. `run` gets the arguments after the
// command's name and returns the exit code; it throws TUsageError for a
// mistake in them.
struct TCliCommand {
    const char* name;
    const char* synopsis;  // arguments after the name
    const char* help;      // indented description lines
    int (*run)(TCliContext& ctx, const std::vector<std::string>& args);
};

const std::vector<TCliCommand>& CliCommands();

int RunAtCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunInfoCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunSendCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunReadCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunFlagsCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunHistoryCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunEraseHistoryCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunNspointCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunGpsSaveCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunGpsLoadCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunGpsInfoCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunSleepModeCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunFlashCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunWriteCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunDiffCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunUnitsCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunUnitCommand(TCliContext& ctx, const std::vector<std::string>& args);
int RunFleetCommand(TCliContext& ctx, const std::vector<std::string>& args);

// The whole tool, for main() and for tests.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
