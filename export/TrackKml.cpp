// The downloaded history as KML: the track as one line, the event records
// as placemarks.
#include "device/HistoryRecord.h"
#include "device/ValueCodec.h"
#include "export/TrackFile.h"
#include "export/TrackPoint.h"
#include "export/XmlWriter.h"

namespace {

std::string Coordinates(const TTrackPoint& p) {
    return FixedText(p.longitude, 7) + "," + FixedText(p.latitude, 7);
}

}  // namespace

std::string TrackKmlText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options) {
    std::vector<TTrackPoint> fixes;
    for (const THistorySlot& slot : slots) {
        TTrackPoint p = TrackPointOf(slot);
        if (p.IsFix())
            fixes.push_back(std::move(p));
    }

    TXmlWriter xml;
    xml.Start("kml", {{"xmlns", "http://www.opengis.net/kml/2.2"}});
    xml.Start("Document");
    xml.Element("name", options.name);
    // A line needs two points.
    if (fixes.size() >= 2) {
        std::string line;
        for (const TTrackPoint& p : fixes)
            line += (line.empty() ? "" : " ") + Coordinates(p);
        xml.Start("Placemark");
        xml.Element("name", options.name);
        xml.Start("LineString");
        xml.Element("tessellate", "1");
        xml.Element("coordinates", line);
        xml.End();
        xml.End();
    }
    for (const TTrackPoint& p : fixes) {
        if (!p.IsEvent())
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
