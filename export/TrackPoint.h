// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A downloaded history slot as a point of the track: the decoded record and
// the numbers map formats want (decimal degrees, metres, UTC).

#include <cstdint>
#include <string>

#include "device/HistoryDownload.h"
#include "device/HistoryRecord.h"

struct TTrackPoint {
    int address = 0;
    std::string record;       // the text as the unit sent it
    bool checksumOk = false;  // the slot's checksum verdict
    bool decoded = false;     // the record decodes (DecodeRecord)
    THistoryRecord fields;    // valid when decoded
    // Signed decimal degrees, north and east positive; valid when
    // positionValid (within the globe, minutes below 60).
    double latitude = 0;
    double longitude = 0;
    bool positionValid = false;
    int fixKind = 0;  // 1 no fix, 2 two-dimensional, 3 three-dimensional; 0 other
    int satellites = 0;
    double altitudeM = 0;

    // A point to draw: decoded, checksum good, a 2D or 3D fix, a position
    // and a time.
    bool IsFix() const;
    // A three-dimensional fix carries an altitude; a two-dimensional one
    // does not.
    bool HasAltitude() const { return IsFix() && fixKind == 3; }
    bool IsEvent() const { return decoded && fields.recordType == hrtByEvent; }
};

TTrackPoint TrackPointOf(const THistorySlot& slot);

// ddmm.mmmmm (or dddmm.mmmmm) with its sign as signed decimal degrees.
double DecimalDegrees(int sign, double degreesMinutes);

// Seconds since 1970 as "2014-06-15T23:59:59Z".
std::string Iso8601Utc(std::int64_t seconds);

// A number with a fixed count of decimals and '.' whatever the locale.
std::string FixedText(double value, int decimals);
