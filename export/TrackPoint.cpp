// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TrackPoint.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <system_error>

namespace {

// from_chars leaves v untouched when it finds no number or the number overflows int, so such text
// gives 0. It stops at the first character that does not fit: "12x" gives 12.
int ToInt(const std::string& text) {
    int v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

double ToDouble(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The match is exact, letter case included, and any other text falls to 0. Only the results 2 and
// 3 let IsFix pass.
int FixKindOf(const std::string& text) {
    if (text == "3D fix")
        return 3;
    if (text == "2D fix")
        return 2;
    if (text == "not available")
        return 1;
    return 0;
}

// The minutes of ddmm.mmmmm below 60: otherwise the number is no position.
bool MinutesValid(double degreesMinutes) {
    // Dropping the whole hundreds leaves the minutes: 5545.5 less 100 * 55 is 45.5, which passes,
    // while 5575.0 leaves 75 and fails.
    const double minutes = degreesMinutes - 100.0 * std::floor(degreesMinutes / 100.0);
    return minutes < 60.0;
}

// Both coordinates are hex digits (DecodeRecord reports a failure there only
// through the date-time).
bool CoordinatesDecode(const std::string& record) {
    // When every character is a hex digit the search gives npos, which is also >= 16. A bad
    // character at position 16 or later does not matter here.
    return record.size() >= 16 && record.find_first_not_of("0123456789ABCDEFabcdef") >= 16;
}

}  // namespace

bool TTrackPoint::IsFix() const {
    return decoded && checksumOk && positionValid && fields.dateTimeValid &&
           (fixKind == 2 || fixKind == 3);
}

// For example 5530.0 splits into 55 degrees and 30 minutes, giving 55.5, or -55.5 with a negative
// sign. The sign goes on last because floor would round a negative number away from zero and spoil
// the split.
double DecimalDegrees(int sign, double degreesMinutes) {
    const double degrees = std::floor(degreesMinutes / 100.0);
    const double minutes = degreesMinutes - 100.0 * degrees;
    const double value = degrees + minutes / 60.0;
    return sign < 0 ? -value : value;
}

TTrackPoint TrackPointOf(const THistorySlot& slot) {
    TTrackPoint p;
    p.address = slot.address;
    p.record = slot.record;
    p.checksumOk = slot.checksumOk;
    // DecodeRecord fills p.fields, so it has to run before anything below reads them. A failed or
    // empty record returns early with fixKind 0 and positionValid false, and IsFix then rejects
    // it.
    p.decoded = DecodeRecord(slot.record, p.fields) && !IsEmptyRecord(slot.record);
    if (!p.decoded)
        return p;
    const THistoryRecord& r = p.fields;
    p.latitude = DecimalDegrees(r.latitudeSign, r.latitude);
    p.longitude = DecimalDegrees(r.longitudeSign, r.longitude);
    // The minutes are tested on the raw numbers because the converted value hides the error:
    // 5575.0 would become a plausible 56.25 degrees.
    p.positionValid = CoordinatesDecode(slot.record) && MinutesValid(r.latitude) &&
                      MinutesValid(r.longitude) && std::fabs(p.latitude) <= 90.0 &&
                      std::fabs(p.longitude) <= 180.0;
    p.fixKind = FixKindOf(r.fix);
    p.satellites = ToInt(r.satellites);
    p.altitudeM = ToDouble(r.altitude);
    return p;
}

std::string Iso8601Utc(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fails when the year does not fit its int field; the result is then an empty string.
    if (gmtime_r(&t, &parts) == nullptr)
        return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buf;
}

std::string FixedText(double value, int decimals) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // The buffer holds 64 characters; a value too long for it in fixed notation, such as 1e60 with
    // 7 decimals, comes out as "0".
    if (res.ec != std::errc())
        return "0";
    std::string text(buf, res.ptr);
    // No "-0.0000000" for a value that rounds to zero.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}
