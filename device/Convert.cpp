// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Convert.h"

#include <unistd.h>

#include <climits>
#include <string_view>
#include <vector>

// Stateless conversions between numbers, bit text and words, plus a lookup of the program's own
// directory. Bad input gives a fallback text, not an error: BinaryToHexDigit answers "0" both for
// it and for "0000", while HexDigitToBinary's "0" is shorter than a real four-bit result.
std::string ByteToBinary(int value) {
    std::string bits(8, '0');
    for (int i = 0; i < 8; ++i) {
        if ((static_cast<unsigned>(value) >> (7 - i)) & 1u)
            bits[static_cast<std::size_t>(i)] = '1';
    }
    return bits;
}

std::string HexDigitToBinary(const std::string& digit) {
    if (digit.size() != 1)
        return "0";
    const char c = digit[0];
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    if (value < 0)
        return "0";
    // The value is at most 15, so the upper four bits are zeros: "B" is 11, "00001011", and gives
    // "1011".
    return ByteToBinary(value).substr(4);
}

std::string BinaryToHexDigit(const std::string& bits) {
    if (bits.size() != 4)
        return "0";
    int value = 0;
    for (char c : bits) {
        if (c != '0' && c != '1')
            return "0";
        value = value * 2 + (c - '0');
    }
    return std::string(1, "0123456789ABCDEF"[value]);
}

std::string ExeDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "./";
    const std::string path(buffer.data(), static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "./";
    return path.substr(0, slash + 1);
}

std::string SecondsToText(long long seconds) {
    if (seconds < 0)
        seconds = 0;
    const long long days = seconds / 86400;
    const long long hours = seconds % 86400 / 3600;
    const long long minutes = seconds % 3600 / 60;
    const long long rest = seconds % 60;
    std::string text;
    // Each test looks at the whole duration, so a zero unit after a larger one stays: 86405 gives
    // "1 сут 0 ч 0 мин 5 сек ".
    if (seconds >= 86400)
        text += std::to_string(days) + " сут ";
    if (seconds >= 3600)
        text += std::to_string(hours) + " ч ";
    if (seconds >= 60)
        text += std::to_string(minutes) + " мин ";
    text += std::to_string(rest) + " сек ";
    return text;
}
