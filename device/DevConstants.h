// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// Fixed numbers and tables of the unit's command language.
namespace DevConst {

// ---- Exchanges ----
inline constexpr const char* AnswerOk = "OK";  // every answer ends in it
inline constexpr char ValueSeparator = '>';    // text '>' value "OK"; also address '>' record

inline constexpr int QueryTimeoutMs = 4500;     // QueryValue and SendSetting, per attempt
inline constexpr int QueryAttempts = 3;         // QueryValue, QueryValueTimed, SendSetting
inline constexpr int RawTimeoutMs = 2500;       // SendRaw
inline constexpr int RawLongTimeoutMs = 15000;  // SendRawLong
inline constexpr int RawAttempts = 1;
inline constexpr int EraseTimeoutMs = 25000;  // history erase
// The longest value text sent: more than this does not fit one command line to the unit.
inline constexpr int MaxValueChars = 255;

// ---- Value widths in hexadecimal digits ----
inline constexpr int ObjectDigits = 4;      // decimal, "%.4d"
inline constexpr int CoordinateDigits = 4;  // latit, longit
inline constexpr int ByteDigits = 2;
inline constexpr int WordDigits = 4;
inline constexpr int AddressDigits = 4;

// ---- History memory ----
inline constexpr int LastRecordIndex = 65503;
inline constexpr int RecordCount = LastRecordIndex + 1;
inline constexpr int RecordBytes = 27;
inline constexpr int RecordHexLength = RecordBytes * 2;

// ---- Engineering phones ----
inline constexpr int EngineeringPhoneCount = 10;  // "ing0" .. "ing9"

// ---- Dispatcher time ("disp") ----
inline constexpr int DispAlwaysOn = 0;
inline constexpr int DispOff = 255;

// ---- Modem restart time ("timegpres"): item index + this ----
inline constexpr int TimegpresOffset = 10;

// ---- Button hold time ("presstime"): item index + this, in half seconds ----
inline constexpr int PresstimeOffset = 2;

// ---- Alarm channels: item texts of the channel boxes, index 0..4 ----
inline constexpr std::array<std::string_view, 5> AlarmChannelNames = {
    "Номер не используется", "Цифровой канал GSM", "SMS", "Голосовой звонок",
    "SMS в формате Orbisk"};
// The code written for each item of AlarmChannelNames.
inline constexpr std::array<int, 5> AlarmChannelCodes = {7, 1, 2, 3, 4};
inline constexpr int AllogicOrBits = 0xC0;  // bits 6 and 7: "Или"

// ---- Maximum time for a GPS fix ("activetime"), by item of the box ----
inline constexpr std::array<std::string_view, 4> ActivetimeCodes = {"FFFF", "012C", "0258", "0384"};
inline constexpr std::array<std::string_view, 4> ActivetimeNames = {"до фиксации", "5 минут",
                                                                    "10 минут", "15 минут"};

// ---- Sleep modes ("dontsleep"), in the order of the four buttons ----
inline constexpr std::array<std::string_view, 4> SleepCodes = {"00", "0F", "FF", "F0"};
inline constexpr std::array<std::string_view, 4> SleepButtonNames = {
    "btnDontsleep00", "btnDontsleep0F", "btnDontsleepFF", "btnDontsleepF0"};

// ---- Raised flags ("MFLAG") ----
inline constexpr int FlagInput1Triggered = 1 << 0;
inline constexpr int FlagInput1Restored = 1 << 1;
inline constexpr int FlagInput2Triggered = 1 << 2;
inline constexpr int FlagInput2Restored = 1 << 3;
inline constexpr int FlagBatteryLow = 1 << 12;

// ---- Flash chips named by the hardware type ----
inline constexpr const char* FlashNameAt45 = "AT45DB161D";  // FlashType 0
inline constexpr const char* FlashNameM45 = "M45PE16";      // FlashType 1

}  // namespace DevConst
