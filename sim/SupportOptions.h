// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in's options for support work: a unit replayed from a recorded session, and a
// GPS receiver at a chosen date. Parsed and applied here, beside the common options.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/Options.h"

namespace t3sim {

class Unit;

enum class OptionTaken { No, Yes, Failed };

// One option of this group at `arg`; `value` fetches the next argument.
OptionTaken ParseSupportOption(const std::string& arg,
                               const std::function<bool(std::string&)>& value, Options& out,
                               std::string& error);
// The options that go together, with `given` every option on the command line.
bool CheckSupportOptions(const Options& options, const std::vector<std::string>& given,
                         std::string& error);
std::string SupportHelpText();

// A date as --gps-date takes it: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS] (UTC) or "now".
bool ParseUtcDate(const std::string& text, int64_t& utc);

// The receiver's date, the almanac's date and the unhealthy satellites, into the unit.
void ApplyGpsOptions(const Options& options, Unit& unit);

}  // namespace t3sim
