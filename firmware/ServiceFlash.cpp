// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ServiceFlash.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "firmware/BootBlock.h"
#include "firmware/BootProtocol.h"
#include "firmware/FlashProgress.h"
#include "firmware/FlashResume.h"
#include "link/HexDigit.h"
#include "session/Controller.h"

namespace {

// Cells in a full row of the grid. Rows before the last data row must fill them all.
constexpr std::size_t kCells = 16;
constexpr std::size_t kMaxRows = 0x2000;  // keys 0000 to 1FFF: addresses up to 1FFFF

// HexDigitValue gives a negative number for anything but a hex digit. The size is tested first, so
// neither index can run past a short string.
bool IsPair(const std::string& pair) {
    return pair.size() == 2 && HexDigitValue(pair[0]) >= 0 && HexDigitValue(pair[1]) >= 0;
}

// Pairs that are filled, counted from cell 1; -1 when an empty cell comes
// before a filled one or a cell is not a hex pair.
int FilledPairs(const THexRow& row) {
    // A row of three pairs and then empty cells gives 3, and a row of empty cells gives 0. "00",
    // "", "01" gives -1, because the third cell is filled after the end was seen.
    int filled = 0;
    bool ended = false;
    for (const std::string& pair : row.Pairs) {
        if (pair.empty()) {
            ended = true;
            continue;
        }
        if (ended || !IsPair(pair))
            return -1;
        ++filled;
    }
    return filled;
}

// Takes a row index from 0 and shows it counted from 1, so index 6 reads as row 7. BadRow must
// keep its "%1", since replace throws when find comes back without a position.
std::string RowLine(std::size_t row) {
    std::string line = ServiceText::BadRow;
    line.replace(line.find("%1"), 2, std::to_string(row + 1));
    return line;
}

}  // namespace

const char* ServiceFailureLine(TFlashStep step) {
    // There is no default case, so a compiler can warn when a new step has no line here. The
    // return after the switch covers values outside the enumeration.
    switch (step) {
        case TFlashStep::None:
            return "";
        case TFlashStep::NoImage:
            return ServiceText::NoRowZero;
        case TFlashStep::Block:
            return ServiceText::FailedBlock;
        case TFlashStep::BootLoader:
            return ServiceText::FailedBootLoader;
        case TFlashStep::Erase:
            return ServiceText::FailedErase;
        case TFlashStep::End:
            return ServiceText::FailedEnd;
        case TFlashStep::Cancelled:
            return ServiceText::Cancelled;
    }
    return "";
}

std::string ServiceRowsRefusal(const std::vector<THexRow>& rows) {
    // An image without a row 0000 of data would have the unit erased and
    // then written with blocks of nothing.
    if (rows.empty() || rows[0].Key != "0000" || FilledPairs(rows[0]) <= 0)
        return ServiceText::NoRowZero;
    // The count stops at the first row that is empty or malformed. The loop below then judges that
    // row and the rest as the tail, where only blank rows pass.
    std::size_t data = 0;  // rows holding data, from the first
    while (data < rows.size() && FilledPairs(rows[data]) > 0)
        ++data;
    // The line names the first row past the limit: index 0x2000, shown as row 8193.
    if (data > kMaxRows)
        return RowLine(kMaxRows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const THexRow& row = rows[r];
        const int filled = FilledPairs(row);
        // A malformed row gives -1, which is not 0, so it is refused here as well. With row index
        // 5 blank and index 6 filled, data is 5 and the refusal names row 7.
        if (r >= data) {
            // The grid's empty rows after the image.
            if (filled != 0 || !row.Key.empty())
                return RowLine(r);
            continue;
        }
        // Works on a copy folded to upper case, so a key typed as "00af" is compared as "00AF" and
        // the caller's rows stay as they are.
        std::string key = row.Key;
        for (char& c : key)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
        const bool last = r + 1 == data;
        // The key must equal the row's own index, which rules out gaps, repeats and rows out of
        // order. The last data row may hold 1 to 16 pairs, so its upper limit needs the separate
        // test.
        if (key != HexWord(static_cast<int>(r)) || (!last && filled != static_cast<int>(kCells)) ||
            filled > static_cast<int>(kCells))
            return RowLine(r);
    }
    return {};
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
    // DisconnectOnExit is cleared before Disconnect, so that the connection is not ended a second
    // time by the worker when it finishes.
    controller_->EndBusy();
    std::this_thread::sleep_for(std::chrono::milliseconds(timing_.CleanUpPauseMs));
    controller_->DisconnectOnExit.store(false);
    controller_->Disconnect();
}

