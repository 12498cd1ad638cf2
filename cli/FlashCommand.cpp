// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// flash [--image FILE.hex] --yes [--redial N] [--allow-stand-in]: new
// firmware into the unit through its boot loader. Without --image the
// built-in image for the unit's hardware kind goes in as the update dialog
// writes it; with it, the hex file goes in as the service menu's procedure
// writes it. A build without a real image carries a stand-in, which goes
// into a unit only when --allow-stand-in says the unit is a simulated one.
#include <unistd.h>

#include <QFile>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "cli/CliEvents.h"
#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SessionRunner.h"
#include "device/Convert.h"
#include "firmware/BootBlock.h"
#include "firmware/FirmwareImages.h"
#include "firmware/FlashProgress.h"
#include "firmware/FlashStepCode.h"
#include "firmware/HexPreview.h"
#include "firmware/ImageVersion.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"

namespace {

// Cells in the bar. Draw fills Complete * 30 / Total of them, rounded down: 12 parts of 48 give 7
// cells at 25 percent.
constexpr int kBarWidth = 30;

// The progress of a run on standard error: a bar with the percentage, the
// elapsed and the remaining time. On a terminal the bar is redrawn in
// place; elsewhere a line is written every 5 percent.
class TProgressLine {
  public:
    // Both err and events are borrowed and must outlive this object. With a null events, Tell
    // returns at once and just the text output remains.
    TProgressLine(std::ostream& err, bool terminal, TCliEvents* events = nullptr)
        : err_(err), terminal_(terminal), events_(events) {}

    // Starts a new count with a new clock. Setting both percents to -1 lets the first Draw and
    // Tell through at 0 percent, even when the count before it also stopped at 0.
    void Total(int parts) {
        std::lock_guard<std::mutex> lock(mutex_);
        progress_.Total = parts;
        progress_.Complete = 0;
        start_ = std::chrono::steady_clock::now();
        shownPercent_ = -1;
        toldPercent_ = -1;
        Draw();
        Tell();
    }
    // The lock is taken here and in the other public methods, while Draw, Tell and EndBar expect
    // it to be held. std::mutex is not recursive, so those three must not lock it or call a public
    // method.
    void Step() {
        std::lock_guard<std::mutex> lock(mutex_);
        progress_.Step();
        Draw();
        Tell();
    }
    void Full() {
        std::lock_guard<std::mutex> lock(mutex_);
        progress_.Full();
        Draw();
        Tell();
    }
    // A line of its own, below the bar.
    void Note(const std::string& text) {
        // One lock covers the whole sequence, so a Step from another thread cannot draw between
        // ending the bar, writing the text and redrawing.
        std::lock_guard<std::mutex> lock(mutex_);
        stage_ = text;
        // Once a total is set, this makes Tell report the new stage even though the percentage has
        // not moved since the last event.
        toldPercent_ = -1;
        Tell();
        // On a terminal the cursor still stands at the end of the bar, so the text would run on
        // from it without this.
        EndBar();
        err_ << text << '\n' << std::flush;
        // Redraws the bar under the text on a terminal. Elsewhere earlier bar lines stay in the
        // output, and the next one comes when the percentage calls for it.
        if (terminal_ && progress_.Total > 0)
            Draw(true);
    }
    // Leaves the cursor on a fresh line, so whatever the caller prints next does not join the bar.
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        EndBar();
    }

