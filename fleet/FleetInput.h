// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a fleet run is given on its command line: port lists, a port
// pattern, the file of phone numbers.

#include <string>
#include <vector>

// "P1,P2,..." split at the commas, empty parts left out.
std::vector<std::string> SplitList(const std::string& text);

// The ports a pattern names ('*', '?', '[...]' as a shell has them), sorted;
// names that are no character device are left out. Empty with the reason in
// `error` when nothing matches.
std::vector<std::string> PortsOfPattern(const std::string& pattern, std::string& error);

// A phone list: one number a line; '#' starts a comment (a whole line, or
// the rest of one); blank lines are passed over. Blanks, '-', '(' and ')'
// inside a number are dropped ("+7 (900) 123-45-67"); what is left must be
// digits, '*' and '#' after an optional '+': the number goes on the modem's
// dial line, where anything else would be a command of its own. A number
// given twice is kept once and named in `notes`. False with the line at
// fault in `error`.
bool ParsePhoneList(const std::string& text, std::vector<std::string>& numbers,
                    std::vector<std::string>& notes, std::string& error);
bool ReadPhoneList(const std::string& path, std::vector<std::string>& numbers,
                   std::vector<std::string>& notes, std::string& error);

// Options typed as on a shell's command line, cut into words: blanks part
// them; '...' keeps everything inside as it is, "..." too but for \" and
// \\; a backslash outside quotes keeps the next character; a word "~" or
// beginning with "~/" starts in `home`. Nothing else is expanded (a port
// pattern goes to the run as typed). False with the reason in `error` for a
// quote left open.
bool SplitWords(const std::string& text, const std::string& home, std::vector<std::string>& words,
                std::string& error);

// A name for a line or a unit that can stand in a file name: "/dev/ttyUSB0"
// gives "ttyUSB0", "+79001234567" stays, anything but letters, digits, '+',
// '-' and '.' becomes '_'.
std::string FileNameOf(const std::string& name);
