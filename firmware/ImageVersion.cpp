// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ImageVersion.h"

namespace {

// A decimal number of at most nine digits, or -1.
int DecimalOrMinusOne(const std::string& text) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// "REV 07.600.082" shrinks to "07.600.082", then to "600.082", and gives 600 and 82. "empty"
// leaves "y", which is no number.
TImageVersion ParseImageVersion(const std::string& header) {
    std::string rest = header.size() > 4 ? header.substr(4) : std::string();
    const std::size_t first = rest.find('.');
    if (first != std::string::npos)
        rest.erase(0, first + 1);
    const std::size_t second = rest.find('.');
    TImageVersion v;
    // Without a second '.' Build stays -1, so OffersUpdate turns such an image down even if Shell
    // was read.
    if (second == std::string::npos) {
        v.Shell = DecimalOrMinusOne(rest);
        return v;
    }
    v.Shell = DecimalOrMinusOne(rest.substr(0, second));
    v.Build = DecimalOrMinusOne(rest.substr(second + 1));
    return v;
}

bool OffersUpdate(const std::string& imageHeader, int unitShell, int unitBuild) {
    if (unitShell < 0 || unitBuild < 0)
        return false;
    const TImageVersion image = ParseImageVersion(imageHeader);
    if (image.Shell < 0 || image.Build < 0)
        return false;
    // The build counts only between equal shells: 601.1 is offered to 600.82, 599.90 is not.
    return image.Shell > unitShell || (image.Shell == unitShell && image.Build > unitBuild);
}
