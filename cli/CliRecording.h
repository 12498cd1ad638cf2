// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a command records in the unit registry, in plain types, for command
// files that keep Qt's headers out (its keywords clash with their names).

#include <string>

struct TCliContext;

// A history download: the whole ring, or first..last; what it took, and the
// file written (empty: none).
struct THistoryDownloadRecord {
    bool wholeRing = true;
    int first = -1;
    int last = -1;
    int records = 0;
    int flagged = 0;
    bool complete = false;
    bool cancelled = false;
    std::string stoppedAt;
    std::string file;
};
void RecordHistoryDownload(TCliContext& ctx, const THistoryDownloadRecord& record);
