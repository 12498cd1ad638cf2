// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The serial line and the program's files carry Windows-1251 text; inside the
// program strings are UTF-8. These convert at that boundary.

// A character that Windows-1251 cannot carry (or a malformed UTF-8 sequence)
// becomes '?', so the length of what is sent still matches what was meant.
std::string Utf8ToCp1251(const std::string& utf8);
// As Utf8ToCp1251, but nothing is replaced: false at the first malformed
// sequence or character that Windows-1251 lacks, with `badAt` its byte
// offset in `utf8` and `badChar` its code point (0 for a malformed one).
bool Utf8ToCp1251Exact(const std::string& utf8, std::string& out, std::size_t& badAt,
                       std::uint32_t& badChar);
// Whether `text` is well-formed UTF-8 throughout.
bool IsUtf8(const std::string& text);
// The one byte that Windows-1251 leaves undefined (0x98) becomes '?'.
std::string Cp1251ToUtf8(const std::string& cp1251);
