// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TrackSegment.h"

#include "device/DevConstants.h"

bool StartsNewSegment(const TTrackPoint& previous, const TTrackPoint& next, int gapSeconds) {
    // A record left out between them (a slot missing or skipped) is a gap.
    if ((previous.address + 1) % DevConst::RecordCount != next.address)
        return true;
    // Time running backwards joins records that are not one journey (the
    // unit's clock set back, or records from before a ring came round); a
    // long pause is the end of one.
    const std::int64_t step = next.fields.dateTime - previous.fields.dateTime;
    return step < 0 || step > gapSeconds;
}
