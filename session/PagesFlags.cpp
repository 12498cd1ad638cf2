// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The flags page: the unit's raised event flags as coloured indicators.
#include "device/EventCodecs.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

bool TController::ReadFlagsPage() {
    TRaisedFlags flags;
    if (!Device().ReadMflag(flags))
        return false;
    // Indicators of flags that are not raised keep the white the page gave them.
    const char* const page = t3target::PageFlags;
    if (flags.input1Triggered)
        output_.PutText(On(page, "shs1"), "clLime");
    if (flags.input1Restored)
        output_.PutText(On(page, "shv1"), "clLime");
    if (flags.input2Triggered)
        output_.PutText(On(page, "shs2"), "clLime");
    if (flags.input2Restored)
        output_.PutText(On(page, "shv2"), "clLime");
    if (flags.batteryLow)
        output_.PutText(On(page, "sh"), "clRed");
    return true;
}
