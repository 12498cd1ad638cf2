// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The history command's files: the whole ring (or a range) downloaded into
// a track file, and the displayed page exported as the history page does.

#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/PageOutput.h"
#include "device/HistoryDownload.h"

// The arguments ask for a download (--all, --from or --to).
bool IsHistoryDownload(const TParsedArgs& args);

// history --all [--from HEX --to HEX] [--chunk N] [--dms] --out FILE.csv|.gpx|.kml|.png|.svg
int RunHistoryDownloadCommand(TCliContext& ctx, const TParsedArgs& args);

// FILE.xls or FILE.csv for the page export; throws TUsageError otherwise.
void CheckHistoryPagePath(const std::string& path);
// Writes the rows of the displayed page as the page's export button does
// (.xls) or as CSV. ExitOk, or ExitFailure with the message on standard
// error when the file cannot be written.
int ExportHistoryPage(TCliContext& ctx, const std::string& path, int columns,
                      const std::vector<TPageCollector::TRow>& rows);

// FILE.png or FILE.svg: the track drawn rather than written.
bool IsTrackPicturePath(const std::string& path);
// The downloaded track drawn as the history page draws it, `name` and the
// track's period and length above it, its segments broken where
// `gapSeconds` says (TrackSegments), into a PNG or SVG file. False with the
// reason in `error`.
bool WriteHistoryPicture(const std::string& path, const std::vector<THistorySlot>& records,
                         const std::string& name, int gapSeconds, std::string& error);
