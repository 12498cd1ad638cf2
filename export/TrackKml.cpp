// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The downloaded history as KML: the track as timed points (gx:Track, one
// per segment), the event records as placemarks.
#include "device/HistoryRecord.h"
#include "device/ValueCodec.h"
#include "export/TrackFile.h"
#include "export/TrackGeometry.h"
#include "export/TrackPoint.h"
#include "export/XmlWriter.h"

namespace {

std::string Coordinates(const TTrackPoint& p) {
    return FixedText(p.longitude, 7) + "," + FixedText(p.latitude, 7);
}

// Longitude, latitude and, for a 3D fix, the altitude, blank-separated; a
// 2D fix has no altitude to give.
std::string TrackCoordinates(const TTrackPoint& p) {
    std::string text = FixedText(p.longitude, 7) + " " + FixedText(p.latitude, 7);
    if (p.HasAltitude())
        text += " " + FixedText(p.altitudeM, 1);
    return text;
}

}  // namespace

std::string TrackKmlText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options) {
    std::vector<TTrackPoint> points;
    points.reserve(slots.size());
    for (const THistorySlot& slot : slots)
        points.push_back(TrackPointOf(slot));
    const auto segments = TrackSegments(points, options.segmentGapSeconds);

    TXmlWriter xml;
    xml.Start("kml", {{"xmlns", "http://www.opengis.net/kml/2.2"},
                      {"xmlns:gx", "http://www.google.com/kml/ext/2.2"}});
    xml.Start("Document");
    xml.Element("name", options.name);
    if (!segments.empty()) {
        xml.Start("Placemark");
        xml.Element("name", options.name);
        // Segments are not joined across the gaps between them.
        xml.Start("gx:MultiTrack");
        xml.Element("gx:interpolate", "0");
        for (const auto& segment : segments) {
            xml.Start("gx:Track");
            for (std::size_t i : segment)
                xml.Element("when", Iso8601Utc(points[i].fields.dateTime));
            for (std::size_t i : segment)
                xml.Element("gx:coord", TrackCoordinates(points[i]));
            xml.End();
        }
        xml.End();
        xml.End();
    }
    for (const TTrackPoint& p : points) {
        if (!p.IsFix() || !p.IsEvent())
            continue;
        xml.Start("Placemark");
        xml.Element("name", HexText(p.address, 4));
        xml.Element("description", RecordTypeText(p.fields.recordType) + ", " +
                                       Iso8601Utc(p.fields.dateTime) + ", Вх1 " +
                                       (p.fields.input1On ? "ON" : "OFF") + ", Вх2 " +
                                       (p.fields.input2On ? "ON" : "OFF"));
        xml.Start("TimeStamp");
        xml.Element("when", Iso8601Utc(p.fields.dateTime));
        xml.End();
        xml.Start("Point");
        xml.Element("coordinates", Coordinates(p));
        xml.End();
        xml.End();
    }
    return xml.Finish();
}
