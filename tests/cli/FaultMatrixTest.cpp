// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli against the stand-in with its faults: one row per command, link kind
// and fault. Every row checks that the run
//   - ends within its time limit, with a non-zero exit and a message that
//     names the failure;
//   - still ended the session while the line was there: "CABLE DISCONNECT"
//     on the cable, "ATH" to the modem;
//   - left the file it was given as it was (or a whole, good copy);
//   - printed no value the unit does not hold: every value line is one that
//     the same command shows against the same unit without the fault.
// The stand-in runs in this process, so its lines and values can be seen;
// t3cli runs as the program a user starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/PageOutput.h"
#include "device/AlmanacFile.h"
#include "device/SirfFrame.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/SessionRig.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace t3proc;
using Lines = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unit's GPRS password: shown by no command without --show-secrets.
const char* const kSecret = "GpSecret42";

// The unit the rows talk to, without its faults.
t3sim::Options UnitOptions(bool modem, int lineRate = 0, int latencyMs = 2) {
    t3sim::Options o;
    o.modem = modem;
    o.latencyMs = latencyMs;
    o.dialDelayMs = 200;
    o.history = 100;
    o.lineRate = lineRate;
    o.presets = {{"object", "0050"},
                 {"ing2", "+79005556677"},
                 {"alphon0", "+79001112233"},
                 {"gprspswd", kSecret}};
    return o;
}

// What a command shows against a unit without faults, found in process: the
// same page operations on a cable to the same stand-in, without the 6 s of
// the connection sequence.
class TCleanUnit : private TSessionRig {
  public:
    TCleanUnit() : TSessionRig(UnitOptions(false)) {
        TLinkSettings settings;
        settings.waitRegistration = false;
        OpenCable(window_, 82, settings);
    }
    ~TCleanUnit() { Close(); }

    // The lines t3cli prints for `command` (the page values it would use).
    Lines Shown(const Args& command) {
        TController& c = *controller;
        TCliPageOptions options;
        c.SetSnapshot(CliPageValues(c, options));
        c.AdoptSnapshot();
        const std::string& name = command[0];
        Lines shown;
        if (name == "read") {
            if (command[1] == "all") {
                c.ReadAll();
            } else {
                for (std::size_t i = 1; i < command.size(); ++i) {
                    c.SetCurrentPage(PageOfName(command[i]));
                    c.ReadPage();
                }
            }
            shown = Collected().Lines();
        } else if (name == "history") {
            c.ReadHistoryPage();
            for (int i = 0; i < 3; ++i)
                c.HistoryPrevPage();
            for (const auto& row : Collected().Rows())
                shown.push_back(RowText(row, false));
        } else if (name == "send") {
            std::string value;
            c.Device().QueryValue(command[1], value);
            shown.push_back(value);
        } else if (name == "flags") {
            c.ReadFlagsPage();
            const TPageCollector& collected = Collected();
            for (const char* shape : {"shs1", "shv1", "shs2", "shv2", "sh"}) {
                std::string colour = "clWhite";
                collected.Value(t3target::PageFlags, shape, colour);
                shown.push_back(std::string(t3target::PageFlags) + "." + shape + "=" + colour);
            }
        } else if (name == "nspoint") {
            c.RunOperation(cmdHistoryPointer);
            std::string value;
            Collected().Value(t3target::PageHistory, "etNspoint", value);
            shown.push_back(value);
        }
        return shown;
    }

  private:
    // What the operation posted since the last call.
    TPageCollector& Collected() {
        collected_.Clear();
        while (auto e = queue.Take())
            collected_.Take(*e);
        return collected_;
    }

    THeadlessWindow window_;
    TPageCollector collected_;
};

// What info shows for the stand-in's unit.
Lines InfoLines(bool modem) {
    return {modem ? "link: gsm" : "link: cable",
            "version: REV 07.600.082",
            "shell: 600",
            "build: 82",
            "flash: AT45DB161D",
            "hardware-variant: 0",
            "server-name-mode: 1",
            "imei: 356938035643809",
            "mode: 1",
            "sleep: 00"};
}

