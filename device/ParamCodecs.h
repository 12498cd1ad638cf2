// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Encodings of the settings of the Common, GPRS and engineering phones pages.
// Encoders give the value text that follows the command name; decoders take
// the extracted answer and fail on text that does not convert.

// "timegpres": minutes before a modem restart, written as item index + 10.
std::string EncodeTimegpres(int itemIndex);
bool DecodeTimegpres(const std::string& answer, int& itemIndex);

// "disp": 0 always on, 255 off, any other value the minutes.
struct TDispatcher {
    enum Kind { AlwaysOn, Off, OnTime };
    Kind kind = AlwaysOn;
    int minutes = 0;  // for OnTime
    bool operator==(const TDispatcher&) const = default;
};
std::string EncodeDisp(const TDispatcher& disp);
bool DecodeDisp(const std::string& answer, TDispatcher& disp);

// "ing" + digit: an empty number goes out as one space.
std::string EncodeEngineeringPhone(const std::string& number);

// What may be written as "IPadr" for the unit's ServerNameMode.
enum class TServerAddressAction {
    Send,    // write the text unchanged
    Refuse,  // numeric addresses only and the text is a name: warn, send nothing, label red
    Skip,    // this kind of modem takes no address from us: send nothing, label unchanged
};
TServerAddressAction ServerAddressRule(int serverNameMode, const std::string& text);
// The warning of a refused address (caption ServerAddressWarningCaption, one OK button).
std::string ServerAddressWarning(const std::string& text);
inline constexpr const char* ServerAddressWarningCaption = "Предупреждение";

// Text values travel inside one command line: a line end or another control
// character in them would end the line early and start another command.
bool IsSafeTextValue(const std::string& text);
