// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/GpsTime.h"

#include <cstdio>
#include <ctime>

namespace {

// Converts between UTC seconds, GPS week and time of week, and text. GpsTimeOf splits an instant
// into a TGpsTime, which GpsTowText and GpsWeekText print as hexadecimal pairs; ParseUtcText and
// UtcText read and write dates. All of it works in UTC, whatever the local time zone.
constexpr std::int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC, a Sunday
constexpr std::int64_t kWeek = 7 * 86400;

std::string Pairs(std::uint32_t value, int bytes) {
    std::string out;
    // High byte first: 3000 is 0x0BB8, so four bytes give "00 00 0B B8".
    for (int i = bytes - 1; i >= 0; --i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>((value >> (8 * i)) & 0xFFu));
        if (!out.empty()) {
            out += ' ';
        }
        out += buf;
    }
    return out;
}

}  // namespace

bool GpsTimeOf(std::int64_t utcSeconds, TGpsTime& out) {
    // Cleared first, so a failed call leaves zeros.
    out = TGpsTime{};
    if (utcSeconds < kGpsEpoch) {
        return false;
    }
    const std::int64_t since = utcSeconds - kGpsEpoch;
    // 2024-01-03 00:00 is 1388275200 seconds after the epoch: week 2295, with 259200 seconds
    // (three days) left over.
    out.week = static_cast<int>(since / kWeek);
    // The epoch is a Sunday midnight, so the remainder is day of week
    // (Sunday = 0) times a day plus the seconds since midnight.
    out.towHundredths = since % kWeek * 100;
    return true;
}

std::string GpsTowText(const TGpsTime& t) {
    // A week has 60480000 hundredths, so the narrowing loses nothing.
    return Pairs(static_cast<std::uint32_t>(t.towHundredths), 4);
}

std::string GpsWeekText(const TGpsTime& t) {
    return Pairs(static_cast<std::uint32_t>(t.week) & 0xFFFFu, 2);
}

std::string UtcText(std::int64_t utcSeconds, bool iso) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, iso ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

bool ParseUtcText(const std::string& text, std::int64_t& utcSeconds) {
    // The length picks the form. The extra %c catches leftovers: "2024-01-03T00:00:0x" converts
    // seven fields, not six, and is refused.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    int fields = 0;
    if (text.size() == 10) {
        fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3 ? 3 : 0;
    } else if (text.size() == 16 && text[10] == 'T') {
        fields = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail);
    } else if (text.size() == 19 && text[10] == 'T') {
        fields =
            std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    }
    const int wanted = text.size() == 10 ? 3 : text.size() == 16 ? 5 : 6;
    // The day has no upper limit here; the round trip through timegm below catches days the month
    // lacks.
    if (fields != wanted || y < 1980 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 ||
        text[4] != '-' || text[7] != '-')
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const std::time_t t = timegm(&tm);
    // timegm rolls 31 February into March: such a date is no date.
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_mday != d || back.tm_mon != mo - 1)
        return false;
    utcSeconds = static_cast<std::int64_t>(t);
    return true;
}
