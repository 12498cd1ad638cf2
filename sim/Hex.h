// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hex digits as the stand-in reads and writes them in its own files.
namespace t3sim {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of one hex digit of either letter case, -1 for anything else.
inline int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace t3sim
