// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli fleet as a process against in-process stand-ins: eight units on a
// bench of cables written at once with three of them failing each its own
// way and a resume that does only those three; a pool of four modems
// working through twelve numbers, some busy and some not answering; Ctrl+C
// closing every session; the per-unit files named by IMEI; the command
// lines refused before anything starts; and two runs sharing one list in a
// PostgreSQL server, one of them killed midway.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "fleet/FleetReport.h"
#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/PgServer.h"

using namespace t3proc;

namespace {

// A file that can't be opened reads as an empty string, so a missing output shows up as a failed
// content check and not as an error here. Binary mode keeps CRLF and every other byte as written.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement and a process started on the next line sees the whole text.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Thirteen fixed digits and two from 10 + n make the 15 of an IMEI: n = 0 gives 356938035643810, n
// = 9 gives 356938035643819. An n above 89 would add a sixteenth digit. The IMEI that the modem
// units answer with in these tests ends in 09, so no cable unit shares it.
std::string Imei(int n) {
    return "3569380356438" + std::to_string(10 + n);
}

// Holds one temporary directory per test, with the device links, input files, reports and output
// folders in it. The helpers start simulated units there and read back what t3cli left. Units
// belong to the test body, so they are destroyed before the directory is.
class FleetRuns : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    // A unit on a cable, reached through the link dir/ttyN (which a
    // closed line keeps pointing at the fresh pty).
    std::unique_ptr<t3sim::Simulator> CableUnit(
        int n, const std::function<void(t3sim::Options&)>& tweak = {}) {
        t3sim::Options o;
        o.latencyMs = 2;
        o.imei = Imei(n);
        o.linkPath = Path("tty" + std::to_string(n));
        // Runs after the defaults are set, so a test can override any of them, the link and IMEI
        // included.
        if (tweak)
            tweak(o);
        auto sim = std::make_unique<t3sim::Simulator>(o);
        std::string error;
        // EXPECT and not ASSERT, because a function that returns a value can't use the fatal form.
        // A unit that failed to start is still handed back, with the failure recorded.
        EXPECT_TRUE(sim->Start(&error)) << error;
        return sim;
    }

    // Sets no IMEI, so all units made here answer with the simulator's default one. The test of
    // two numbers reaching the same IMEI depends on that.
    std::unique_ptr<t3sim::Simulator> ModemUnit(const std::string& name,
                                                const std::vector<std::string>& faults = {},
                                                int latencyMs = 2) {
        t3sim::Options o;
        o.modem = true;
        o.latencyMs = latencyMs;
        o.dialDelayMs = 50;
        o.linkPath = Path(name);
        o.faults = faults;
        auto sim = std::make_unique<t3sim::Simulator>(o);
        std::string error;
        EXPECT_TRUE(sim->Start(&error)) << error;
        return sim;
    }

    // An unreadable report is recorded as a failure and the rows read so far are returned, so
    // callers check the row count before they look at single rows.
    std::vector<TUnitOutcome> Report(const std::string& name) {
        std::vector<TUnitOutcome> rows;
        std::string error;
        EXPECT_TRUE(ReadReport(Path(name), rows, error)) << error;
        return rows;
    }

    // A row with a phone is found by its number alone; the line counts only when the phone is
    // empty. So a cable unit is looked up by its tty path, while a modem's path finds no row of a
    // call. The result refers into rows, which has to outlive it.
    const TUnitOutcome& RowOf(const std::vector<TUnitOutcome>& rows, const std::string& key) {
        for (const auto& r : rows)
            if (r.phone == key || (r.phone.empty() && r.line == key))
                return r;
        // Static because the function returns a reference: the caller can go on comparing fields
        // of an empty outcome after the failure is recorded.
        static TUnitOutcome none;
        ADD_FAILURE() << "no row for " << key;
        return none;
    }

