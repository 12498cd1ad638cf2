// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of t3cli and t3sim as a user types them: help, version,
// "=" forms, "--", options after the command, unknown options and values
// that look like options; the exit code and the first line said. And what
// happens when standard output cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/cli/ProcessRig.h"

using namespace t3proc;

namespace {

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

struct TLine {
    const char* program;  // T3CLI_PATH or T3SIM_PATH
    Args args;
    int exit;
    bool onStdout;      // the first line is on standard output (else error)
    std::string first;  // what the first line begins with
};

TEST(CommandLine, ExitCodesAndFirstLines) {
    const char* cli = T3CLI_PATH;
    const char* sim = T3SIM_PATH;
    const std::string version = T3_VERSION;
    const std::vector<TLine> lines = {
        // Help and version, before anything is checked.
        {cli, {"--help"}, 0, true, "Usage: t3cli [OPTIONS] COMMAND [ARGUMENTS]"},
        {cli, {"-h"}, 0, true, "Usage: t3cli [OPTIONS] COMMAND [ARGUMENTS]"},
        {cli, {"info", "--help"}, 0, true, "Usage: t3cli [OPTIONS] info"},
        {cli, {"--port", "/dev/null", "history", "-h"}, 0, true, "Usage: t3cli [OPTIONS] history"},
        {cli, {"--version"}, 0, true, "t3cli " + version},
        {sim, {"--help"}, 0, true, "Usage: t3sim [options]"},
        {sim, {"-h"}, 0, true, "Usage: t3sim [options]"},
        {sim, {"--version"}, 0, true, "t3sim " + version},
        // Both forms of a value, options before and after the command: the
        // port is taken (and is no serial port).
        {cli, {"--port=/dev/null", "info"}, 3, false, "t3cli: Ошибка при открытии Com порта!"},
        {cli, {"info", "--port", "/dev/null"}, 3, false, "t3cli: Ошибка при открытии Com порта!"},
        {cli,
         {"at", "--timeout=50", "AT", "--port=/dev/null"},
         3,
         false,
         "t3cli: Unable to update device control block."},
        // "--" ends the options: what follows is an argument.
        {cli, {"--port=/dev/null", "send", "--", "--object"}, 3, false, "t3cli: Ошибка при"},
        {cli, {"gps-info", "--", "--no-such-file"}, 1, false, "t3cli: gps-info: "},
        // Mistakes: one line, then where to read on.
        {cli, {"send", "--object"}, 2, false, "t3cli: send: unknown option --object"},
        {cli, {"gps-save", "--foo"}, 2, false, "t3cli: gps-save: unknown option --foo"},
        {cli, {"--bogus", "info"}, 2, false, "t3cli: unknown option --bogus"},
        {cli, {"info", "--verbose=yes"}, 2, false, "t3cli: --verbose takes no value"},
        {cli, {"info", "extra"}, 2, false, "t3cli: info takes no arguments, not 'extra'"},
        {cli,
         {"at", "--timeout", "--attempts", "2", "AT"},
         2,
         false,
         "t3cli: --timeout needs a value, not the option '--attempts'"},
        {cli, {"read", "--out", "--all"}, 2, false, "t3cli: --out needs a value, not the option"},
        {cli, {"info", "--port"}, 2, false, "t3cli: --port needs a value"},
        {cli, {"nope"}, 2, false, "t3cli: unknown command 'nope'"},
        {cli, {}, 2, false, "t3cli: no command given"},
        {sim, {"--bogus"}, 2, false, "t3sim: unknown option --bogus"},
        {sim, {"--link"}, 2, false, "t3sim: --link needs a value"},
        {sim,
         {"--imei", "--modem"},
         2,
         false,
         "t3sim: --imei needs a value, not the option '--modem'"},
        {sim, {"--modem=yes"}, 2, false, "t3sim: --modem takes no value"},
        {sim, {"--build=x"}, 2, false, "t3sim: --build: 'x' is not a number"},
        {sim, {"--", "extra"}, 2, false, "t3sim: t3sim takes no arguments, not 'extra'"},
        {sim,
         {"--unit-version=REV 07.600.082", "--build", "82"},
         2,
         false,
         "t3sim: --build and --unit-version exclude each other"},
    };
    unsetenv("T3_PORT");
    unsetenv("T3_PHONE");
    for (const TLine& l : lines) {
        std::string shown = l.program == cli ? "t3cli" : "t3sim";
        for (const auto& a : l.args)
            shown += " " + a;
        TProcess p(l.program, l.args);
        EXPECT_EQ(p.Wait(), l.exit) << shown << "\n" << p.err;
        const std::string& text = l.onStdout ? p.out : p.err;
        EXPECT_EQ(FirstLine(text).rfind(l.first, 0), 0u) << shown << "\n" << text;
        if (l.exit == 2) {
            // One line, and not the whole help.
            const std::string program = l.program == cli ? "t3cli" : "t3sim";
            EXPECT_EQ(p.err.substr(p.err.find('\n') + 1), "Try '" + program + " --help'.\n")
                << shown;
            EXPECT_EQ(p.out, "") << shown;
        }
    }
}

TEST(CommandLine, TheEnvironmentGivesThePortAndAValueMayBeginWithADash) {
    // No port given: T3_PORT's; one given wins.
    setenv("T3_PORT", "/dev/null", 1);
    TCliResult r = Cli({"info"});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("/dev/null is not a serial port."), std::string::npos) << r.err;
    r = Cli({"--port=/no/such/port", "info"});
    EXPECT_NE(r.err.find("There is no device /no/such/port."), std::string::npos) << r.err;
    unsetenv("T3_PORT");

    // A value beginning with '-' after '=': the stand-in takes it as its IMEI.
    TSimProcess sim({"--latency=1", "--imei=-12345"});
    r = Cli({"info", "--json", "--port=" + sim.path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["imei"], "-12345");
}

// t3cli ARGS with standard output on `fd`.
int RunWithOutput(const Args& args, int fd, std::string& err) {
    int errPipe[2];
    if (pipe(errPipe) != 0)
        return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd, 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    std::vector<std::string> copy = args;
    std::string path = T3CLI_PATH;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(errPipe[1]);
    char buf[4096];
    for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    close(errPipe[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CommandLine, AFullDiskIsSaidAndAClosedPipeIs141) {
    TSimProcess sim({"--latency", "1"});
    for (const Args& args : {Args{"--help"}, Args{"--port", sim.path, "info"},
                             Args{"--port", sim.path, "--json", "read", "common"}}) {
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        std::string err;
        EXPECT_EQ(RunWithOutput(args, full, err), 1) << args.back() << ": " << err;
        close(full);
        EXPECT_NE(err.find("t3cli: cannot write output: No space left on device\n"),
                  std::string::npos)
            << err;

        // A reader that has gone before anything was written.
        int p[2];
        ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
        close(p[0]);
        err.clear();
        EXPECT_EQ(RunWithOutput(args, p[1], err), 141) << args.back() << ": " << err;
        close(p[1]);
        EXPECT_EQ(err.find("cannot write output"), std::string::npos) << err;
    }
}

}  // namespace
