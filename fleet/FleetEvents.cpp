// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetEvents.h"

#include <nlohmann/json.hpp>

#include "fleet/FleetReport.h"

namespace {

using json = nlohmann::ordered_json;

// Turns fleet events into single JSON lines and back. Writing picks the fields by the event's kind
// and uses UnitJson and Summarize from the report code, so a unit looks the same in an event and
// in a report. Reading starts from a fresh TFleetEvent, then fills the fields its kind needs and
// refuses unknown kinds. The two directions must agree on the kind names and keys: a name changed
// here has to change in ParseFleetEvent as well.
const char* KindName(TFleetEvent::TKind kind) {
    switch (kind) {
        case TFleetEvent::TKind::Units:
            return "units";
        case TFleetEvent::TKind::Started:
            return "started";
        case TFleetEvent::TKind::Progress:
            return "progress";
        case TFleetEvent::TKind::Ended:
            return "ended";
        case TFleetEvent::TKind::LineEnded:
            return "line-ended";
        case TFleetEvent::TKind::Finished:
            return "finished";
    }
    return "";
}

}  // namespace

std::string FleetEventLine(const TFleetEvent& e) {
    json j;
    j["event"] = KindName(e.kind);
    switch (e.kind) {
        case TFleetEvent::TKind::Units:
            j["units"] = json::array();
            for (const auto& u : e.units)
                j["units"].push_back(UnitJson(u));
            break;
        case TFleetEvent::TKind::Started:
            j["line"] = e.line;
            j["phone"] = e.phone;
            j["imei"] = e.imei;
            break;
        case TFleetEvent::TKind::Progress:
            j["line"] = e.line;
            j["phone"] = e.phone;
            j["imei"] = e.imei;
            j["text"] = e.text;
            // A count is written only with a positive total, so a reader can divide by it; left
            // out, both read back as -1.
            if (e.done >= 0 && e.total > 0) {
                j["done"] = e.done;
                j["total"] = e.total;
            }
            if (e.secondsLeft >= 0)
                j["left"] = e.secondsLeft;
            break;
        case TFleetEvent::TKind::Ended:
            j["line"] = e.line;
            j["again"] = e.again;
            j["unit"] = UnitJson(e.unit);
            break;
        case TFleetEvent::TKind::LineEnded:
            j["line"] = e.line;
            j["reason"] = e.reason;
            break;
        case TFleetEvent::TKind::Finished: {
            j["exit"] = e.exitCode;
            j["report"] = e.report;
            j["units"] = json::array();
            for (const auto& u : e.units)
                j["units"].push_back(UnitJson(u));
            // The summary is derived from the units for other readers; ParseFleetEvent does not
            // read it.
            const TFleetSummary s = Summarize(e.units);
            j["summary"] = {{"units", s.units},
                            {"ok", s.ok},
                            {"failed", s.failed},
                            {"interrupted", s.interrupted},
                            {"not_reached", s.notReached}};
            break;
        }
    }
    // Indent -1 keeps the document on one line, and newlines inside texts are escaped. No newline
    // is added at the end: the caller does that. Bytes that are not UTF-8 are replaced, where the
    // default would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// False for anything that is no event. `e` is left alone when the line has no event name, but may
// be partly filled when a later check fails.
bool ParseFleetEvent(const std::string& line, TFleetEvent& e) {
    // With exceptions off, broken JSON comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string())
        return false;
    auto text = [&](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // A missing or non-integer number reads as -1, the same "none" that TFleetEvent starts with.
    auto number = [&](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_number_integer() ? it->get<long>() : -1L;
    };
    e = TFleetEvent{};
    const std::string kind = text("event");
    std::string error;
    if (kind == "units") {
        e.kind = TFleetEvent::TKind::Units;
        // The list is required here, while a finished event without one is accepted. The contains
        // test must come first: a const json may not be indexed by a missing key.
        if (!j.contains("units") || !j["units"].is_array())
            return false;
        for (const auto& u : j["units"]) {
            TUnitOutcome o;
            if (!UnitOfJson(u, o, error))
                return false;
            e.units.push_back(o);
        }
        return true;
    }
    e.line = text("line");
    e.phone = text("phone");
    e.imei = text("imei");
    if (kind == "started") {
        e.kind = TFleetEvent::TKind::Started;
    } else if (kind == "progress") {
        e.kind = TFleetEvent::TKind::Progress;
        e.text = text("text");
        e.done = number("done");
        e.total = number("total");
        e.secondsLeft = number("left");
    } else if (kind == "ended") {
        e.kind = TFleetEvent::TKind::Ended;
        e.again = j.contains("again") && j["again"].is_boolean() && j["again"].get<bool>();
        if (!j.contains("unit") || !UnitOfJson(j["unit"], e.unit, error))
            return false;
        // An ended event carries phone and imei only inside its unit, so they are copied out for
        // callers that look at the event itself.
        e.phone = e.unit.phone;
        e.imei = e.unit.imei;
    } else if (kind == "line-ended") {
        e.kind = TFleetEvent::TKind::LineEnded;
        e.reason = text("reason");
    } else if (kind == "finished") {
        e.kind = TFleetEvent::TKind::Finished;
        e.exitCode = static_cast<int>(number("exit"));
        e.report = text("report");
        if (j.contains("units") && j["units"].is_array())
            for (const auto& u : j["units"]) {
                TUnitOutcome o;
                if (!UnitOfJson(u, o, error))
                    return false;
                e.units.push_back(o);
            }
    } else {
        return false;
    }
    return true;
}
