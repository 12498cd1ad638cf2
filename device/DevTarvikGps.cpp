// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// GPS receiver pass-through: the text commands that open and close it and
// the SiRF binary exchanges in between.
#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/SirfFrame.h"

namespace {

constexpr int kTextTimeoutMs = 4500;
constexpr int kAccessOffAttempts = 3;
constexpr int kPollTimeoutMs = 3000;
constexpr int kEphemerisPollTimeoutMs = 9000;
constexpr int kUploadTimeoutMs = 500;

}  // namespace

bool TDevTarvik::GpsAccessOn() {
    std::string answer;
    // Without an answer the unit may still have switched: count it open.
    if (!modem_.Aborted()) {
        passThroughOpen_ = true;
    }
    return modem_.SendCommand(DevCmd::GpsAccessOn, answer, DevConst::AnswerOk, 1, kTextTimeoutMs,
                              true, LateReplyTo(DevCmd::GpsAccessOn));
}

bool TDevTarvik::GpsToSirfBinary() {
    std::string answer;
    return modem_.SendCommand(DevCmd::GpsToSirf, answer, DevConst::AnswerOk, 1, kTextTimeoutMs,
                              true, LateReplyTo(DevCmd::GpsToSirf));
}

bool TDevTarvik::GpsAccessOff() {
    // Once the line has gone out unhindered the close is done, whatever came
    // back: a line that failed here would fail a second try as well. Only an
    // abort, which keeps it from going out, leaves the close to the teardown.
    struct Settle {
        TDevTarvik& dev;
        bool ok = false;
        ~Settle() {
            if (ok || !dev.modem_.Aborted()) {
                dev.passThroughOpen_ = false;
            }
        }
    } settle{*this};
    std::string answer;
    settle.ok =
        modem_.SendCommand(DevCmd::GpsAccessOff, answer, DevConst::AnswerOk, kAccessOffAttempts,
                           kTextTimeoutMs, true, LateReplyTo(DevCmd::GpsAccessOff));
    return settle.ok;
}

bool TDevTarvik::GpsToNmea() {
    std::string answer;
    return modem_.SendHexCommand(sirf::kSwitchToNmea, answer, "", 1, kPollTimeoutMs);
}

bool TDevTarvik::GpsReadClock(std::string& timeText, std::string& driftText) {
    timeText.clear();
    driftText.clear();
    std::string answer;
    return modem_.SendHexCommand(sirf::kPollClock, answer, "", 1, kPollTimeoutMs) &&
           ParseClockStatus(answer, timeText, driftText);
}

bool TDevTarvik::GpsReadAlmanac(std::vector<std::string>& lines) {
    std::string answer;
    if (!modem_.SendHexCommand(sirf::kPollAlmanac, answer, "", 1, kPollTimeoutMs)) {
        return false;
    }
    return ExtractAlmanacLines(answer, lines);
}

bool TDevTarvik::GpsReadEphemeris(std::vector<std::string>& lines) {
    std::string answer;
    if (!modem_.SendHexCommand(sirf::kPollEphemeris, answer, "", 1, kEphemerisPollTimeoutMs)) {
        return false;
    }
    return ExtractEphemerisLines(answer, lines);
}

bool TDevTarvik::GpsWriteAlmanac(const std::vector<std::string>& almanacLines) {
    std::string frame, answer;
    if (!BuildSetAlmanac(almanacLines, frame)) {
        return false;
    }
    return modem_.SendHexCommand(frame, answer, "", 1, kUploadTimeoutMs);
}

bool TDevTarvik::GpsWriteEphemeris(const std::vector<std::string>& ephemerisLines) {
    // Every line is checked before the first frame goes out, so a damaged
    // file never leaves the receiver with part of it.
    std::vector<std::string> frames;
    for (const auto& line : ephemerisLines) {
        std::string frame;
        if (!BuildSetEphemeris(line, frame)) {
            return false;
        }
        frames.push_back(std::move(frame));
    }
    if (frames.empty()) {
        return false;
    }
    for (const auto& frame : frames) {
        std::string answer;
        if (!modem_.SendHexCommand(frame, answer, "", 1, kUploadTimeoutMs)) {
            return false;
        }
    }
    return true;
}

bool TDevTarvik::GpsInitDataSource(const std::string& drift, const std::string& tow,
                                   const std::string& week) {
    std::string frame, answer;
    if (!BuildInitDataSource(drift, tow, week, frame)) {
        return false;
    }
    return modem_.SendHexCommand(frame, answer, "", 1, kUploadTimeoutMs);
}
