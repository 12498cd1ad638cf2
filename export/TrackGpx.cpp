// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The downloaded history as GPX 1.1: the event records as waypoints, the
// fixes as one track in segments.
#include "device/HistoryRecord.h"
#include "device/ValueCodec.h"
#include "export/TrackFile.h"
#include "export/TrackGeometry.h"
#include "export/TrackPoint.h"
#include "export/XmlWriter.h"

namespace {

std::string InputsText(const TTrackPoint& p) {
    return std::string("Вх1 ") + (p.fields.input1On ? "ON" : "OFF") + ", Вх2 " +
           (p.fields.input2On ? "ON" : "OFF");
}

// The elements of a point in the order the schema's wptType has them:
// ele, time, then name, desc and type, then fix and sat.
void Point(TXmlWriter& xml, const char* element, const TTrackPoint& p, bool waypoint) {
    xml.Start(element, {{"lat", FixedText(p.latitude, 7)}, {"lon", FixedText(p.longitude, 7)}});
    if (p.HasAltitude())
        xml.Element("ele", FixedText(p.altitudeM, 1));
    xml.Element("time", Iso8601Utc(p.fields.dateTime));
    if (waypoint) {
        xml.Element("name", HexText(p.address, 4));
        xml.Element("desc", InputsText(p));
        xml.Element("type", RecordTypeText(p.fields.recordType));
    }
    xml.Element("fix", p.fixKind == 3 ? "3d" : "2d");
    xml.Element("sat", std::to_string(p.satellites));
    xml.End();
}

}  // namespace

std::string TrackGpxText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options) {
    std::vector<TTrackPoint> points;
    points.reserve(slots.size());
    for (const THistorySlot& slot : slots)
        points.push_back(TrackPointOf(slot));

    TXmlWriter xml;
    xml.Start("gpx", {{"version", "1.1"},
                      {"creator", "T3config"},
                      {"xmlns", "http://www.topografix.com/GPX/1/1"},
                      {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                      {"xsi:schemaLocation",
                       "http://www.topografix.com/GPX/1/1 "
                       "http://www.topografix.com/GPX/1/1/gpx.xsd"}});
    // A waypoint needs a position: an event record without a fix is in the
    // CSV only.
    for (const TTrackPoint& p : points)
        if (p.IsFix() && p.IsEvent())
            Point(xml, "wpt", p, true);
    xml.Start("trk");
    xml.Element("name", options.name);
    for (const auto& segment : TrackSegments(points, options.segmentGapSeconds)) {
        xml.Start("trkseg");
        for (std::size_t i : segment)
            Point(xml, "trkpt", points[i], false);
        xml.End();
    }
    return xml.Finish();
}
