// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Value texts of the command language. Every parser takes text that came
// from outside (the unit or a page) and reports failure instead of throwing.

// Upper-case hexadecimal, zero-padded to `width`; a value that needs more
// digits gets them (nothing is clipped). Negative values down to INT32_MIN
// are written as their 32-bit two's complement.
std::string HexText(long long value, int width);

// The answer read as a signed 32-bit hexadecimal number: one or more hex
// digits of either case, at most 32 significant bits (so "FFFFFFFF" is -1).
// No sign, no blanks, no prefix.
bool ParseHex(const std::string& text, int& value);

// Plain decimal, optional leading '+' or '-', within the signed 32-bit range.
bool ParseDecimal(const std::string& text, int& value);

// "%.4d"-style: decimal with at least `width` digits (sign not counted).
std::string DecimalText(int value, int width);

// Yes/no parameters: "00" for on, "FF" for off.
std::string OnOffText(bool on);
// "turn", "fixtrid", "gprssms": exactly "00" is on; otherwise the text,
// upper-cased, must be "FF" for off; anything else fails.
bool ParseOnOff(const std::string& text, bool& on);
// "gprsena", "enaing": hexadecimal, 0 is on and any other value off.
bool ParseZeroIsOn(const std::string& text, bool& on);
