// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HistoryRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>

#include "link/HexDigit.h"

namespace {

// Hexadecimal field of the record: 1 to 8 digits, either letter case.
std::optional<std::uint32_t> HexField(const std::string& record, std::size_t firstDigit,
                                      std::size_t digits) {
    // The start is compared with the size before the subtraction, because the sizes are unsigned
    // and a start past the end would wrap to a huge remainder. More than 8 digits would not fit
    // the 32-bit result.
    if (digits == 0 || digits > 8 || firstDigit > record.size() ||
        record.size() - firstDigit < digits) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = firstDigit; i < firstDigit + digits; ++i) {
        const int d = HexDigitValue(record[i]);
        if (d < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits, so "1A" gives 1, then 16 + 10 = 26.
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Positions below count digits from 0 (the record table counts them from 1).
constexpr std::size_t kLatitude = 0;
constexpr std::size_t kLongitude = 8;
constexpr std::size_t kDate = 16;
constexpr std::size_t kTime = 22;
constexpr std::size_t kSpeed = 28;
constexpr std::size_t kAltitude = 36;
constexpr std::size_t kSatellites = 40;
constexpr std::size_t kFix = 42;
constexpr std::size_t kLevel = 44;
constexpr std::size_t kInputs = 48;
constexpr std::size_t kType = 50;

// Bit 31 is the hemisphere, bits 0-30 the NMEA number times 100000.
bool DecodeCoordinate(const std::string& record, std::size_t at, double& magnitude, int& sign) {
    const auto raw = HexField(record, at, 8);
    if (!raw) {
        return false;
    }
    // The raw value 800186A0 gives sign -1 and magnitude 100000 / 100000 = 1.0. The magnitude
    // itself is never negative.
    sign = (*raw & 0x80000000u) ? -1 : 1;
    magnitude = static_cast<double>(*raw & 0x7FFFFFFFu) / 100000.0;
    return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, so that a leap day is the last
    // day of the shifted year and needs no special case.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, where plain integer
    // division would round towards zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives
    // era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; DecodeDateTime tests it before calling.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The six decimal digits of a date (DDMMYY) or time (HHMMSS) field. A value
// above 999999 cannot be either and is refused.
bool SixDigits(std::uint32_t value, int& a, int& b, int& c) {
    if (value > 999999u) {
        return false;
    }
    const int v = static_cast<int>(value);
    // The field holds a decimal number written in hexadecimal: 04BFB8 is 311224, which splits into
    // 31, 12 and 24.
    a = v / 10000;
    b = v / 100 % 100;
    c = v % 100;
    return true;
}

bool DecodeDateTime(const std::string& record, int currentYear, std::int64_t& out) {
    const auto date = HexField(record, kDate, 6);
    const auto time = HexField(record, kTime, 6);
    int day, month, yy, hour, minute, second;
    // The test stops at the first failure, so the optionals are read only when set and the six
    // parts are used only after both splits have filled them.
    if (!date || !time || !SixDigits(*date, day, month, yy) ||
        !SixDigits(*time, hour, minute, second)) {
        return false;
    }
    // The hundred years that start fifty years before the current year.
    const int windowStart = currentYear - 50;
    // With 2026 as the current year the window is 1976 to 2075: 76 stays 1976, while 75 first
    // gives 1975, falls before the window and becomes 2075.
    int year = windowStart - windowStart % 100 + yy;
    if (year < windowStart) {
        year += 100;
    }
    // The month is checked before DaysInMonth uses it. The parts come from an unsigned number and
    // cannot be negative, so hours, minutes and seconds need only an upper limit.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return false;
    }
    out = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (gmtime_r(&now, &parts) == nullptr) {
        return 2000;
    }
    return parts.tm_year + 1900;
}

std::string TwoDigits(long long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

bool DecodeRecord(const std::string& record, THistoryRecord& out, int currentYear) {
    // Clears whatever the caller's object held, so fields that do not decode keep their defaults.
    // On a false return the position and date-time may already be filled in.
    out = THistoryRecord{};

    // Position and time: a failure here only leaves the date-time at zero.
    std::int64_t when = 0;
    // The chain stops at the first failure: a bad latitude also leaves the longitude and date-time
    // at their defaults, while a bad date keeps both coordinates.
    if (DecodeCoordinate(record, kLatitude, out.latitude, out.latitudeSign) &&
        DecodeCoordinate(record, kLongitude, out.longitude, out.longitudeSign) &&
        DecodeDateTime(record, currentYear, when)) {
        out.dateTime = when;
        out.dateTimeValid = true;
    }

    const auto speed = HexField(record, kSpeed, 8);
    const auto altitude = HexField(record, kAltitude, 4);
    const auto satellites = HexField(record, kSatellites, 2);
    const auto fix = HexField(record, kFix, 2);
    const auto level = HexField(record, kLevel, 2);
    const auto inputs = HexField(record, kInputs, 2);
    const auto type = HexField(record, kType, 2);
    // The type ends at digit 52, so a shorter text fails here. The last two digits of a full
    // record are not looked at by this function.
    if (!speed || !altitude || !satellites || !fix || !level || !inputs || !type) {
        return false;
    }

    // The speed is signed, in thousandths of a knot: 0000A8BD is 43197, so 43.197 * 1.852 =
    // 80.000844 km/h, and FFFFFFFF is -0.001 knots.
    const auto knotsTimes1000 = static_cast<std::int32_t>(*speed);
    out.speedKmh = knotsTimes1000 / 1000.0 * 1.852;
    // The two inputs have opposite polarity: a clear bit 0 means input 1 is on, a set bit 1 means
    // input 2 is on. The value 00 therefore reads as on and off, 03 as off and on.
    out.input1On = (*inputs & 0x01u) == 0;
    out.input2On = (*inputs & 0x02u) != 0;
    out.recordType = static_cast<int>(*type);
    // Signed 16-bit tenths: 04D2 gives "123.4" and FFF6 gives "-1".
    out.altitude = ShortestDecimalText(static_cast<std::int16_t>(*altitude) / 10.0);
    out.satellites = std::to_string(*satellites);
    switch (*fix) {
        case 1:
            out.fix = "not available";
            break;
        case 2:
            out.fix = "2D fix";
            break;
        case 3:
            out.fix = "3D fix";
            break;
        default:
            break;
    }
    out.level = std::to_string(*level);
    return true;
}

bool DecodeRecord(const std::string& record, THistoryRecord& out) {
    return DecodeRecord(record, out, CurrentYear());
}

bool IsEmptyRecord(const std::string& record) {
    // Only capital F counts, although HexField takes both letter cases.
    return record.size() == static_cast<std::size_t>(DevConst::RecordHexLength) &&
           record.find_first_not_of('F') == std::string::npos;
}

std::string FormatCoordinate(bool isLatitude, int sign, double magnitude) {
    const char* letter = isLatitude ? (sign < 0 ? "S" : "N") : (sign < 0 ? "W" : "E");
    // The magnitude packs degrees and minutes into one number: 5545.12345 splits into 55 degrees
    // and 45.12345 minutes.
    const double hundreds = magnitude / 100.0;
    const double wholeDegrees = std::trunc(hundreds);
    const double minutes = (hundreds - wholeDegrees) * 100.0;
    const double degrees = wholeDegrees + minutes / 60.0;
    // Hundredths of an arc-second; halves round away from zero.
    long long h = std::llround(degrees * 60.0 * 60.0 * 100.0);
    if (h < 0) {
        h = -h;
    }
    const long long hundredths = h % 100;
    h /= 100;
    const long long seconds = h % 60;
    h /= 60;
    const long long mins = h % 60;
    h /= 60;
    return std::to_string(h) + "\u00B0" + TwoDigits(mins) + "'" + TwoDigits(seconds) + "." +
           TwoDigits(hundredths) + "\"" + letter;
}

std::string CoordinateDecimalText(int sign, double magnitude) {
    return ShortestDecimalText(sign < 0 ? -magnitude : magnitude);
}

std::string ShortestDecimalText(double value) {
    // Zero has no finite logarithm, so it must leave before the exponent is taken.
    if (value == 0 || !std::isfinite(value)) {
        return "0";
    }
    // 15 significant digits hide the binary tail (10 * 1.852 is 18.52), and
    // positional notation throughout: the general format would write the
    // smallest coordinates as 1e-05.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // The exponent is the place of the first significant digit: 18.52 has exponent 1 and gets 13
    // decimals, 15 digits in all. From 1e15 up no decimals are written.
    const int decimals = std::max(0, 14 - exponent);
    char buf[400];  // enough for every finite double at these decimals
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) {
        return "0";
    }
    std::string text(buf, res.ptr);
    // Zeros are stripped only behind a decimal point; without this test a whole number such as
    // 1e15 would lose its own zeros.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

std::string RecordTypeText(int recordType) {
    switch (recordType) {
        case hrtByTime:
            return "По времени";
        case hrtByDisplacement:
            return "По смещению";
        case hrtByEvent:
            return "По событию";
        default:
            return std::to_string(recordType);
    }
}