void TServiceFlash::Abort() {
    // Both flags are set before the exchange is broken off. When Send then returns to a loop of
    // attempts, Aborted() already holds and no further attempt goes out.
    aborted_.store(true);
    Cancel();
    if (controller_)
        controller_->Abort();
}

// Not a plain query: it also records Cancelled as the failed step, so a caller only has to return
// false. It should be asked only where the write will really stop.
bool TServiceFlash::Cancelled() {
    if (!cancelled_.load())
        return false;
    failedStep_ = TFlashStep::Cancelled;
    return true;
}

bool TServiceFlash::Write(const std::vector<THexRow>& rows) {
    // Results of an earlier call are cleared, but the cancel and abort flags are not. A cancel
    // that came before Write therefore stops it at the first check, before any command is sent.
    failedStep_ = TFlashStep::None;
    lineFailure_ = false;
    endAcknowledged_ = false;
    touched_ = false;
    error_.clear();
    failureLine_.clear();
    imageId_.clear();
    startRow_ = 1;
    blocksAcknowledged_ = 0;

    // Everything is checked, and every block built, before the first byte
    // goes out.
    std::string refusal = ServiceRowsRefusal(rows);
    // Protocol counts rows from 1, so gridRows is one past the last row: 20 rows give 21, and the
    // loops run while row < gridRows.
    const int gridRows = static_cast<int>(rows.size()) + 1;
    std::vector<TBootBlock> blocks;
    if (refusal.empty()) {
        try {
            for (int row = 1; row < gridRows; row += LinesPerBlock)
                blocks.push_back(GridBlock(rows, row));
        } catch (const std::invalid_argument&) {
            refusal = RowLine(0);
        }
    }
    if (!refusal.empty()) {
        failedStep_ = TFlashStep::NoImage;
        failureLine_ = refusal;
        view_.LogLine(refusal);
        return false;
    }
    const std::string image = ImageIdentity(blocks);
    imageId_ = image;

    controller_->PollSuspended.store(true);
    bool ok = false;
    try {
        ok = Protocol(blocks, image, gridRows);
    } catch (const std::exception& e) {
        error_ = e.what();
        // A line failure already noted by Send is kept, and step_ tells which step the exception
        // broke off.
        lineFailure_ = lineFailure_ || IsLineFailure(e);
        failedStep_ = step_;
        view_.LogLine(error_);
    }
    if (!ok) {
        failureLine_ = ServiceFailureLine(failedStep_);
        view_.LogLine(failureLine_);
    }
    return ok;
}

bool TServiceFlash::Send(TExchange kind, const std::string& text, std::string& answer, bool log,
                         const std::string& ownAddress) {
    view_.ProcessMessages();
    // "BL" and "v" are judged by their own words; the erase, the blocks and
    // the end command pass over answers of earlier steps.
    const TModemWorker::TLateReply late = [ownAddress](const std::string& reply) {
        // The lambda holds its own copy of ownAddress, so it does not depend on the caller's
        // string. The address is empty for all but the blocks.
        return IsLateBootReply(reply, ownAddress);
    };
    bool ok = false;
    switch (kind) {
        case TExchange::Short:
            ok = controller_->SendBootShort(text, answer, log);
            break;
        case TExchange::Long:
            ok = controller_->SendBootLong(text, answer, log, late);
            break;
        case TExchange::Line:
            ok = controller_->SendBootLine(text, answer, log, late);
            break;
    }
    // Set but never cleared here, so one line failure in any answer marks the whole run, even when
    // a later attempt succeeds.
    if (HasLineFailure(answer))
        lineFailure_ = true;
    return ok;
}

