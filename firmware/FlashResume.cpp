// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/FlashResume.h"

#include "firmware/Sha256.h"

// Ties a saved flashing position to one image and one unit. StoreResume saves the image identity
// and IMEI along with the position, and ResumeRefusal later compares them before a run continues
// from it. All state is in the caller's TFlashResume.
std::string ImageIdentity(const std::vector<TBootBlock>& blocks) {
    TSha256 sha;
    for (const TBootBlock& block : blocks) {
        sha.Add(block.Command());
        // Separates the commands, so the same characters split differently do not hash alike.
        sha.Add("\n");
    }
    return sha.HexDigest();
}

std::string ResumeRefusal(const TFlashResume& resume, const std::string& image,
                          const std::string& imei, int lineCount) {
    // Comes first: at row 1 nothing is continued, so the saved image and IMEI do not matter.
    if (ResumeNeedsErase(resume))
        return {};
    // A position past this image's end belongs to another image as well.
    if (resume.Image != image || resume.NextRow > lineCount)
        return ResumeText::OtherImage;
    if (resume.Imei != imei)
        return ResumeText::OtherUnit;
    return {};
}

TBankSums ResumeSums(const TFlashResume& resume) {
    TBankSums sums;
    // A bank outside 1 to 4 falls back to 1.
    sums.Bank = resume.Bank >= 1 && resume.Bank <= 4 ? resume.Bank : 1;
    for (int i = 0; i < 4; ++i)
        sums.Sums[i] = resume.Checksums[i];
    return sums;
}

void StoreResume(TFlashResume& resume, int nextRow, const TBankSums& sums, const std::string& image,
                 const std::string& imei) {
    if (!resume.Allowed)
        return;
    resume.NextRow = nextRow;
    resume.Bank = sums.Bank;
    for (int i = 0; i < 4; ++i)
        resume.Checksums[i] = sums.Sums[i];
    resume.Image = image;
    resume.Imei = imei;
}

void RestartResume(TFlashResume& resume) {
    const bool allowed = resume.Allowed;
    resume.Reset();
    resume.Allowed = allowed;
}

int CatchUpParts(int resumeRow) {
    int parts = 0;
    // Row 1 + 3 * LinesPerBlock gives 2 parts, row 1 gives 0.
    for (int r = 1; r + LinesPerBlock < resumeRow; r += LinesPerBlock)
        ++parts;
    return parts;
}
