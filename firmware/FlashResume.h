// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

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

// What a resume is tied to: the SHA-256 of the block commands a run sends.
std::string ImageIdentity(const std::vector<TBootBlock>& blocks);

// Why the saved position may not be continued by a run of this image
// (`lineCount` lines, header or title row included) into the unit with this
// IMEI: a log line; "" when it may, or when there is nothing to continue.
std::string ResumeRefusal(const TFlashResume& resume, const std::string& image,
                          const std::string& imei, int lineCount);

// The bank index and sums a run starts with.
TBankSums ResumeSums(const TFlashResume& resume);

// After an acknowledged block whose answer had no line failure: the next
// block of this image into this unit starts at nextRow with these sums.
// Only when resume is allowed.
void StoreResume(TFlashResume& resume, int nextRow, const TBankSums& sums, const std::string& image,
                 const std::string& imei);

// Back to row 1, bank 1, sums 0, no image. The permission stays: it belongs
// to the session, which the connection sequence judges.
void RestartResume(TFlashResume& resume);

// Progress parts for the blocks an earlier run already wrote: one per block
// before the resume row, except one.
int CatchUpParts(int resumeRow);

namespace ResumeText {
inline constexpr const char* OtherImage =
    "Запись прошивки начата сначала: прерванная запись была другого образа.";
inline constexpr const char* OtherUnit =
    "Запись прошивки начата сначала: прерванная запись была в панель с другим IMEI.";
}  // namespace ResumeText
