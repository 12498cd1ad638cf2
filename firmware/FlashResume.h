#pragma once

#include "firmware/BootBlock.h"
#include "session/WindowBridge.h"

// The rules of the resume state (TFlashResume, kept by the window for the
// whole program run) as both drivers of the boot loader apply them. The
// connection sequence sets or clears the permission; these rules move the
// position.

// A run erases the flash only when it starts from the beginning.
inline bool ResumeNeedsErase(const TFlashResume& resume) {
    return resume.NextRow == 1;
}

// The bank index and sums a run starts with.
TBankSums ResumeSums(const TFlashResume& resume);

// After an acknowledged block whose answer had no line failure: the next
// block starts at nextRow with these sums. Only when resume is allowed.
void StoreResume(TFlashResume& resume, int nextRow, const TBankSums& sums);

// Back to row 1, bank 1, sums 0. The permission stays: it belongs to the
// session, which the connection sequence judges.
void RestartResume(TFlashResume& resume);

// Progress parts for the blocks an earlier run already wrote: one per block
// before the resume row, except one.
int CatchUpParts(int resumeRow);
