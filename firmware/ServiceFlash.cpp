#include "firmware/ServiceFlash.h"

#include <chrono>
#include <thread>

#include "firmware/BootBlock.h"
#include "firmware/BootProtocol.h"
#include "firmware/FlashProgress.h"
#include "firmware/FlashResume.h"
#include "session/Controller.h"

namespace {

enum { kShort, kLong, kLine };

}  // namespace

const char* ServiceFailureLine(TFlashStep step) {
    switch (step) {
        case TFlashStep::None:
            return "";
        case TFlashStep::NoImage:
        case TFlashStep::Block:
            return ServiceText::FailedBlock;
        case TFlashStep::BootLoader:
            return ServiceText::FailedBootLoader;
        case TFlashStep::Erase:
            return ServiceText::FailedErase;
        case TFlashStep::End:
            return ServiceText::FailedEnd;
    }
    return "";
}

TServiceFlash::TServiceFlash(TController* controller, TServiceFlashView& view,
                             TServiceTiming timing)
    : controller_(controller), view_(view), timing_(timing) {}

void TServiceFlash::Run(const std::string& path, const std::vector<THexRow>& rows) {
    view_.ProgressReset();
    if (!controller_)
        return;
    if (!path.empty())
        Write(rows);
    CleanUp();
}

void TServiceFlash::CleanUp() {
    if (!controller_)
        return;
    controller_->EndBusy();
    std::this_thread::sleep_for(std::chrono::milliseconds(timing_.CleanUpPauseMs));
    controller_->DisconnectOnExit.store(false);
    controller_->Disconnect();
}

bool TServiceFlash::Write(const std::vector<THexRow>& rows) {
    failedStep_ = TFlashStep::None;
    lineFailure_ = false;
    endAcknowledged_ = false;
    error_.clear();
    controller_->PollSuspended.store(true);
    bool ok = false;
    try {
        ok = Protocol(rows);
    } catch (const std::exception& e) {
        error_ = e.what();
        lineFailure_ = lineFailure_ || IsLineFailure(e);
        failedStep_ = step_;
        view_.LogLine(error_);
    }
    if (!ok)
        view_.LogLine(ServiceFailureLine(failedStep_));
    return ok;
}

bool TServiceFlash::Send(int kind, const std::string& text, std::string& answer, bool log) {
    view_.ProcessMessages();
    bool ok = false;
    if (kind == kShort)
        ok = controller_->SendBootShort(text, answer, log);
    else if (kind == kLong)
        ok = controller_->SendBootLong(text, answer, log);
    else
        ok = controller_->SendBootLine(text, answer, log);
    if (HasLineFailure(answer))
        lineFailure_ = true;
    return ok;
}

bool TServiceFlash::Protocol(const std::vector<THexRow>& rows) {
    const int gridRows = static_cast<int>(rows.size()) + 1;
    view_.ProgressTotal(ServiceParts(gridRows));
    std::string answer;

    step_ = TFlashStep::BootLoader;
    Send(kShort, BootText::Enter, answer, true);
    Step();
    bool found = false;
    for (int attempt = 1; attempt <= BootText::Attempts && !found; ++attempt) {
        Send(kShort, BootText::Version, answer, true);
        found = IsBootLoaderAnswer(answer);
    }
    if (!found) {
        failedStep_ = step_;
        return false;
    }

    TFlashResume& resume = controller_->Window().FlashResume();
    step_ = TFlashStep::Erase;
    if (ResumeNeedsErase(resume)) {
        // A line failure fails only the attempt here.
        bool erased = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !erased; ++attempt) {
            const bool ok = Send(kLong, BootText::Erase, answer, false);
            erased = IsConfirmed(ok, answer);
        }
        if (!erased) {
            failedStep_ = step_;
            return false;
        }
    }
    Step();
    for (int parts = CatchUpParts(resume.NextRow); parts > 0; --parts)
        Step();

    step_ = TFlashStep::Block;
    int row = resume.NextRow;
    TBankSums sums = ResumeSums(resume);
    bool acknowledged = true;
    bool lineFailure = false;
    while (row < gridRows && acknowledged && !lineFailure) {
        view_.ProcessMessages();
        const TBootBlock block = GridBlock(rows, row);
        const std::string command = block.Command();
        sums.Add(block.Checksum);
        acknowledged = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !acknowledged; ++attempt) {
            const bool ok = Send(kLine, command, answer, true);
            lineFailure = HasLineFailure(answer);
            acknowledged = IsBlockAcknowledged(ok, answer, block.Address);
            if (acknowledged && !lineFailure)
                StoreResume(resume, row + LinesPerBlock, sums);
        }
        if (acknowledged)
            Step();
        row += LinesPerBlock;
    }
    if (resume.NextRow >= gridRows)
        RestartResume(resume);
    if (!acknowledged) {
        failedStep_ = step_;
        return false;
    }

    step_ = TFlashStep::End;
    bool ended = false;
    for (int attempt = 1; attempt <= BootText::Attempts && !ended; ++attempt) {
        const bool ok = Send(kLong, sums.EndCommand(), answer, true);
        ended = IsConfirmed(ok, answer);
        if (HasLineFailure(answer))
            break;
    }
    if (!ended) {
        failedStep_ = step_;
        return false;
    }
    endAcknowledged_ = true;
    step_ = TFlashStep::None;
    RestartResume(resume);
    view_.WaitWithProgress(timing_.FinalWaitMs, timing_.FinalStepMs);
    view_.ProgressFull();
    return true;
}
