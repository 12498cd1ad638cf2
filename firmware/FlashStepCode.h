// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The step a firmware run failed at, as the unit registry keeps it.

#include "firmware/UpdateThread.h"

inline const char* FlashStepCode(TFlashStep step) {
    switch (step) {
        case TFlashStep::None:
            return "";
        case TFlashStep::NoImage:
            return "no-image";
        case TFlashStep::BootLoader:
            return "boot-loader";
        case TFlashStep::Erase:
            return "erase";
        case TFlashStep::Block:
            return "block";
        case TFlashStep::End:
            return "end";
        case TFlashStep::Cancelled:
            return "cancelled";
    }
    return "";
}
