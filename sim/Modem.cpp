// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Modem.h"

#include <cctype>

namespace t3sim {

namespace {

// Holds the state of a simulated GSM modem and turns AT command lines into replies, without moving
// any bytes itself. Execute walks through a line and returns a ModemReply with the text, its delay
// and whether a dial ended in a connection. A dial leaves the modem in Dialling until CallUp,
// DialEnded or AbortDial reports how it went on, or a hang-up or Reset ends it. callId_ changes
// when a call comes up, on a hang-up from off hook and on each Reset, so it tells one call from
// the next.
const char kOk[] = "\r\nOK\r\n";
const char kError[] = "\r\nERROR\r\n";
const char kNoCarrier[] = "\r\nNO CARRIER\r\n";

std::string Upper(std::string s) {
    // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
    // above 7F may have as plain char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An empty text is no number, which is how "7,,1" gets refused as a bearer setting.
bool Digits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

Modem::Modem(const ModemConfig& config) : config_(config) {
    Reset();
}

// The query count, the call count and the dialled numbers survive a Reset. callId_ advances even
// when the modem was on hook.
void Modem::Reset() {
    state_ = State::Command;
    echo_ = true;
    reportMode_ = config_.registration == Registration::ReportMode ? 1 : 0;
    bearer_ = "0,0,1";
    ++callId_;
}

// The search runs on an upper-case copy, but the text is cut from the original; both have the same
// length, so the position fits. "xxat+creg? " gives "at+creg?".
std::optional<std::string> Modem::CommandText(const std::string& line) {
    const std::string upper = Upper(line);
    const auto at = upper.find("AT");
    if (at == std::string::npos)
        return std::nullopt;
    std::string text = line.substr(at);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

// With registerAfter 0 no query is needed first. Searching and Denied never count as registered.
bool Modem::Registered() const {
    if (cregQueries_ < config_.registerAfter)
        return false;  // still searching
    return config_.registration == Registration::Home ||
           config_.registration == Registration::Roaming ||
           config_.registration == Registration::ReportMode;
}

// The query is counted before the comparison: with registerAfter 2 the first two answers carry
// status 2 and the third shows the configured registration.
std::string Modem::CregAnswer() {
    ++cregQueries_;
    int stat = 0;
    if (cregQueries_ <= config_.registerAfter) {
        stat = 2;
    } else {
        switch (config_.registration) {
            case Registration::Home:
                stat = 1;
                break;
            case Registration::Searching:
                stat = 2;
                break;
            case Registration::Roaming:
                stat = 5;
                break;
            case Registration::ReportMode:
                stat = 1;
                break;
            case Registration::Denied:
                stat = 3;
                break;
        }
    }
    return "\r\n+CREG: " + std::to_string(reportMode_) + "," + std::to_string(stat) + "\r\n";
}

void Modem::HangUp() {
    // Hanging up while on hook keeps the call number, so a repeated "ATH" changes nothing.
    if (state_ != State::Command)
        ++callId_;
    state_ = State::Command;
}

// Runs the commands of one line from left to right and stops at the first error. What earlier
// commands changed stays changed, but their information text is not sent.
ModemReply Modem::Execute(const std::string& command) {
    ModemReply reply;
    const std::string upper = Upper(command);
    if (upper.compare(0, 2, "AT") != 0) {
        reply.text = kError;
        return reply;
    }
    std::string info;  // information text that comes before the final OK
    size_t i = 2;
    while (i < upper.size()) {
        const char c = upper[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == 'D') {
            // Dial: the rest of the line is the number.
            std::string number = command.substr(i + 1);
            while (!number.empty() && number.front() == ' ')
                number.erase(0, 1);
            while (!number.empty() && (number.back() == ' ' || number.back() == ';'))
                number.pop_back();
            if (number.empty() || state_ != State::Command) {
                reply.text = kError;
                return reply;
            }
            lastNumber_ = number;
            numbers_.push_back(number);
            ++calls_;
            reply.dial = true;
            reply.delayMs = config_.dialDelayMs;
            // Set for a failing outcome too, since the result only goes out after the delay.
            state_ = State::Dialling;
            // A data call to the unit needs the 9600 bit/s non-transparent bearer.
            const auto to = config_.dialTo.find(number);
            DialOutcome outcome = to == config_.dialTo.end() ? config_.dial : to->second;
            // Only a configured Connect is tested again. The bearer starts as "0,0,1", so without
            // a prior "AT+CBST=7,0,1" the call ends in NO CARRIER.
            if (outcome == DialOutcome::Connect && (!Registered() || bearer_ != "7,0,1"))
                outcome = DialOutcome::NoCarrier;
            switch (outcome) {
                case DialOutcome::Connect:
                    reply.text = "\r\nCONNECT 9600\r\n";
                    reply.connects = true;
                    break;
                case DialOutcome::Busy:
                    reply.text = "\r\nBUSY\r\n";
                    break;
                case DialOutcome::NoCarrier:
                    reply.text = kNoCarrier;
                    break;
                case DialOutcome::NoAnswer:
                    reply.text = "\r\nNO ANSWER\r\n";
                    break;
            }
            return reply;
        }
        if (c == '+') {
            const auto end = upper.find(';', i);
            const std::string ext =
                upper.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // Moves past the ';' before the command is carried out: in "AT+CREG=1;+CBST=7,0,1" the
            // next round starts at the second '+'.
            i = end == std::string::npos ? upper.size() : end + 1;
            if (ext == "+CREG?") {
                info += CregAnswer();
            } else if (ext.rfind("+CREG=", 0) == 0 && ext.size() == 7 && ext[6] >= '0' &&
                       ext[6] <= '2') {
                reportMode_ = ext[6] - '0';
            } else if (ext == "+CBST?") {
                info += "\r\n+CBST: " + bearer_ + "\r\n";
            } else if (ext == "+CBST=?") {
                info += "\r\n+CBST: (0,4,6,7,14,68,70,71,75),(0),(0-3)\r\n";
            } else if (ext.rfind("+CBST=", 0) == 0) {
                const std::string args = ext.substr(6);
                const auto c1 = args.find(',');
                const auto c2 =
                    c1 == std::string::npos ? std::string::npos : args.find(',', c1 + 1);
                // Exactly three numbers pass: "7,0" has no second comma, and in "7,0,1,2" the last
                // part "1,2" is not all digits.
                if (c2 == std::string::npos || !Digits(args.substr(0, c1)) ||
                    !Digits(args.substr(c1 + 1, c2 - c1 - 1)) || !Digits(args.substr(c2 + 1))) {
                    reply.text = kError;
                    return reply;
                }
                bearer_ = args;
            } else {
                reply.text = kError;
                return reply;
            }
            continue;
        }
        // Basic commands: a letter (or '&' and a letter) and an optional number.
        std::string name(1, c);
        ++i;
        // A '&' at the end of the line stays alone as the name and ends in ERROR below.
        if (c == '&' && i < upper.size())
            name += upper[i++];
        std::string arg;
        while (i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])))
            arg += upper[i++];
        if (name == "Z") {
            HangUp();
            echo_ = true;
            reportMode_ = config_.registration == Registration::ReportMode ? 1 : 0;
            bearer_ = "0,0,1";
        } else if (name == "E" && (arg.empty() || arg == "0" || arg == "1")) {
            // "ATE" without a number switches the echo on, just as "ATE1" does.
            echo_ = arg != "0";
        } else if (name == "H" && (arg.empty() || arg == "0")) {
            HangUp();
        } else if (name == "O" && (arg.empty() || arg == "0")) {
            // Goes back to a call that Escape has left. The reply ends the line here, so commands
            // after it are not run.
            if (state_ != State::OnlineCommand) {
                reply.text = kNoCarrier;
                return reply;
            }
            state_ = State::Data;
            reply.text = "\r\nCONNECT 9600\r\n";
            return reply;
        } else if (name == "I") {
            info += "\r\nT3SIM GSM MODEM\r\n";
        } else if (name == "V" || name == "Q" || name == "X" || name == "&F" || name == "&W" ||
                   name == "&C" || name == "&D") {
            // Accepted and without effect on this modem.
        } else {
            reply.text = kError;
            return reply;
        }
    }
    reply.text = info + kOk;
    return reply;
}

// Does nothing unless a dial is still pending, so a dial aborted or hung up in the meantime cannot
// bring up a call.
void Modem::CallUp() {
    if (state_ != State::Dialling)
        return;
    state_ = State::Data;
    ++callId_;
}

void Modem::DialEnded() {
    if (state_ == State::Dialling)
        state_ = State::Command;
}

ModemReply Modem::AbortDial() {
    state_ = State::Command;
    ModemReply r;
    r.text = kNoCarrier;
    return r;
}

// The call stays up and keeps its callId_, so "ATO" can return to it. Outside data mode only the
// OK is given.
ModemReply Modem::Escape() {
    ModemReply r;
    if (state_ == State::Data)
        state_ = State::OnlineCommand;
    r.text = kOk;
    return r;
}

ModemReply Modem::Drop() {
    HangUp();
    ModemReply r;
    r.text = kNoCarrier;
    return r;
}

}  // namespace t3sim
