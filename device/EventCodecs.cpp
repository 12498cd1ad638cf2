// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/EventCodecs.h"

#include <climits>
#include <cstdio>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/ValueCodec.h"

namespace {
// Converts event flags, alarm logic, periods and sleep modes between structures or item indexes
// and the text that follows a command name. Numeric values go through HexText and ParseHex, with
// flags packed as bits; the activetime and sleep codes are looked up in tables from DevConst. The
// functions are independent and keep no state. Decoders returning bool parse into a local or check
// first, so most leave the output alone when the text does not convert.
constexpr int ChannelMask = 0x07;
// Value 64, clear of the input bits 1 and 2, so the three can be added without carrying into each
// other.
constexpr int BatteryBit = 0x40;
}  // namespace

std::string EncodeZact(const THistoryEvents& events) {
    return HexText((events.input1 ? 1 : 0) + (events.input2 ? 2 : 0), DevConst::ByteDigits);
}

bool DecodeZact(const std::string& answer, THistoryEvents& events) {
    int value = 0;
    if (!ParseHex(answer, value))
        return false;
    // Higher bits are ignored: a value of 6 sets input 2 only.
    events.input1 = (value & 1) != 0;
    events.input2 = (value & 2) != 0;
    return true;
}

bool EncodeFlagact(const TFlagEvents& events, bool batteryFlagSupported, std::string& value) {
    if (events.mode < 1 || events.mode > 5)
        return false;
    // An unsupported battery flag is left out silently and the call still succeeds. Input 1 with a
    // supported battery flag gives 1 + 64 = 0x41.
    const int flags = (events.input1 ? 1 : 0) + (events.input2 ? 2 : 0) +
                      (batteryFlagSupported && events.batteryLow ? BatteryBit : 0);
    value = HexText(flags, DevConst::ByteDigits) + HexText(events.mode - 1, DevConst::ByteDigits);
    return true;
}

bool DecodeFlagact(const std::string& answer, TFlagEvents& events) {
    int value = 0;
    if (!ParseHex(answer, value))
        return false;
    // The flag byte is sent first and so lands in the high byte. 0x4102 splits into flags 0x41
    // (input 1, battery low) and 2, which is mode 3.
    const int flags = (value >> 8) & 0xFF;
    events.input1 = (flags & 1) != 0;
    events.input2 = (flags & 2) != 0;
    events.batteryLow = (flags & BatteryBit) != 0;
    // Not checked against 5, so a mode read here may still be refused by EncodeFlagact.
    events.mode = (value & 0xFF) + 1;
    return true;
}

std::string AlarmPhoneCommand(int phone) {
    return DevCmd::Alphon + HexText(phone, 1);
}

std::string EncodeAllogic(const TAlarmLogic& logic) {
    // Masking keeps an oversized code out of its neighbour's bits. Codes 7 and 2 without OR give 7
    // + 8 * 2 = 23, or 0x17.
    const int value = (logic.code1 & ChannelMask) + 8 * (logic.code2 & ChannelMask) +
                      (logic.logicOr ? DevConst::AllogicOrBits : 0);
    return HexText(value, DevConst::ByteDigits);
}

bool DecodeAllogic(const std::string& answer, TAlarmLogic& logic) {
    int value = 0;
    if (!ParseHex(answer, value))
        return false;
    logic.code1 = value & ChannelMask;
    logic.code2 = (value >> 3) & ChannelMask;
    // Either of the OR bits is enough to read as OR logic, though the encoder sets them together.
    logic.logicOr = (value & DevConst::AllogicOrBits) != 0;
    return true;
}

int AlarmChannelIndexOfName(const std::string& caption) {
    for (std::size_t i = 0; i < DevConst::AlarmChannelNames.size(); ++i) {
        if (DevConst::AlarmChannelNames[i] == caption)
            return static_cast<int>(i);
    }
    return 0;
}

int AlarmChannelCodeOfIndex(int index) {
    // Falls back to item 0 before the lookup, so no index can read outside the table.
    if (index < 0 || index >= static_cast<int>(DevConst::AlarmChannelCodes.size()))
        index = 0;
    return DevConst::AlarmChannelCodes[static_cast<std::size_t>(index)];
}

int AlarmChannelIndexOfCode(int code) {
    // Starts at 1 because item 0 is the fallback anyway; a match there would return the same 0.
    for (std::size_t i = 1; i < DevConst::AlarmChannelCodes.size(); ++i) {
        if (DevConst::AlarmChannelCodes[i] == code)
            return static_cast<int>(i);
    }
    return 0;
}

