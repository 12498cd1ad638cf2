// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "device/AlmanacFile.h"

// What an almanac and ephemeris file holds, judged before it is loaded: the
// almanac's week and reference time, its age, how many satellites it holds
// and how many of them are healthy, and the ephemeris and its age.
//
// The receiver's data bytes, as the frames carry them:
//   Almanac Data (28 bytes after the satellite): 0-1 the week modulo 1024
//     (10 bits) and a status, 5 the reference time toa in units of 4096 s,
//     10 the SV health (0: healthy).
//   Ephemeris Data (90 bytes after the satellite): three subframes of 30
//     bytes, each the satellite (2), the hand-over word (3) and the
//     navigation words 3 to 10 (3 each); subframe 1 word 3 begins with the
//     week modulo 1024, subframe 2 word 10 begins with toe in units of 16 s.
// Weeks modulo 1024 are taken as the whole week nearest the file's date: the
// receiver's time in line 1 (its week itself taken nearest the file's
// modification time), or the modification time when line 1 is no time.
// Times count as GPS time without the leap seconds, as the load does.
struct TAlmanacInfo {
    static constexpr int kStaleDays = 30;
    static constexpr int kHealthyNeeded = 24;

    std::int64_t fileDateUtc = 0;  // the date weeks are resolved against
    bool savedKnown = false;       // line 1 gave the receiver's time
    std::int64_t savedUtc = 0;

    int satellites = 0;           // almanac frames in the file
    int healthy = 0;              // of those, with SV health 0
    int almanacWeek = 0;          // whole GPS week of the reference most satellites carry
    int almanacTimeOfWeek = 0;    // its reference time, seconds into that week
    std::int64_t almanacUtc = 0;  // the same as a date

    int ephemerisSatellites = 0;
    std::int64_t ephemerisUtc = 0;  // the newest satellite's toe

    std::int64_t nowUtc = 0;  // the day the ages are counted to

    bool HasAlmanac() const { return satellites > 0; }
    bool HasEphemeris() const { return ephemerisSatellites > 0; }
    // Whole days (hours) from the reference to now; negative for a reference
    // after now.
    int AlmanacAgeDays() const;
    int EphemerisAgeHours() const;
    // Asked about before a load: an almanac older than 30 days.
    bool Stale() const { return HasAlmanac() && AlmanacAgeDays() > kStaleDays; }
    // Warned about: fewer than 24 healthy satellites.
    bool FewHealthy() const { return healthy < kHealthyNeeded; }
};

// The whole GPS week that is `week` modulo 1024 and nearest `nearWeek`.
int ResolveGpsWeek(int week, int nearWeek);

// Judges a file read by ReadAlmanacFile. `fileTimeUtc` is its modification
// time, `nowUtc` the day ages are counted to.
TAlmanacInfo JudgeAlmanac(const TAlmanacFile& file, std::int64_t fileTimeUtc, std::int64_t nowUtc);

// Reads, checks and judges a file; false with the reason as ReadAlmanacFile
// gives it.
bool ReadAlmanacInfo(const std::string& path, std::int64_t nowUtc, TAlmanacInfo& out,
                     std::string& error);
