// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The geometry of a track drawn without map tiles: where the track breaks
// into segments, an equirectangular projection fitted into a picture, a
// scale bar of a round length, the point nearest to a click, and the
// track's length. Plain numbers in and out, so the drawing widget stays
// thin.

#include <cstddef>
#include <string>
#include <vector>

#include "export/TrackPoint.h"
#include "export/TrackSegment.h"

// The fixes of a track in segments, as indexes into `points` (slots oldest
// first), each segment in order. A segment ends at a slot without a fix
// and between two fixes that StartsNewSegment parts (records missing
// between them, time running backwards or jumping past `gapSeconds`): the
// track files and the track view break the line there. Slots without a fix
// belong to no segment.
std::vector<std::vector<std::size_t>> TrackSegments(const std::vector<TTrackPoint>& points,
                                                    int gapSeconds);

struct TGeoPoint {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, east positive
};

struct TPlanePoint {
    double x = 0;
    double y = 0;
};

// Mean radius of the Earth in metres.
inline constexpr double EarthRadiusM = 6371008.8;

// An equirectangular projection (longitudes scaled by the cosine of the
// middle latitude) with one scale for both axes, so the track keeps its
// shape, fitted and centred into a rectangle of the picture. x grows to the
// east, y to the south, as on a screen. Longitudes are taken the short way
// round from the first point, so a track across the 180th meridian stays in
// one piece.
class TTrackProjection {
  public:
    TTrackProjection() = default;

    // Fits `points` into the rectangle at (left, top) of width x height
    // pixels. An extent below `minExtentM` metres is widened to it, so a
    // single point, or an empty set, shows that many metres across.
    static TTrackProjection Fit(const std::vector<TGeoPoint>& points, double left, double top,
                                double width, double height, double minExtentM = 200);

    TPlanePoint Project(const TGeoPoint& p) const;
    double MetresPerPixel() const { return 1.0 / pixelsPerMetre_; }

  private:
    // Metres east and north of the reference point.
    double EastM(double longitude) const;
    double NorthM(double latitude) const;

    double refLatitude_ = 0;
    double refLongitude_ = 0;
    double cosLatitude_ = 1;
    double centreEastM_ = 0;
    double centreNorthM_ = 0;
    double pixelsPerMetre_ = 1;
    double centreX_ = 0;
    double centreY_ = 0;
};

struct TScaleBar {
    double metres = 0;  // 1, 2 or 5 times a power of ten
    double pixels = 0;
    std::string text;  // "500 м", "2 км"
};

// The longest round length whose bar is at most maxPixels long at this
// scale; never shorter than one metre.
TScaleBar ScaleBarFor(double metresPerPixel, double maxPixels);

// The index of the point nearest to `at` and no farther than `radius`; of
// points equally near, the last (it is drawn on top). -1 when none is.
int NearestPoint(const std::vector<TPlanePoint>& points, const TPlanePoint& at, double radius);

// Great-circle distance in metres.
double DistanceM(const TGeoPoint& a, const TGeoPoint& b);
// The sum of the distances between consecutive points.
double PathLengthM(const std::vector<TGeoPoint>& points);