    // Modems on dir/NAME0, dir/NAME1, ...; their paths joined for --modems.
    std::string Modems(std::vector<std::unique_ptr<t3sim::Simulator>>& modems,
                       const std::string& name, int count, int latencyMs = 2) {
        // With name "a" and count 2 this gives "dir/a0,dir/a1". Numbering starts at 0 on each
        // call, so two groups in one test need different names. The simulators are appended to the
        // caller's vector, which must live as long as a run uses the ports.
        std::string ports;
        for (int m = 0; m < count; ++m) {
            const std::string path = name + std::to_string(m);
            modems.push_back(ModemUnit(path, {}, latencyMs));
            ports += (m ? "," : "") + Path(path);
        }
        return ports;
    }

    // The shared list as the registry holds it: state and times taken by number.
    std::map<std::string, std::pair<std::string, int>> ListStatus(const std::string& url,
                                                                  const std::string& name) {
        // Asks through a t3cli process of its own, so the answer is what another machine would be
        // told, not the state of a run still in memory.
        const auto r =
            Cli({"--registry", url, "--json", "fleet", "--shared-list", name, "--status"});
        EXPECT_EQ(r.code, 0) << r.err;
        std::map<std::string, std::pair<std::string, int>> out;
        // The false turns off exceptions: output that isn't JSON comes back as a discarded value
        // and leads to an empty map, which the callers' checks then report.
        const auto doc = nlohmann::json::parse(r.out, nullptr, false);
        if (doc.is_discarded() || !doc.contains("units"))
            return out;
        for (const auto& u : doc["units"])
            out[u["key"]] = {u["state"], u["attempts"]};
        return out;
    }

    QTemporaryDir dir_;
};

