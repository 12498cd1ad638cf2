// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "firmware/FirmwareImages.h"
#include "firmware/HexPreview.h"
#include "firmware/ServiceFlash.h"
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
    // Label1: what lbNewName names (the offered version, or the file).
    virtual void SetOfferCaption(const std::string& text) = 0;
    virtual void SetMessage(const std::string& text, TMessageColour colour) = 0;  // lbError
    // lbNote below it: the stand-in's warning, or what the unit holds after
    // a write that did not end; hidden when empty.
    virtual void SetNote(const std::string& text) = 0;
    virtual void ShowTimes(bool shown) = 0;                  // the four time labels
    virtual void SetElapsed(const std::string& text) = 0;    // lbTimeAfter
    virtual void SetRemaining(const std::string& text) = 0;  // lbTimeLost
    virtual void SetProgress(int complete, int total) = 0;   // RzProgressBar1
    virtual void ShowUpdateButton(bool shown) = 0;           // btnUpdateVer
    virtual void EnableUpdateButton(bool enabled) = 0;
    virtual void FocusUpdateButton() = 0;
    virtual void EnableExitButton(bool enabled) = 0;  // btnExit
    virtual void SetExitCaption(const std::string& caption) = 0;
    // Hides the dialog (it lives for the whole program run).
    virtual void CloseDialog() = 0;

    // ---- the main window ----
    // The session's controller, or null without a session.
    virtual TController* SessionController() = 0;
    // DisableControls / EnableControls, and the current page with them.
    virtual void LockMainWindow(bool locked) = 0;
    // The status bar's firmware-version field.
    virtual void SetStatusVersion(const std::string& text) = 0;
    // The status bar's progress bar of the service write.
    virtual void SetServiceProgress(int complete, int total) = 0;
    // One time-stamped line in the session log.
    virtual void LogLine(const std::string& text) = 0;
    // Stops the session's worker thread, if one exists, and returns once it
    // has ended (serving the window bridge meanwhile). Throws when it cannot.
    virtual void StopSessionWorker() = 0;
    // Runs `task` on the session's worker thread, between its passes; false
    // when the worker cannot take it.
    virtual bool RunOnSessionWorker(const std::function<void(TController&)>& task) = 0;
    // The session controller's Disconnect, when a controller exists.
    virtual void DisconnectSession() = 0;
    // Presses the main window's Connect button (it reads State()).
    virtual void PressConnect() = 0;

    // ---- threads ----
    // Called on the flashing thread or the worker: runs `step` on the
    // window thread and returns when it is done (a blocking queued call).
    virtual void RunOnWindowThread(const std::function<void()>& step) = 0;
    // On the window thread: returns once `done` holds, running the window's
    // events meanwhile (a local event loop), so that RunOnWindowThread
    // calls are served while it waits.
    virtual void WaitUntil(const std::function<bool()>& done) = 0;
};

// The update dialog's rules without a widget: its state, the offer check,
// the choice of image, the start of the flashing thread, the effects of the
// thread's window updates, and what the exit button does in each state. The
// service write of a hex file runs in the same dialog, as a task on the
// session's worker thread.
//
// While a write runs the exit button reads "Прервать": it stops the write
// (the flashing thread at once, the service write before its next block),
// and the dialog stays to say what the unit now holds; pressed again it
// leaves as after a failure.
// The update dialog's state (UpdateState).
enum class TUpdateState {
    Idle,      // creation, every connection attempt, showing
    Started,   // "Перепрошить панель" pressed, thread not yet running
    Running,   // the flashing thread has started (or failed)
    Finished,  // success, or flashing could not be started
};

class TUpdateDialog {
  public:
    static constexpr const char* Caption = "Перепрошивка панели";
    static constexpr const char* OfferCaption = "Доступна следующая версия для перепрошивки:";
    static constexpr const char* FileCaption = "Файл прошивки:";
    static constexpr const char* ExitDecline = "Выйти без перепрошивки";
    static constexpr const char* ExitFinish = "Завершить перепрошивку";
    static constexpr const char* ExitCancel = "Прервать";
    static constexpr const char* SuccessText = "Перепрошивка успешно завершена!";
    static constexpr const char* FailureText = "В процессе перепрошивки возникли ошибки!";
    static constexpr const char* CancelledText = "Перепрошивка прервана!";
    static constexpr const char* IncompleteText =
        "Прошивка панели неполна: панель ждёт в загрузчике новой записи. Через модем запись "
        "продолжится с места обрыва, по кабелю начнётся сначала.";
    static constexpr const char* StandInText =
        "Это не прошивка, а её заменитель для пробы обновления на симуляторе.";

