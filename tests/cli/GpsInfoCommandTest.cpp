// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli gps-info as a process over files the stand-in's receiver made: the lines, the JSON
// document and the exit status for a fresh file, an old one with too few healthy
// satellites, and the mistakes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/cli/ProcessRig.h"
#include "tests/support/ReceiverFile.h"
#include "tests/support/TempFolder.h"

using namespace t3proc;

namespace {

class GpsInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test builds
        // its paths from an empty dir_.
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }

    // Saved from a receiver at 2024-01-03 00:00 UTC.
    std::string Saved(const char* name, const std::vector<int>& unhealthy = {}) {
        t3sim::GpsPassThrough gps;
        gps.SetDate(1704240000, 1704240000);
        // A satellite marked this way leaves the healthy count but stays in the satellite count:
        // eight of them turn 31 healthy into 23 of 31.
        for (int s : unhealthy)
            gps.SetHealth(s, 0x3F);
        // Clearing one bit of the mask before saving is what the count of 31 satellites in the
        // tests rests on.
        gps.Options().almanacSatellites &= ~(1u << 16);
        const std::string path = dir_ + "/" + name;
        // EXPECT, because a fatal assertion needs a function returning void; the path is returned
        // even if saving failed.
        EXPECT_TRUE(receiverfile::SaveFrom(gps, path));
        return path;
    }

    TTempFolder folder_{"t3gpsinfo"};
    std::string dir_;
};

}  // namespace

TEST_F(GpsInfo, PrintsWhatTheGpsPageShowsAndExitsByTheFilesFitness) {
    const std::string fresh = Saved("fresh.txt");
    // A fixed --now keeps the ages independent of the clock. From 2024-01-02 23:40:48 to midnight
    // on 2024-01-08 is 5 days and 19 minutes, rounded down to 5 days and 120 hours.
    auto r = Cli({"gps-info", fresh, "--now", "2024-01-08"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so an added, missing or reordered line fails. Week 2295 begins
    // on 2023-12-31, and 258048 s is 2 days 23:40:48 after that.
    EXPECT_EQ(r.out, "file: " + fresh +
                         "\n"
                         "saved: 2024-01-03 00:00:00 UTC\n"
                         "almanac-week: 2295\n"
                         "almanac-reference: 2024-01-02 23:40:48 UTC (258048 s into the week)\n"
                         "almanac-age-days: 5\n"
                         "satellites: 31\n"
                         "healthy: 31\n"
                         "ephemeris-satellites: 9\n"
                         "ephemeris-reference: 2024-01-02 23:40:48 UTC\n"
                         "ephemeris-age-hours: 120\n"
                         "stale: no\n"
                         "few-healthy: no\n");
    EXPECT_EQ(r.err, "");

    const std::string old = Saved("old.txt", {1, 2, 3, 4, 5, 6, 7, 8});
    // The age is now 38 days 12:19:12, hence 38 days and 38 * 24 + 12 = 924 hours.
    r = Cli({"--json", "gps-info", old, "--now", "2024-02-10T12:00"});
    EXPECT_EQ(r.code, 1);
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["command"], "gps-info");
    EXPECT_EQ(doc["exit"], 1);
    EXPECT_EQ(doc["saved"], "2024-01-03T00:00:00Z");
    EXPECT_EQ(doc["almanac"]["week"], 2295);
    EXPECT_EQ(doc["almanac"]["time_of_week"], 258048);
    EXPECT_EQ(doc["almanac"]["reference"], "2024-01-02T23:40:48Z");
    EXPECT_EQ(doc["almanac"]["age_days"], 38);
    EXPECT_EQ(doc["almanac"]["satellites"], 31);
    EXPECT_EQ(doc["almanac"]["healthy"], 23);
    EXPECT_EQ(doc["ephemeris"]["satellites"], 9);
    EXPECT_EQ(doc["ephemeris"]["age_hours"], 924);
    EXPECT_EQ(doc["stale"], true);
    EXPECT_EQ(doc["few_healthy"], true);
    // Arrays compare in order: the age message comes first, then the satellite count.
    EXPECT_EQ(doc["messages"], nlohmann::json({"gps-info: the almanac is 38 days old, more than 30",
                                               "gps-info: 23 healthy satellites, fewer than 24"}));
}

TEST_F(GpsInfo, MistakesAndFilesThatDoNotRead) {
    const std::string fresh = Saved("fresh.txt");
    EXPECT_EQ(Cli({"gps-info"}).code, 2);
    // A well-formed date that does not exist is refused too: February 2024 has 29 days.
    EXPECT_EQ(Cli({"gps-info", fresh, "--now", "2024-02-30"}).code, 2);
    EXPECT_EQ(Cli({"gps-info", fresh, fresh}).code, 2);
    const auto r = Cli({"gps-info", dir_ + "/missing.txt"});
    // The command line is correct here, so the status is 1 and not the 2 of a usage mistake.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("gps-info: не удалось открыть файл"), std::string::npos) << r.err;
}
