#pragma once

// The downloaded history as files for spreadsheets and map tools.

#include <ctime>
#include <string>
#include <vector>

#include "device/HistoryDownload.h"
#include "export/TrackSegment.h"

struct TTrackExportOptions {
    // Name of the track (GPX) and of the document and its line (KML).
    std::string name = "Tarvik-3";
    // CSV: the history list's columns (10 or 14, by the unit's build), its
    // coordinate format, and the moment whose time-zone bias gives the
    // list's local times.
    int columns = 14;
    bool dms = false;
    std::time_t displayMoment = 0;
    // A track segment ends where time jumps forward by more than this (or
    // runs backwards); StartsNewSegment.
    int segmentGapSeconds = DefaultSegmentGapSeconds;
};

enum class TTrackFormat { Unknown, Csv, Gpx, Kml };

// By the file name's extension, letter case ignored.
TTrackFormat TrackFormatOfPath(const std::string& path);

// CSV (UTF-8): a header row, then one row per slot, oldest first: the
// history list's columns, then "latitude" and "longitude" in signed decimal
// degrees, "speed_kmh", and "time_utc" in ISO 8601; numbers a record does
// not give stay empty. A record whose checksum fails says "НЕТ" in "КС".
std::string TrackCsvText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// GPX 1.1: one track with one segment per run of fixes (consecutive slots
// with a good checksum, a 2D or 3D fix, a position and a time, without a
// break of StartsNewSegment between them); every point has its time, and
// `ele` for a 3D fix.
std::string TrackGpxText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// KML 2.2: one LineString through every fix, and a Point placemark for
// each event record (record type "По событию") that has a fix.
std::string TrackKmlText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// Writes the file in the format of its extension, atomically. False with
// the reason in `error`.
bool WriteTrackFile(const std::string& path, const std::vector<THistorySlot>& slots,
                    const TTrackExportOptions& options, std::string& error);