// Two digits are filled in, so 1 gives +79000000001 and 10 gives +79000000010. Keep n within 0 to
// 99, or the number grows by a digit.
std::string Number(int n) {
    return "+790000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// Runs the same write twice. The first run shows that a failing unit doesn't stop its neighbours
// and that each failure has its own exit code and reason; the second takes its units from the
// first one's report and is checked by counting connections.
TEST_F(FleetRuns, EightUnitsWrittenAtOnceThreeFailTheirOwnWayAndAResumeDoesOnlyThose) {
    // The file to write: the settings of a first unit, with a new object
    // number and access point.
    {
        // Lives only in this block and uses tty9, which the tty[0-7] pattern below doesn't match,
        // so the model unit can't become a ninth unit of the run.
        auto model = CableUnit(9);
        const auto r =
            Cli({"--port", model->DevicePath(), "read", "all", "--out", Path("fleet.ini")});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    std::string ini = ReadText(Path("fleet.ini"));
    // The lengths 10 and 22 are those of the searched texts, "etObjNum=1" and
    // "etAccessPoint=internet". If the simulator's defaults change, find returns npos and replace
    // throws, so the test can't go on with an unedited file.
    ini.replace(ini.find("etObjNum=1"), 10, "etObjNum=77");
    ini.replace(ini.find("etAccessPoint=internet"), 22, "etAccessPoint=fleet.apn");
    WriteText(Path("fleet.ini"), ini);

    constexpr int kSilent = 2, kClosed = 5, kRefusing = 7;
    std::vector<std::unique_ptr<t3sim::Simulator>> units;
    for (int n = 0; n < 8; ++n) {
        // The lambda takes n by reference, which is sound because CableUnit calls it before
        // returning and doesn't keep it.
        units.push_back(CableUnit(n, [&](t3sim::Options& o) {
            // Strikes at the first command of a session, before the IMEI can be asked. That is why
            // this unit's row below has neither an IMEI nor a backup.
            if (n == kSilent)
                o.faults = {"silence@cmd:CABLE*"};
            if (n == kClosed)  // the line goes in the middle of the GPRS page's write
                o.faults = {"close@cmd:GAPNfleet"};
            if (n == kRefusing)  // takes the object number and keeps its own
                o.frozen = {"object"};
        }));
    }
    // Shared by both runs, so the resumed one differs only in where its units come from and where
    // it reports.
    const Args write{"write", "all", "--in", Path("fleet.ini"), "--backup-dir", Path("backups")};
    Args first{"fleet", "--ports-glob", Path("tty[0-7]"), "--report", Path("run.csv")};
    first.insert(first.end(), write.begin(), write.end());
    const auto run = Cli(first);
    // The exit code of the run as a whole when units failed. It isn't taken from a unit: here they
    // end with 1, 3 and 4, and in the modem pool test all failed units have 3 while the run still
    // gives 4.
    EXPECT_EQ(run.code, 4) << run.out << run.err;

    const auto rows = Report("run.csv");
    // Fatal, since a wrong number of rows would make the checks by unit below misleading.
    ASSERT_EQ(rows.size(), 8u);
    for (int n = 0; n < 8; ++n) {
        const TUnitOutcome& r = RowOf(rows, Path("tty" + std::to_string(n)));
        SCOPED_TRACE("unit " + std::to_string(n) + ": " + r.reason);
        if (n == kSilent) {
            EXPECT_EQ(r.result, TUnitResult::Failed);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.imei.empty());
            EXPECT_TRUE(Has(r.reason, "CABLE CONNECT"));
            EXPECT_TRUE(r.files.empty());
            continue;
        }
        // The closed and the refusing unit get this far too: both were identified and backed up
        // before the write went wrong, so their rows carry an IMEI and one file.
        EXPECT_EQ(r.imei, Imei(n));
        ASSERT_EQ(r.files.size(), 1u);  // the backup of what the unit held
        // Only the start of the name is checked, the folder and the IMEI with an underscore; what
        // follows isn't fixed by this test.
        EXPECT_TRUE(Has(r.files[0], Path("backups/") + Imei(n) + "_"));
        EXPECT_EQ(access(r.files[0].c_str(), R_OK), 0);
        if (n == kClosed) {
            EXPECT_EQ(r.result, TUnitResult::Failed);
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_FALSE(r.reason.empty());
        } else if (n == kRefusing) {
            EXPECT_EQ(r.result, TUnitResult::Failed);
            // The write itself went through, but the value read back is still the old one. The
            // reason names the field as the settings file does, formCommon.etObjNum, and not by
            // the unit's own parameter "object".
            EXPECT_EQ(r.exitCode, 4);
            EXPECT_TRUE(Has(r.reason, "read back otherwise: formCommon.etObjNum"));
        } else {
            EXPECT_EQ(r.result, TUnitResult::Ok);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.reason.empty());
            // The file says 77 and the unit stores four digits, so the number is padded on the
            // way.
            EXPECT_EQ(units[n]->Param("object"), "0077");
            EXPECT_EQ(units[n]->Param("GAPN"), "fleet.apn");
        }
    }
    EXPECT_TRUE(Has(run.out, "8 units: 5 ok, 3 failed"));
    // The line closed on the very command that sets the access point, so the unit must not have
    // taken it.
    EXPECT_NE(units[kClosed]->Param("GAPN"), "fleet.apn");
    EXPECT_EQ(units[kRefusing]->Param("object"), "0001");

    // The three put right: the silent unit speaks, the closed line is back,
    // the refusing unit replaced by one that keeps what it is given.
    units[kSilent]->ClearFaults();
    // The old unit is destroyed first on purpose. With a plain assignment the new one would be
    // started while the old one still had the link tty7.
    units[kRefusing].reset();
    units[kRefusing] = CableUnit(kRefusing);
    // Taken after the replacement, because the new unit starts a count of its own. From here a
    // higher count can only come from the resumed run.
    std::map<int, int> connections;
    for (int n = 0; n < 8; ++n)
        connections[n] = units[n]->Connections();
    // No ports are given: the lines come out of run.csv. The new report is JSON, so both report
    // formats are read back in this test.
    Args again{"fleet", "--resume", Path("run.csv"), "--report", Path("resumed.json")};
    again.insert(again.end(), write.begin(), write.end());
    const auto resumed = Cli(again);
    EXPECT_EQ(resumed.code, 0) << resumed.out << resumed.err;
    for (int n = 0; n < 8; ++n) {
        const bool redone = n == kSilent || n == kClosed || n == kRefusing;
        // Checks both ways: the three failed units must have been connected to again, and the five
        // good ones must not.
        EXPECT_EQ(units[n]->Connections() > connections[n], redone) << "unit " << n;
        EXPECT_EQ(units[n]->Param("object"), "0077") << "unit " << n;
        EXPECT_EQ(units[n]->Param("GAPN"), "fleet.apn") << "unit " << n;
    }
    const auto all = Report("resumed.json");
    ASSERT_EQ(all.size(), 8u);  // the earlier run's good units stay in the report
    for (const auto& r : all)
        EXPECT_EQ(r.result, TUnitResult::Ok) << r.line << ": " << r.reason;
    EXPECT_TRUE(Has(resumed.out, "8 units: 8 ok, 0 failed"));
}

