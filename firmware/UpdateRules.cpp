// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/UpdateRules.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "device/Convert.h"
#include "firmware/FlashProgress.h"
#include "firmware/ImageVersion.h"
#include "session/Controller.h"

// The flashing thread's window updates: each is run on the window thread,
// where a run already asked to stop drops it.
class TUpdateDialog::TThreadView : public TUpdateView {
  public:
    explicit TThreadView(TUpdateDialog& dialog) : d_(dialog) {}

    void Running() override {
        On([this] { d_.OnRunning(); });
    }
    void ProgressTotal(int parts) override {
        On([this, parts] { d_.SetProgress(d_.progressComplete_, parts); });
    }
    // The new count is worked out inside the window step, where progressComplete_ is also written.
    // The clamp keeps extra steps at the end of the bar: at 100 of 100 the next step gives
    // min(101, 100), so 100 again.
    void ProgressStep() override {
        On([this] {
            d_.SetProgress(std::min(d_.progressComplete_ + 1, d_.progressTotal_),
                           d_.progressTotal_);
        });
    }
    void ProgressFull() override {
        On([this] { d_.SetProgress(d_.progressTotal_, d_.progressTotal_); });
    }
    void Stage(const std::string& text) override {
        On([this, &text] { d_.form_.SetMessage(text, TMessageColour::Black); });
    }
    void Elapsed(const std::string& text) override {
        On([this, &text] { d_.form_.SetElapsed(text); });
    }
    void Remaining(const std::string& text) override {
        On([this, &text] { d_.form_.SetRemaining(text); });
    }
    void DisableExit() override {
        On([this] { d_.form_.EnableExitButton(false); });
    }
    void Success() override {
        On([this] { d_.OnSuccess(); });
    }
    void Failure() override {
        On([this] { d_.OnFailure(); });
    }

  private:
    template <class F>
    void On(F&& apply) {
        // The stop flag is tested inside the step, not before the hop, because a stop can be asked
        // for while the step still waits for the window. The lambda may hold `apply` by reference
        // since RunOnWindowThread returns after the step is done.
        d_.form_.RunOnWindowThread([this, &apply] {
            if (!d_.stopRequested_)
                apply();
        });
    }

    TUpdateDialog& d_;
};

// The service write's window side, called on the session's worker: the
// dialog's progress with its times and stages, the status bar's progress
// bar and the session log, each run on the window thread.
class TUpdateDialog::TServiceView : public TServiceFlashView {
  public:
    TServiceView(TUpdateDialog& dialog, TController& controller)
        : d_(dialog), controller_(controller), start_(std::chrono::steady_clock::now()) {}

