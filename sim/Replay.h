// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3sim --replay: a unit built from a recorded session (Recording.h).
//
// From the exchanges of the recording it takes every parameter's last answer (or the
// value a write the unit took), the version, type and IMEI, the history records and
// pointers read, and the GPS receiver's clock, almanac and ephemeris (from its answers
// and from what was loaded into it), and whether the last session came over the cable or
// through a GSM modem. The unit then answers like any stand-in unit from that state; a
// command the stand-in does not know is answered as the recording answered it. Whatever
// the recording holds no answer for gets the stand-in's default.
//
// Strict: the unit answers only what the recording holds, each line with its recorded
// answers in turn (the last one again once they are used up), after the recorded delay
// times `speed`; nothing at all to a line the recording does not hold, or where it holds
// no answer. The GPS receiver answers the recorded frames the same way.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/Recording.h"

namespace t3sim {

class Unit;
struct UnitConfig;
struct UnitAnswer;

struct ReplaySettings {
    bool strict = false;
    double speed = 1;  // strict: the recorded delays times this; 0 answers at once
};

class Replay {
  public:
    Replay(Recording recording, ReplaySettings settings);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // The last session dialled through a GSM modem (else it was on the cable).
    bool Modem() const { return modem_; }
    const std::string& DialledNumber() const { return number_; }
    bool Strict() const { return settings_.strict; }
    // How many lines went to the unit (not to the modem).
    int UnitLines() const { return unitLines_; }

    // The version, type and IMEI the recording gives, into the unit's configuration.
    void Configure(UnitConfig& config) const;
    // The parameters, history and GPS receiver into a unit made with that configuration.
    // False when the recording's state does not go into it.
    bool Seed(Unit& unit, std::string& error);

    // One line the unit received (as Unit::HandleLine takes it). `note` is set when the
    // answer is not the recording's, for --verbose.
    std::optional<UnitAnswer> HandleLine(Unit& unit, const std::string& line, std::string& note);
    // One byte through the GPS pass-through after the receiver took it; strict puts the
    // recorded answer in place of the receiver's own.
    void PassThroughByte(uint8_t b, std::string& answer, int& delayMs);

    // What the recording gave, one line an item, for --verbose.
    std::vector<std::string> Summary() const;

  private:
    struct Answer {
        std::string bytes;
        int delayMs = 0;
    };
    struct Sequence {
        std::vector<Answer> answers;
        size_t used = 0;
    };

    void Analyse();
    void TakeUnitLine(const RecordedExchange& x);
    void TakeReceiverFrame(const RecordedExchange& x);
    std::optional<Answer> Next(std::map<std::string, Sequence>& table, const std::string& key);
    std::optional<UnitAnswer> StrictLine(Unit& unit, const std::string& line, std::string& note);
    bool Covered(const Unit& unit, const std::string& line) const;

    Recording recording_;
    ReplaySettings settings_;

    bool modem_ = false;
    std::string number_;
    std::string version_, typepan_, imei_;
    int unitLines_ = 0;
    // Parameter lines the unit took, in order: the line without '+', the answer's value.
    std::vector<std::pair<std::string, std::string>> paramLines_;
    std::map<std::string, std::string> kept_;        // store key -> value, once seeded
    std::vector<std::string> refused_;               // values the store would not take
    std::set<std::string> written_;                  // store keys written during the replay
    std::map<std::string, std::string> lastAnswer_;  // unit line -> its last answer
    std::optional<int> point_, nspoint_;
    std::map<int, std::string> records_;  // address -> 54 hex digits

    struct Clock {
        uint16_t week = 0;
        uint32_t timeOfWeek = 0;
        uint8_t satellites = 0;
        uint32_t drift = 0;
        uint32_t bias = 0;
    };
    std::optional<Clock> clock_;
    std::optional<uint32_t> almanacMask_, ephemerisMask_;
    std::map<int, std::array<uint8_t, 28>> almanac_;
    std::map<int, std::array<uint8_t, 90>> ephemeris_;

    std::map<std::string, Sequence> lines_;     // strict: unit lines
    std::map<std::string, Sequence> receiver_;  // strict: what the receiver was sent
    std::string received_;                      // strict: pass-through bytes not yet matched
};

// The recording at `path` as a replay, or nullptr with the reason (the line it could not
// read) in `error`.
std::unique_ptr<Replay> LoadReplay(const std::string& path, ReplaySettings settings,
                                   RecordingError& error);

}  // namespace t3sim
