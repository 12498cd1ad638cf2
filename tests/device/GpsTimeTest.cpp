// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/GpsTime.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion of UTC seconds to a GPS week and hundredths of a second within it, and the
// big-endian hex text of both.
TEST(GpsTime, WeekAndTimeOfWeek) {
    struct Case {
        const char* name;
        std::int64_t utc;
        int week;
        std::int64_t tow;
        const char* towText;
        const char* weekText;
    };
    // For the second row, 1704585630 - 315964800 is 1388620830 s: 2296 weeks of 604800 s and 30 s
    // over, hence 3000. No leap seconds are added, and the week is not wrapped at 1024.
    const Case cases[] = {
        {"epoch", 315964800, 0, 0, "00 00 00 00", "00 00"},
        {"Sunday 00:00:30", 1704585630, 2296, 3000, "00 00 0B B8", "08 F8"},
        {"Saturday 23:59:59", 1705190399, 2296, 60479900, "03 9A D9 9C", "08 F8"},
        {"next Sunday midnight", 1705190400, 2297, 0, "00 00 00 00", "08 F9"},
        {"Sunday 15 June 2014 23:59:59", 1402876799, 1797, 8639900, "00 83 D5 9C", "07 05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGpsTime t;
        ASSERT_TRUE(GpsTimeOf(c.utc, t));
        EXPECT_EQ(t.week, c.week);
        EXPECT_EQ(t.towHundredths, c.tow);
        EXPECT_EQ(GpsTowText(t), c.towText);
        EXPECT_EQ(GpsWeekText(t), c.weekText);
    }
}

TEST(GpsTime, BeforeTheEpochIsRefused) {
    TGpsTime t;
    // One second before week 0 begins, the nearest value that must fail.
    EXPECT_FALSE(GpsTimeOf(315964799, t));
    EXPECT_FALSE(GpsTimeOf(0, t));
}

}  // namespace