// Which modem gets which number is left to the run, so the checks add up calls over the whole pool
// and fix only the totals per number.
TEST_F(FleetRuns, FourModemsCallTwelveNumbersEachDoneOnceBusyAndSilentOnesCalledAgain) {
    // Numbers 2, 5, 8 and 11 of 0 to 11, which leaves eight that can be reached.
    const std::map<std::string, t3sim::DialOutcome> trouble = {
        {"+79000000002", t3sim::DialOutcome::Busy},
        {"+79000000005", t3sim::DialOutcome::Busy},
        {"+79000000008", t3sim::DialOutcome::NoAnswer},
        {"+79000000011", t3sim::DialOutcome::NoAnswer},
    };
    // The list is written the way people write it, with a comment line, spaces and dashes: "+7 900
    // 000-00-07" has to come out as +79000000007, the form in which the rows and the modems'
    // dialled numbers are looked up below.
    std::string list = "# the depot's units\n";
    for (int n = 0; n < 12; ++n)
        list += "+7 900 000-00-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\n";
    WriteText(Path("phones.txt"), list);
    std::vector<std::unique_ptr<t3sim::Simulator>> modems;
    std::string ports;
    for (int m = 0; m < 4; ++m) {
        t3sim::Options o;
        o.modem = true;
        o.latencyMs = 2;
        o.dialDelayMs = 50;
        o.linkPath = Path("modem" + std::to_string(m));
        // Every modem gets the same outcomes, so a number is busy or silent whichever modem calls
        // it.
        o.dialTo.assign(trouble.begin(), trouble.end());
        if (m == 1)  // a call on this modem is lost as it connects, once
            o.faults = {"drop@cmd:typepan"};
        modems.push_back(std::make_unique<t3sim::Simulator>(o));
        ASSERT_TRUE(modems.back()->Start());
        ports += (m ? "," : "") + o.linkPath;
    }
    const auto run = Cli({"fleet", "--modems", ports, "--phones", Path("phones.txt"), "--redial",
                          "1", "--report", Path("pool.json"), "info"});
    EXPECT_EQ(run.code, 4) << run.out << run.err;

    const auto rows = Report("pool.json");
    ASSERT_EQ(rows.size(), 12u);
    // Summed over all modems, because the second call to a number may go out through another modem
    // than the first.
    std::map<std::string, int> dials;
    for (const auto& m : modems)
        for (const auto& n : m->Modem().numbers)
            ++dials[n];
    int redialled = 0;
    for (int n = 0; n < 12; ++n) {
        const std::string number =
            "+790000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        const TUnitOutcome& r = RowOf(rows, number);
        SCOPED_TRACE(number + ": " + r.reason);
        // The line is the modem that made the call. Only the common part of the path is checked,
        // as the division of the numbers isn't fixed.
        EXPECT_TRUE(Has(r.line, Path("modem")));
        if (const auto t = trouble.find(number); t != trouble.end()) {
            EXPECT_EQ(r.result, TUnitResult::Failed);
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_TRUE(
                Has(r.reason, t->second == t3sim::DialOutcome::Busy ? "BUSY" : "NO ANSWER"));
            EXPECT_TRUE(Has(r.reason, "(2 calls)"));
            EXPECT_EQ(dials[number], 2);  // the call and the one redial
            continue;
        }
        EXPECT_EQ(r.result, TUnitResult::Ok);
        EXPECT_EQ(r.imei, "356938035643809");
        // Done once: called once, or twice when its first call was the one lost.
        EXPECT_GE(dials[number], 1);
        EXPECT_LE(dials[number], 2);
        // Adds 0 for a number called once and 1 for one called twice. The single lost call on the
        // second modem must therefore bring the total to exactly 1, whichever number it hit.
        redialled += dials[number] - 1;
    }
    EXPECT_EQ(redialled, 1);
    for (const auto& m : modems)
        EXPECT_FALSE(m->Modem().offHook);  // every call hung up
}