    void ProgressReset() override { Show(0, progress_.Total); }
    void ProgressTotal(int parts) override {
        progress_ = TFlashProgress{parts, 0};
        Show(0, parts);
    }
    void ProgressStep() override {
        progress_.Step();
        Show(progress_.Complete, progress_.Total);
    }
    void ProgressFull() override {
        progress_.Full();
        Show(progress_.Complete, progress_.Total);
    }
    void LogLine(const std::string& text) override {
        On([this, &text] { d_.form_.LogLine(text); });
    }
    void ProcessMessages() override {}
    // Keeps the progress moving for totalMs without talking to the unit. A step is timed from the
    // one before, so a late step shifts the next: 5000 ms with 1000 ms steps gives about four,
    // since a fifth would fall at the end, where the loop stops.
    void WaitWithProgress(int totalMs, int stepMs) override {
        using namespace std::chrono;
        const auto end = steady_clock::now() + milliseconds(totalMs);
        auto last = steady_clock::now();
        // An abort (the window closing) ends the wait: the unit has its
        // firmware, only the progress would be left to show.
        while (steady_clock::now() < end && !controller_.Modem().Aborted()) {
            if (steady_clock::now() - last >= milliseconds(stepMs)) {
                ProgressStep();
                last = steady_clock::now();
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    void Stage(const std::string& text) override {
        // A repeated stage text ends here and saves the worker a blocking trip to the window.
        if (text == stage_)
            return;
        stage_ = text;
        On([this, &text] { d_.form_.SetMessage(text, TMessageColour::Black); });
    }
    void CancelClosed() override {
        On([this] { d_.form_.EnableExitButton(false); });
    }

  private:
    template <class F>
    void On(F&& apply) {
        d_.form_.RunOnWindowThread([this, &apply] {
            if (!d_.stopRequested_)
                apply();
        });
    }
    void Show(int complete, int total) {
        const long long elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now() - start_)
                                      .count();
        const std::string elapsedText = SecondsToText(elapsed);
        const std::string remainingText = SecondsToText(progress_.RemainingSeconds(elapsed));
        On([&] {
            d_.SetProgress(complete, total);
            d_.form_.SetElapsed(elapsedText);
            d_.form_.SetRemaining(remainingText);
        });
    }

    TUpdateDialog& d_;
    TController& controller_;
    std::chrono::steady_clock::time_point start_;
    TFlashProgress progress_;
    std::string stage_;
};

TUpdateDialog::TUpdateDialog(TUpdateDialogForm& form, TFirmwareImages images, TFlashTiming timing)
    : form_(form),
      images_(std::move(images)),
      timing_(timing),
      view_(std::make_unique<TThreadView>(*this)) {}

// After Shutdown thread_ is null and nothing is left to stop. Otherwise the reset joins through
// ~TUpdateThread without running window events, so a flashing thread waiting in RunOnWindowThread
// would not be served; Shutdown does serve it, which is why it has to come first.
TUpdateDialog::~TUpdateDialog() {
    if (thread_) {
        stopRequested_ = true;
        thread_->Stop();
        thread_.reset();
    }
}

bool TUpdateDialog::Flashing() const {
    return (thread_ && !thread_->Finished()) || ServiceRunning();
}

// The choice and the simulated-unit flag are stored before the later refusals, so with a
// controller they are set even when the result is false. Shown reads chosen_ for the offered
// version, and UpdateClicked tests standInAllowed_ again.
bool TUpdateDialog::OfferCheck(const TController* controller, bool simulatedUnit) {
    if (!controller)
        return false;
    chosen_ = TFirmwareImages::ChooseForOffer(controller->HardwareVariant, controller->FlashType);
    standInAllowed_ = simulatedUnit;
    // Pseudo-random blocks would leave a real unit without firmware.
    if (images_.StandIn() && !simulatedUnit)
        return false;
    return OffersUpdate(images_.Header(chosen_), controller->ShellVersion, controller->BuildNumber);
}

// progressComplete_ and progressTotal_ are written here and read back by TThreadView for its next
// step, so changes to the bar must go through this method. While service_ is set, the status bar's
// bar follows as well.
void TUpdateDialog::SetProgress(int complete, int total) {
    progressComplete_ = complete;
    progressTotal_ = total;
    form_.SetProgress(complete, total);
    if (service_)
        form_.SetServiceProgress(complete, total);
}

void TUpdateDialog::Shown(const TController* controller) {
    state_.store(TUpdateState::Idle);
    service_ = false;
    form_.LockMainWindow(true);
    form_.ShowUpdateButton(true);
    form_.EnableUpdateButton(true);
    form_.FocusUpdateButton();
    form_.EnableExitButton(true);
    form_.SetExitCaption(ExitDecline);
    form_.ShowTimes(false);
    SetProgress(0, progressTotal_);
    form_.SetOfferCaption(OfferCaption);
    form_.ShowOffer(true);
    form_.SetMessage("", TMessageColour::Black);
    form_.SetNote(images_.StandIn() ? StandInText : "");
    form_.SetUnitVersion(controller ? controller->VersionText : std::string());
    // Kept because OnSuccess later shows this same text as the unit's version.
    offered_ = images_.Header(chosen_);
    form_.SetOfferedVersion(offered_);
}

void TUpdateDialog::UpdateClicked(TController* controller) {
    if (!controller)
        return;
    state_.store(TUpdateState::Started);
    form_.EnableUpdateButton(false);
    form_.EnableExitButton(true);
    form_.SetExitCaption(ExitCancel);
    form_.SetMessage("", TMessageColour::Black);
    form_.ShowTimes(true);
    try {
        // The session worker has to end before the flashing thread starts, since both use the same
        // controller.
        form_.StopSessionWorker();
        // The image is chosen afresh by ChooseForStart; chosen_ from the offer is not used for the
        // write. Index 0 means that no image fits and leads to the failure path below.
        const int index =
            TFirmwareImages::ChooseForStart(controller->HardwareVariant, controller->FlashType);
        if (index == 0)
            throw std::runtime_error("no built-in image for this hardware kind");
        if (images_.StandIn() && !standInAllowed_)
            throw std::runtime_error("the stand-in goes into the simulated unit only");
        // The order matters: the previous thread is waited for and freed while stopRequested_ may
        // still be true, and the flag is cleared after that, so a late update of a stopped run
        // cannot slip into the new one.
        WaitForThread();
        thread_.reset();
        stopRequested_ = false;
        runLines_ = images_.Lines(index);
        ++runs_;
        thread_ = std::make_unique<TUpdateThread>(*controller, images_.Lines(index), *view_,
                                                  TUpdateThread::TClock::now(), timing_);
        thread_->Start();
    } catch (const std::exception&) {
        form_.EnableUpdateButton(false);
        form_.SetExitCaption(ExitDecline);
        form_.EnableExitButton(true);
        // Finished rather than Idle, because the session worker may be gone already: leaving from
        // Finished disconnects and connects again, while Idle would just close the dialog.
        state_.store(TUpdateState::Finished);
    }
}

void TUpdateDialog::ExitClicked() {
    if (service_) {
        ServiceExit();
        return;
    }
    const TUpdateState state = state_.load();
    // The state alone cannot tell a live run from a failed one, as it stays Running after a
    // failure. Flashing() separates them: the first press during a run stops it, the next finds
    // the thread finished and goes on to the switch.
    if ((state == TUpdateState::Started || state == TUpdateState::Running) && Flashing()) {
        // "Прервать": the run stops, and the dialog says what it left.
        StopThread();
        WaitForThread();
        state_.store(TUpdateState::Running);
        ShowStopped(thread_ && thread_->FlashTouched());
        return;
    }
    switch (state) {
        case TUpdateState::Idle:
            form_.LockMainWindow(false);
            form_.CloseDialog();
            break;
        case TUpdateState::Finished:
            form_.LockMainWindow(false);
            form_.SetStatusVersion("");
            form_.CloseDialog();
            CloseAndReconnect();
            break;
        case TUpdateState::Running:  // failed or stopped
        case TUpdateState::Started:  // the start never ran
            form_.EnableExitButton(false);
            form_.SetStatusVersion("");
            form_.LockMainWindow(false);
            form_.CloseDialog();
            CloseAndReconnect();
            break;
    }
}

void TUpdateDialog::ShowStopped(bool touched) {
    form_.SetMessage(CancelledText, TMessageColour::Red);
    form_.SetNote(touched ? IncompleteText : "");
    form_.EnableUpdateButton(false);
    form_.SetExitCaption(ExitDecline);
    form_.EnableExitButton(true);
}

void TUpdateDialog::CloseAndReconnect() {
    // The flashing thread must have left the line before the session's
    // Disconnect uses it and the window frees the controller.
    WaitForThread();
    form_.DisconnectSession();
    form_.PressConnect();
}

void TUpdateDialog::ServiceWrite(TController* controller, std::vector<THexRow> rows,
                                 const std::string& fileName, TServiceTiming timing) {
    if (!controller || ServiceRunning())
        return;
    service_ = true;
    serviceTiming_ = timing;
    stopRequested_ = false;
    state_.store(TUpdateState::Running);
    form_.LockMainWindow(true);
    form_.ShowUpdateButton(false);
    form_.EnableExitButton(true);
    form_.SetExitCaption(ExitCancel);
    form_.ShowTimes(true);
    form_.SetElapsed("");
    form_.SetRemaining("");
    SetProgress(0, progressTotal_);
    form_.SetOfferCaption(FileCaption);
    form_.ShowOffer(true);
    form_.SetUnitVersion(controller->VersionText);
    form_.SetOfferedVersion(fileName);
    form_.SetMessage("", TMessageColour::Black);
    form_.SetNote("");

    serviceView_ = std::make_unique<TServiceView>(*this, *controller);
    serviceFlash_ = std::make_unique<TServiceFlash>(controller, *serviceView_, timing);
    serviceFile_ = fileName;
    // Counted now, since the rows are moved into the task below.
    serviceRows_ = static_cast<int>(rows.size());
    ++runs_;
    // A fresh flag for this write; once it is in serviceDone_, ServiceRunning() is true, even
    // before the worker takes the task. The task holds its own share of the flag, so setting it
    // does not depend on the dialog's member.
    auto done = std::make_shared<std::atomic<bool>>(false);
    serviceDone_ = done;
    TServiceFlash* flash = serviceFlash_.get();
    const bool posted =
        form_.RunOnSessionWorker([this, flash, rows = std::move(rows), done](TController&) {
            const bool ok = flash->Write(rows);
            const std::string line = flash->FailureLine();
            const bool touched = flash->FlashTouched();
            form_.RunOnWindowThread([&] {
                if (!stopRequested_)
                    OnServiceEnd(ok, line, touched);
            });
            // Set last, after the window step has returned: whoever waits on this flag then knows
            // that the task will touch neither the window nor the dialog again.
            done->store(true);
        });
    if (!posted) {
        // The task will not run, so the flag must be set here; otherwise ServiceRunning() would
        // stay true and the exit button could not leave the dialog.
        done->store(true);
        OnServiceEnd(false, FailureText, false);
    }
}

void TUpdateDialog::ServiceExit() {
    // The first press asks for the end and returns. stopRequested_ stays false so that
    // OnServiceEnd still gets through, tells the result and turns the button on again; the press
    // after that takes the path below.
    if (ServiceRunning()) {
        // "Прервать": the write stops before its next block.
        serviceFlash_->Cancel();
        form_.EnableExitButton(false);
        return;
    }
    const bool finished = state_.load() == TUpdateState::Finished;
    form_.EnableExitButton(false);
    // The version shown was read before the write; the unit no longer runs it.
    form_.SetStatusVersion("");
    form_.LockMainWindow(false);
    form_.CloseDialog();
    form_.ShowUpdateButton(true);
    // The service procedure's clean-up: the busy state ends, a short pause,
    // and the session ends without the worker's own disconnect.
    if (TController* controller = form_.SessionController()) {
        controller->EndBusy();
        std::this_thread::sleep_for(std::chrono::milliseconds(serviceTiming_.CleanUpPauseMs));
        controller->DisconnectOnExit.store(false);
    }
    form_.DisconnectSession();
    service_ = false;
    // After success the unit is met afresh, so the window shows the version
    // it now reports.
    if (finished)
        form_.PressConnect();
}

void TUpdateDialog::Shutdown() {
    if (ServiceRunning()) {
        // Unlike a press of the exit button, this drops the updates still to come, the final one
        // included. The wait runs window events, so a worker blocked in RunOnWindowThread can
        // return and set the flag.
        stopRequested_ = true;
        serviceFlash_->Abort();
        form_.WaitUntil([this] { return serviceDone_->load(); });
    }
    if (thread_ && !thread_->Finished())
        StopThread();
    WaitForThread();
    thread_.reset();
}

void TUpdateDialog::StopThread() {
    // Raised before Stop, because the stopped thread reports a Failure on its way out. With the
    // flag up that update is dropped, and after a press of the exit button ShowStopped gives the
    // text instead.
    stopRequested_ = true;
    try {
        thread_->Stop();
    } catch (const std::exception&) {
        // A stop that fails leaves nothing to undo.
    }
}

void TUpdateDialog::WaitForThread() {
    if (!thread_)
        return;
    // WaitUntil comes first because it serves the window: the flashing thread may be blocked in
    // RunOnWindowThread, and a bare join would leave both threads waiting on each other. Once
    // Finished() holds, the join has little left to wait for.
    form_.WaitUntil([this] { return thread_->Finished(); });
    thread_->WaitFor();
}

void TUpdateDialog::OnRunning() {
    state_.store(TUpdateState::Running);
}

void TUpdateDialog::OnSuccess() {
    state_.store(TUpdateState::Finished);
    form_.EnableUpdateButton(false);
    // The unit is not asked here: this is the image header kept by Shown, and leaving the dialog
    // clears the field before connecting again.
    form_.SetStatusVersion(offered_);
    form_.SetUnitVersion(offered_);
    form_.ShowOffer(false);
    form_.SetExitCaption(ExitFinish);
    form_.EnableExitButton(true);
    form_.SetMessage(SuccessText, TMessageColour::Green);
}

void TUpdateDialog::OnFailure() {
    // A failure counts just for a run that reported Running, so a late one cannot overwrite Idle
    // or Finished.
    if (state_.load() != TUpdateState::Running)
        return;
    form_.SetMessage(FailureText, TMessageColour::Red);
    form_.SetNote(thread_ && thread_->FlashTouched() ? IncompleteText : "");
    form_.EnableUpdateButton(false);
    form_.SetExitCaption(ExitDecline);
    form_.EnableExitButton(true);
}

void TUpdateDialog::OnServiceEnd(bool ok, const std::string& failureLine, bool touched) {
    if (ok) {
        state_.store(TUpdateState::Finished);
        // The unit runs what the file held; the version it reports comes
        // with the next connection.
        form_.SetStatusVersion("");
        form_.ShowOffer(false);
        form_.SetExitCaption(ExitFinish);
        form_.EnableExitButton(true);
        form_.SetMessage(SuccessText, TMessageColour::Green);
        form_.SetNote("");
        return;
    }
    // Running here stands for a write that ended badly: ServiceExit then finds no Finished state
    // and disconnects without pressing Connect.
    state_.store(TUpdateState::Running);
    form_.SetMessage(failureLine.empty() ? FailureText : failureLine, TMessageColour::Red);
    form_.SetNote(touched ? IncompleteText : "");
    form_.SetExitCaption(ExitDecline);
    form_.EnableExitButton(true);
}
