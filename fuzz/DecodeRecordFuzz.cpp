// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any record text through the decoder and the row formatting: nothing may
// crash or read past the text, and what decodes stays within its ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/DevTarvik.h"
#include "device/HistoryRecord.h"
#include "device/TimeZone.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string record(reinterpret_cast<const char*>(data), size);
    THistoryRecord r;
    const bool ok = DecodeRecord(record, r, 2025);
    Check(r.latitude >= 0 && r.latitude <= 0x7FFFFFFF / 100000.0);
    Check(r.longitude >= 0 && r.longitude <= 0x7FFFFFFF / 100000.0);
    Check(r.latitudeSign == 1 || r.latitudeSign == -1);
    Check(r.dateTimeValid || r.dateTime == DateTimeZero);
    if (ok) {
        Check(size >= 52);
        Check(std::isfinite(r.speedKmh));
        Check(r.recordType >= 0 && r.recordType <= 255);
        Check(!r.altitude.empty() && !r.satellites.empty() && !r.level.empty());
    }
    (void)FormatCoordinate(true, r.latitudeSign, r.latitude);
    (void)FormatCoordinate(false, r.longitudeSign, r.longitude);
    (void)CoordinateDecimalText(r.longitudeSign, r.longitude);
    (void)RecordTypeText(r.recordType);
    (void)UtcToLocal(r.dateTime, 0);
    (void)IsEmptyRecord(record);
    (void)TDevTarvik::RecordChecksumOk(static_cast<int>(size & 0xFFFF), record);
    return 0;
}
