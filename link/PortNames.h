// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The rules of the connection dialog's port and phone lists that need no
// window.

// The number formed by the first run of decimal digits (12 for COM12,
// 0 for /dev/ttyUSB0); -1 when the name has none.
int PortNumber(const std::string& name);
// -1, 0 or 1: by port number; names without a number come after all others.
int ComparePortNumbers(const std::string& a, const std::string& b);
// Alphabetically, then stably by port number (ties keep alphabetical order).
void SortPortNames(std::vector<std::string>& names);

// The device a port text names: the text up to its first ':' ("COM3:
// [CP2102]" names COM3), or the whole text without one, and without the
// by-id name the list shows after the device ("/dev/ttyUSB0 [usb-X]: Y"
// names /dev/ttyUSB0).
std::string DeviceOfPortText(const std::string& text);

// The phone list after OK with `number`: an empty number or one already in
// the list (letter case ignored) changes nothing; otherwise it goes first
// and, when the list held ten or more, its last entry goes.
void AddRecentPhone(std::vector<std::string>& list, const std::string& number);