    TUpdateDialog(TUpdateDialogForm& form, TFirmwareImages images, TFlashTiming timing = {});
    // Stops a run still going and waits for its thread: call Shutdown first
    // wherever the window can still serve RunOnWindowThread.
    ~TUpdateDialog();
    TUpdateDialog(const TUpdateDialog&) = delete;
    TUpdateDialog& operator=(const TUpdateDialog&) = delete;

    TUpdateState State() const { return state_.load(); }
    // After every connection attempt.
    void Reset() { state_.store(TUpdateState::Idle); }
    // True when a controller exists and the image chosen by its hardware
    // kind is newer than its firmware; remembers the chosen image. The
    // stand-in is offered only to the simulated unit.
    bool OfferCheck(const TController* controller, bool simulatedUnit = false);
    int ChosenImage() const { return chosen_; }
    const TFirmwareImages& Images() const { return images_; }

    // The dialog is being shown for this session.
    void Shown(const TController* controller);
    // "Перепрошить панель". Nothing happens without a controller.
    void UpdateClicked(TController* controller);
    // "Выйти без перепрошивки" / "Прервать" / "Завершить перепрошивку".
    void ExitClicked();
    // The dialog is being shown for the service write of these rows (the
    // file dialog's grid), which starts at once on the session's worker.
    void ServiceWrite(TController* controller, std::vector<THexRow> rows,
                      const std::string& fileName, TServiceTiming timing = {});
    // Stops a run still going and waits for its thread, serving the window.
    void Shutdown();

    // A write (flashing thread or service write) has not ended yet.
    bool Flashing() const;
    bool ServiceRunning() const { return service_ && !serviceDone_->load(); }

    // The last run started (the flashing thread or the service write), once
    // it has finished: what the unit registry keeps of it. Null before the
    // first and while it runs.
    const TUpdateThread* LastRun() const {
        return !service_ && thread_ && thread_->Finished() ? thread_.get() : nullptr;
    }
    const std::vector<std::string>& LastRunLines() const { return runLines_; }
    const TServiceFlash* LastServiceRun() const {
        return service_ && serviceFlash_ && serviceDone_->load() ? serviceFlash_.get() : nullptr;
    }
    // The service write's file (as the file dialog named it) and its rows.
    const std::string& LastServiceFile() const { return serviceFile_; }
    int LastServiceRows() const { return serviceRows_; }
    bool LastRunStopped() const { return stopRequested_; }
    // Counts the runs started, so that a run is told of once.
    int LastRunNumber() const { return runs_; }

  private:
    class TThreadView;
    class TServiceView;

    void StopThread();
    void WaitForThread();
    void CloseAndReconnect();
    void ShowStopped(bool touched);
    void ServiceExit();
    // Thread updates, on the window thread.
    void OnRunning();
    void OnSuccess();
    void OnFailure();
    void OnServiceEnd(bool ok, const std::string& failureLine, bool touched);
    void SetProgress(int complete, int total);

    TUpdateDialogForm& form_;
    TFirmwareImages images_;
    TFlashTiming timing_;
    std::atomic<TUpdateState> state_{TUpdateState::Idle};
    int chosen_ = 0;
    bool standInAllowed_ = false;
    int progressComplete_ = 0;
    int progressTotal_ = 100;
    std::string offered_;  // the header shown in lbNewName
    // Set on the window thread when a run is asked to stop; thread updates
    // that arrive afterwards are dropped there.
    std::atomic<bool> stopRequested_{false};
    std::unique_ptr<TThreadView> view_;
    std::vector<std::string> runLines_;
    int runs_ = 0;
    std::unique_ptr<TUpdateThread> thread_;

    // The service write: its procedure and view live until the next one;
    // `serviceDone_` is set on the worker when the task has returned.
    bool service_ = false;
    TServiceTiming serviceTiming_;
    std::unique_ptr<TServiceView> serviceView_;
    std::unique_ptr<TServiceFlash> serviceFlash_;
    std::string serviceFile_;
    int serviceRows_ = 0;
    std::shared_ptr<std::atomic<bool>> serviceDone_ = std::make_shared<std::atomic<bool>>(true);
};
