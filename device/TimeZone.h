// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>

// Conversion between UTC and the computer's local time for display. Times
// are seconds since 1970; a "local" value is the wall-clock reading counted
// the same way, so gmtime_r of it gives the local date and time fields.
//
// One bias is used for every instant converted: the offset in force at the
// moment of display, taken from the system's time-zone data (TZ).

// Minutes to add to local time to get UTC at `moment` (negative east of
// Greenwich: -180 for Moscow); 0 when the system cannot say.
int LocalBiasMinutes(std::time_t moment);

std::int64_t UtcToLocal(std::int64_t utc, std::time_t displayMoment);
std::int64_t LocalToUtc(std::int64_t local, std::time_t displayMoment);
// The same at the current moment.
std::int64_t UtcToLocal(std::int64_t utc);
std::int64_t LocalToUtc(std::int64_t local);
