// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetUnit.h"

namespace {

// Maps each unit result to its word in the report and back through one table, so both directions
// agree.
struct TResultName {
    TUnitResult result;
    const char* name;
};

constexpr TResultName ResultNames[] = {
    {TUnitResult::Ok, "ok"},
    {TUnitResult::Failed, "failed"},
    {TUnitResult::Interrupted, "interrupted"},
    {TUnitResult::NotReached, "not-reached"},
};

}  // namespace

// A value outside the table gives an empty string, not null.
const char* ResultName(TUnitResult result) {
    for (const auto& r : ResultNames)
        if (r.result == result)
            return r.name;
    return "";
}

// The match is exact, letter case included; an unknown word leaves `result` untouched.
bool ResultOfName(const std::string& name, TUnitResult& result) {
    for (const auto& r : ResultNames)
        if (name == r.name) {
            result = r.result;
            return true;
        }
    return false;
}