  private:
    // For a program that runs t3cli: the stage and the bar's count, once a percent.
    void Tell() {
        if (!events_)
            return;
        // Whole percents, rounded down: with 400 parts, steps 1 to 3 stay at 0 and step 4 gives 1,
        // so four steps make one event.
        const int percent = progress_.Total > 0 ? progress_.Complete * 100 / progress_.Total : -1;
        if (percent == toldPercent_)
            return;
        toldPercent_ = percent;
        const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now() - start_)
                                      .count();
        // Until the first Note sets a stage, the event carries the name "flash".
        events_->Step(stage_.empty() ? "flash" : stage_,
                      progress_.Total > 0 ? progress_.Complete : -1, progress_.Total,
                      progress_.Total > 0 ? progress_.RemainingSeconds(elapsed) : -1);
    }
    // Ends the bar's line if one is open. Clearing barShown_ makes a second call in a row
    // harmless: Note followed by Finish does not leave an empty line unless a bar was drawn in
    // between.
    void EndBar() {
        if (terminal_ && barShown_)
            err_ << '\n';
        barShown_ = false;
    }
    // Writes the bar for the current count. Without a total there is nothing to divide by, so it
    // returns before the percentage is worked out.
    void Draw(bool force = false) {
        if (progress_.Total <= 0)
            return;
        // Off a terminal a line appears when percent / 5 changes. With 40 parts, step 1 is 2
        // percent and is skipped, step 2 is 5 and is written, step 3 is 7 and is skipped, step 4
        // is 10 and is written.
        const int percent = progress_.Complete * 100 / progress_.Total;
        // Off a terminal, a line every 5 percent is plenty.
        if (!terminal_ && !force &&
            (percent == shownPercent_ ||
             (shownPercent_ >= 0 && percent / 5 == shownPercent_ / 5 && percent != 100)))
            return;
        shownPercent_ = percent;
        const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now() - start_)
                                      .count();
        // Complete must stay within 0 and Total here: past Total, kBarWidth - filled would go
        // negative and its cast to size_t would ask for a huge string.
        const int filled = progress_.Complete * kBarWidth / progress_.Total;
        std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "]";
        std::string percentText = std::to_string(percent) + "%";
        // Pads the text to four characters so the columns after it do not shift: "7%" gets two
        // spaces, "25%" one, "100%" none. The min keeps the unsigned subtraction from wrapping.
        percentText.insert(0, 4 - std::min<std::size_t>(4, percentText.size()), ' ');
        err_ << (terminal_ ? "\r" : "") << bar << ' ' << percentText << "  elapsed "
             << SecondsToText(elapsed) << " remaining "
             << SecondsToText(progress_.RemainingSeconds(elapsed));
        if (terminal_) {
            // A redraw can be shorter than the text it covers, for instance when the remaining
            // time loses a digit.
            err_ << "\x1b[K" << std::flush;  // clear what a longer line left
            // Tells EndBar that the cursor is still on the bar's line and a newline is owed.
            barShown_ = true;
        } else {
            err_ << '\n' << std::flush;
        }
    }

    // Held by the public methods for their whole body, since the views call them from the worker's
    // run while the command calls Finish itself.
    std::mutex mutex_;
    std::ostream& err_;
    bool terminal_;
    TFlashProgress progress_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // The percentage last drawn, -1 for none in this count.
    int shownPercent_ = -1;
    bool barShown_ = false;
    TCliEvents* events_;
    std::string stage_;
    // The percentage last sent to events_. It is kept apart from shownPercent_ because Note resets
    // it to announce a stage without disturbing the 5 percent spacing of the drawn lines.
    int toldPercent_ = -1;
};

// The update dialog's part, on standard error.
class TCliUpdateView : public TUpdateView {
  public:
    // Keeps a reference, so the progress line must outlive the view.
    explicit TCliUpdateView(TProgressLine& line) : line_(line) {}
    void Running() override {}
    void ProgressTotal(int parts) override { line_.Total(parts); }
    void ProgressStep() override { line_.Step(); }
    void ProgressFull() override { line_.Full(); }
    void Stage(const std::string& text) override {
        // A stage text repeated in succession is printed once. The same text is printed again if
        // another came between.
        if (text != lastStage_)
            line_.Note(text);
        lastStage_ = text;
    }
    // The bar shows its own times, counted the same way.
    void Elapsed(const std::string&) override {}
    void Remaining(const std::string&) override {}
    void DisableExit() override {}
    void Success() override {}
    void Failure() override {}

  private:
    TProgressLine& line_;
    std::string lastStage_;
};

