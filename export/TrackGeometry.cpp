// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TrackGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Radians = Pi / 180.0;

// A difference of longitudes the short way round, -180..180.
double LongitudeDelta(double d) {
    // Takes away the nearest whole number of turns: from 179.9 to -179.9 the difference is -359.8,
    // which rounds to -1 turn and leaves 0.2.
    return d - 360.0 * std::round(d / 360.0);
}

// Round lengths: whole kilometres from a kilometre up.
std::string LengthText(double metres) {
    // 2000 gives "2 км", while 1500 stays "1500 м" because it is not a whole number of kilometres.
    const long long m = std::llround(metres);
    if (m >= 1000 && m % 1000 == 0)
        return std::to_string(m / 1000) + " км";
    return std::to_string(m) + " м";
}

}  // namespace

std::vector<std::vector<std::size_t>> TrackSegments(const std::vector<TTrackPoint>& points,
                                                    int gapSeconds) {
    std::vector<std::vector<std::size_t>> segments;
    // The last fix of the open segment; none after a slot without a fix.
    const TTrackPoint* lastFix = nullptr;
    // With fixes at 0, 1 and 3 and none at 2, the result is {0, 1} and {3} at least;
    // StartsNewSegment may part 0 and 1 as well.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TTrackPoint& p = points[i];
        if (!p.IsFix()) {
            lastFix = nullptr;
            continue;
        }
        // A null lastFix opens a segment without calling StartsNewSegment. The first fix always
        // takes this way, so segments.back() below has an element.
        if (!lastFix || StartsNewSegment(*lastFix, p, gapSeconds))
            segments.emplace_back();
        segments.back().push_back(i);
        lastFix = &p;
    }
    return segments;
}

TTrackProjection TTrackProjection::Fit(const std::vector<TGeoPoint>& points, double left,
                                       double top, double width, double height, double minExtentM) {
    // Works in two passes: the first sets the reference point and the cosine, the second measures
    // the extent in metres. EastM and NorthM read those fields, so the passes cannot be merged or
    // swapped.
    TTrackProjection p;
    if (!points.empty()) {
        double minLat = points.front().latitude, maxLat = minLat;
        for (const auto& g : points) {
            minLat = std::min(minLat, g.latitude);
            maxLat = std::max(maxLat, g.latitude);
        }
        p.refLatitude_ = (minLat + maxLat) / 2;
        p.refLongitude_ = points.front().longitude;
        // Near a pole the cosine goes to zero; the lower bound keeps the east axis from collapsing
        // altogether.
        p.cosLatitude_ = std::max(std::cos(p.refLatitude_ * Radians), 1e-6);
    }
    double minE = 0, maxE = 0, minN = 0, maxN = 0;
    bool first = true;
    for (const auto& g : points) {
        const double e = p.EastM(g.longitude);
        const double n = p.NorthM(g.latitude);
        if (first) {
            minE = maxE = e;
            minN = maxN = n;
            first = false;
        }
        minE = std::min(minE, e);
        maxE = std::max(maxE, e);
        minN = std::min(minN, n);
        maxN = std::max(maxN, n);
    }
    // Keeps both spans above zero, even with a minExtentM of 0, so the divisions below are defined
    // for a single point or none.
    const double floor = std::max(minExtentM, 1e-3);
    const double spanE = std::max(maxE - minE, floor);
    const double spanN = std::max(maxN - minN, floor);
    // The smaller scale wins so that both directions fit: 1000 m by 500 m in 400 x 400 pixels
    // gives min(0.4, 0.8) = 0.4 pixels per metre.
    p.pixelsPerMetre_ = std::min(std::max(width, 1.0) / spanE, std::max(height, 1.0) / spanN);
    // The middle of the extent is what Project places at the middle of the rectangle; the axis
    // with room to spare gets equal margins.
    p.centreEastM_ = (minE + maxE) / 2;
    p.centreNorthM_ = (minN + maxN) / 2;
    p.centreX_ = left + width / 2;
    p.centreY_ = top + height / 2;
    return p;
}

double TTrackProjection::EastM(double longitude) const {
    // The difference is wrapped before scaling, so points on either side of the 180th meridian get
    // nearby values.
    return EarthRadiusM * LongitudeDelta(longitude - refLongitude_) * Radians * cosLatitude_;
}

double TTrackProjection::NorthM(double latitude) const {
    return EarthRadiusM * (latitude - refLatitude_) * Radians;
}

TPlanePoint TTrackProjection::Project(const TGeoPoint& g) const {
    // North is subtracted because screen y grows downwards.
    return {centreX_ + (EastM(g.longitude) - centreEastM_) * pixelsPerMetre_,
            centreY_ - (NorthM(g.latitude) - centreNorthM_) * pixelsPerMetre_};
}

TScaleBar ScaleBarFor(double metresPerPixel, double maxPixels) {
    TScaleBar bar;
    // One metre is the fallback, so at a very close scale the bar can come out longer than
    // maxPixels. A scale of zero or less keeps pixels at 0.
    bar.metres = 1;
    if (metresPerPixel > 0) {
        // Round lengths from a metre to half the globe's circumference.
        for (double decade = 1; decade <= 1e7; decade *= 10)
            for (double step : {1.0, 2.0, 5.0}) {
                // Lengths are tried in rising order, so the last that fits is the longest. At 3
                // metres per pixel and 100 pixels, 200 m fits (66.7 pixels) and 500 m does not
                // (166.7), so the bar is 200 m.
                const double metres = step * decade;
                if (metres / metresPerPixel <= maxPixels)
                    bar.metres = metres;
            }
        bar.pixels = bar.metres / metresPerPixel;
    }
    bar.text = LengthText(bar.metres);
    return bar;
}

int NearestPoint(const std::vector<TPlanePoint>& points, const TPlanePoint& at, double radius) {
    int best = -1;
    // Compares squared distances, which needs no square root. Starting from the squared radius
    // rejects points farther away, and `<=` below lets a later point replace an equally near one.
    double bestSquare = radius * radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].x - at.x;
        const double dy = points[i].y - at.y;
        const double square = dx * dx + dy * dy;
        if (square <= bestSquare) {
            bestSquare = square;
            best = static_cast<int>(i);
        }
    }
    return best;
}

double DistanceM(const TGeoPoint& a, const TGeoPoint& b) {
    const double lat1 = a.latitude * Radians;
    const double lat2 = b.latitude * Radians;
    const double dLat = lat2 - lat1;
    const double dLon = LongitudeDelta(b.longitude - a.longitude) * Radians;
    // The haversine formula, which stays accurate for the short steps between neighbouring fixes.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points of the globe, where asin would
    // return NaN.
    return 2 * EarthRadiusM * std::asin(std::min(1.0, std::sqrt(h)));
}

double PathLengthM(const std::vector<TGeoPoint>& points) {
    double total = 0;
    // Starts at the second point, so an empty list or a single point gives 0.
    for (std::size_t i = 1; i < points.size(); ++i)
        total += DistanceM(points[i - 1], points[i]);
    return total;
}