// A good almanac file, as an earlier save would have left it.
std::string GoodAlmanacText() {
    TAlmanacFile f;
    f.timeLine = "00 00 0B B8 08 F8";
    f.driftLine = "00 01 23 45";
    for (int s = 1; s <= 32; ++s) {
        std::vector<std::uint8_t> p = {0x0E, static_cast<std::uint8_t>(s)};
        for (int i = 0; i < sirf::kAlmanacData; ++i)
            p.push_back(static_cast<std::uint8_t>(s * 7 + i));
        f.almanac.push_back(SirfFrame(p));
    }
    for (int s : {3, 14}) {
        std::vector<std::uint8_t> p = {0x0F, static_cast<std::uint8_t>(s)};
        for (int i = 0; i < sirf::kEphemerisData; ++i)
            p.push_back(static_cast<std::uint8_t>(s + i));
        f.ephemeris.push_back(SirfFrame(p));
    }
    std::string text;
    for (const auto& line : f.Lines())
        text += line + "\r\n";
    return text;
}

struct TRow {
    const char* name;
    Args command;  // "FILE" stands for the row's file
    bool modem;
    const char* fault;  // KIND@TRIGGER, or "" for a unit without one
    int code;
    const char* message;  // in what the run printed
    int limitSec;
    Args options = {};  // more options of t3cli
    int lineRate = 0;   // the stand-in's pacing of its answers
    // The stand-in's answer time. Error answers come after a first look at
    // the line that finds none, so every attempt fails on its own and the
    // count of errors in a row never reaches three.
    int latencyMs = 2;
};

const char* const kLineLost = "(system error 5:";  // EIO: the far end has gone
const char* const kNoCarrier = "(NO CARRIER)";

