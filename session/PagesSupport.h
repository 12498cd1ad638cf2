// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the page readers and writers (session/Pages*.cpp).

#include <string>

#include "device/ValueCodec.h"
#include "session/Controller.h"
#include "session/OutElement.h"

namespace t3pages {

inline TOutTarget On(const char* form, const char* control) {
    return TOutTarget{form, control};
}

// A page text that must be a decimal number. Anything else is a conversion
// error, which ends the operation and the session.
inline int PageDecimal(const TController& c, const char* form, const char* control) {
    const std::string& text = c.Values().Text(form, control);
    int value = 0;
    if (!ParseDecimal(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

inline bool Checked(const TController& c, const char* form, const char* control) {
    return c.Values().Checked(form, control);
}

inline const std::string& Text(const TController& c, const char* form, const char* control) {
    return c.Values().Text(form, control);
}

}  // namespace t3pages
