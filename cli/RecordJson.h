// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// History records in the reports of --json: one object a record, with
// numbers as numbers, the time in ISO 8601 UTC and coordinates in decimal
// degrees, whatever the list shows them as.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// "2024-01-08T07:33:25Z".
std::string IsoUtc(std::int64_t utcSeconds);

// A row of the history list: its address (hex), its cells; the last two
// cells are the checksum verdict and the record as the unit sent it.
nlohmann::ordered_json HistoryRowJson(const std::string& address,
                                      const std::vector<std::string>& cells);