// clang-format off
const TRow kRows[] = {
    // info: the connection sequence.
    {"InfoCableNoCableAnswer", {"info"}, false, "silence@cmd:CABLE CONNECT*", 1, "did not answer \"CABLE CONNECT\"", 60},
    {"InfoCableGarbageVersion", {"info"}, false, "garbage@cmd:v*", 1, "Неверная версия устройства", 60},
    {"InfoCableErrorsAtVersion", {"info"}, false, "error@cmd:v*", 1, "Неверная версия устройства", 40, {}, 0, 50},
    {"InfoCableLineClosedAtMode", {"info"}, false, "close@cmd:flagact", 3, kLineLost, 40},
    {"InfoGsmCallLostAtVersion", {"info"}, true, "drop@cmd:v", 3, kNoCarrier, 40},
    {"InfoGsmDialRefused", {"info"}, true, "error@cmd:ATD", 1, "Набор номера", 40},
    {"InfoGsmNoRegistration", {"info"}, true, "silence@cmd:AT+CREG?*", 1, "no registration within 1 s", 40, {"--reg-timeout", "1"}},
    // send: one query.
    {"SendCableSilence", {"send", "object"}, false, "silence@cmd:object*", 1, "did not answer +object", 60},
    {"SendGsmEveryAnswerLate", {"send", "IPport"}, true, "slow:14000@cmd:IPport*", 1, "did not answer +IPport", 60},
    // read: page reads.
    {"ReadCableSilentLatitude", {"read", "common"}, false, "silence@cmd:latit*", 1, "formCommon.lbetLat: failed", 60},
    {"ReadCableGarbageLongitude", {"read", "common", "gprs"}, false, "garbage@cmd:longit*", 1, "formCommon.lbetLon: failed", 60},
    {"ReadCableLateLogin", {"read", "gprs"}, false, "slow:14000@cmd:gprsname*", 1, "formGPRS.lbetLoginGPRS: failed", 90},
    {"ReadCableErrorsAtPhone", {"read", "gprs"}, false, "error@cmd:gphone*", 1, "formGPRS.lbetGPRSphone: failed", 40, {}, 0, 50},
    {"ReadCableLineClosedAtEvents", {"read", "all"}, false, "close@cmd:zact", 3, kLineLost, 60},
    {"ReadGsmCallLostAtAddress", {"read", "all"}, true, "drop@cmd:IPadr", 3, kNoCarrier, 60},
    {"ReadGsmSilentPhones", {"read", "phones"}, true, "silence@cmd:enaing*", 1, "formPhones.lbPhones: failed", 60},
    // A unit that falls silent is lost after three parameters, not read to the end for minutes.
    {"ReadCableUnitFallsSilent", {"read", "all"}, false, "silence@after:8*", 3, "Чтение настроек прервано: Блок не отвечает", 90},
    // history: the pointer and the record reads.
    {"HistoryCableSilentPointer", {"history"}, false, "silence@cmd:point*", 1, "did not answer the history read", 60},
    {"HistoryCableErrorsAtRead", {"history", "--back", "3"}, false, "error@cmd:read*", 1, "did not answer the history read", 40, {}, 0, 50},
    {"HistoryCableLineClosedAtRead", {"history"}, false, "close@cmd:read", 3, kLineLost, 40},
    {"HistoryGsmCallLostAtRead", {"history", "--back", "3"}, true, "drop@cmd:read", 3, kNoCarrier, 40},
    // gps-save and gps-load: the pass-through.
    {"GpsSaveCableSilentAccess", {"gps-save", "FILE"}, false, "silence@cmd:GPSACCESS_ON", 1, "GPSACCESS_ON", 60},
    {"GpsSaveCableSlowLine", {"gps-save", "FILE"}, false, "", 1, "оставлен без изменений", 90, {}, 2400},
    {"GpsSaveCableLineClosedAtAccess", {"gps-save", "FILE"}, false, "close@cmd:GPSACCESS_ON", 3, kLineLost, 40},
    {"GpsSaveGsmCallLostAtAccess", {"gps-save", "FILE"}, true, "drop@cmd:GPSACCESS_ON", 3, kNoCarrier, 40},
    {"GpsLoadCableAccessRefused", {"gps-load", "FILE"}, false, "error@cmd:GPSACCESS_ON", 1, "GPSACCESS_ON", 40},
    {"GpsLoadGsmCallLostAtAccess", {"gps-load", "FILE"}, true, "drop@cmd:GPSACCESS_ON", 3, kNoCarrier, 40},
    // flags, nspoint, erase-history, sleep-mode.
    {"FlagsCableSilent", {"flags"}, false, "silence@cmd:MFLAG*", 1, "MFLAG: no answer", 60},
    {"FlagsGsmCallLostAtReset", {"flags", "--reset"}, true, "drop@cmd:mflag", 3, kNoCarrier, 40},
    {"NspointCableGarbage", {"nspoint"}, false, "garbage@cmd:nspoint*", 1, "nspoint: no answer", 60},
    {"EraseGsmCallLost", {"erase-history", "--yes"}, true, "drop@cmd:erase", 3, kNoCarrier, 40},
    {"SleepModeCableErrors", {"sleep-mode", "0F"}, false, "error@cmd:dontsleep0F*", 1, "dontsleep: the unit did not take", 40, {}, 0, 50},
    {"InfoCableSilentSleepMode", {"info"}, false, "silence@cmd:dontsleep*", 1, "no usable answer to \"dontsleep\"", 60},
};
// clang-format on

class FaultMatrix : public ::testing::TestWithParam<TRow> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }
    TTempFolder folder_{"t3cli-faults"};
    std::string dir_;
};

// Runs t3cli with `row` against the stand-in with the row's fault and checks
// what every row must show; the exit code and the message are the caller's.
struct TRun {
    int code;
    std::string out;
    std::string err;
};