std::string AlarmChannelName(int index) {
    if (index < 0 || index >= static_cast<int>(DevConst::AlarmChannelNames.size()))
        index = 0;
    return std::string(DevConst::AlarmChannelNames[static_cast<std::size_t>(index)]);
}

std::string EncodePresstime(int itemIndex) {
    // Widened before adding, so an index near the int limit cannot overflow.
    return HexText(static_cast<long long>(itemIndex) + DevConst::PresstimeOffset,
                   DevConst::ByteDigits);
}

bool DecodePresstime(const std::string& answer, int& itemIndex) {
    int value = 0;
    // The lower bound keeps the subtraction below from overflowing. A value smaller than the
    // offset still succeeds and gives a negative index.
    if (!ParseHex(answer, value) || value < INT_MIN + DevConst::PresstimeOffset)
        return false;
    itemIndex = value - DevConst::PresstimeOffset;
    return true;
}

long long PeriodToMinutes(const TPeriod& period) {
    // The wide casts come before the products, so large page edits do not overflow. 1 day, 2 hours
    // and 3 minutes give 1440 + 120 + 3 = 1563.
    return static_cast<long long>(period.days) * 1440 + static_cast<long long>(period.hours) * 60 +
           period.minutes;
}

TPeriod MinutesToPeriod(int minutes) {
    // 1563 gives 1 day, then 123 / 60 = 2 hours, and 1563 % 60 = 3 minutes.
    return {minutes / 1440, minutes % 1440 / 60, minutes % 60};
}

std::string TwoDigits(int value) {
    // Pads but does not cut: 5 gives "05" and 123 stays "123". Any int fits the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2d", value);
    return buffer;
}

std::string EncodePeriod(long long minutes) {
    return HexText(minutes, DevConst::WordDigits);
}

bool DecodePeriod(const std::string& answer, int& minutes) {
    return ParseHex(answer, minutes);
}

std::string EncodeActivetime(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(DevConst::ActivetimeCodes.size()))
        return {};
    return std::string(DevConst::ActivetimeCodes[static_cast<std::size_t>(itemIndex)]);
}

int DecodeActivetime(const std::string& answer) {
    for (std::size_t i = 0; i < DevConst::ActivetimeCodes.size(); ++i) {
        if (DevConst::ActivetimeCodes[i] == answer)
            return static_cast<int>(i);
    }
    return -1;
}

std::string EncodeActivegsm(int minutes) {
    return HexText(static_cast<long long>(minutes) * 60, DevConst::WordDigits);
}

bool DecodeActivegsm(const std::string& answer, int& minutes) {
    int seconds = 0;
    if (!ParseHex(answer, seconds))
        return false;
    // Whole minutes only: 90 seconds read as 1 minute, and writing that back sends 60.
    minutes = seconds / 60;
    return true;
}

std::string EncodeSleepMode(bool down00, bool down0F, bool downFF, bool downF0) {
    // The order must match SleepCodes, since both are walked with one index.
    const bool down[] = {down00, down0F, downFF, downF0};
    std::string code;
    for (std::size_t i = 0; i < DevConst::SleepCodes.size(); ++i) {
        if (down[i])
            code = DevConst::SleepCodes[i];
    }
    return code;
}

int SleepButtonOfAnswer(const std::string& answer) {
    // The fourth code is not searched for: any answer without the first three, even an empty one,
    // gives 3.
    for (int i = 0; i < 3; ++i) {
        if (answer.find(DevConst::SleepCodes[static_cast<std::size_t>(i)]) != std::string::npos)
            return i;
    }
    return 3;
}

bool DecodeRaisedFlags(const std::string& answer, TRaisedFlags& flags) {
    int value = 0;
    if (!ParseHex(answer, value))
        return false;
    // Each flag is tested alone, so triggered and restored can both be set for one input.
    flags.input1Triggered = (value & DevConst::FlagInput1Triggered) != 0;
    flags.input1Restored = (value & DevConst::FlagInput1Restored) != 0;
    flags.input2Triggered = (value & DevConst::FlagInput2Triggered) != 0;
    flags.input2Restored = (value & DevConst::FlagInput2Restored) != 0;
    flags.batteryLow = (value & DevConst::FlagBatteryLow) != 0;
    return true;
}
