// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TrackFile.h"

#include <cctype>

#include "link/AtomicFile.h"

std::string LowerExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/track" has no extension. "track."
    // gives an empty one too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

TTrackFormat TrackFormatOfPath(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "csv")
        return TTrackFormat::Csv;
    if (ext == "gpx")
        return TTrackFormat::Gpx;
    if (ext == "kml")
        return TTrackFormat::Kml;
    return TTrackFormat::Unknown;
}

bool WriteTrackFile(const std::string& path, const std::vector<THistorySlot>& slots,
                    const TTrackExportOptions& options, std::string& error) {
    // The format is settled before anything is written, so an unknown extension leaves the disk
    // untouched. For the others the whole text is built in memory first and then handed to
    // WriteFileAtomically, which sets `error` itself.
    switch (TrackFormatOfPath(path)) {
        case TTrackFormat::Csv:
            return WriteFileAtomically(path, TrackCsvText(slots, options), error);
        case TTrackFormat::Gpx:
            return WriteFileAtomically(path, TrackGpxText(slots, options), error);
        case TTrackFormat::Kml:
            return WriteFileAtomically(path, TrackKmlText(slots, options), error);
        case TTrackFormat::Unknown:
            break;
    }
    error = "Неизвестный формат файла (нужен .csv, .gpx или .kml): " + path;
    return false;
}
