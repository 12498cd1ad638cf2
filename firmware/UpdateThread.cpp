// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/UpdateThread.h"

#include <stdexcept>

#include "device/Convert.h"
#include "firmware/BootBlock.h"
#include "firmware/BootProtocol.h"
#include "firmware/FlashResume.h"
#include "session/Controller.h"

// Writes a firmware image to the unit over the session's line on a thread of its own, telling its
// view of progress, stages and the outcome. Run builds the blocks, then goes through boot loader
// entry, erase, blocks, end command and a final wait; a step that returns false ends the run. The
// controller and the view are held by reference and must outlive the thread. Results are kept in
// atomics or under errorMutex_ so that other threads can read them. The resume record reached
// through the controller lets a later run go on after the last acknowledged block.
TUpdateThread::TUpdateThread(TController& controller, std::vector<std::string> lines,
                             TUpdateView& view, TClock::time_point start, TFlashTiming timing)
    : controller_(controller),
      lines_(std::move(lines)),
      view_(view),
      start_(start),
      timing_(timing) {}

TUpdateThread::~TUpdateThread() {
    WaitFor();
}

void TUpdateThread::Start() {
    // One run at a time per object: assigning over a std::thread that is still joinable ends the
    // program.
    thread_ = std::thread([this] { Execute(); });
}

void TUpdateThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

void TUpdateThread::Stop() {
    controller_.Abort();
    Terminate();
}

// An abort on the modem counts once Run has cleared the old one; one left from earlier work would
// otherwise stop the run at once. terminated_ counts from the start, so a stop that comes before
// the clearing is not lost.
bool TUpdateThread::StopRequested() const {
    return terminated_.load() || (cleared_.load() && controller_.Modem().Aborted());
}

std::string TUpdateThread::Error() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return error_;
}

std::string TUpdateThread::ImageId() const {
    std::lock_guard<std::mutex> lock(errorMutex_);
    return imageId_;
}

// An exception leaving a std::thread's function would end the program, so it is turned into
// results here. finished_ is stored last, after the outcome and the Failure update, so a reader
// who sees it set finds them complete.
void TUpdateThread::Execute() {
    bool ok = false;
    try {
        ok = Run();
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(errorMutex_);
        error_ = e.what();
        if (IsLineFailure(e))
            lineFailure_.store(true);
        failedStep_.store(current_);
    }
    succeeded_.store(ok);
    if (!ok)
        Show([](TUpdateView& v) { v.Failure(); });
    finished_.store(true);
}

long long TUpdateThread::ElapsedSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(TClock::now() - start_).count();
}

void TUpdateThread::Step() {
    progress_.Step();
    Show([](TUpdateView& v) { v.ProgressStep(); });
}

void TUpdateThread::ShowElapsed() {
    const std::string text = SecondsToText(ElapsedSeconds());
    Show([&](TUpdateView& v) { v.Elapsed(text); });
}

void TUpdateThread::ShowRemaining() {
    const std::string text = SecondsToText(progress_.RemainingSeconds(ElapsedSeconds()));
    Show([&](TUpdateView& v) { v.Remaining(text); });
}

void TUpdateThread::ShowTimes() {
    ShowElapsed();
    ShowRemaining();
}

bool TUpdateThread::Send(TExchange kind, const std::string& text, std::string& answer,
                         const std::string& ownAddress) {
    // "BL" and "v" are judged by their own words; the erase, the blocks and
    // the end command pass over answers of earlier steps.
    TModemWorker::TLateReply late;
    if (kind != TExchange::Short)
        late = [ownAddress](const std::string& reply) {
            return IsLateBootReply(reply, ownAddress);
        };
    bool ok = false;
    switch (kind) {
        case TExchange::Short:
            ok = controller_.SendBootShort(text, answer, false);
            break;
        case TExchange::Long:
            ok = controller_.SendBootLong(text, answer, false, late);
            break;
        case TExchange::Line:
            ok = controller_.SendBootLine(text, answer, false, late);
            break;
    }
    // Looked at whatever the exchange returned, and not cleared by later good answers, so a line
    // failure stays on record for the whole run.
    if (HasLineFailure(answer))
        lineFailure_.store(true);
    return ok;
}

bool TUpdateThread::Run() {
    if (StopRequested())
        return false;
    Show([](TUpdateView& v) { v.Running(); });
    // Every block is built, and so checked, before anything goes out.
    std::vector<TBootBlock> blocks;
    const int lineCount = static_cast<int>(lines_.size());
    try {
        // Row 0 is left out of the blocks. An image of one line or less gives no blocks, and one
        // that ImageBlock rejects is emptied, so both end as NoImage before the unit hears
        // anything.
        for (int row = 1; row < lineCount; row += LinesPerBlock)
            blocks.push_back(ImageBlock(lines_, row));
    } catch (const std::invalid_argument&) {
        blocks.clear();
    }
    if (blocks.empty()) {
        Fail(TFlashStep::NoImage);
        return false;
    }
    const std::string image = ImageIdentity(blocks);
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        imageId_ = image;
    }
    TFlashResume& resume = controller_.Window().FlashResume();
    const std::string refusal = ResumeRefusal(resume, image, controller_.Imei, lineCount);
    if (!refusal.empty()) {
        controller_.Log(refusal);
        RestartResume(resume);
    }
    startRow_.store(resume.NextRow);

    // Clear first, then set cleared_: the other way round StopRequested could take the old abort
    // for a new one.
    controller_.ClearModemAbort();
    cleared_.store(true);
    progress_.Total = FlashThreadParts(lineCount);
    Show([&](TUpdateView& v) { v.ProgressTotal(progress_.Total); });
    ShowTimes();

    if (!EnterAndCheck() || !Erase() || !SendBlocks(blocks, image))
        return false;
    return FinalWait();
}

