// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// GPS week and time of week of a UTC instant, as the receiver's Initialize
// Data Source message takes them. Counted from UTC without the GPS-UTC leap
// second offset.

struct TGpsTime {
    int week = 0;                    // whole weeks since 1980-01-06 00:00 UTC
    std::int64_t towHundredths = 0;  // seconds since Sunday 00:00, in hundredths
};

// False for instants before the GPS epoch.
bool GpsTimeOf(std::int64_t utcSeconds, TGpsTime& out);

// "00 00 0B B8": the time of week as four hexadecimal pairs.
std::string GpsTowText(const TGpsTime& t);
// "08 1A": the week as two hexadecimal pairs.
std::string GpsWeekText(const TGpsTime& t);

// "2024-01-03 00:00:00 UTC", or with `iso` "2024-01-03T00:00:00Z".
std::string UtcText(std::int64_t utcSeconds, bool iso = false);
// A date given as YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], taken as UTC.
bool ParseUtcText(const std::string& text, std::int64_t& utcSeconds);
