#include "firmware/FlashResume.h"

TBankSums ResumeSums(const TFlashResume& resume) {
    TBankSums sums;
    sums.Bank = resume.Bank >= 1 && resume.Bank <= 4 ? resume.Bank : 1;
    for (int i = 0; i < 4; ++i)
        sums.Sums[i] = resume.Checksums[i];
    return sums;
}

void StoreResume(TFlashResume& resume, int nextRow, const TBankSums& sums) {
    if (!resume.Allowed)
        return;
    resume.NextRow = nextRow;
    resume.Bank = sums.Bank;
    for (int i = 0; i < 4; ++i)
        resume.Checksums[i] = sums.Sums[i];
}

void RestartResume(TFlashResume& resume) {
    const bool allowed = resume.Allowed;
    resume.Reset();
    resume.Allowed = allowed;
}

int CatchUpParts(int resumeRow) {
    int parts = 0;
    for (int r = 1; r + LinesPerBlock < resumeRow; r += LinesPerBlock)
        ++parts;
    return parts;
}