bool TUpdateThread::EnterAndCheck() {
    current_ = TFlashStep::BootLoader;
    Show([](TUpdateView& v) { v.Stage(BootText::StageEnter); });
    // "BL" goes out even when a stop came after the run began; it is not judged.
    std::string answer;
    Send(TExchange::Short, BootText::Enter, answer);
    Step();
    ShowTimes();

    for (int attempt = 1; attempt <= BootText::Attempts; ++attempt) {
        if (StopRequested())
            return false;
        Send(TExchange::Short, BootText::Version, answer);
        ShowElapsed();
        if (IsBootLoaderAnswer(answer))
            return true;
    }
    Fail(TFlashStep::BootLoader);
    return false;
}

bool TUpdateThread::Erase() {
    current_ = TFlashStep::Erase;
    Show([](TUpdateView& v) { v.Stage(BootText::StageErase); });
    // Counted even when the erase is skipped, so that a resumed run passes through this part too.
    Step();
    if (ResumeNeedsErase(controller_.Window().FlashResume())) {
        bool erased = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !erased; ++attempt) {
            if (StopRequested())
                return false;
            std::string answer;
            // Set before sending: when the answer is lost, the erase may still have happened.
            touched_.store(true);
            const bool ok = Send(TExchange::Long, BootText::Erase, answer);
            erased = IsConfirmed(ok, answer);
            if (HasLineFailure(answer))
                break;
        }
        if (!erased) {
            Fail(TFlashStep::Erase);
            return false;
        }
    } else {
        // Blocks of an earlier run are in the flash already.
        touched_.store(true);
    }
    ShowTimes();
    return true;
}

bool TUpdateThread::SendBlocks(const std::vector<TBootBlock>& blocks, const std::string& image) {
    current_ = TFlashStep::Block;
    TFlashResume& resume = controller_.Window().FlashResume();
    Step();
    ShowRemaining();
    for (int parts = CatchUpParts(resume.NextRow); parts > 0; --parts) {
        Step();
        ShowRemaining();
    }
    int row = resume.NextRow;
    TBankSums sums = ResumeSums(resume);
    const int lineCount = static_cast<int>(lines_.size());

    bool acknowledged = true;
    bool lineFailure = false;
    while (row < lineCount && acknowledged && !lineFailure) {
        if (StopRequested())
            return false;
        Show([](TUpdateView& v) { v.Stage(BootText::StageLoad); });
        // Blocks begin at row 1, hence the minus one: row 1 gives index 0, and row 1 +
        // LinesPerBlock gives index 1.
        const TBootBlock& block = blocks[static_cast<std::size_t>((row - 1) / LinesPerBlock)];
        const std::string command = block.Command();
        // Added once per block, outside the attempts, so repeated sends do not count twice in the
        // sums the end command is made from.
        sums.Add(block.Checksum);
        acknowledged = false;
        for (int attempt = 1; attempt <= BootText::Attempts && !acknowledged; ++attempt) {
            if (StopRequested())
                return false;
            std::string answer;
            touched_.store(true);
            const bool ok = Send(TExchange::Line, command, answer, block.Address);
            ShowElapsed();
            lineFailure = HasLineFailure(answer);
            acknowledged = IsBlockAcknowledged(ok, answer, block.Address);
            // The record moves on just for an acknowledged block without a line failure, so a run
            // stopped after this is taken up at the first block not yet confirmed.
            if (acknowledged && !lineFailure)
                StoreResume(resume, row + LinesPerBlock, sums, image, controller_.Imei);
        }
        if (acknowledged) {
            blocksAcknowledged_.fetch_add(1);
            Step();
            ShowRemaining();
        }
        row += LinesPerBlock;
    }
    if (resume.NextRow >= lineCount)
        RestartResume(resume);
    if (!acknowledged) {
        Fail(TFlashStep::Block);
        return false;
    }
    return SendEnd(sums.EndCommand());
}

bool TUpdateThread::SendEnd(const std::string& command) {
    current_ = TFlashStep::End;
    if (StopRequested())
        return false;
    // The exit button stays off through the end command and the final wait; the dialog's OnSuccess
    // or OnFailure turns it on again.
    Show([](TUpdateView& v) { v.DisableExit(); });
    for (int attempt = 1; attempt <= BootText::Attempts; ++attempt) {
        if (StopRequested())
            return false;
        Show([](TUpdateView& v) { v.Stage(BootText::StageEnd); });
        std::string answer;
        const bool ok = Send(TExchange::Long, command, answer);
        ShowElapsed();
        if (IsEndConfirmed(ok, answer)) {
            endAcknowledged_.store(true);
            return true;
        }
        if (HasLineFailure(answer))
            break;
    }
    Fail(TFlashStep::End);
    return false;
}

bool TUpdateThread::FinalWait() {
    current_ = TFlashStep::None;
    RestartResume(controller_.Window().FlashResume());
    const auto step = std::chrono::milliseconds(timing_.FinalStepMs);
    const auto end = TClock::now() + std::chrono::milliseconds(timing_.FinalWaitMs);
    auto last = TClock::now();
    for (auto now = last; now < end; now = TClock::now()) {
        if (StopRequested())
            return false;
        // With a FinalWaitMs of 3000 and a FinalStepMs of 1000 this steps near 1000 and 2000 ms; a
        // third would fall at the end, so Full() below completes the bar.
        if (now - last >= step) {
            Step();
            ShowTimes();
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A stop can come during the last sleep, after which the loop ends by time; without this test
    // the run would still be reported as a success.
    if (StopRequested())
        return false;
    progress_.Full();
    Show([](TUpdateView& v) { v.ProgressFull(); });
    ShowTimes();
    Show([](TUpdateView& v) { v.Success(); });
    return true;
}
