// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortNames.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Reads port numbers out of names, sorts port lists by them, cuts the device out of a list text
// and keeps the list of recent phone numbers. Sorting and comparing share one digit parser, while
// Lower makes both the alphabetical pass and the duplicate check blind to letter case. Nothing is
// remembered between calls; the two list functions change the caller's vector in place.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int PortNumber(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    if (i == name.size())
        return -1;
    long long value = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
        value = value * 10 + (name[i] - '0');
        // Tested after each digit, so value is at most INT_MAX before it is multiplied by ten and
        // cannot overflow.
        if (value > INT_MAX)
            return INT_MAX;
        ++i;
    }
    return static_cast<int>(value);
}

int ComparePortNumbers(const std::string& a, const std::string& b) {
    const int na = PortNumber(a);
    const int nb = PortNumber(b);
    if (na == nb)
        return 0;
    if (na < 0)
        return 1;
    if (nb < 0)
        return -1;
    return na < nb ? -1 : 1;
}

void SortPortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    // COM10, com2, COM1 leave the first pass as COM1, COM10, com2 and this one as COM1, com2,
    // COM10.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ComparePortNumbers(a, b) < 0;
    });
}

std::string DeviceOfPortText(const std::string& text) {
    const auto colon = text.find(':');
    std::string device = colon == std::string::npos ? text : text.substr(0, colon);
    // The list's by-id name after the device: "/dev/ttyUSB0 [usb-...]".
    if (const auto bracket = device.find(" ["); bracket != std::string::npos)
        device.erase(bracket);
    return device;
}

void AddRecentPhone(std::vector<std::string>& list, const std::string& number) {
    if (number.empty())
        return;
    const std::string key = Lower(number);
    for (const auto& entry : list)
        if (Lower(entry) == key)
            return;
    // Dropping before inserting keeps a list of ten at ten.
    if (list.size() >= 10)
        list.pop_back();
    list.insert(list.begin(), number);
}
