// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli info and send, run as processes against the t3sim executable (and,
// where the modem's state must be seen, the in-process stand-in).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"

namespace {

using namespace t3proc;

// Runs t3cli as a child process against a simulated unit and checks its exit code, its output and
// its error text. Plain runs start the simulator as a process too and hand its device path to
// --port. The tests that interrupt a command keep the simulator in-process, so they can see the
// lines it received and whether the call or cable session is still up. They first wait for proof
// that the command is under way, then disturb it and check that the session was still closed
// properly.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(CliSession, InfoOverTheCable) {
    // The mode printed is the flagact value plus one: 0004 gives mode 5.
    TSimProcess sim({"--build", "82", "--set", "flagact=0004", "--imei", "353451234567890"});
    const auto r = Cli({"--port", sim.path, "info"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "link: cable\n"
              "version: REV 07.600.082\n"
              "shell: 600\n"
              "build: 82\n"
              "flash: AT45DB161D\n"
              "hardware-variant: 0\n"
              "server-name-mode: 1\n"
              "imei: 353451234567890\n"
              "mode: 5\n"
              "sleep: 00\n");
}

TEST(CliSession, InfoLeavesOutWhatAnOldUnitDoesNotTell) {
    TSimProcess sim({"--build", "57"});
    const auto r = Cli({"--port", sim.path, "--verbose", "info"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Build 57 yields four lines only. What the unit cannot tell is left out, not printed empty.
    EXPECT_EQ(r.out, "link: cable\nversion: REV 07.600.057\nshell: 600\nbuild: 57\n");
    // The session log, one entry a line, from the RTS pulse to the goodbye.
    EXPECT_TRUE(Has(r.err, " ClrRTS\n")) << r.err;
    // The log spells CR and LF out as visible characters, and the real line feed after them ends
    // the entry.
    EXPECT_TRUE(Has(r.err, " #Modem<-: +v\\r\\n\n")) << r.err;
    EXPECT_TRUE(Has(r.err, " #Modem<-: CABLE DISCONNECT\\r\\n\n")) << r.err;
}

TEST(CliSession, InfoThroughTheModem) {
    // The typepan value yields both the flash and the server name mode below. Build 75 gives no
    // hardware-variant and no imei line.
    TSimProcess sim({"--modem", "--dial-delay", "200", "--build", "75", "--typepan", "0230"});
    const auto r = Cli({"--port", sim.path, "--phone", "+79001234567", "info"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "link: gsm\n"
              "version: REV 07.600.075\n"
              "shell: 600\n"
              "build: 75\n"
              "flash: M45PE16\n"
              "server-name-mode: 0\n"
              "mode: 1\n"
              "sleep: 00\n");
}

TEST(CliSession, SendPrintsTheValueInBothLinkKinds) {
    for (bool modem : {false, true}) {
        SCOPED_TRACE(modem ? "gsm" : "cable");
        Args simArgs{"--set", "object=1234", "--dial-delay", "200"};
        Args cliArgs;
        if (modem) {
            simArgs.push_back("--modem");
            cliArgs = {"--phone", "555"};
        }
        TSimProcess sim(simArgs);
        Args ok{"--port", sim.path};
        ok.insert(ok.end(), cliArgs.begin(), cliArgs.end());
        // Copied before the command is added, so both runs share the port and phone arguments and
        // differ only in what they send.
        Args refused = ok;
        ok.insert(ok.end(), {"send", "object"});
        refused.insert(refused.end(), {"send", "nosuchcommand"});
        auto r = Cli(ok);
        EXPECT_EQ(r.code, 0) << r.err;
        // The bare value and a line feed, with no label, so a script can use it directly.
        EXPECT_EQ(r.out, "1234\n");
        r = Cli(refused);
        // A command the unit does not accept ends with 1, and the output stays empty.
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliSession, FailedConnectionsAndTheirExitCodes) {
    struct Case {
        Args sim;
        Args cli;
        // The table expects 1 when the unit or the network turns the session down, 3 when the line
        // fails, as with a busy number, and 2 for an argument refused by t3cli.
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--unit-version", "REV 07.499.100"}, {"info"}, 1, "Неверная версия устройства"},
        {{"--unit-version", "REV 07.700.010"}, {"info"}, 1, "Несовместимая оболочка"},
        {{"--unit-version", "REV 07.600.08x"}, {"info"}, 1, "Ошибка при подключении!"},
        {{"--modem", "--dial", "busy"},
         {"--phone", "555", "info"},
         3,
         "ОШИБКА! Линия занята(BUSY)!"},
        {{"--modem", "--creg", "searching"},
         {"--phone", "555", "--reg-timeout", "1", "info"},
         1,
         "no registration within 1 s"},
        {{}, {"send", "line\r\nv"}, 2, "control characters"},
    };
    std::vector<std::thread> runs;
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    std::vector<TCliResult> results(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index is captured by value because the loop moves on while the thread runs. The
        // references stay valid since all threads are joined below.
        runs.emplace_back([&, i] {
            try {
                TSimProcess sim(cases[i].sim);
                Args args{"--port", sim.path};
                args.insert(args.end(), cases[i].cli.begin(), cases[i].cli.end());
                results[i] = Cli(args);
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the whole test program. It is turned
                // into code -1, which no case expects, with its text kept for the report.
                results[i] = {-1, "", e.what()};
            }
        });
    }
    for (auto& t : runs)
        t.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].err);
        EXPECT_EQ(results[i].code, cases[i].code) << results[i].err;
        EXPECT_TRUE(Has(results[i].err, cases[i].err)) << results[i].err;
        EXPECT_EQ(results[i].out, "");
    }
}

TEST(CliSession, UnopenablePortIsALineFailure) {
    // No simulator is needed, as the path does not exist. The code is the same 3 as for a busy
    // line.
    const auto r = Cli({"--port", "/nonexistent/tty", "info"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.err, "Ошибка при открытии Com порта! ")) << r.err;
}

TEST(CliSession, CtrlCDuringAGsmSessionHangsTheModemUp) {
    t3sim::Options options;
    options.modem = true;
    options.dialDelayMs = 200;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    // The query hangs in a slow answer while the call is up.
    ASSERT_TRUE(sim.AddFault("slow:20000@cmd:object"));
    TProcess cli(T3CLI_PATH, {"--port", sim.DevicePath(), "--phone", "555", "send", "object"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool asked = false;
    // Waits until the unit has received the query, so the signal lands in the middle of an
    // exchange and not during dialling. The deadline keeps a stuck run from looping forever.
    while (!asked && std::chrono::steady_clock::now() < end) {
        cli.Pump(50);
        for (const auto& l : sim.Lines())
            if (l == "+object")
                asked = true;
    }
    ASSERT_TRUE(asked);
    EXPECT_TRUE(sim.Modem().offHook);
    cli.Signal(SIGINT);
    // 130 is 128 plus 2, the number of SIGINT, as a shell reports a command ended by Ctrl+C.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(20)), 130) << cli.err;
    EXPECT_FALSE(sim.Modem().offHook);
    const auto lines = sim.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "ATZ");
}

TEST(CliSession, AReaderThatGoesAwayEndsTheCommandAndTheCallIsStillHungUp) {
    // t3cli --phone N history --back 3 | head -1
    t3sim::Options options;
    options.modem = true;
    options.dialDelayMs = 200;
    options.latencyMs = 2;
    // Enough records that output is still to come when the reader leaves after the first line.
    options.history = 300;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    TProcess cli(T3CLI_PATH,
                 {"--port", sim.DevicePath(), "--phone", "555", "history", "--back", "3"});
    ASSERT_TRUE(cli.PumpUntil([&] { return Has(cli.out, "\n"); }, std::chrono::seconds(40)))
        << cli.err;
    cli.CloseOut();
    // 141 is 128 plus 13, the number of SIGPIPE.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(40)), 141) << cli.err;
    EXPECT_FALSE(sim.Modem().offHook);
    const auto lines = sim.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "ATZ");
    // Only the last three characters are compared, because the escape "+++" may stand in front of
    // ATH on the same line.
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].size() - 3), "ATH");
}

TEST(CliSession, AHangUpSignalClosesTheCableSession) {
    t3sim::Simulator sim(t3sim::Options{});
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(sim.AddFault("slow:20000@cmd:object"));
    TProcess cli(T3CLI_PATH, {"--port", sim.DevicePath(), "send", "object"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool asked = false;
    while (!asked && std::chrono::steady_clock::now() < end) {
        cli.Pump(50);
        for (const auto& l : sim.Lines())
            if (l == "+object")
                asked = true;
    }
    ASSERT_TRUE(asked);
    // Checked before the signal, so that the false further down proves a close and not a session
    // that never began.
    EXPECT_TRUE(sim.CableSession());
    cli.Signal(SIGHUP);
    // 129 is 128 plus 1, the number of SIGHUP.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(20)), 129) << cli.err;
    EXPECT_FALSE(sim.CableSession());
    EXPECT_EQ(sim.Lines().back(), "CABLE DISCONNECT");
}
