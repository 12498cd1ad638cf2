// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the downloaded track breaks into segments, the one rule for every
// file and view of it: between two fixes that are not neighbours in the
// ring, or whose time runs backwards or jumps forward by more than a gap.
// (A slot that is no fix also ends a segment.) TrackSegments applies it to
// a whole track.

#include "export/TrackPoint.h"

inline constexpr int DefaultSegmentGapSeconds = 30 * 60;

// `previous` and `next` are consecutive fixes in the order of the download.
bool StartsNewSegment(const TTrackPoint& previous, const TTrackPoint& next, int gapSeconds);
