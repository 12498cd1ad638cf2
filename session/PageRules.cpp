// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/PageRules.h"

#include <algorithm>

#include "device/DevConstants.h"
#include "device/EventCodecs.h"
#include "device/ValueCodec.h"

// Computes what the pages should show or accept from plain values, without touching a widget. The
// channel, mode and phone rules turn switches and selections into lists and enabled states. The
// period and on-line time rules read masked text through MaskedFieldNumber, bring it into range
// and write it back as text. The last two checks return a reason for refusal, or an empty string.
// Nothing is kept between calls; ChannelRule alone changes state of its caller, through `offered`.
TChannelLists ChannelRule(std::array<bool, 5>& offered, bool gprsOn, const std::string& caption1,
                          int index1, const std::string& caption2, int index2, bool sendSms) {
    const std::string none(DevConst::AlarmChannelNames[0]);
    const std::string noted1 = caption1.empty() ? none : caption1;
    const std::string noted2 = caption2.empty() ? none : caption2;

    TChannelLists out;
    // Over GPRS the unit cannot take a data call or a voice call.
    offered[1] = !gprsOn;
    offered[3] = !gprsOn;
    out.SmsGroupVisible = gprsOn;
    // With GPRS on, a selection above item 0 in either list ticks the box even if it was clear;
    // with GPRS off it is always cleared.
    out.SendSms = gprsOn ? (sendSms || index1 > 0 || index2 > 0) : false;

    for (int kind = 1; kind <= 5; ++kind) {
        if (!offered[static_cast<std::size_t>(kind - 1)])
            continue;
        out.Kinds.push_back(kind);
        out.Captions.emplace_back(DevConst::AlarmChannelNames[static_cast<std::size_t>(kind - 1)]);
    }
    // Selections are matched by caption because positions shift when kinds are withdrawn. With
    // GPRS on and kinds 1, 3 and 5 left, kind 5 moves from item 4 to item 2, while a selected kind
    // 4 falls back to item 0.
    auto find = [&](const std::string& caption) {
        for (std::size_t i = 0; i < out.Captions.size(); ++i)
            if (out.Captions[i] == caption)
                return static_cast<int>(i);
        return 0;
    };
    out.Item1 = find(noted1);
    out.Item2 = find(noted2);
    return out;
}

namespace {

// Indexes of the sleep-mode buttons, in the order of DevConst::SleepCodes.
constexpr std::size_t Duty = 0;  // "00" Дежурный режим
constexpr std::size_t SleepFixing = 1;  // "0F" Спящий режим с постоянной фиксацией
constexpr std::size_t SleepNoFixing = 2;  // "FF" Спящий режим без постоянной фиксации
constexpr std::size_t DutyNoFixing = 3;  // "F0" Дежурный режим без постоянной фиксации

// Decimal without leading zeros, as the warning names a field.
std::string Plain(const std::string& field) {
    int value = 0;
    if (!MaskedFieldNumber(field, value))
        value = 0;
    return std::to_string(value);
}

}  // namespace

// Every state starts disabled, so mode 3 enables the time button controls alone and modes other
// than 3 and 5 enable nothing.
TModeEnabling ModeRuleStates(int mode, const std::array<bool, 4>& pressed, bool gprsOn) {
    TModeEnabling e;
    e.TimeBtn = mode == 3 || mode == 5;
    if (mode != 5)
        return e;
    e.Mode5 = true;
    e.Colons = true;
    e.ModeButtons = true;
    // On duty the unit stays on line: no period of going on line, no time on line.
    if (pressed[Duty] || pressed[DutyNoFixing]) {
        e.GprsPeriod = false;
        e.OnlineTime = false;
    } else {
        // This branch also applies when no button is pressed.
        e.GprsPeriod = true;
        e.OnlineTime = !gprsOn;
    }
    // Fixing all the time: neither a fixing period nor a time limit for a fix.
    e.FixPeriod = !pressed[SleepFixing];
    e.ActiveTime = !pressed[SleepFixing];
    return e;
}

// Staying on FF asks nothing, and neither does a first press with no button down before.
bool SleepModeNeedsConfirmation(const std::array<bool, 4>& before, const std::array<bool, 4>& now) {
    return now[SleepNoFixing] && (before[Duty] || before[SleepFixing] || before[DutyNoFixing]);
}

// Blanks are replaced in place, so position matters: " 5" reads as 05, but "5 " reads as 50.
// Callers set their own fallback when this returns false.
bool MaskedFieldNumber(const std::string& text, int& value) {
    std::string digits = text;
    if (digits.empty()) {
        value = 0;
        return true;
    }
    std::replace(digits.begin(), digits.end(), ' ', '0');
    return ParseDecimal(digits, value);
}

