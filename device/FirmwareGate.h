// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one firmware build gate: a unit is newer than build `n` when its shell
// is above 600, or is 600 with a build number above `n`.
inline constexpr bool BuildNewerThan(int shell, int build, int n) {
    return shell > 600 || (shell == 600 && build > n);
}

// The builds that switch features on (a feature needs BuildNewerThan(..., gate)).
namespace DevGate {
inline constexpr int HistoryWideList = 23;        // 14-column history list
inline constexpr int BatteryFlagAndModes34 = 26;  // battery flag, operating modes 3 and 4
inline constexpr int Presstime = 37;
inline constexpr int GpsPage = 40;  // almanac and ephemeris through the receiver pass-through
inline constexpr int Fixtrid = 42;
inline constexpr int Modes = 57;      // mode 5, sleep modes, periods, activetime, activegsm
inline constexpr int OrbiskSms = 61;  // alarm channel "SMS в формате Orbisk"
inline constexpr int Imei = 80;
}  // namespace DevGate
