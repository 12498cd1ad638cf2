// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The almanac's week, reference time, age and health, and the ephemeris's age, judged
// from files made by the stand-in's GPS receiver at chosen dates; weeks modulo 1024
// resolved against the file's date.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>

#include "device/AlmanacInfo.h"
#include "device/SirfFrame.h"
#include "sim/GpsPassThrough.h"
#include "tests/support/ReceiverFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Seconds of a UTC date.
std::int64_t Utc(int y, int mo, int d, int h = 0, int mi = 0) {
    // Zeroed first, so the seconds are 0. tm counts years from 1900 and months from 0, so 3
    // January 2024 is stored as 124, 0, 3. timegm takes the fields as UTC, so the result does not
    // shift with the machine's time zone as mktime's would.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return static_cast<std::int64_t>(timegm(&t));
}

using receiverfile::SavedFrom;

// Takes each almanac through a real file, because the judgement under test uses the file's
// modification time as well as its contents.
class AlmanacInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }

    // Written and read back as a file modified at `modified`.
    TAlmanacInfo Judged(const TAlmanacFile& f, std::int64_t modified, std::int64_t now) {
        const std::string path = dir_ + "/almanac.txt";
        std::string error;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. Each call writes the same path again.
        EXPECT_TRUE(WriteAlmanacFile(path, f, error)) << error;
        // The first entry is the access time and the second the modification time. They are set
        // after the write, which would otherwise leave the present time on the file.
        const timeval times[2] = {{static_cast<time_t>(modified), 0},
                                  {static_cast<time_t>(modified), 0}};
        EXPECT_EQ(utimes(path.c_str(), times), 0);
        TAlmanacInfo info;
        EXPECT_TRUE(ReadAlmanacInfo(path, now, info, error)) << error;
        return info;
    }

    TTempFolder folder_{"t3almanacinfo"};
    std::string dir_;
};

}  // namespace

