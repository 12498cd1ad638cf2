// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The downloaded history as CSV: the history list's columns and the decoded
// numbers beside them.
#include "device/HistoryRow.h"
#include "device/ValueCodec.h"
#include "export/Csv.h"
#include "export/TrackFile.h"
#include "export/TrackPoint.h"

std::string TrackCsvText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options) {
    THistoryRowStyle style;
    // Any count other than 14 falls back to 10, so the header, the row style and checksumColumn
    // agree on one of two layouts.
    style.columns = options.columns == 14 ? 14 : 10;
    style.dms = options.dms;
    style.displayMoment = options.displayMoment;

    std::vector<std::string> header = HistoryColumnTitles(style.columns);
    // The order here must match the five push_back calls at the end of each row.
    for (const char* extra : {"latitude", "longitude", "speed_kmh", "time_utc", "slot"})
        header.emplace_back(extra);
    std::string out = std::string(CsvUtf8Bom) + CsvLine(header);

    // The checksum is the last but one of the list's columns, counting the identifier as column 0:
    // index 12 of 14, or 8 of 10.
    const std::size_t checksumColumn = static_cast<std::size_t>(style.columns) - 2;
    for (const THistorySlot& slot : slots) {
        const std::string address = HexText(slot.address, 4);
        bool blank = false;
        std::vector<std::string> row{CsvTextFormula(address)};
        // These cells follow the identifier already in the row. A single space stands for an empty
        // cell in the list and is written as an empty field.
        for (auto& item : HistoryRowItems(address, slot.record, style, blank))
            row.push_back(item == " " ? std::string() : std::move(item));
        // Flagged in every row, also one the list would leave blank.
        row[checksumColumn] = slot.checksumOk ? "ДА" : "НЕТ";

        const TTrackPoint p = TrackPointOf(slot);
        // A missing value still pushes an empty string, otherwise the later cells would slide
        // under the wrong titles. Position, speed and time are tested separately, so a record
        // without a valid position can still give its speed and time.
        row.push_back(p.positionValid ? FixedText(p.latitude, 7) : "");
        row.push_back(p.positionValid ? FixedText(p.longitude, 7) : "");
        row.push_back(p.decoded ? ShortestDecimalText(p.fields.speedKmh) : "");
        row.push_back(p.decoded && p.fields.dateTimeValid ? Iso8601Utc(p.fields.dateTime) : "");
        row.push_back(std::to_string(slot.address));
        out += CsvLine(row);
    }
    return out;
}