TPeriodTexts NormalisePeriod(const TPeriodTexts& fields) {
    int days = 0;
    int hours = 0;
    int minutes = 0;
    if (!MaskedFieldNumber(fields.Hours, hours) || !MaskedFieldNumber(fields.Minutes, minutes) ||
        !MaskedFieldNumber(fields.Days, days)) {
        // One unreadable field discards all three, including those already parsed.
        hours = 0;
        minutes = 10;
        days = 0;
    }
    // Excess is cut, not carried: 75 minutes become 59, not 1 hour 15. This must precede the
    // total, which decides the limits below.
    minutes = std::min(minutes, 59);
    hours = std::min(hours, 23);
    // The long long factors keep a large day count from overflowing int.
    const long long total = days * 1440LL + hours * 60LL + minutes;
    if (total <= 9)
        return {"00", "00", "10"};
    // 10080 minutes are seven days, so 7 days 0:00 passes unchanged, while 7 days 0:01 gives 10081
    // and is cut back.
    if (total <= 10080)
        return {TwoDigits(days), TwoDigits(hours), TwoDigits(minutes)};
    return {"07", "00", "00"};
}

// Comparing with "0" works because Plain strips leading zeros. Zero parts after the first shown
// one stay: 1 day and 5 minutes give "1 сут. 0 час. 5 мин.".
std::string GprsPeriodText(const TPeriodTexts& fields) {
    const std::string days = Plain(fields.Days);
    const std::string hours = Plain(fields.Hours);
    const std::string minutes = Plain(fields.Minutes);
    if (days != "0")
        return days + " сут. " + hours + " час. " + minutes + " мин.";
    if (hours != "0")
        return hours + " час. " + minutes + " мин.";
    return minutes + " мин.";
}

// Unreadable text counts as 0 and so ends at the minimum of 2; 2000 becomes 1092.
std::string ClampOnlineTime(const std::string& text) {
    int minutes = 0;
    if (!MaskedFieldNumber(text, minutes))
        minutes = 0;
    return DecimalText(std::clamp(minutes, 2, 1092), 4);
}

TDispatcherGroup PhonesEnablingRule(bool phonesOn, bool onTimeChecked) {
    TDispatcherGroup g;
    g.RadiosEnabled = phonesOn;
    g.TimeEnabled = phonesOn && onTimeChecked;
    g.ForceOff = !phonesOn;
    return g;
}

namespace {

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Starting with one part keeps empty pieces visible: "a..b" gives "a", "" and "b", and a trailing
// dot gives a last empty part. The address check relies on this to refuse them.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

std::string ServerAddressProblem(const std::string& text) {
    if (text.empty())
        return {};
    // Text of digits and dots alone is judged only as IPv4, so "1.2.3" is refused rather than
    // taken as a host name.
    const bool numeric =
        std::all_of(text.begin(), text.end(), [](char c) { return Digit(c) || c == '.'; });
    const std::vector<std::string> parts = Split(text, '.');
    if (numeric) {
        bool ok = parts.size() == 4;
        // The tests before std::stoi must stay first: they ensure one to three digits, so the
        // conversion cannot throw.
        for (const auto& p : parts)
            ok = ok && !p.empty() && p.size() <= 3 && std::stoi(p) <= 255;
        return ok ? std::string() : "is no IPv4 address (four numbers 0 to 255 between dots)";
    }
    // Host name labels: letters, digits and inner hyphens, 1 to 63 of them.
    bool ok = true;
    for (const auto& label : parts) {
        // The empty test must come first, since front() and back() need at least one character.
        ok = ok && !label.empty() && label.size() <= 63 && label.front() != '-' &&
             label.back() != '-' && std::all_of(label.begin(), label.end(), [](char c) {
                 return Digit(c) || Letter(c) || c == '-';
             });
    }
    return ok ? std::string() : "is neither an IPv4 address nor a host name";
}

std::string PhoneNumberProblem(const std::string& text) {
    if (text.empty())
        return {};
    const std::size_t first = text[0] == '+' ? 1 : 0;
    // The size test refuses a lone "+", which all_of would accept as an empty range.
    const bool ok = text.size() > first &&
                    std::all_of(text.begin() + static_cast<long>(first), text.end(), Digit);
    return ok ? std::string() : "is no phone number (digits, with a + in front at most)";
}
