// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/TimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// Sets TZ for one test and puts the old value back.
class TimeZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_) {
            oldTz_ = old;
        }
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", oldTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

  private:
    bool hadTz_ = false;
    std::string oldTz_;
};

constexpr std::time_t kJuly2024 = 1720000000;     // 2024-07-03
constexpr std::time_t kJanuary2024 = 1705000000;  // 2024-01-11
constexpr std::int64_t kRecordUtc = 1402876799;   // 2014-06-15 23:59:59 UTC

TEST_F(TimeZoneTest, MoscowIsThreeHoursAhead) {
    if (access("/usr/share/zoneinfo/Europe/Moscow", R_OK) != 0) {
        GTEST_SKIP() << "no time-zone data";
    }
    Zone("Europe/Moscow");
    EXPECT_EQ(LocalBiasMinutes(kJuly2024), -180);
    EXPECT_EQ(UtcToLocal(kRecordUtc, kJuly2024), kRecordUtc + 3 * 3600);
    EXPECT_EQ(LocalToUtc(kRecordUtc + 3 * 3600, kJuly2024), kRecordUtc);
}

TEST_F(TimeZoneTest, DaylightZoneUsesTheOffsetOfTheMomentOfDisplay) {
    // Central European rules written out, so no time-zone files are needed.
    Zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(LocalBiasMinutes(kJuly2024), -120);
    EXPECT_EQ(LocalBiasMinutes(kJanuary2024), -60);
    // A winter record shown in summer moves by the summer offset, and back.
    const std::int64_t winterRecord = kJanuary2024;
    EXPECT_EQ(UtcToLocal(winterRecord, kJuly2024), winterRecord + 7200);
    EXPECT_EQ(UtcToLocal(kRecordUtc, kJanuary2024), kRecordUtc + 3600);
    EXPECT_EQ(LocalToUtc(UtcToLocal(kRecordUtc, kJuly2024), kJuly2024), kRecordUtc);
}

TEST_F(TimeZoneTest, WestOfGreenwichAndUtc) {
    Zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(LocalBiasMinutes(kJanuary2024), 300);
    EXPECT_EQ(UtcToLocal(kRecordUtc, kJanuary2024), kRecordUtc - 5 * 3600);
    Zone("UTC0");
    EXPECT_EQ(LocalBiasMinutes(kJuly2024), 0);
    EXPECT_EQ(UtcToLocal(kRecordUtc), kRecordUtc);
    // Half-hour zones keep their minutes.
    Zone("IST-5:30");
    EXPECT_EQ(LocalBiasMinutes(kJuly2024), -330);
}

}  // namespace
