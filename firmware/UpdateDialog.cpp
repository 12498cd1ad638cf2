/*
 * Drives the update dialog from three sides: the user's clicks, the window updates of the flashing
 * thread, and the closing of the window. A click on update stops the session's worker, then starts
 * a thread that reports through a tally to TThreadView, which carries each update to the window
 * thread. The number in state_ decides what the exit button does. stopRequested_ is set before a
 * thread is stopped, so that its late updates are dropped. Waiting for a thread must keep the
 * window's events running, because the thread may itself be waiting for the window.
 */
#include "firmware/UpdateDialog.h"

#include <stdexcept>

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
        On([this, parts] {
            d_.progressTotal_ = parts;
            d_.form_.SetProgress(d_.progressComplete_, d_.progressTotal_);
        });
    }
    void ProgressStep() override {
        On([this] {
            // The bar stops at its total, so surplus steps do no harm.
            if (d_.progressComplete_ < d_.progressTotal_)
                ++d_.progressComplete_;
            d_.form_.SetProgress(d_.progressComplete_, d_.progressTotal_);
        });
    }
    void ProgressFull() override {
        On([this] {
            d_.progressComplete_ = d_.progressTotal_;
            d_.form_.SetProgress(d_.progressComplete_, d_.progressTotal_);
        });
    }
    void Stage(const std::string& text) override {
        // Capturing text by reference works because RunOnWindowThread returns only after the step
        // has run. A call that merely queued the step would leave the reference dangling.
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
        d_.form_.RunOnWindowThread([this, &apply] {
            // Tested on the window thread when the update is served, not when it is sent, so an
            // update already under way when the stop comes is dropped too.
            if (!d_.stopRequested_)
                apply();
        });
    }

    TUpdateDialog& d_;
};

TUpdateDialog::TUpdateDialog(TUpdateDialogForm& form, TFirmwareImages images, TFlashTiming timing)
    : form_(form),
      images_(std::move(images)),
      timing_(timing),
      view_(std::make_unique<TThreadView>(*this)) {}

TUpdateDialog::~TUpdateDialog() {
    if (thread_) {
        // Set before Stop, so that no update touches the dialog while it is being destroyed.
        stopRequested_ = true;
        thread_->Stop();
        thread_.reset();
    }
}

bool TUpdateDialog::OfferCheck(const TController* controller) {
    if (!controller)
        return false;
    // The choice is kept even when no update is offered, and Shown takes the offered version from
    // it.
    chosen_ = TFirmwareImages::ChooseForOffer(controller->HardwareVariant, controller->FlashType);
    return OffersUpdate(images_.Header(chosen_), controller->ShellVersion, controller->BuildNumber);
}

void TUpdateDialog::Shown(const TController* controller) {
    state_.store(0);
    form_.LockMainWindow(true);
    form_.EnableUpdateButton(true);
    form_.FocusUpdateButton();
    form_.EnableExitButton(true);
    form_.SetExitCaption(ExitDecline);
    form_.ShowTimes(false);
    progressComplete_ = 0;
    form_.SetProgress(progressComplete_, progressTotal_);
    form_.ShowOffer(true);
    form_.SetMessage("", TMessageColour::Black);
    form_.SetUnitVersion(controller ? controller->VersionText : std::string());
    // Kept in a member because OnSuccess shows the same text as the unit's new version.
    offered_ = images_.Header(chosen_);
    form_.SetOfferedVersion(offered_);
}

void TUpdateDialog::UpdateClicked(TController* controller) {
    if (!controller)
        return;
    state_.store(1);
    form_.EnableUpdateButton(false);
    form_.EnableExitButton(true);
    form_.SetExitCaption(ExitDecline);
    form_.SetMessage("", TMessageColour::Black);
    form_.ShowTimes(true);
    try {
        // The worker has to be off the line before the flashing thread uses it.
        form_.StopSessionWorker();
        const int index =
            TFirmwareImages::ChooseForStart(controller->HardwareVariant, controller->FlashType);
        // Index 0 means no image fits. The throw leads to the handler below, the same way out as a
        // worker that cannot be stopped.
        if (index == 0)
            throw std::runtime_error("no built-in image for this hardware kind");
        WaitForThread();
        // The earlier thread was built on the tally that is replaced below, so it must be gone
        // first. The stop flag is cleared only after that, or late updates of the old run would
        // get through.
        thread_.reset();
        stopRequested_ = false;
        runLines_ = images_.Lines(index);
        // Read before the start, because the run itself moves NextRow forward.
        runStartRow_ = controller->Window().FlashResume().NextRow;
        tally_ = std::make_unique<TUpdateTally>(*view_);
        ++runs_;
        thread_ = std::make_unique<TUpdateThread>(*controller, images_.Lines(index), *tally_,
                                                  TUpdateThread::TClock::now(), timing_);
        thread_->Start();
    } catch (const std::exception&) {
        form_.EnableUpdateButton(false);
        form_.EnableExitButton(true);
        // State 3 makes the exit button disconnect and connect again, which is needed as the
        // session's worker may already be stopped.
        state_.store(3);
    }
}

void TUpdateDialog::ExitClicked() {
    // Read once, so the way out follows the state at the click even if it changes while the thread
    // is being stopped.
    const int state = state_.load();
    if (state != 0 && Flashing())
        StopThread();
    switch (state) {
        case 0:
            form_.LockMainWindow(false);
            form_.CloseDialog();
            break;
        case 3:
            form_.LockMainWindow(false);
            form_.SetStatusVersion("");
            form_.CloseDialog();
            CloseAndReconnect();
            break;
        default:  // 2, and 1 as its way out
            // Disabled first, because CloseAndReconnect runs window events while it waits and a
            // second click could come in.
            form_.EnableExitButton(false);
            form_.SetStatusVersion("");
            form_.LockMainWindow(false);
            form_.CloseDialog();
            CloseAndReconnect();
            break;
    }
}

void TUpdateDialog::CloseAndReconnect() {
    // The flashing thread must have left the line before the session's
    // Disconnect uses it and the window frees the controller.
    WaitForThread();
    form_.DisconnectSession();
    form_.PressConnect();
}

void TUpdateDialog::Shutdown() {
    if (Flashing())
        StopThread();
    WaitForThread();
    thread_.reset();
}

void TUpdateDialog::StopThread() {
    // The flag goes first, so updates that arrive while the thread is stopping are already
    // dropped.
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
    // Calling WaitFor alone could hang: the thread may be blocked in RunOnWindowThread until this
    // thread serves it. Once Finished holds, WaitFor has little left to wait for.
    form_.WaitUntil([this] { return thread_->Finished(); });
    thread_->WaitFor();
}

void TUpdateDialog::OnRunning() {
    state_.store(2);
}

void TUpdateDialog::OnSuccess() {
    state_.store(3);
    form_.EnableUpdateButton(false);
    form_.SetStatusVersion(offered_);
    form_.SetUnitVersion(offered_);
    form_.ShowOffer(false);
    form_.SetExitCaption(ExitFinish);
    form_.EnableExitButton(true);
    form_.SetMessage(SuccessText, TMessageColour::Green);
}

void TUpdateDialog::OnFailure() {
    // A failure counts only while running. The state stays 2, so the exit button then takes the
    // default branch and reconnects.
    if (state_.load() != 2)
        return;
    form_.SetMessage(FailureText, TMessageColour::Red);
    form_.EnableUpdateButton(false);
    form_.EnableExitButton(true);
}