bool TServiceFlash::Protocol(const std::vector<TBootBlock>& blocks, const std::string& image,
                             int gridRows) {
    // A reference into the controller's window record, so progress stored below outlives this
    // object and a later run can go on from it.
    TFlashResume& resume = controller_->Window().FlashResume();
    const std::string refusal = ResumeRefusal(resume, image, controller_->Imei, gridRows);
    // A resume that does not fit is no failure: it is reported and restarted, and the write goes
    // on from the first row.
    if (!refusal.empty()) {
        view_.LogLine(refusal);
        RestartResume(resume);
    }
    startRow_ = resume.NextRow;
    view_.ProgressTotal(ServiceParts(gridRows));
    std::string answer;

    step_ = TFlashStep::BootLoader;
    if (Cancelled())
        return false;
    view_.Stage(BootText::StageEnter);
    // The answer to the enter command is not judged. Only the version answer in the loop below
    // shows whether the boot loader is there.
    Send(TExchange::Short, BootText::Enter, answer, true);
    Step();
    bool found = false;
    for (int attempt = 1; attempt <= BootText::Attempts && !found; ++attempt) {
        if (Cancelled())
            return false;
        Send(TExchange::Short, BootText::Version, answer, true);
        found = IsBootLoaderAnswer(answer);
    }
    if (!found) {
        failedStep_ = step_;
        return false;
    }

    step_ = TFlashStep::Erase;
    view_.Stage(BootText::StageErase);
    if (ResumeNeedsErase(resume)) {
        // A line failure fails only the attempt here.
        bool erased = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !erased; ++attempt) {
            if (Cancelled())
                return false;
            // Set before sending, since the unit may carry out the erase even if its answer is
            // lost.
            touched_ = true;
            const bool ok = Send(TExchange::Long, BootText::Erase, answer, false);
            erased = IsConfirmed(ok, answer);
        }
        if (!erased) {
            failedStep_ = step_;
            return false;
        }
    } else {
        // Blocks of an earlier run are in the flash already.
        touched_ = true;
    }
    Step();
    // The bar's total covers the whole image, so a resumed run first steps over the parts done
    // earlier.
    for (int parts = CatchUpParts(resume.NextRow); parts > 0; --parts)
        Step();

    step_ = TFlashStep::Block;
    int row = resume.NextRow;
    // The sums start from those of the earlier blocks, because the end command at the close must
    // cover the whole image and not just this run's part.
    TBankSums sums = ResumeSums(resume);
    bool acknowledged = true;
    bool lineFailure = false;
    while (row < gridRows && acknowledged && !lineFailure) {
        view_.ProcessMessages();
        if (Cancelled())
            return false;
        view_.Stage(BootText::StageLoad);
        // Row 1 gives block 0 and row 1 + LinesPerBlock gives block 1. This holds only while
        // NextRow stays at the start of a block.
        const TBootBlock& block = blocks[static_cast<std::size_t>((row - 1) / LinesPerBlock)];
        const std::string command = block.Command();
        // Added once per block and outside the attempts, so a repeated send does not count its
        // checksum twice.
        sums.Add(block.Checksum);
        acknowledged = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !acknowledged; ++attempt) {
            // Only an abort ends the attempts early. A plain cancel lets this block finish and is
            // noticed at the top of the next round.
            if (Aborted())
                return false;
            touched_ = true;
            const bool ok = Send(TExchange::Line, command, answer, true, block.Address);
            lineFailure = HasLineFailure(answer);
            acknowledged = IsBlockAcknowledged(ok, answer, block.Address);
            // Stores the row after this block together with sums that already include it. Both
            // must move together, or a resumed run would send an end command that does not match
            // the flash.
            if (acknowledged && !lineFailure)
                StoreResume(resume, row + LinesPerBlock, sums, image, controller_->Imei);
        }
        if (acknowledged) {
            ++blocksAcknowledged_;
            Step();
        }
        row += LinesPerBlock;
    }
    // With every block stored there is nothing left to resume. The record is restarted before the
    // end command, so a run after a failed end starts over.
    if (resume.NextRow >= gridRows)
        RestartResume(resume);
    if (!acknowledged) {
        failedStep_ = step_;
        return false;
    }

    step_ = TFlashStep::End;
    if (Cancelled())
        return false;
    // Told after the last check for a plain cancel. From here only an abort is looked at.
    view_.CancelClosed();
    view_.Stage(BootText::StageEnd);
    bool ended = false;
    for (int attempt = 1; attempt <= BootText::Attempts && !ended; ++attempt) {
        if (Aborted())
            return false;
        const bool ok = Send(TExchange::Long, sums.EndCommand(), answer, true);
        ended = IsEndConfirmed(ok, answer);
        if (HasLineFailure(answer))
            break;
    }
    if (!ended) {
        failedStep_ = step_;
        return false;
    }
    // Noted before the final wait, so the confirmation is still on record if the wait throws.
    endAcknowledged_ = true;
    step_ = TFlashStep::None;
    RestartResume(resume);
    // With the default timing this is 15000 ms in steps of 150 ms, or 100 parts of the bar.
    view_.WaitWithProgress(timing_.FinalWaitMs, timing_.FinalStepMs);
    view_.ProgressFull();
    return true;
}
