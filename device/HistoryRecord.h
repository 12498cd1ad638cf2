// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "device/DevConstants.h"

// History records of the unit: 27 bytes carried as 54 hexadecimal digits.
// Pure decoding and display helpers; no port, no clock beyond what the
// caller passes in.

// Seconds since 1970-01-01 UTC of 1899-12-30 00:00:00, the date-time the
// history page shows for a record whose date or time does not decode.
inline constexpr std::int64_t DateTimeZero = -2209161600LL;

enum THistoryRecordType { hrtByTime = 1, hrtByDisplacement = 2, hrtByEvent = 3 };

struct THistoryRecord {
    double latitude = 0;    // ddmm.mmmmm
    int latitudeSign = 1;   // +1 north, -1 south
    double longitude = 0;   // dddmm.mmmmm
    int longitudeSign = 1;  // +1 east, -1 west
    // UTC, seconds since 1970; DateTimeZero when the date or time did not decode.
    std::int64_t dateTime = DateTimeZero;
    bool dateTimeValid = false;
    double speedKmh = 0;
    bool input1On = false;
    bool input2On = false;
    std::string altitude;    // metres, shortest decimal text
    std::string satellites;  // decimal
    std::string fix;         // "not available", "2D fix", "3D fix" or empty
    std::string level;       // reception level in dBHz, decimal
    int recordType = 0;
};

// Decodes one record text. False when the speed, altitude, counts, inputs or
// type do not convert or the text is too short for them; a bad position,
// date or time only leaves dateTime at DateTimeZero. `currentYear` places
// the two-digit year in the hundred years starting fifty years before it.
bool DecodeRecord(const std::string& record, THistoryRecord& out, int currentYear);
// The same with the current year of the computer's clock.
bool DecodeRecord(const std::string& record, THistoryRecord& out);

// A never written or erased slot: 54 'F' digits.
bool IsEmptyRecord(const std::string& record);

// Degrees, minutes, seconds and hundredths: 55°45'07.40"N.
std::string FormatCoordinate(bool isLatitude, int sign, double magnitude);
// The raw ddmm.mmmmm number with its sign, as the shortest decimal text.
std::string CoordinateDecimalText(int sign, double magnitude);
// Shortest decimal text of a value (at most 15 significant digits, '.' as
// the separator, never an exponent).
std::string ShortestDecimalText(double value);

// Caption of the record type column: "По времени", "По смещению",
// "По событию", or the number itself.
std::string RecordTypeText(int recordType);
