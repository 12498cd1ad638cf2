// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Encodings of the event flags, alarm phones and operating modes. Encoders
// give the value text after the command name; decoders take the extracted
// answer and fail on text that does not convert.

// "zact": history records on input 1 (bit 0) and input 2 (bit 1).
struct THistoryEvents {
    bool input1 = false;
    bool input2 = false;
    bool operator==(const THistoryEvents&) const = default;
};
std::string EncodeZact(const THistoryEvents& events);
bool DecodeZact(const std::string& answer, THistoryEvents& events);

// "flagact": a flag byte (input 1 bit 0, input 2 bit 1, battery low bit 6)
// and the operating mode 1..5, sent as mode - 1.
struct TFlagEvents {
    bool input1 = false;
    bool input2 = false;
    bool batteryLow = false;
    int mode = 1;
    bool operator==(const TFlagEvents&) const = default;
};
// The battery bit goes out only when the firmware knows it. Fails for a
// mode outside 1..5 (there is no such mode to send).
bool EncodeFlagact(const TFlagEvents& events, bool batteryFlagSupported, std::string& value);
bool DecodeFlagact(const std::string& answer, TFlagEvents& events);

// "alphon" + this digit: 0 for the first alarm phone, 1 for the second.
std::string AlarmPhoneCommand(int phone);

// "allogic": channel code of phone 1 in bits 0-2, of phone 2 in bits 3-5,
// OR logic in bits 6 and 7.
struct TAlarmLogic {
    int code1 = 7;
    int code2 = 7;
    bool logicOr = false;
    bool operator==(const TAlarmLogic&) const = default;
};
std::string EncodeAllogic(const TAlarmLogic& logic);
bool DecodeAllogic(const std::string& answer, TAlarmLogic& logic);
// Index in AlarmChannelNames of an item caption; an unknown caption is item 0.
int AlarmChannelIndexOfName(const std::string& caption);
// The code written for an item of AlarmChannelNames (out of range: item 0).
int AlarmChannelCodeOfIndex(int index);
// The item a code read from the unit stands for (7, 0, 5, 6 and anything else: item 0).
int AlarmChannelIndexOfCode(int code);
std::string AlarmChannelName(int index);  // out of range: item 0

// "presstime": half seconds, item index + 2.
std::string EncodePresstime(int itemIndex);
bool DecodePresstime(const std::string& answer, int& itemIndex);

// "periodgsm" / "periodgps": minutes, shown as days, hours and minutes.
struct TPeriod {
    int days = 0;
    int hours = 0;
    int minutes = 0;
    bool operator==(const TPeriod&) const = default;
};
long long PeriodToMinutes(const TPeriod& period);  // page edits may hold any number
TPeriod MinutesToPeriod(int minutes);
std::string TwoDigits(int value);  // "%.2d"
std::string EncodePeriod(long long minutes);
bool DecodePeriod(const std::string& answer, int& minutes);

// "activetime": the code of an item of the box; no item (or an unknown one)
// sends nothing after the name. An answer that is none of the codes decodes
// to item -1 and still counts as a successful read.
std::string EncodeActivetime(int itemIndex);
int DecodeActivetime(const std::string& answer);

// "activegsm": seconds on the wire, minutes on the page.
std::string EncodeActivegsm(int minutes);
bool DecodeActivegsm(const std::string& answer, int& minutes);

// "dontsleep": the code of the button that is down (the last of the order
// 00, 0F, FF, F0 when several are); the bare name when none is.
std::string EncodeSleepMode(bool down00, bool down0F, bool downFF, bool downF0);
// The button (index into SleepCodes) an answer picks: contains "00", else
// "0F", else "FF", else the last one.
int SleepButtonOfAnswer(const std::string& answer);

// "MFLAG": the raised flags.
struct TRaisedFlags {
    bool input1Triggered = false;
    bool input1Restored = false;
    bool input2Triggered = false;
    bool input2Restored = false;
    bool batteryLow = false;
    bool operator==(const TRaisedFlags&) const = default;
};
bool DecodeRaisedFlags(const std::string& answer, TRaisedFlags& flags);
