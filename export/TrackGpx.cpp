// The downloaded history as a GPX 1.1 track.
#include "export/TrackFile.h"
#include "export/TrackPoint.h"
#include "export/TrackSegment.h"
#include "export/XmlWriter.h"

std::string TrackGpxText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options) {
    TXmlWriter xml;
    xml.Start("gpx", {{"version", "1.1"},
                      {"creator", "T3config"},
                      {"xmlns", "http://www.topografix.com/GPX/1/1"},
                      {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                      {"xsi:schemaLocation",
                       "http://www.topografix.com/GPX/1/1 "
                       "http://www.topografix.com/GPX/1/1/gpx.xsd"}});
    xml.Start("trk");
    xml.Element("name", options.name);
    bool inSegment = false;
    TTrackPoint previous;
    for (const THistorySlot& slot : slots) {
        const TTrackPoint p = TrackPointOf(slot);
        // A slot that is no fix ends the segment, and so does a break.
        if (!p.IsFix() || (inSegment && StartsNewSegment(previous, p, options.segmentGapSeconds))) {
            if (inSegment)
                xml.End();
            inSegment = false;
        }
        previous = p;
        if (!p.IsFix())
            continue;
        if (!inSegment) {
            xml.Start("trkseg");
            inSegment = true;
        }
        xml.Start("trkpt", {{"lat", FixedText(p.latitude, 7)}, {"lon", FixedText(p.longitude, 7)}});
        if (p.HasAltitude())
            xml.Element("ele", FixedText(p.altitudeM, 1));
        xml.Element("time", Iso8601Utc(p.fields.dateTime));
        xml.Element("fix", p.fixKind == 3 ? "3d" : "2d");
        xml.Element("sat", std::to_string(p.satellites));
        xml.End();
    }
    return xml.Finish();
}
