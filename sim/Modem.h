// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GSM modem in front of the unit: AT command mode with echo, registration, the
// circuit-switched data call, "+++" and hang-up. Pure state; the simulator moves the bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/Options.h"

namespace t3sim {

struct ModemConfig {
    Registration registration = Registration::Home;
    int registerAfter = 0;
    DialOutcome dial = DialOutcome::Connect;
    std::map<std::string, DialOutcome> dialTo;  // by number, instead of `dial`
    int dialDelayMs = 1500;
};

// A result the modem sends, and what follows from it.
struct ModemReply {
    std::string text;       // with its CR LF framing
    int delayMs = 0;        // time before it goes out
    bool dial = false;      // the end of a dial attempt
    bool connects = false;  // ... which brings the call up once the text has gone out
};

class Modem {
  public:
    enum class State { Command, Dialling, Data, OnlineCommand };

    explicit Modem(const ModemConfig& config);

    // The command text of an AT line (from "AT" on, letter case as received), or nullopt
    // when the line holds no "AT" (real modems ignore such lines too).
    static std::optional<std::string> CommandText(const std::string& line);

    // Carries out one command line (the text CommandText returned).
    ModemReply Execute(const std::string& command);

    void CallUp();           // the CONNECT of a dial has gone out
    void DialEnded();        // a dial attempt ended without a call
    ModemReply AbortDial();  // a byte arrived while dialling
    ModemReply Escape();     // "+++" in data mode
    ModemReply Drop();       // the call is lost: NO CARRIER
    void Reset();            // a new connection: on hook, factory settings

    State state() const { return state_; }
    bool Echo() const { return echo_; }
    bool OffHook() const { return state_ != State::Command; }
    bool InCall() const { return state_ == State::Data || state_ == State::OnlineCommand; }
    uint64_t CallId() const { return callId_; }
    const std::string& LastNumber() const { return lastNumber_; }
    const std::string& Bearer() const { return bearer_; }
    int RegistrationQueries() const { return cregQueries_; }
    int Calls() const { return calls_; }
    const std::vector<std::string>& Numbers() const { return numbers_; }

  private:
    bool Registered() const;
    std::string CregAnswer();
    void HangUp();

    ModemConfig config_;
    State state_ = State::Command;
    bool echo_ = true;
    int reportMode_ = 0;
    std::string bearer_ = "0,0,1";
    std::string lastNumber_;
    int cregQueries_ = 0;
    uint64_t callId_ = 0;
    int calls_ = 0;
    std::vector<std::string> numbers_;
};

}  // namespace t3sim
