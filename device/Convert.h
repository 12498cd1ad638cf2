// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Small conversions shared by the device, session and update code.

// Low 8 bits as eight '0'/'1' characters, most significant first (56 -> "00111000").
std::string ByteToBinary(int value);
// One upper-case hex digit ("0".."9", "A".."F") to its four bits; anything else gives "0".
std::string HexDigitToBinary(const std::string& digit);
// Four bits ("0000".."1111") to the upper-case hex digit; anything else gives "0".
std::string BinaryToHexDigit(const std::string& bits);
// Directory of the running executable, with a trailing '/'; "./" if it cannot be found.
std::string ExeDirectory();
// A duration as words: "1 сут 1 ч 1 мин 1 сек ", "1 ч 2 мин 5 сек ", "59 сек ".
// The text ends in a space. A negative duration counts as 0.
std::string SecondsToText(long long seconds);