// A short week stands for itself plus any multiple of 1024, and the date picks which. Week 1020
// near 2050 could be 1020, 2044 or 3068, and 2044 is closest.
TEST(GpsWeek, AWeekModulo1024IsTheOneNearestTheDate) {
    struct Case {
        int week, near, full;
    };
    // The pairs 0 near 2047 and 1023 near 2048 cross a rollover in both directions. A full week
    // such as 2295 comes back unchanged. For 1000 near 10 the closer value would be -24, but a
    // week is not taken below zero, so 1000 stays.
    const Case cases[] = {
        {247, 2295, 2295},  {250, 2295, 2298},  {1020, 2050, 2044}, {0, 2047, 2048},
        {1023, 2048, 2047}, {2295, 2295, 2295}, {5, 3, 5},          {1000, 10, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveGpsWeek(c.week, c.near), c.full) << c.week << " near " << c.near;
}

TEST_F(AlmanacInfo, AgeWeekAndHealthOfFilesSavedAtChosenDates) {
    struct Case {
        const char* what;
        // The receiver's clock when the file is saved, the date of its almanac, and the moment at
        // which the file is judged. Keeping them apart lets an old almanac sit in a fresh file.
        std::int64_t receiver, almanac, now;
        std::vector<int> unhealthy;
        std::uint32_t missing;  // satellites without almanac, bit s-1
        bool truncatedWeek;     // a receiver that reports its week modulo 1024
        // Expected results. The almanac's age runs from its own date and the ephemeris's from the
        // receiver's clock, so an almanac of 1 November judged on 3 January is 63 days old while
        // the ephemeris is 0 hours old.
        int week, ageDays, satellites, healthy, ephemerisAgeHours;
        bool stale, fewHealthy;
    };
    // Lies in GPS week 2295. Adding 30 days and an hour gives 30 * 24 + 1 = 721 hours, and 31 days
    // and an hour gives 745; the almanac turns stale between these two.
    const std::int64_t jan3 = Utc(2024, 1, 3);
    const Case cases[] = {
        {"fresh", jan3, jan3, Utc(2024, 1, 8), {}, 0, false, 2295, 5, 32, 32, 120, false, false},
        {"30 days is not stale yet",
         jan3,
         jan3,
         jan3 + 30 * 86400 + 3600,
         {},
         0,
         false,
         2295,
         30,
         32,
         32,
         721,
         false,
         false},
        {"31 days asks",
         jan3,
         jan3,
         jan3 + 31 * 86400 + 3600,
         {},
         0,
         false,
         2295,
         31,
         32,
         32,
         745,
         true,
         false},
        {"an almanac not renewed",
         jan3,
         Utc(2023, 11, 1),
         jan3,
         {},
         0,
         false,
         2286,
         63,
         32,
         32,
         0,
         true,
         false},
        {"nine unhealthy and one missing",
         jan3,
         jan3,
         jan3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         1u << 16,
         false,
         2295,
         0,
         31,
         22,
         0,
         false,
         true},
        {"across the rollover of April 2019",
         Utc(2019, 4, 10),
         Utc(2019, 4, 1),
         Utc(2019, 4, 12),
         {},
         0,
         false,
         2047,
         11,
         32,
         32,
         48,
         false,
         false},
        {"a receiver with a 10-bit week, after the rollover",
         Utc(2019, 4, 10),
         Utc(2019, 4, 1),
         Utc(2019, 4, 12),
         {},
         0,
         true,
         2047,
         11,
         32,
         32,
         48,
         false,
         false},
        {"a 10-bit week long after",
         Utc(2026, 12, 20),
         Utc(2026, 12, 20),
         Utc(2026, 12, 21),
         {},
         0,
         true,
         2450,
         1,
         32,
         32,
         24,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t3sim::GpsPassThrough gps;
        // Dates, health and satellite mask all have to be set before SavedFrom takes the file from
        // the receiver.
        gps.SetDate(c.receiver, c.almanac);
        for (int s : c.unhealthy)
            gps.SetHealth(s, 0x3F);
        // Clears the bits of the missing satellites. 1u << 16 is satellite 17, which leaves 31,
        // and nine unhealthy ones among them leave 22 healthy.
        gps.Options().almanacSatellites &= ~c.missing;
        TAlmanacFile f = SavedFrom(gps);
        // Rewrites the week in the time line as a 10-bit receiver would send it: high byte in
        // b[4], low byte in b[5]. Week 2048 becomes 0 and 2450 becomes 402, so the full week has
        // to be found again from the file's date.
        if (c.truncatedWeek) {
            std::vector<std::uint8_t> b;
            ASSERT_TRUE(ParseHexPairs(f.timeLine, b));
            const int week = (b[4] << 8 | b[5]) % 1024;
            b[4] = static_cast<std::uint8_t>(week >> 8);
            b[5] = static_cast<std::uint8_t>(week);
            f.timeLine = HexPairs(b);
        }
        // Copied about since it was saved: the modification time is a few days off.
        const TAlmanacInfo info = Judged(f, c.receiver + 4 * 86400, c.now);
        EXPECT_TRUE(info.savedKnown);
        // Must match to the second although the file is dated four days later, so the time comes
        // from the time line and the file's date serves at most to resolve the week.
        EXPECT_EQ(info.savedUtc, c.receiver);
        EXPECT_EQ(info.almanacWeek, c.week);
        // The reference time is held in steps of 4096 s, so it can fall a little over an hour
        // before the chosen date. The ages below are whole days and are not moved by that.
        EXPECT_EQ(info.almanacTimeOfWeek % 4096, 0);
        EXPECT_LE(c.almanac - info.almanacUtc, 4095) << "toa is the date on a whole 4096 s";
        EXPECT_EQ(info.AlmanacAgeDays(), c.ageDays);
        EXPECT_EQ(info.satellites, c.satellites);
        EXPECT_EQ(info.healthy, c.healthy);
        EXPECT_EQ(info.ephemerisSatellites, 9);
        EXPECT_EQ(info.EphemerisAgeHours(), c.ephemerisAgeHours);
        EXPECT_EQ(info.Stale(), c.stale);
        // 22 healthy satellites count as few and 32 do not.
        EXPECT_EQ(info.FewHealthy(), c.fewHealthy);
    }
}

TEST_F(AlmanacInfo, WithoutTheReceiversTimeTheFilesOwnDateResolvesTheWeek) {
    t3sim::GpsPassThrough gps;
    gps.SetDate(Utc(2019, 4, 10), Utc(2019, 4, 1));
    TAlmanacFile f = SavedFrom(gps);
    // With the time line empty there is no saving time to judge by, yet the file must still be
    // written and read without an error.
    f.timeLine.clear();  // the clock did not answer
    f.driftLine.clear();
    // The modification date, 20 May 2019, is now the only guide to the week. It falls after the
    // April rollover, and the almanac of 1 April must still land in week 2047, before it.
    const TAlmanacInfo info = Judged(f, Utc(2019, 5, 20), Utc(2019, 5, 20));
    EXPECT_FALSE(info.savedKnown);
    EXPECT_EQ(info.almanacWeek, 2047);
    // 1 April to 20 May is 49 days, past the 30 that are still accepted.
    EXPECT_EQ(info.AlmanacAgeDays(), 49);
    EXPECT_TRUE(info.Stale());

    // No almanac at all: nothing to call stale, and no healthy satellite.
    f.almanac.clear();
    // The ephemeris frames are still in the file, and reading must succeed without a single
    // almanac line. Stale() has no date to go by and stays false, while zero healthy satellites
    // count as few.
    const TAlmanacInfo none = Judged(f, Utc(2019, 5, 20), Utc(2019, 5, 20));
    EXPECT_FALSE(none.HasAlmanac());
    EXPECT_FALSE(none.Stale());
    EXPECT_TRUE(none.FewHealthy());
}
