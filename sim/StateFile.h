// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the --state file. The file holds the unit's passwords, so it is
// created readable by its owner only, and it is replaced by renaming a complete temporary
// file so that a crash never leaves half of it.
#pragma once

#include <optional>
#include <string>

namespace t3sim {

// nullopt with an empty `error` when the file does not exist.
std::optional<std::string> ReadStateFile(const std::string& path, std::string& error);
bool WriteStateFile(const std::string& path, const std::string& content, std::string& error);

}  // namespace t3sim
