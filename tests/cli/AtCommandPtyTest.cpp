// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli at, run as a process against a modem stand-in on a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/file.h>

#include <sstream>

#include "tests/cli/ProcessRig.h"
#include "tests/link/PtyPeer.h"

namespace {

using t3proc::Cli;
using t3proc::TCliResult;

TEST(CliAt, ExpectedWordExits0AndPrintsTheRawAnswer) {
    PtyPeer peer;
    // The peer replies with the registration text only to the exact command and gives an empty
    // string for other lines, so the expected output also proves what t3cli sent.
    LinePeer modem(peer, [](const std::string& line) {
        return line == "AT+CREG?" ? "\r\n+CREG: 0,1\r\n\r\nOK\r\n" : "";
    });
    TCliResult r = Cli({"--port", peer.Path(), "--verbose", "at", "AT+CREG?"});
    EXPECT_EQ(r.code, 0) << r.err;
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
    // Control characters are logged as visible escapes, so an answer of several lines stays one
    // entry and getline yields exactly two: the command with its line ending, then the answer.
    EXPECT_EQ(bodies, (std::vector<std::string>{"#Modem<-: AT+CREG?\\r\\n",
                                                "@Modem->: \\r\\n+CREG: 0,1\\r\\n\\r\\nOK\\r\\n"}));
}

TEST(CliAt, RetriesAndOtherWordsAndQuietLog) {
    PtyPeer peer;
    int seen = 0;
    LinePeer modem(peer, [&](const std::string& line) {
        // The && counts only matching lines: the first dial makes seen 1 and gets an empty string,
        // the second makes it 2 and gets CONNECT.
        return line == "ATD 5551234" && ++seen == 2 ? "\r\nCONNECT 9600\r\n" : "";
    });
    // The lower-case word has to match the upper-case answer, so the comparison must ignore case.
    TCliResult r = Cli({"--port", peer.Path(), "at", "ATD 5551234", "--expect", "connect",
                        "--attempts", "2", "--timeout", "300"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(r.err, "");  // no --verbose, no log
    EXPECT_EQ(modem.Lines().size(), 2u);
}

TEST(CliAt, NoExpectedWordExits1) {
    PtyPeer peer;
    LinePeer modem(peer, [](const std::string&) { return "\r\nOK\r\n"; });
    TCliResult r =
        Cli({"--port", peer.Path(), "at", "AT", "--expect", "CONNECT", "--timeout", "300"});
    EXPECT_EQ(r.code, 1) << r.err;
    // A missing word changes the exit code only; the answer that did arrive is still printed.
    EXPECT_EQ(r.out, "\r\nOK\r\n");
}

TEST(CliAt, LineAndModemFailuresExit3WithTheMessage) {
    TCliResult missing = Cli({"--port", "/nonexistent/ttyT3", "at", "AT"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_EQ(missing.err,
              "t3cli: Cannot open device /nonexistent/ttyT3 (system error 2: No such file or "
              "directory)\n"
              "t3cli: There is no device /nonexistent/ttyT3. Check that the cable or adapter is "
              "plugged in, and choose the port from the list again.\n");

    PtyPeer peer;
    LinePeer modem(peer, [](const std::string&) { return "\r\nBUSY\r\n"; });
    // No --expect is given here, yet BUSY ends in 3, the code for a failed line or modem, not the
    // 1 of a missing word.
    TCliResult busy = Cli({"--port", peer.Path(), "at", "ATD 1"});
    EXPECT_EQ(busy.code, 3);
    EXPECT_EQ(busy.err, "t3cli: ОШИБКА! Линия занята(BUSY)!\n");
}

TEST(CliAt, PortHeldByAnotherProgramExits3) {
    PtyPeer peer;
    int fd = open(peer.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to this open file description, so t3cli's own open of the path
    // conflicts with it. The descriptor must stay open until the run has ended, since closing it
    // drops the lock.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    TCliResult r = Cli({"--port", peer.Path(), "at", "AT"});
    close(fd);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("Cannot open device"), std::string::npos);
}

TEST(CliAt, UsageMistakesExit2WithOneLineAndWhereTheHelpIs) {
    // /dev/null opens but is no serial port, which would end in 3; getting 2 shows that the
    // arguments are checked before the port is used.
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
        TCliResult r = Cli(args);
        EXPECT_EQ(r.code, 2) << testing::PrintToString(args);
        // The mistake on one line, then where to read on; not the whole help.
        const auto nl = r.err.find('\n');
        // Without this stop, npos + 1 would wrap to 0 and the substr below would compare the whole
        // text.
        ASSERT_NE(nl, std::string::npos);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("t3cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.substr(nl + 1), "Try 't3cli --help'.\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliAt, HelpDescribesEverything) {
    TCliResult r = Cli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--port DEVICE", "--verbose", "at TEXT", "--expect WORD",
                             "--attempts N", "--timeout MS", "4500", "19200", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
