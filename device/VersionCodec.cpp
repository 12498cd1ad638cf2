// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/VersionCodec.h"

#include "device/DevConstants.h"
#include "device/ValueCodec.h"

namespace {

// Checks length and characters itself, so a sign, a space or a short piece such as "+12" fails
// here whatever ParseDecimal would make of it.
bool ThreeDigits(const std::string& text, int& value) {
    if (text.size() != 3)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return ParseDecimal(text, value);
}

// Two characters from 1-based position `first`, read as a hex byte.
bool ByteAt(const std::string& text, std::size_t first, int& value) {
    // The two characters sit at indexes first - 1 and first, so position 5 needs at least six
    // characters.
    if (text.size() < first + 1)
        return false;
    return ParseHex(text.substr(first - 1, 2), value);
}

}  // namespace

bool ParseVersion(const std::string& version, int& shell, int& build) {
    const std::size_t dot = version.find('.');
    // The length test keeps version.size() - 3 below from wrapping round. In "REV 07.600.082" the
    // first dot is at index 6, which gives shell 600 and build 82.
    if (dot == std::string::npos || version.size() < 3)
        return false;
    int s = 0;
    int b = 0;
    if (!ThreeDigits(version.substr(dot + 1, 3), s))
        return false;
    if (!ThreeDigits(version.substr(version.size() - 3), b))
        return false;
    // Stored only once both numbers have parsed, so a failure never leaves one output changed and
    // the other not.
    shell = s;
    build = b;
    return true;
}

const char* THardwareType::FlashName() const {
    return flashType == 0 ? DevConst::FlashNameAt45 : DevConst::FlashNameM45;
}

int FlashTypeOfByte(int flashByte) {
    // 0x3C has all three bits set and gives 0; 0x30 lacks bit 3 and gives 1.
    return (flashByte & 0x38) == 0x38 ? 0 : 1;
}

bool DecodeHardwareType(int build, const std::string& answer, THardwareType& out) {
    THardwareType type;
    // For these builds the whole answer is one hex number, and only its lowest byte tells the
    // flash.
    if (build >= 63 && build <= 69) {
        int whole = 0;
        if (!ParseHex(answer, whole))
            return false;
        type.hasFlash = true;
        type.flashType = FlashTypeOfByte(whole & 0xFF);
    } else if (build >= 70 && build <= 80) {
        int first = 0;
        int rest = 0;
        // The first two characters are one byte and everything after them a second number, which
        // must not be empty. "0138" gives first = 1 and rest = 0x38, hence mode 1 and flash type
        // 0.
        if (!ByteAt(answer, 1, first) || answer.size() < 3 || !ParseHex(answer.substr(2), rest)) {
            return false;
        }
        type.hasServerNameMode = true;
        type.serverNameMode = first == 1 ? 1 : 0;
        type.hasFlash = true;
        type.flashType = FlashTypeOfByte(rest);
    } else if (build >= 81 && build <= 255) {
        int first = 0;
        int third = 0;
        // The characters at positions 3 and 4 are skipped unchecked. "FF003F" gives first = 255
        // and third = 0x3F, hence mode 1, variant 0 and flash type 0.
        if (!ByteAt(answer, 1, first) || !ByteAt(answer, 5, third))
            return false;
        type.hasServerNameMode = true;
        // Differs from the branch above: 255 counts as 1 too, and any other value becomes 2
        // instead of 0.
        type.serverNameMode = first == 1 || first == 255 ? 1 : 2;
        type.hasHardwareVariant = true;
        type.hardwareVariant = (third & 0x07) == 0x07 ? 0 : 1;
        type.hasFlash = true;
        type.flashType = FlashTypeOfByte(third);
    }
    // Replaces the whole struct, so flags left in `out` by an earlier decode are cleared as well.
    out = type;
    return true;
}

bool HardwareTypeReadsImei(int build) {
    return build >= 81 && build <= 255;
}
