// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The t3sim program itself: its first output line, --link, signals and the command line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/sim/PtyClient.h"
#include "tests/support/TempFolder.h"

namespace {

// Starts the t3sim binary as a child process and judges it from outside, by its output, its exit
// status and the pty it serves. Spawn hands back the pid with both output streams, ReadAll drains
// one of them, and Wait reaps the child and closes the streams, so reading has to come before
// Wait. One test talks to a running child through its link and ends it with SIGTERM. The other
// runs children that exit by themselves, for the help text and for refused command lines.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
    FILE* err = nullptr;
};

// Gives the child one pipe for stdout and one for stderr. The parent closes its copies of the
// write ends, since a reader gets end of file only once no write end is open. A failed pipe call
// yields pid -1 and null streams, and a failed exec shows up as exit status 127.
Child Spawn(const std::vector<std::string>& args) {
    int o[2], e[2];
    if (::pipe(o) != 0 || ::pipe(e) != 0)
        return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(o[1], 1);
        ::dup2(e[1], 2);
        ::close(o[0]), ::close(e[0]), ::close(o[1]), ::close(e[1]);
        std::vector<char*> argv = {const_cast<char*>(T3SIM_BINARY)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer; the pointers before it stay
        // valid because args is not changed before the exec.
        argv.push_back(nullptr);
        ::execv(T3SIM_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(o[1]), ::close(e[1]);
    // fdopen takes over the descriptor, so the fclose in Wait is what closes the read end.
    c.out = ::fdopen(o[0], "r");
    c.err = ::fdopen(e[0], "r");
    return c;
}

std::string ReadAll(FILE* f) {
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// Folds both ways of ending into one number: an exit status as it is, a signal as 128 plus its
// number. Call it once per child, as it closes the streams.
int Wait(Child& c) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (c.out)
        std::fclose(c.out);
    if (c.err)
        std::fclose(c.err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Cli, PrintsThePathServesAndStopsOnSigterm) {
    const TTempFolder folder("t3sim-cli");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    const std::string link = dir + "/port";
    Child c = Spawn({"--link", link, "--build", "75", "--latency", "1"});
    ASSERT_GT(c.pid, 0);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, c.out));
    std::string path = line;
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(path.back(), '\n');
    path.pop_back();
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    char target[256] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(path, target);
    {
        PtyClient client(link);
        EXPECT_EQ(client.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
        EXPECT_EQ(client.Exchange("+v"), "v>REV 07.600.075\r\nOK\r\n");
        EXPECT_EQ(client.Exchange("+typepan"), "typepan>0138\r\nOK\r\n");
    }
    ::kill(c.pid, SIGTERM);
    // Status 0 means the program caught the signal and exited by itself; a death by SIGTERM (15)
    // would give 143.
    EXPECT_EQ(Wait(c), 0);
    EXPECT_NE(::access(link.c_str(), F_OK), 0);
}

TEST(Cli, HelpNamesEveryOptionAndBadLinesAreRefused) {
    Child h = Spawn({"--help"});
    const std::string help = ReadAll(h.out);
    EXPECT_EQ(Wait(h), 0);
    for (const char* option : {"--link",
                               "--modem",
                               "--build",
                               "--unit-version",
                               "--typepan",
                               "--imei",
                               "--latency",
                               "--line-rate",
                               "--history",
                               "--wrapped",
                               "--echo",
                               "--transcript",
                               "--fault",
                               "--state",
                               "--creg",
                               "--register-after",
                               "--dial",
                               "--dial-delay",
                               "--set",
                               "--seed",
                               "--flashed-version",
                               "--erase-delay",
                               "--frozen",
                               "--replay",
                               "--strict",
                               "--speed",
                               "--gps-date",
                               "--almanac-date",
                               "--gps-unhealthy",
                               "--verbose"})
        EXPECT_NE(help.find(option), std::string::npos) << option;

    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--build", "x"},
        {"--build", "82", "--unit-version", "REV 07.600.082"},
        {"--fault", "boom@after:1"},
        {"--creg", "maybe"},
        {"--dial-to", "555=maybe"},
        {"--dial-to", "connect"},
        {"--latency"},
        {"--set", "noequals"},
        {"--strict"},
        {"--replay", "log.txt", "--speed", "0"},
        {"--replay", "log.txt", "--strict", "--speed", "-1"},
        {"--replay", "log.txt", "--history", "10"},
        {"--gps-date", "2024-02-30"},
        {"--gps-unhealthy", "0,33"},
    };
    // A refusal has to show twice: in exit status 2 and in a stderr message that starts with the
    // program's name.
    for (const auto& args : bad) {
        Child c = Spawn(args);
        const std::string err = ReadAll(c.err);
        EXPECT_EQ(Wait(c), 2) << args[0];
        EXPECT_EQ(err.rfind("t3sim: ", 0), 0u) << err;
    }
}

}  // namespace