TRun RunRow(const TRow& row, const std::string& dir) {
    t3sim::Simulator sim(UnitOptions(row.modem, row.lineRate, row.latencyMs));
    std::string error;
    if (!sim.Start(&error))
        throw std::runtime_error("t3sim: " + error);
    if (*row.fault && !sim.AddFault(row.fault, &error))
        throw std::runtime_error("fault: " + error);

    const std::string file = dir + "/almanac.txt";
    const std::string good = GoodAlmanacText();
    std::ofstream(file, std::ios::binary) << good;
    Args args{"--port", sim.DevicePath()};
    if (row.modem)
        args.insert(args.end(), {"--phone", "+79001234567"});
    args.insert(args.end(), row.options.begin(), row.options.end());
    for (const std::string& a : row.command)
        args.push_back(a == "FILE" ? file : a);

    TProcess cli(T3CLI_PATH, args);
    const int code = cli.Wait(std::chrono::seconds(row.limitSec));
    EXPECT_NE(code, -1) << "still running after " << row.limitSec << " s\n" << cli.err;

    // The session was ended while the line was there.
    const std::string fault = row.fault;
    const bool lineGone = Has(fault, "close@") || (!row.modem && Has(fault, "drop@"));
    if (!lineGone) {
        const Lines lines = sim.Lines();
        const auto ended = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return row.modem ? l.size() >= 3 && l.compare(l.size() - 3, 3, "ATH") == 0
                             : l == "CABLE DISCONNECT";
        });
        EXPECT_NE(ended, lines.end()) << (row.modem ? "no ATH" : "no CABLE DISCONNECT");
    }

    // The file is as it was, or a whole copy the receiver gave.
    const std::string now = Slurp(file);
    if (now != good) {
        TAlmanacFile read;
        EXPECT_TRUE(ReadAlmanacFile(file, read, error) && read.AlmanacComplete())
            << "damaged: " << error << "\n"
            << now;
    }

    // Nothing printed as a value that the unit does not hold.
    EXPECT_FALSE(Has(cli.out, kSecret) || Has(cli.err, kSecret)) << cli.out << cli.err;
    const std::string& command = row.command[0];
    if (command == "gps-save" || command == "gps-load" || command == "erase-history" ||
        command == "sleep-mode") {
        EXPECT_EQ(cli.out, "");
    } else {
        Lines clean;
        if (command == "info") {
            clean = InfoLines(row.modem);
        } else {
            TCleanUnit unit;
            clean = unit.Shown(row.command);
        }
        const std::set<std::string> held(clean.begin(), clean.end());
        for (const auto& line : SplitLines(cli.out)) {
            if (line.size() > 8 && line.compare(line.size() - 8, 8, ": failed") == 0)
                continue;
            EXPECT_TRUE(held.count(line)) << "not what the unit holds: " << line;
        }
    }
    return {code, cli.out, cli.err};
}

TEST_P(FaultMatrix, EndsInTimeSaysWhyClosesTheSessionAndShowsOnlyWhatTheUnitHolds) {
    const TRow& row = GetParam();
    const TRun run = RunRow(row, dir_);
    EXPECT_EQ(run.code, row.code) << run.err;
    EXPECT_TRUE(Has(run.err, row.message) || Has(run.out, row.message))
        << "no \"" << row.message << "\" in:\n"
        << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Answers that come after their command's time-out: the session goes on, and
// a late answer is never taken for the answer to the next command, nor shows
// the password in the log.
// clang-format off
const TRow kLateRows[] = {
    {"InfoEveryAnswerLate", {"info"}, false, "slow:6000@after:3*", 0, "", 90},
    {"ReadAllLateAddress", {"read", "all"}, false, "slow:5800@cmd:IPadr", 0, "", 60, {}, 0, 20},
    {"ReadAllLatePassword", {"read", "all"}, false, "slow:5600@cmd:gprspswd", 0, "", 60, {"--verbose"}, 0, 20},
};
// clang-format on

class LateAnswers : public FaultMatrix {};

TEST_P(LateAnswers, AreNotTakenForTheNextCommandsAnswer) {
    const TRow& row = GetParam();
    const TRun run = RunRow(row, dir_);
    EXPECT_EQ(run.code, row.code) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, LateAnswers, ::testing::ValuesIn(kLateRows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
