// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report of a fleet run: one row per unit (IMEI, line, number, result,
// exit code, time taken, files written, reason), as CSV or JSON, written
// whole each time a unit ends, and read back for a resumed run and the
// window's "Парк".

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fleet/FleetUnit.h"

struct TFleetSummary {
    int units = 0, ok = 0, failed = 0, interrupted = 0, notReached = 0;
};
TFleetSummary Summarize(const std::vector<TUnitOutcome>& outcomes);

enum class TReportFormat { Unknown, Csv, Json };
// By the file's extension, letter case ignored.
TReportFormat ReportFormatOfPath(const std::string& path);

// CSV for scripts and spreadsheets: a header row, then a record per unit;
// UTF-8 with a byte-order mark (the reasons may be Russian); files separated
// by ';'.
std::string ReportCsv(const std::vector<TUnitOutcome>& outcomes);
// {"units": [{"imei", "line", "phone", "result", "exit", "seconds", "files",
// "reason"}...], "summary": {"units", "ok", "failed", "interrupted",
// "not_reached"}}; `exit` is null for a unit whose command never ran.
nlohmann::ordered_json ReportJson(const std::vector<TUnitOutcome>& outcomes);
nlohmann::ordered_json UnitJson(const TUnitOutcome& outcome);
bool UnitOfJson(const nlohmann::json& unit, TUnitOutcome& outcome, std::string& error);

// Writes the report in the form the extension names, atomically. False with
// the reason in `error`.
bool WriteReport(const std::string& path, const std::vector<TUnitOutcome>& outcomes,
                 std::string& error);
// Reads a report either form wrote. False with the reason (the line or the
// field at fault) in `error`.
bool ReadReport(const std::string& path, std::vector<TUnitOutcome>& outcomes, std::string& error);
bool ParseReport(const std::string& text, TReportFormat format, std::vector<TUnitOutcome>& outcomes,
                 std::string& error);
