// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashProgress.h"

#include <cmath>

// Projects the average pace so far onto the parts left: 30 seconds for 3 of 12 parts gives 90.
long long TFlashProgress::RemainingSeconds(long long elapsedSeconds) const {
    if (Complete <= 0)
        return elapsedSeconds;
    const double perPart = static_cast<double>(elapsedSeconds) / Complete;
    return std::llround(perPart * (Total - Complete));
}
