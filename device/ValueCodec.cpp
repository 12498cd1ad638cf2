// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ValueCodec.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "link/HexDigit.h"

// Converts numbers and yes/no values to and from the short texts of the command language. Each
// parser returns false on text it cannot take and sets its output only on success, so a caller's
// default stays in place. ParseZeroIsOn builds on ParseHex and inherits its limits.
std::string HexText(long long value, int width) {
    static const char digits[] = "0123456789ABCDEF";
    // Negative numbers that fit 32 bits go out as their 32-bit pattern, as the
    // unit's 32-bit fields expect; larger magnitudes keep every digit.
    auto bits = static_cast<std::uint64_t>(value);
    if (value < 0 && value >= INT32_MIN)
        bits &= 0xFFFFFFFFu;
    std::string text;
    // The loop runs at least once, so zero gives "0" rather than an empty text before padding.
    do {
        text.insert(text.begin(), digits[bits & 0xFu]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

bool ParseHex(const std::string& text, int& value) {
    if (text.empty())
        return false;
    std::uint32_t result = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        // The test comes before the shift, which would push out the top digit. Leading zeros do
        // not count: "000000001" still gives 1.
        if (result > 0x0FFFFFFFu)
            return false;  // a fifth nibble would not fit
        result = (result << 4) | static_cast<std::uint32_t>(digit);
    }
    value = static_cast<int>(static_cast<std::int32_t>(result));
    return true;
}

bool ParseDecimal(const std::string& text, int& value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    long long result = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        // The limit is one above the largest int so that -2147483648 can pass; the sign is settled
        // below. Testing after each digit also keeps `result` from overflowing on long input.
        if (result > 2147483648LL)
            return false;
    }
    if (negative)
        result = -result;
    if (result > 2147483647LL)
        return false;
    value = static_cast<int>(result);
    return true;
}

std::string DecimalText(int value, int width) {
    char buffer[32];
    // The precision pads digits behind the sign: -5 with width 4 gives "-0005".
    std::snprintf(buffer, sizeof buffer, "%.*d", width, value);
    return buffer;
}

std::string OnOffText(bool on) {
    return on ? "00" : "FF";
}

bool ParseOnOff(const std::string& text, bool& on) {
    if (text == "00") {
        on = true;
        return true;
    }
    if (text.size() == 2 && (text[0] == 'F' || text[0] == 'f') &&
        (text[1] == 'F' || text[1] == 'f')) {
        on = false;
        return true;
    }
    return false;
}

bool ParseZeroIsOn(const std::string& text, bool& on) {
    int value = 0;
    if (!ParseHex(text, value))
        return false;
    // Any spelling of zero counts, so "0" and "00" are both on, while "01" is off.
    on = value == 0;
    return true;
}
