// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry under the track view: where the projection puts known
// points (the equator, a high latitude, across the 180th meridian, a single
// point), the scale bar's round lengths, the point a click hits, and the
// great-circle lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "export/TrackGeometry.h"

namespace {

// Degrees of latitude, or of longitude on the equator, that make one
// kilometre.
constexpr double KmDegrees = 1000.0 / (EarthRadiusM * 3.14159265358979323846 / 180.0);

struct TProjectionCase {
    const char* name;
    std::vector<TGeoPoint> points;
    double width, height;
    std::vector<TPlanePoint> expected;  // the points' pixels, in the rectangle at (10, 20)
    double metresPerPixel;
};

class Projection : public ::testing::TestWithParam<TProjectionCase> {};

}  // namespace

TEST_P(Projection, PutsThePointsWhereTheirDistancesSay) {
    const TProjectionCase& c = GetParam();
    const auto p = TTrackProjection::Fit(c.points, 10, 20, c.width, c.height);
    EXPECT_NEAR(p.MetresPerPixel(), c.metresPerPixel, 1e-6 * c.metresPerPixel);
    ASSERT_EQ(c.points.size(), c.expected.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        const TPlanePoint at = p.Project(c.points[i]);
        EXPECT_NEAR(at.x, c.expected[i].x, 0.01) << "point " << i;
        EXPECT_NEAR(at.y, c.expected[i].y, 0.01) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Projection,
    ::testing::Values(
        // One kilometre north on the equator: top to bottom of a square, in
        // the middle across.
        TProjectionCase{
            "NorthOnTheEquator", {{0, 30}, {KmDegrees, 30}}, 100, 100, {{60, 120}, {60, 20}}, 10},
        // At 60 degrees a degree of longitude is half as long: twice the
        // degrees make the same kilometre; the width limits the scale.
        TProjectionCase{"EastAtSixtyDegrees",
                        {{60, 10}, {60, 10 + 2 * KmDegrees}, {60, 10 + KmDegrees}},
                        200,
                        100,
                        {{10, 70}, {210, 70}, {110, 70}},
                        5},
        // South-west of the first point, across the 180th meridian: the short
        // way round, one kilometre, not 359.99 degrees.
        TProjectionCase{
            "AcrossTheAntimeridian",
            {{-KmDegrees / 2, 180 - KmDegrees / 2}, {KmDegrees / 2, -180 + KmDegrees / 2}},
            100,
            100,
            {{10, 120}, {110, 20}},
            10},
        // A single point sits in the middle, shown 200 m across the
        // shorter side.
        TProjectionCase{"OnePoint", {{55.75, 37.62}}, 300, 100, {{160, 70}}, 2},
        TProjectionCase{"NoPoints", {}, 50, 400, {}, 4}),
    [](const ::testing::TestParamInfo<TProjectionCase>& p) { return std::string(p.param.name); });

TEST(ScaleBar, TakesTheLongestRoundLengthThatFits) {
    struct TCase {
        double metresPerPixel, maxPixels;
        double metres;
        const char* text;
    };
    const TCase cases[] = {
        {1, 100, 100, "100 м"},  {1, 99, 50, "50 м"},           {10, 120, 1000, "1 км"},
        {25, 150, 2000, "2 км"}, {3000, 100, 200000, "200 км"}, {0.05, 100, 5, "5 м"},
        {0.001, 100, 1, "1 м"},  // never below a metre, even when it is longer
    };
    for (const auto& c : cases) {
        const TScaleBar bar = ScaleBarFor(c.metresPerPixel, c.maxPixels);
        EXPECT_EQ(bar.metres, c.metres) << c.metresPerPixel << " m/px, " << c.maxPixels << " px";
        EXPECT_EQ(bar.text, c.text);
        EXPECT_NEAR(bar.pixels, c.metres / c.metresPerPixel, 1e-9);
    }
}

TEST(NearestPoint, IsTheClosestWithinTheRadiusAndTheLastOfEquals) {
    const std::vector<TPlanePoint> points = {{0, 0}, {10, 0}, {10, 0}, {30, 40}};
    struct TCase {
        TPlanePoint at;
        double radius;
        int expected;
    };
    const TCase cases[] = {
        {{9, 0}, 5, 2},                        // the two at (10, 0) are equal: the one drawn on top
        {{1, 1}, 5, 0},      {{5, 0}, 4, -1},  // nothing within the radius
        {{5, 0}, 5, 2},                        // all three at 5: the last
        {{33, 44}, 5, 3},                      // exactly on the radius counts
        {{33, 44}, 4.9, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestPoint(points, c.at, c.radius), c.expected) << c.at.x << "," << c.at.y;
    EXPECT_EQ(NearestPoint({}, {0, 0}, 100), -1);
}

TEST(TrackLength, IsTheGreatCircleSumAlsoAcrossTheAntimeridian) {
    EXPECT_NEAR(DistanceM({0, 0}, {KmDegrees, 0}), 1000, 1e-6);
    EXPECT_NEAR(DistanceM({0, 179.5}, {0, -179.5}), 1000 / KmDegrees, 1e-3);
    // A quarter of a meridian, and pole to pole whatever the longitudes.
    EXPECT_NEAR(DistanceM({0, 20}, {90, 20}), EarthRadiusM * 3.14159265358979323846 / 2, 1e-3);
    EXPECT_NEAR(DistanceM({-90, 0}, {90, 123}), EarthRadiusM * 3.14159265358979323846, 1e-3);
    EXPECT_NEAR(PathLengthM({{0, 0}, {KmDegrees, 0}, {KmDegrees, KmDegrees}}), 2000, 1e-3);
    EXPECT_EQ(PathLengthM({{10, 10}}), 0);
    EXPECT_EQ(PathLengthM({}), 0);
}

namespace {

// A slot of the given address, a fix or not.
TTrackPoint Slot(int address, bool fix) {
    TTrackPoint p;
    p.address = address;
    p.decoded = p.checksumOk = p.positionValid = p.fields.dateTimeValid = true;
    p.fixKind = fix ? 3 : 1;
    return p;
}

struct TSegmentCase {
    const char* name;
    std::vector<std::pair<int, bool>> slots;  // address, fix
    std::vector<std::vector<std::size_t>> expected;
};

}  // namespace

TEST(TrackSegments, BreakAtSlotsWithoutAFixAndWhereAddressesAreMissing) {
    const TSegmentCase cases[] = {
        {"none", {}, {}},
        {"one run", {{5, true}, {6, true}, {7, true}}, {{0, 1, 2}}},
        {"a slot without a fix", {{5, true}, {6, false}, {7, true}}, {{0}, {2}}},
        {"a record missing", {{5, true}, {6, true}, {8, true}}, {{0, 1}, {2}}},
        {"across the end of the ring", {{65502, true}, {65503, true}, {0, true}}, {{0, 1, 2}}},
        {"no fix at all", {{1, false}, {2, false}}, {}},
        {"leading and trailing non-fixes",
         {{1, false}, {2, true}, {3, true}, {4, false}},
         {{1, 2}}},
    };
    for (const TSegmentCase& c : cases) {
        std::vector<TTrackPoint> points;
        for (const auto& [address, fix] : c.slots)
            points.push_back(Slot(address, fix));
        EXPECT_EQ(TrackSegments(points, DefaultSegmentGapSeconds), c.expected) << c.name;
    }
}