// The main window's part of the service procedure, on standard error.
class TCliServiceView : public TServiceFlashView {
  public:
    // The controller is used for one thing, to see in WaitWithProgress whether the modem engine
    // was aborted.
    TCliServiceView(TProgressLine& line, TController& controller)
        : line_(line), controller_(controller) {}
    void ProgressReset() override {}
    void ProgressTotal(int parts) override { line_.Total(parts); }
    void ProgressStep() override { line_.Step(); }
    void ProgressFull() override { line_.Full(); }
    // Unlike Stage, log lines are not filtered for repeats. Note also keeps the text as the
    // current stage, so later events carry the last log line as their stage name.
    void LogLine(const std::string& text) override { line_.Note(text); }
    void Stage(const std::string& text) override {
        if (text != lastStage_)
            line_.Note(text);
        lastStage_ = text;
    }
    void ProcessMessages() override {}
    // Blocks the calling thread for totalMs and moves the bar about every stepMs, or returns early
    // on an abort. The caller gets no sign of which it was.
    void WaitWithProgress(int totalMs, int stepMs) override {
        using namespace std::chrono;
        // The steady clock keeps the wait's length right when the system time is changed
        // meanwhile.
        const auto end = steady_clock::now() + milliseconds(totalMs);
        auto last = steady_clock::now();
        // Ctrl+C aborts the modem engine: no reason to wait on then.
        while (steady_clock::now() < end && !controller_.Modem().Aborted()) {
            if (steady_clock::now() - last >= milliseconds(stepMs)) {
                line_.Step();
                // Counted from now, not from the step's due time, so delays add up: a wait of 1000
                // ms with steps of 100 ms may give 9 steps instead of 10.
                last = steady_clock::now();
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
    }

  private:
    TProgressLine& line_;
    TController& controller_;
    std::string lastStage_;
};

// Eight data lines make a block and a short last one counts as a block: 16 lines give 2, 17 give
// 3, 0 gives 0.
int BlocksOf(int dataLines) {
    return (dataLines + 7) / 8;
}

// Turns the reader's refusal into text that fits between "flash: FILE: " and "; nothing written",
// hence no capital and no full stop. Faults of the file as a whole leave out the line prefix.
std::string FaultInEnglish(const THexPreview& p) {
    const THexRefusal& r = p.Refusal;
    const std::string line = "line " + std::to_string(r.Line) + ": ";
    switch (r.Fault) {
        case THexFault::None:
            return {};
        case THexFault::Unreadable:
            return "cannot read the file";
        case THexFault::NotARecord:
            return line + "not an Intel HEX record";
        case THexFault::BadChecksum:
            return line + "the record's checksum is wrong";
        case THexFault::UnknownType:
            return line + "unknown record type " + HexByte(static_cast<std::uint8_t>(r.RecordType));
        case THexFault::PastAddressLimit:
            return line + "the image runs past address 1FFFF";
        case THexFault::Overlap:
            return line + "the byte at address " + HexAddressText(r.Address) +
                   " was already given by line " + std::to_string(r.OtherLine);
        case THexFault::NoEndRecord:
            return "the file ends at line " + std::to_string(r.Line) +
                   " without its end-of-file record";
        case THexFault::NoData:
            return line + "the end-of-file record, and no data before it";
        case THexFault::NotFromZero:
            return line + "the data start at address " + HexAddressText(r.Address) +
                   ", not at 0000 (the unit takes its blocks from address 0)";
        case THexFault::Gap:
            return line + "a gap in the data: no bytes from address " + HexAddressText(r.Address) +
                   " to " + HexAddressText(r.AddressEnd) +
                   " (the unit takes its blocks in sequence)";
    }
    // Reached for a value outside the enumerators. The switch has no default, so a compiler can
    // warn when a new fault is added without a text.
    return {};
}

// What a run writes, for the refusal without --yes.
void Describe(TCliContext& ctx, const TFirmwareImages& images, const std::string& path,
              const THexPreview& preview) {
    if (!path.empty()) {
        // The same count as RunFlashCommand puts into the flash record, so the announced and the
        // recorded number of blocks agree.
        const int rows = preview.GridRowCount() - 1;
        ctx.err << "flash would write " << path << ": " << preview.DataRowCount()
                << " rows of data from address 0000, " << BlocksOf(rows)
                << (BlocksOf(rows) == 1 ? " block" : " blocks")
                << " (a short last block padded with FF)\n";
        return;
    }
    ctx.err << "flash would write the built-in image for the unit's hardware kind:\n";
    for (int i = 1; i <= 3; ++i) {
        // The first line of an image is its identity and the data follow, hence size() - 1 below:
        // 17 lines are 16 of data, 2 blocks. An image with fewer than two lines has nothing to
        // write and is not listed.
        const auto& lines = images.Lines(i);
        if (lines.size() < 2)
            continue;
        ctx.err << "  " << images.Label(i) << ", " << BlocksOf(static_cast<int>(lines.size()) - 1)
                << " blocks of " << lines.size() - 1 << " lines"
                << (i == 3 && TFirmwareImages::BuiltinIsStandIn() ? " (a stand-in, not a real "
                                                                    "firmware)"
                                                                  : "")
                << '\n';
    }
    ctx.err << "  (other hardware kinds have no built-in image)\n";
}

// The wording goes into the report's failed_step as well as the message, so changing a text here
// changes what readers of the report get.
const char* StepInEnglish(TFlashStep step) {
    switch (step) {
        case TFlashStep::None:
            return "";
        case TFlashStep::NoImage:
            return "the image holds no data";
        case TFlashStep::BootLoader:
            return "the boot loader did not answer";
        case TFlashStep::Erase:
            return "the unit did not confirm the erase";
        case TFlashStep::Block:
            return "a block was not acknowledged";
        case TFlashStep::End:
            return "the unit did not confirm the end command";
        case TFlashStep::Cancelled:
            return "the write was stopped";
    }
    return "";
}

// How one run over one session ended.
struct TRunOutcome {
    // The one sign of success: without the unit's answer to the end command the run counts as
    // failed. RunFlashCommand fills this struct by position, so the order of the fields matters.
    bool endAcknowledged = false;
    // Decides whether a redial makes sense and whether the tool ends with ExitFailure or
    // ExitNoMatch.
    bool lineFailure = false;
    TFlashStep failedStep = TFlashStep::None;
    std::string error;
};

// One run as the unit registry keeps it: `image` the identity the run
// wrote, `startRow` where its blocks began.
void RecordFlash(TCliContext& ctx, const std::vector<std::string>& lines, const std::string& path,
                 int blocks, const std::string& image, int startRow, int acknowledged,
                 const TRunOutcome& outcome, bool interrupted) {
    TFlashRecord r;
    r.source = path.empty() ? QStringLiteral("built-in") : QStringLiteral("file");
    // A file run is known by its path, a built-in one by the image's first line.
    r.image = QString::fromStdString(path.empty() ? (lines.empty() ? std::string() : lines.front())
                                                  : path);
    r.identity = QString::fromStdString(image);
    if (!path.empty()) {
        // The file is read again for its hash, so the hash is of the file as it stands after the
        // run. If it cannot be opened, the record goes out without one.
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly))
            r.fileSha256 = Sha256Hex(file.readAll());
    }
    r.blocks = blocks;
    r.written = acknowledged;
    r.resumedAtRow = startRow;
    r.done = outcome.endAcknowledged;
    r.lineFailure = outcome.lineFailure;
    // A run counts as cancelled when RunOnWorker returned anything but ExitOk, even if the flash
    // code itself named no cancelled step.
    r.cancelled = interrupted || outcome.failedStep == TFlashStep::Cancelled;
    r.failedStep = QString::fromLatin1(FlashStepCode(outcome.failedStep));
    r.error = QString::fromStdString(outcome.error);
    RecordEvent(ctx, FlashEvent(r));
}

}  // namespace

