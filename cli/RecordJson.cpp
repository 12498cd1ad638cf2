// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RecordJson.h"

#include <ctime>

#include "export/TrackPoint.h"

// Turns one row of the history list into a JSON object. The row's strings are put back into a
// slot, the slot is decoded into a track point, and each decoded field goes out as a typed value,
// or as null where the decoding gave none, so the set of keys stays the same for every row.
std::string IsoUtc(std::int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

namespace {

// An unknown type gives a null pointer, which the caller must test before building a JSON string
// from it.
const char* KindName(int recordType) {
    switch (recordType) {
        case hrtByTime:
            return "time";
        case hrtByDisplacement:
            return "displacement";
        case hrtByEvent:
            return "event";
        default:
            return nullptr;
    }
}

// The whole text must be a number: "12.5" gives 12.5, while "12x", an empty text or one out of
// range gives null.
nlohmann::ordered_json NumberOrNull(const std::string& text) {
    if (text.empty())
        return nullptr;
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size())
            return nullptr;
        // A value without a fraction goes out as an integer, so "7.0" becomes 7.
        if (v == static_cast<double>(static_cast<long long>(v)))
            return static_cast<long long>(v);
        return v;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

nlohmann::ordered_json HistoryRowJson(const std::string& address,
                                      const std::vector<std::string>& cells) {
    THistorySlot slot;
    try {
        // Parsed in base 16, so "1F" becomes 31; a text that does not parse becomes -1, reported
        // as a null slot.
        slot.address = std::stoi(address, nullptr, 16);
    } catch (const std::exception&) {
        slot.address = -1;
    }
    // The size test also keeps the unsigned size() - 2 from wrapping round on a shorter row.
    if (cells.size() >= 2) {
        slot.record = cells.back();
        slot.checksumOk = cells[cells.size() - 2] == "ДА";
    }
    const TTrackPoint p = TrackPointOf(slot);
    using J = nlohmann::ordered_json;
    J r = J::object();
    r["slot"] = slot.address >= 0 ? J(slot.address) : J(nullptr);
    r["decoded"] = p.decoded;
    const char* kind = p.decoded ? KindName(p.fields.recordType) : nullptr;
    r["kind"] = kind ? J(kind) : J(nullptr);
    r["time"] = p.decoded && p.fields.dateTimeValid ? J(IsoUtc(p.fields.dateTime)) : J(nullptr);
    // Coordinates hang on their own flag, so a decoded record without a position still reports its
    // speed and inputs.
    r["latitude"] = p.positionValid ? J(p.latitude) : J(nullptr);
    r["longitude"] = p.positionValid ? J(p.longitude) : J(nullptr);
    r["speed_kmh"] = p.decoded ? J(p.fields.speedKmh) : J(nullptr);
    r["input1"] = p.decoded ? J(p.fields.input1On) : J(nullptr);
    r["input2"] = p.decoded ? J(p.fields.input2On) : J(nullptr);
    r["altitude_m"] = p.decoded ? NumberOrNull(p.fields.altitude) : J(nullptr);
    r["satellites"] = p.decoded ? NumberOrNull(p.fields.satellites) : J(nullptr);
    const char* fix = nullptr;
    if (p.decoded && p.fixKind == 1)
        fix = "none";
    else if (p.decoded && p.fixKind == 2)
        fix = "2d";
    else if (p.decoded && p.fixKind == 3)
        fix = "3d";
    r["fix"] = fix ? J(fix) : J(nullptr);
    r["signal_dbhz"] = p.decoded ? NumberOrNull(p.fields.level) : J(nullptr);
    // These two do not depend on decoding, so an undecoded row still shows its raw record.
    r["checksum_ok"] = slot.checksumOk;
    r["record"] = slot.record;
    return r;
}
