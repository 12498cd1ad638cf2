// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a run of the stand-in is told: the command line of t3sim and the in-process options.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace t3sim {

// Registration state the modem reports to AT+CREG?.
enum class Registration { Home, Searching, Roaming, ReportMode, Denied };
// How a dial attempt ends.
enum class DialOutcome { Connect, Busy, NoCarrier, NoAnswer };
// How the unit answers a read: name>value CR LF OK CR LF (Lines), name>value OK CR LF
// (OneLine), >value CR LF OK CR LF (Unnamed), value CR LF OK CR LF (Bare).
enum class ReplyForm { Lines, OneLine, Unnamed, Bare };

struct Options {
    std::string linkPath;  // --link: symbolic link to the far end of the pty
    bool modem = false;    // --modem: a GSM modem sits in front of the unit
    int build = 82;        // --build: "v" answers REV 07.600.NNN
    std::string version;   // --unit-version: the whole "v" answer, overrides --build
    std::string typepan;   // --typepan: empty = a value that fits the build
    std::string imei;      // --imei: empty = the default IMEI
    int latencyMs = 20;    // --latency: the unit's time before it answers
    int lineRate = 0;      // --line-rate: bit/s the answers are paced at, 0 = unpaced
    int history = 0;       // --history: records in the ring
    bool wrapped = false;  // --wrapped: the ring has come round
    int recordEvery = 0;   // --record-every: the unit writes a record every N lines it takes
    uint32_t seed = 1;     // --seed: track, garbage and GPS data
    bool echo = false;     // --echo: the unit echoes what it receives
    ReplyForm replyForm = ReplyForm::Lines;  // --reply-form
    std::string transcriptPath;              // --transcript
    std::vector<std::string> faults;         // --fault, repeatable
    std::vector<std::string> frozen;         // --frozen NAME: writes answer OK, the value stays
    std::string statePath;                   // --state
    Registration registration = Registration::Home;  // --creg
    int registerAfter = 0;  // --register-after: AT+CREG? says searching this many times first
    DialOutcome dial = DialOutcome::Connect;  // --dial
    // --dial-to NUMBER=RESULT: how a call to NUMBER ends (a busy or silent unit of a pool)
    std::vector<std::pair<std::string, DialOutcome>> dialTo;
    int dialDelayMs = 1500;                                    // --dial-delay
    std::vector<std::pair<std::string, std::string>> presets;  // --set NAME=VALUE, repeatable
    std::string flashedVersion = "REV 07.600.082";  // --flashed-version: "v" after a firmware write
    int eraseDelayMs = 2000;     // --erase-delay: the boot loader's time for "BE"
    bool verbose = false;        // --verbose: lines and answers on standard error
    bool keepTranscript = true;  // in process: keep the transcript in memory (t3sim does not)
    // Support work (SupportOptions.h).
    std::string replayPath;      // --replay FILE: the unit of a saved log or a transcript
    bool strict = false;         // --strict: answer only what the recording holds
    double speed = 1;            // --speed F: with --strict, the recorded delays times F
    int64_t gpsDate = 0;         // --gps-date: the receiver's date (UTC seconds), 0: the fixed one
    int64_t almanacDate = 0;     // --almanac-date: the almanac's date, 0: the receiver's
    std::vector<int> unhealthy;  // --gps-unhealthy: satellites the almanac marks unhealthy
};

// Parses argv[1..] (CLI11: --opt VALUE and --opt=VALUE, -h/--help, --version).
// Returns false with a message of one line on a bad command line; `help` is set
// when --help was asked for (the caller prints HelpText()), `*version` for
// --version (the caller prints the program's version).
bool ParseCommandLine(int argc, const char* const* argv, Options& out, bool& help,
                      std::string& error);
bool ParseCommandLine(int argc, const char* const* argv, Options& out, bool& help,
                      std::string& error, bool* version);

std::string HelpText();

// The "v" answer the options give.
std::string VersionFor(const Options& options);

}  // namespace t3sim
