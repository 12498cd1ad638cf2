// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any version and hardware-type answer through their decoders, for every
// firmware build: nothing may crash or read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/DevTarvik.h"
#include "device/VersionCodec.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the build the hardware type is decoded for.
    const int build = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const bool supported = TDevTarvik::IsSupportedVersion(text);
    int shell = -1;
    int buildNumber = -1;
    if (ParseVersion(text, shell, buildNumber)) {
        Check(shell >= 0 && shell <= 999 && buildNumber >= 0 && buildNumber <= 999);
        if (supported)
            Check(shell > 499);
    }

    for (int b : {build, build + 62, build + 256}) {
        THardwareType type;
        if (DecodeHardwareType(b, text, type)) {
            Check(type.serverNameMode >= 0 && type.serverNameMode <= 2);
            Check(type.hardwareVariant == 0 || type.hardwareVariant == 1);
            Check(type.flashType == 0 || type.flashType == 1);
            Check(type.FlashName() != nullptr);
        }
    }
    return 0;
}