TEST_F(FleetRuns, CtrlCClosesEverySessionAndReportsWhatWasDone) {
    // Slow units, so that the read is still going when Ctrl+C comes.
    auto slow = [](t3sim::Options& o) { o.latencyMs = 400; };
    auto a = CableUnit(0, slow);
    auto b = CableUnit(1, slow);
    auto m = ModemUnit("modem0", {}, 400);
    WriteText(Path("phones.txt"), "+79001234567\n");
    TProcess fleet(T3CLI_PATH,
                   {"fleet", "--ports", Path("tty0") + "," + Path("tty1"), "--modems",
                    Path("modem0"), "--phones", Path("phones.txt"), "--report", Path("stopped.csv"),
                    "--events", "read", "all", "--out", Path("out")});
    // Counts the "connected" events in all the output so far. Moving on by one after each match
    // keeps the search from finding the same place again.
    auto connected = [&] {
        std::size_t n = 0;
        for (std::size_t at = 0;
             (at = fleet.out.find("\"text\":\"connected", at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    // The signal has to wait for all three sessions, two cables and one call; sent earlier, it
    // would leave some of them with nothing to close.
    ASSERT_TRUE(fleet.PumpUntil([&] { return connected() == 3; }, std::chrono::seconds(90)))
        << fleet.out << fleet.err;
    // Shows that the sessions are open before the signal, so that the opposite checks after it
    // prove they were closed.
    EXPECT_TRUE(a->CableSession());
    EXPECT_TRUE(m->Modem().dataMode);
    fleet.Signal(SIGINT);
    // 130 is 128 + 2, the usual shell code for a process ended by SIGINT, and the rows below carry
    // it for each unit as well.
    EXPECT_EQ(fleet.Wait(std::chrono::seconds(90)), 130) << fleet.err;
    EXPECT_FALSE(a->CableSession());  // "CABLE DISCONNECT" went to each cable
    EXPECT_FALSE(b->CableSession());
    EXPECT_FALSE(m->Modem().offHook);  // and the call was hung up
    const auto rows = Report("stopped.csv");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, TUnitResult::Interrupted) << r.line;
        EXPECT_EQ(r.exitCode, 130) << r.line;
    }
    EXPECT_TRUE(Has(fleet.out, "\"event\":\"finished\",\"exit\":130"));
}

TEST_F(FleetRuns, EachUnitGetsItsFileNamedByItsImei) {
    // Each command runs over the same two units. The extension and a text from the file's content
    // show that the format reached the file and not just its name.
    const struct {
        Args command;
        const char* extension;
        const char* holds;
    } cases[] = {
        {{"read", "all"}, ".ini", "[formCommon]"},
        {{"history", "--all", "--format", "gpx"}, ".gpx", "<gpx"},
    };
    // Gives the units records to export, so that the history command has something to write.
    auto track = [](t3sim::Options& o) { o.history = 40; };
    auto a = CableUnit(0, track);
    auto b = CableUnit(1, track);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[0]);
        const std::string out = Path(std::string("out-") + c.command[0]);
        // The output folder is passed as a directory that doesn't exist yet, and --json stands
        // before the fleet command as a global option.
        Args args{"--json", "fleet", "--ports", Path("tty0") + "," + Path("tty1")};
        args.insert(args.end(), c.command.begin(), c.command.end());
        args.insert(args.end(), {"--out", out});
        const auto run = Cli(args);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const auto doc = nlohmann::json::parse(run.out);
        ASSERT_EQ(doc["units"].size(), 2u);
        for (int n = 0; n < 2; ++n) {
            const std::string file = out + "/" + Imei(n) + c.extension;
            // Unit n of the JSON is compared with Imei(n), so the result must keep the order of
            // --ports, however the two sessions finish. For n = 0 the file is
            // out-read/356938035643810.ini.
            EXPECT_EQ(doc["units"][n]["files"], nlohmann::json::array({file}));
            EXPECT_TRUE(Has(ReadText(file), c.holds)) << file;
        }
        // Nothing else is left in the folder: no scratch of the lines.
        EXPECT_EQ(QDir(QString::fromStdString(out))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  2);
    }
    // Only the owner may read or write the file; the mask drops the file type bits from the mode.
    struct stat st {};
    ASSERT_EQ(stat((Path("out-read/") + Imei(0) + ".ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the GPRS passwords
}

TEST_F(FleetRuns, TwoNumbersThatReachTheSameImeiKeepAFileEach) {
    // One unit listed under two numbers (or two stand-ins answering alike):
    // the second file must not take the place of the first.
    auto m0 = ModemUnit("modem0");
    auto m1 = ModemUnit("modem1");
    WriteText(Path("phones.txt"), "+79000000001\n+79000000002\n");
    const auto run = Cli({"--json", "fleet", "--modems", Path("modem0") + "," + Path("modem1"),
                          "--phones", Path("phones.txt"), "read", "common", "--out", Path("out")});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // A set, so two units that reported the same path would collapse into one entry and fail the
    // count of 2.
    std::set<std::string> files;
    const auto doc = nlohmann::json::parse(run.out);
    for (const auto& u : doc["units"])
        for (const auto& f : u["files"])
            files.insert(f.get<std::string>());
    ASSERT_EQ(files.size(), 2u) << run.out;
    for (const auto& f : files)
        EXPECT_TRUE(Has(ReadText(f), "[formCommon]")) << f;
    // One of the two must have the plain IMEI name. The other's name is left open, as is which
    // number comes first.
    EXPECT_TRUE(files.count(Path("out/356938035643809.ini"))) << run.out;
}

TEST_F(FleetRuns, MistakesInTheCommandLineAreRefusedBeforeAnythingStarts) {
    WriteText(Path("phones.txt"), "+79001234567\n");
    WriteText(Path("bad-phones.txt"), "+79001234567\n+7900;ATH\n");
    // One row that succeeded, with neither IMEI nor phone and with CRLF line ends. It serves the
    // refused mix of --resume with --ports and, at the end, the resume that has no unit left.
    WriteText(Path("report.csv"), "imei,line,phone,result\r\n,/dev/x,,ok\r\n");
    auto a = CableUnit(0);
    const std::string tty = Path("tty0");
    // Each case pairs a command line with a piece of the message expected on stderr. The piece is
    // there to show that the line was refused for its own mistake and not for another one.
    const struct {
        Args args;
        const char* says;
    } cases[] = {
        {{"fleet", "info"}, "needs its lines"},
        {{"fleet", "--ports", tty}, "needs a COMMAND"},
        {{"fleet", "--ports", tty, "erase-history", "--yes"}, "no command 'erase-history'"},
        {{"fleet", "--ports", tty + "," + tty, "info"}, "named twice"},
        {{"fleet", "--ports-glob", Path("none*"), "info"}, "no serial port matches"},
        {{"fleet", "--modems", tty, "info"}, "go together"},
        {{"fleet", "--modems", tty, "--phones", Path("bad-phones.txt"), "info"}, "line 2"},
        {{"fleet", "--ports", tty, "--report", Path("r.txt"), "info"}, "FILE.csv or FILE.json"},
        {{"fleet", "--ports", tty, "read", "all"}, "needs --out DIR"},
        {{"fleet", "--ports", tty, "write", "all"}, "needs --in FILE"},
        {{"fleet", "--ports", tty, "flash"}, "give --yes"},
        {{"fleet", "--ports", tty, "history", "--all", "--out", Path("h"), "--format", "xls"},
         "--format"},
        {{"fleet", "--resume", Path("report.csv"), "--ports", tty, "info"}, "from REPORT"},
        {{"--port", tty, "fleet", "--ports", tty, "info"}, "not --port"},
        {{"--json", "fleet", "--ports", tty, "--events", "info"}, "give one"},
        {{"fleet", "--ports", tty, "--lease", "5", "info"}, "go with --shared-list"},
    };
    for (const auto& c : cases) {
        const auto r = Cli(c.args);
        // 2 is the exit code for a command line that can't be used, distinct from the codes of
        // units that failed.
        EXPECT_EQ(r.code, 2) << c.args.back() << ": " << r.err;
        EXPECT_TRUE(Has(r.err, c.says)) << c.says << ": " << r.err;
    }
    // Most cases name this unit's real port, so a count of 0 proves that the refusals came before
    // the port was used.
    EXPECT_EQ(a->Connections(), 0);
    // A report whose every unit succeeded leaves nothing to resume.
    const auto r = Cli({"fleet", "--resume", Path("report.csv"), "info"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "nothing to resume"));
}

// The proof that no unit is done twice needs two sources: the reports say who claims a unit, the
// modems say which numbers were really called.
TEST_F(FleetRuns, TwoRunsSharingOneListInPostgresDoEachUnitExactlyOnce) {
    TPgServer pg;
    ASSERT_TRUE(pg.Ready()) << pg.Error().toStdString();
    const std::string url = pg.Url().toStdString();
    std::string list;
    for (int n = 0; n < 10; ++n)
        list += Number(n) + "\n";
    WriteText(Path("phones.txt"), list);
    std::vector<std::unique_ptr<t3sim::Simulator>> modems;
    // The paths a0, a1 and b0, b1 tell the machines apart later, when a row's line shows whose
    // modem made the call. One vector owns all four simulators.
    const std::string here = Modems(modems, "a", 2), there = Modems(modems, "b", 2);
    // Both machines run the same command with their own modems, at once: one
    // makes the list, the other joins it.
    auto run = [&](const std::string& ports, const std::string& report) {
        return std::make_unique<TProcess>(
            T3CLI_PATH,
            Args{"--registry", url, "fleet", "--shared-list", "depot", "--modems", ports,
                 "--phones", Path("phones.txt"), "--report", Path(report), "info"});
    };
    // Both processes must be started before the first Wait; waiting for one in between would let
    // it do the whole list alone.
    auto a = run(here, "a.json");
    auto b = run(there, "b.json");
    EXPECT_EQ(a->Wait(std::chrono::seconds(120)), 0) << a->out << a->err;
    EXPECT_EQ(b->Wait(std::chrono::seconds(120)), 0) << b->out << b->err;

    std::map<std::string, int> reported, dials;
    for (const char* report : {"a.json", "b.json"})
        for (const auto& r : Report(report)) {
            ++reported[r.phone];
            EXPECT_EQ(r.result, TUnitResult::Ok) << r.phone << ": " << r.reason;
            // The report is compared as a std::string, by content; two char pointers would be
            // compared by address.
            EXPECT_TRUE(Has(r.line, Path(report == std::string("a.json") ? "a" : "b")));
        }
    for (const auto& m : modems)
        for (const auto& n : m->Modem().numbers)
            ++dials[n];
    for (int n = 0; n < 10; ++n) {
        // A number missing from the map reads as 0 and fails here. The lookup also inserts it, so
        // the size check below is what catches a number that isn't on the list.
        EXPECT_EQ(reported[Number(n)], 1) << Number(n);  // in one machine's report only
        EXPECT_EQ(dials[Number(n)], 1) << Number(n);     // and called once
    }
    EXPECT_EQ(reported.size(), 10u);
    EXPECT_FALSE(Report("a.json").empty());  // both machines had their share
    EXPECT_FALSE(Report("b.json").empty());
    // The summary speaks of the whole list and not of this machine's share, so the first run may
    // end only when the other's units are done too.
    EXPECT_TRUE(Has(a->out, "shared list depot: 10 units: 10 done, 0 failed")) << a->out;
    const auto status = ListStatus(url, "depot");
    ASSERT_EQ(status.size(), 10u);
    for (const auto& [number, st] : status) {
        EXPECT_EQ(st.first, "done") << number;
        // One attempt per unit in the registry, in agreement with the one call counted on the
        // modems.
        EXPECT_EQ(st.second, 1) << number;
    }

    // A machine joining later, without the file, finds nothing left to do.
    const auto late = Cli({"--registry", url, "fleet", "--shared-list", "depot", "--modems", here,
                           "--report", Path("late.json"), "info"});
    EXPECT_EQ(late.code, 0) << late.err;
    // The report has to be written even with no rows in it: Report would record a failure for a
    // file it can't read.
    EXPECT_TRUE(Report("late.json").empty());
    // Another file under the same name is refused, and so is a list on SQLite.
    WriteText(Path("other.txt"), "+79001234567\n");
    const auto other = Cli({"--registry", url, "fleet", "--shared-list", "depot", "--modems", here,
                            "--phones", Path("other.txt"), "info"});
    EXPECT_EQ(other.code, 2);
    EXPECT_TRUE(Has(other.err, "other units")) << other.err;
    const auto sqlite = Cli({"--registry", "sqlite:" + Path("r.sqlite"), "fleet", "--shared-list",
                             "depot", "--modems", here, "--phones", Path("phones.txt"), "info"});
    EXPECT_EQ(sqlite.code, 2);
    EXPECT_TRUE(Has(sqlite.err, "needs a PostgreSQL registry")) << sqlite.err;
    for (const auto& m : modems)
        EXPECT_EQ(m->Modem().offHook, false);
}

TEST_F(FleetRuns, ARunKilledMidwayLeavesItsUnitToTheOtherRunOnceItsLeaseRunsOut) {
    TPgServer pg;
    ASSERT_TRUE(pg.Ready()) << pg.Error().toStdString();
    const std::string url = pg.Url().toStdString();
    WriteText(Path("phones.txt"), Number(1) + "\n" + Number(2) + "\n" + Number(3) + "\n");
    std::vector<std::unique_ptr<t3sim::Simulator>> slow, fast;
    // The slow unit belongs to the run that gets killed, so that the kill lands in the middle of
    // its work. The other has the usual short delay.
    const std::string here = Modems(slow, "a", 1, 400), there = Modems(fast, "b", 1);
    // Both runs use the same list and the same short lease, so the second needn't wait long for
    // the unit left behind.
    const Args shared{"--registry", url, "fleet", "--shared-list", "depot", "--lease", "3"};

    // The first machine makes the list and is killed while it works on a unit.
    Args first = shared;
    first.insert(first.end(),
                 {"--modems", here, "--phones", Path("phones.txt"), "--events", "info"});
    TProcess a(T3CLI_PATH, first);
    // Waits until a unit is really connected: by then it has been taken from the list and its
    // number is in the modem's record.
    ASSERT_TRUE(
        a.PumpUntil([&] { return Has(a.out, "\"text\":\"connected"); }, std::chrono::seconds(90)))
        << a.out << a.err;
    ASSERT_FALSE(slow[0]->Modem().numbers.empty());
    // With one modem the first run works on one unit at a time, so the first number dialled is the
    // one it holds.
    const std::string held = slow[0]->Modem().numbers.front();
    a.Signal(SIGKILL);
    // SIGKILL can't be caught, so the process has no chance to hang up or to give the unit back.
    // Its code is 128 + 9 = 137.
    EXPECT_EQ(a.Wait(std::chrono::seconds(30)), 128 + SIGKILL);
    auto status = ListStatus(url, "depot");
    EXPECT_EQ(status[held].first, "taken");  // and it stays so until the lease runs out

    // The second joins without the file: it does the others, then the one
    // the first machine left.
    Args second = shared;
    // Neither a phone file nor the number held is passed on: the second run learns both from the
    // registry.
    second.insert(second.end(), {"--modems", there, "--report", Path("b.json"), "info"});
    const auto b = Cli(second);
    EXPECT_EQ(b.code, 0) << b.out << b.err;
    const auto rows = Report("b.json");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, TUnitResult::Ok) << r.phone << ": " << r.reason;
        // An exact match is possible because the second run has a single modem, so the joined list
        // is that one path.
        EXPECT_EQ(r.line, there);
    }
    // Counts the second run's calls only. The call that the killed run made to the held number is
    // on the other modem and isn't included.
    std::map<std::string, int> dials;
    for (const auto& n : fast[0]->Modem().numbers)
        ++dials[n];
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(dials[Number(n)], 1) << Number(n);
    status = ListStatus(url, "depot");
    ASSERT_EQ(status.size(), 3u);
    for (const auto& [number, st] : status) {
        EXPECT_EQ(st.first, "done") << number;
        // The held unit was taken twice, by the killed run and by the one that finished it; the
        // other two were taken once.
        EXPECT_EQ(st.second, number == held ? 2 : 1) << number;
    }
}

}  // namespace
