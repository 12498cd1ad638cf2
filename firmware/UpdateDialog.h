#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firmware/FirmwareImages.h"
#include "firmware/FlashTally.h"
#include "firmware/UpdateThread.h"
#include "firmware/UpdateView.h"

class TController;

enum class TMessageColour { Black, Green, Red };

// What the update dialog's rules do to widgets and to the main window. The
// Qt dialog implements it; every call but RunOnWindowThread comes on the
// window thread.
class TUpdateDialogForm {
  public:
    virtual ~TUpdateDialogForm() = default;

    // ---- the dialog's controls ----
    virtual void SetUnitVersion(const std::string& text) = 0;     // lbOldName
    virtual void SetOfferedVersion(const std::string& text) = 0;  // lbNewName
    virtual void ShowOffer(bool shown) = 0;                       // Label1 and lbNewName
    virtual void SetMessage(const std::string& text, TMessageColour colour) = 0;  // lbError
    virtual void ShowTimes(bool shown) = 0;                  // the four time labels
    virtual void SetElapsed(const std::string& text) = 0;    // lbTimeAfter
    virtual void SetRemaining(const std::string& text) = 0;  // lbTimeLost
    virtual void SetProgress(int complete, int total) = 0;   // RzProgressBar1
    virtual void EnableUpdateButton(bool enabled) = 0;       // btnUpdateVer
    virtual void FocusUpdateButton() = 0;
    virtual void EnableExitButton(bool enabled) = 0;  // btnExit
    virtual void SetExitCaption(const std::string& caption) = 0;
    // Hides the dialog (it lives for the whole program run).
    virtual void CloseDialog() = 0;

    // ---- the main window ----
    // DisableControls / EnableControls, and the current page with them.
    virtual void LockMainWindow(bool locked) = 0;
    // The status bar's firmware-version field.
    virtual void SetStatusVersion(const std::string& text) = 0;
    // Stops the session's worker thread, if one exists, and returns once it
    // has ended (serving the window bridge meanwhile). Throws when it cannot.
    virtual void StopSessionWorker() = 0;
    // The session controller's Disconnect, when a controller exists.
    virtual void DisconnectSession() = 0;
    // Presses the main window's Connect button (it reads State()).
    virtual void PressConnect() = 0;

    // ---- threads ----
    // Called on the flashing thread: runs `step` on the window thread and
    // returns when it is done (a blocking queued call).
    virtual void RunOnWindowThread(const std::function<void()>& step) = 0;
    // On the window thread: returns once `done` holds, running the window's
    // events meanwhile (a local event loop), so that RunOnWindowThread
    // calls are served while it waits.
    virtual void WaitUntil(const std::function<bool()>& done) = 0;
};

// The update dialog's rules without a widget: its state, the offer check,
// the choice of image, the start of the flashing thread, the effects of the
// thread's window updates, and what the exit button does in each state.
//
//   UpdateState 0 idle       creation, every connection attempt, showing
//               1 started    "Перепрошить панель" pressed, thread not yet running
//               2 running    the flashing thread has started (or failed)
//               3 finished   success, or flashing could not be started
//
// The exit button in state 1 (the thread asked for but not yet running)
// stops the thread and then does what it does in state 2, so the dialog can
// always be left.
class TUpdateDialog {
  public:
    static constexpr const char* Caption = "Перепрошивка панели";
    static constexpr const char* ExitDecline = "Выйти без перепрошивки";
    static constexpr const char* ExitFinish = "Завершить перепрошивку";
    static constexpr const char* SuccessText = "Перепрошивка успешно завершена!";
    static constexpr const char* FailureText = "В процессе перепрошивки возникли ошибки!";

    TUpdateDialog(TUpdateDialogForm& form, TFirmwareImages images, TFlashTiming timing = {});
    // Stops a run still going and waits for its thread: call Shutdown first
    // wherever the window can still serve RunOnWindowThread.
    ~TUpdateDialog();
    TUpdateDialog(const TUpdateDialog&) = delete;
    TUpdateDialog& operator=(const TUpdateDialog&) = delete;

    int State() const { return state_.load(); }
    // After every connection attempt.
    void Reset() { state_.store(0); }
    // True when a controller exists and the image chosen by its hardware
    // kind is newer than its firmware; remembers the chosen image.
    bool OfferCheck(const TController* controller);
    int ChosenImage() const { return chosen_; }
    const TFirmwareImages& Images() const { return images_; }

    // The dialog is being shown for this session.
    void Shown(const TController* controller);
    // "Перепрошить панель". Nothing happens without a controller.
    void UpdateClicked(TController* controller);
    // "Выйти без перепрошивки" / "Завершить перепрошивку".
    void ExitClicked();
    // Stops a run still going and waits for its thread, serving the window.
    void Shutdown();

    bool Flashing() const { return thread_ && !thread_->Finished(); }

    // The last run started, once it has finished (null before the first),
    // with its image, where it began and the blocks the unit acknowledged:
    // what the unit registry keeps of it.
    const TUpdateThread* LastRun() const {
        return thread_ && thread_->Finished() ? thread_.get() : nullptr;
    }
    const std::vector<std::string>& LastRunLines() const { return runLines_; }
    int LastRunStartRow() const { return runStartRow_; }
    int LastRunBlocks() const { return tally_ ? tally_->BlocksAcknowledged() : 0; }
    bool LastRunStopped() const { return stopRequested_; }
    // Counts the runs started, so that a run is told of once.
    int LastRunNumber() const { return runs_; }

  private:
    class TThreadView;

    void StopThread();
    void WaitForThread();
    void CloseAndReconnect();
    // Thread updates, on the window thread.
    void OnRunning();
    void OnSuccess();
    void OnFailure();

    TUpdateDialogForm& form_;
    TFirmwareImages images_;
    TFlashTiming timing_;
    std::atomic<int> state_{0};
    int chosen_ = 0;
    int progressComplete_ = 0;
    int progressTotal_ = 100;
    std::string offered_;  // the header shown in lbNewName
    // Set on the window thread when a run is asked to stop; thread updates
    // that arrive afterwards are dropped there.
    std::atomic<bool> stopRequested_{false};
    std::unique_ptr<TThreadView> view_;
    std::unique_ptr<TUpdateTally> tally_;
    std::vector<std::string> runLines_;
    int runStartRow_ = 1;
    int runs_ = 0;
    std::unique_ptr<TUpdateThread> thread_;
};
