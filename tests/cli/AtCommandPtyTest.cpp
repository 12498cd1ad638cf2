// t3cli at, run as a process against a modem stand-in on a pseudo-terminal.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <sstream>

#include "tests/link/PtyPeer.h"

extern char** environ;

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::vector<std::string>& args) {
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    std::vector<char*> argv;
    std::string path = T3CLI_PATH;
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    CliRun r;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, 20000) <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[1024];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CliAt, ExpectedWordExits0AndPrintsTheRawAnswer) {
    PtyPeer peer;
    LinePeer modem(peer, [](const std::string& line) {
        return line == "AT+CREG?" ? "\r\n+CREG: 0,1\r\n\r\nOK\r\n" : "";
    });
    CliRun r = RunCli({"--port", peer.Path(), "--verbose", "at", "AT+CREG?"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\r\n+CREG: 0,1\r\n\r\nOK\r\n");
    std::vector<std::string> bodies;
    std::istringstream lines(r.err);
    for (std::string l; std::getline(lines, l);) {
        // "2024-05-01 12:00:00.123 " in front of every entry
        ASSERT_GT(l.size(), 24u) << l;
        EXPECT_EQ(l[4], '-');
        EXPECT_EQ(l[13], ':');
        EXPECT_EQ(l[19], '.');
        EXPECT_EQ(l[23], ' ');
        bodies.push_back(l.substr(24));
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"#Modem<-: AT+CREG?\\r\\n",
                                                "@Modem->: \\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n"}));
}

TEST(CliAt, RetriesAndOtherWordsAndQuietLog) {
    PtyPeer peer;
    int seen = 0;
    LinePeer modem(peer, [&](const std::string& line) {
        return line == "ATD 5551234" && ++seen == 2 ? "\r\nCONNECT 9600\r\n" : "";
    });
    CliRun r = RunCli({"--port", peer.Path(), "at", "ATD 5551234", "--expect", "connect",
                       "--attempts", "2", "--timeout", "300"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(r.err, "");  // no --verbose, no log
    EXPECT_EQ(modem.Lines().size(), 2u);
}

TEST(CliAt, NoExpectedWordExits1) {
    PtyPeer peer;
    LinePeer modem(peer, [](const std::string&) { return "\r\nOK\r\n"; });
    CliRun r =
        RunCli({"--port", peer.Path(), "at", "AT", "--expect", "CONNECT", "--timeout", "300"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, "\r\nOK\r\n");
}

TEST(CliAt, LineAndModemFailuresExit3WithTheMessage) {
    CliRun missing = RunCli({"--port", "/nonexistent/ttyT3", "at", "AT"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.err, "t3cli: Cannot open device /nonexistent/ttyT3\n");

    PtyPeer peer;
    LinePeer modem(peer, [](const std::string&) { return "\r\nBUSY\r\n"; });
    CliRun busy = RunCli({"--port", peer.Path(), "at", "ATD 1"});
    EXPECT_EQ(busy.exitCode, 3);
    EXPECT_EQ(busy.err, "t3cli: ОШИБКА! Линия занята(BUSY)!\n");
}

TEST(CliAt, PortHeldByAnotherProgramExits3) {
    PtyPeer peer;
    int fd = open(peer.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    CliRun r = RunCli({"--port", peer.Path(), "at", "AT"});
    close(fd);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("Cannot open device"), std::string::npos);
}

TEST(CliAt, UsageMistakesExit2WithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "/dev/null"},
        {"--port", "/dev/null", "frobnicate"},
        {"at", "AT"},
        {"--port", "/dev/null", "at"},
        {"--port", "/dev/null", "at", "AT", "extra"},
        {"--port", "/dev/null", "at", "AT", "--attempts", "many"},
        {"--port", "/dev/null", "at", "AT", "--timeout"},
        {"--bogus", "at", "AT"},
    };
    for (const auto& args : cases) {
        CliRun r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("Usage: t3cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliAt, HelpDescribesEverything) {
    CliRun r = RunCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--port DEVICE", "--verbose", "at TEXT", "--expect WORD",
                             "--attempts N", "--timeout MS", "4500", "19200", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