// Checks everything that can be checked without the unit, then connects, writes on the worker and
// records the run. A lost call starts the loop again with a new session that takes over the resume
// state. Just an acknowledged end command leads to ExitOk.
int RunFlashCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    if (!parsed.positionals.empty())
        throw TUsageError(
            "flash takes no arguments but --image FILE, --yes, --redial N and --allow-stand-in");
    // Counts the calls after the first: with 3, attempt runs from 0 to 3, at most four
    // connections.
    const int redials = parsed.IntValue("redial", 3, 0);
    // Kept apart from path so that --image with an empty value is refused and does not fall back
    // to the built-in image.
    const bool fromFile = parsed.Has("image");
    const std::string path = parsed.Value("image", "");
    if (fromFile && path.empty())
        throw TUsageError("--image needs a FILE");

    // Set before the first refusal, so a report from an early return still says which image was
    // meant and that nothing was done.
    ctx.report["image"] = fromFile ? nlohmann::ordered_json(path) : nlohmann::ordered_json(nullptr);
    ctx.report["done"] = false;
    const TFirmwareImages images = TFirmwareImages::Builtin();
    THexPreview preview;
    if (fromFile) {
        // The whole file is checked before any connection, so a bad image is refused while the
        // unit still has its old firmware.
        preview = ReadHexPreviewFile(path);
        if (!preview.Sound()) {
            ctx.err << "flash: " << path << ": " << FaultInEnglish(preview)
                    << "; nothing written\n";
            return ExitNoMatch;
        }
    }
    if (!fromFile && TFirmwareImages::BuiltinIsStandIn() && !parsed.Has("allow-stand-in")) {
        // Pseudo-random blocks would leave a real unit without firmware.
        ctx.err << "flash: the built-in image is a stand-in, not firmware; give --image FILE.hex, "
                   "or --allow-stand-in to write it into a simulated unit\n";
        return ExitUsage;
    }
    if (!parsed.Has("yes")) {
        // No unit has been asked yet, so for the built-in case its hardware kind is unknown and
        // the images are listed for the user to compare.
        Describe(ctx, images, path, preview);
        ctx.err << "flash: nothing written; give --yes to write it\n";
        return ExitUsage;
    }

    // isatty asks about descriptor 2, which says something about the progress stream just when
    // that stream is std::cerr itself. Any other stream, such as a string stream, gets plain
    // lines.
    const bool terminal = &ctx.Progress() == &std::cerr && isatty(STDERR_FILENO) == 1;
    TFlashResume resume;  // the window's resume state, for the whole run of the tool
    for (int attempt = 0;; ++attempt) {
        TSessionRunner runner(ctx);
        // Each attempt has a new runner, so the state is handed in here and taken back after the
        // run. Without it a redial would begin from the first block.
        runner.FlashState() = resume;
        int code = runner.Connect();
        // With redials at 3, a failed attempt 1 or 2 goes on to the next and a failed attempt 3
        // returns its code. A first call that fails, or an interruption, ends the command at once.
        if (code != ExitOk) {
            // A redial that does not get through counts as one.
            if (attempt == 0 || code == ExitInterrupted || attempt >= redials)
                return code;
            runner.Error("flash: redial " + std::to_string(attempt) + " did not connect");
            continue;
        }
        TController& controller = runner.Controller();

        std::vector<std::string> lines;
        if (!fromFile) {
            // The choice needs the hardware variant and flash type, which are read from the
            // connected unit, so it is made again for each session.
            const int index =
                TFirmwareImages::ChooseForStart(controller.HardwareVariant, controller.FlashType);
            lines = images.Lines(index);
            if (lines.size() < 2) {
                runner.Error("flash: no built-in image for this unit's hardware kind (variant " +
                             std::to_string(controller.HardwareVariant) + ", flash " +
                             (controller.FlashName.empty() ? std::to_string(controller.FlashType)
                                                           : controller.FlashName) +
                             ")");
                return runner.Disconnect(ExitNoMatch);
            }
            // A note, not a refusal: the same or an older image is still written. Redials do not
            // repeat it.
            if (attempt == 0 &&
                !OffersUpdate(lines.front(), controller.ShellVersion, controller.BuildNumber))
                runner.Error("flash: note: the unit runs " + controller.VersionText +
                             ", the image is " + lines.front() + ", not newer");
        }
        // The run itself starts afresh, and says so, when another unit answered.
        const bool resuming = resume.NextRow > 1 && resume.Imei == controller.Imei;
        // Rows count from 1 and block addresses from 0: NextRow 17 is shown as address 16, in
        // hexadecimal.
        if (attempt == 0 || resuming)
            runner.Error(resuming
                             ? "flash: resuming at block address " + HexWord(resume.NextRow - 1)
                             : "flash: writing " + (fromFile ? path : lines.front()));

        TProgressLine progress(ctx.Progress(), terminal, ctx.events);
        TRunOutcome outcome;
        // Starts from the stored row so the record has a sensible value if the worker ends before
        // the assignments below.
        int startRow = runner.FlashState().NextRow;
        int acknowledged = 0;
        std::string image;
        // The lambda writes outcome, image, startRow and acknowledged by reference, so this relies
        // on RunOnWorker not returning while the worker still uses them.
        code = runner.RunOnWorker([&](TController& c) {
            // Nothing else may talk to the unit until the session ends.
            c.PollSuspended.store(true);
            if (fromFile) {
                TCliServiceView view(progress, c);
                TServiceFlash service(&c, view);
                service.Write(preview.Rows);
                // The results are copied out here because service and view end with this block.
                outcome = {service.EndAcknowledged(), service.LineFailure(), service.FailedStep(),
                           service.Error()};
                image = service.ImageId();
                startRow = service.StartRow();
                acknowledged = service.BlocksAcknowledged();
            } else {
                TCliUpdateView view(progress);
                TUpdateThread run(c, lines, view);
                run.Execute();
                outcome = {run.EndAcknowledged(), run.LineFailure(), run.FailedStep(), run.Error()};
                image = run.ImageId();
                startRow = run.StartRow();
                acknowledged = run.BlocksAcknowledged();
            }
        });
        // Must come before the messages below, which would otherwise continue the bar's line.
        progress.Finish();
        // Taken before any disconnect and before the runner goes out of scope at the end of this
        // pass.
        resume = runner.FlashState();
        // Stands before the code check so that interrupted and failed runs are recorded too, one
        // record for each attempt that got as far as writing.
        RecordFlash(ctx, lines, path,
                    fromFile ? BlocksOf(preview.GridRowCount() - 1)
                             : BlocksOf(static_cast<int>(lines.size()) - 1),
                    image, startRow, acknowledged, outcome, code != ExitOk);
        if (code != ExitOk)
            return runner.Disconnect(code);
        // Redials that did not connect are included: if attempt 1 fails to connect and attempt 2
        // writes, this is 3.
        ctx.report["calls"] = attempt + 1;
        if (outcome.endAcknowledged) {
            ctx.report["done"] = true;
            runner.Error("flash: done; the unit runs the new firmware");
            return runner.Disconnect(ExitOk);
        }
        // Printed for the built-in image alone; the record carries the error text in both cases.
        if (!outcome.error.empty() && !fromFile)
            runner.Error(outcome.error);
        runner.Error(std::string("flash: failed: ") + StepInEnglish(outcome.failedStep));
        ctx.report["failed_step"] = StepInEnglish(outcome.failedStep);
        // Another call helps just when the phone line was lost. A refusal by the unit, or a
        // failure over the cable, ends the command.
        if (outcome.lineFailure && !runner.CableLink() && attempt < redials) {
            runner.Error("flash: the call was lost; redialling (" + std::to_string(attempt + 1) +
                         " of " + std::to_string(redials) + ")");
            // Ends the old session before the next pass builds a new one. The returned code is
            // dropped because the command is not over.
            runner.Disconnect(ExitOk);
            continue;
        }
        // Tells a broken line from a unit that answered but did not take the image.
        return runner.Disconnect(outcome.lineFailure ? ExitFailure : ExitNoMatch);
    }
}
