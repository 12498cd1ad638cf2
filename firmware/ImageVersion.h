// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The version a firmware image's header line announces ("REV 07.600.082").
struct TImageVersion {
    int Shell = -1;  // 600; -1 when the part is not a decimal number
    int Build = -1;  // 82; -1 likewise
};

// Drops the first four characters and everything up to the first '.'; the
// text before the next '.' is the shell, the rest the build. "empty" and any
// other header that is not of the "REV" form give -1 and -1.
TImageVersion ParseImageVersion(const std::string& header);

// Whether an image with this header is offered to a unit running
// shell.build: its shell is above the unit's, or equal with a higher build.
// A unit whose version was not read and an image without a version never
// lead to an offer.
bool OffersUpdate(const std::string& imageHeader, int unitShell, int unitBuild);
