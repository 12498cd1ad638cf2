// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
    // runs backwards): TrackSegments, for the GPX, the KML and the picture.
    int segmentGapSeconds = DefaultSegmentGapSeconds;
};

enum class TTrackFormat { Unknown, Csv, Gpx, Kml };

// The file name's extension in lower case, without the dot; empty when it
// has none.
std::string LowerExtension(const std::string& path);

// By the file name's extension, letter case ignored.
TTrackFormat TrackFormatOfPath(const std::string& path);

// CSV for spreadsheets (UTF-8 with a byte-order mark): a header row, then
// one row per slot, oldest first: the history list's columns, the record
// identifier as a text formula (="00E0") that spreadsheets keep as text;
// then "latitude" and "longitude" in signed decimal degrees, "speed_kmh",
// "time_utc" in ISO 8601, and "slot", the identifier in decimal; numbers a
// record does not give stay empty. A record whose checksum fails says "НЕТ"
// in "КС".
std::string TrackCsvText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// GPX 1.1: a waypoint for each event record (record type "По событию")
// that has a fix, with its time, the record identifier as its name, the
// inputs as its description and the record type as its type; then one
// track with a segment for each of TrackSegments(). Every point has its
// time, and `ele` for a 3D fix.
std::string TrackGpxText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// KML 2.2 with Google's gx extension: the track as a gx:MultiTrack of one
// gx:Track per segment, each point with its time (`when`) and its
// coordinates, the altitude among them for a 3D fix; and a Point placemark
// for each event record that has a fix.
std::string TrackKmlText(const std::vector<THistorySlot>& slots,
                         const TTrackExportOptions& options);

// Writes the file in the format of its extension, atomically. False with
// the reason in `error`.
bool WriteTrackFile(const std::string& path, const std::vector<THistorySlot>& slots,
                    const TTrackExportOptions& options, std::string& error);
