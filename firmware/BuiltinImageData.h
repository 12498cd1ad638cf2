// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The texts of the three built-in firmware images, one string per line
// (line 0 the header). Generated at build time by MakeBuiltinImages.
struct TImageText {
    const char* const* Lines;
    std::size_t Count;
};

extern const TImageText BuiltinImageTexts[3];
// True when image 3 is the generated stand-in rather than a real image.
extern const bool BuiltinImageIsStandIn;
