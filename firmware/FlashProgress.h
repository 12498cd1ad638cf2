// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The parts of a firmware run's progress and the time texts shown beside it.
struct TFlashProgress {
    int Total = 0;
    int Complete = 0;

    void Step() {
        if (Complete < Total)
            ++Complete;
    }
    void Full() { Complete = Total; }
    // Elapsed seconds / parts complete * parts not yet complete, rounded;
    // before the first part, the elapsed seconds themselves.
    long long RemainingSeconds(long long elapsedSeconds) const;
};

// Parts of a run of the flashing thread over an image of `lineCount` lines
// (header included): one per block, three for the steps before the blocks
// and a hundred for the final wait.
inline int FlashThreadParts(int lineCount) {
    return (lineCount - 1) / 8 + 104;
}
// The service procedure shows no part after the boot-loader check.
inline int ServiceParts(int gridRowCount) {
    return (gridRowCount - 1) / 8 + 103;
}
