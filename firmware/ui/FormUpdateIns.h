// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include "firmware/UpdateRules.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TController;

// The main window as the update dialog sees it; the window implements it.
class TUpdateWindow {
  public:
    virtual ~TUpdateWindow() = default;

    // The session's controller, or null without a session.
    virtual TController* SessionController() = 0;
    // DisableControls / EnableControls, and the current page with them.
    virtual void LockMainWindow(bool locked) = 0;
    // The status bar's firmware-version field.
    virtual void SetStatusVersion(const QString& text) = 0;
    // Stops the session's worker thread and returns once it has ended,
    // serving the window meanwhile. Throws when it cannot.
    virtual void StopSessionWorker() = 0;
    // Runs `task` on the session's worker thread between its passes; false
    // when there is no worker to take it.
    virtual bool RunOnSessionWorker(const std::function<void(TController&)>& task) = 0;
    // The status bar's progress bar of the service write.
    virtual void SetServiceProgress(int complete, int total) = 0;
    // A time-stamped line in the session log.
    virtual void LogLine(const QString& text) = 0;
    // The controller's Disconnect, then the window back to disconnected.
    virtual void DisconnectSession() = 0;
    // The Connect button (which reconnects unasked in state 3).
    virtual void PressConnect() = 0;
    // The dialog went on or off the screen (the worker asks about it).
    virtual void UpdateDialogShown(bool shown) = 0;
};

// The update dialog: offers a newer built-in image after a connection,
// runs the flashing thread when asked, shows its progress and times, and
// takes the program back to a fresh connection. The service menu's write of
// a hex file is shown here too, run on the session's worker. Non-modal, on top of the
// main window and centred on it; no close button: it is left through
// btnExit only. It lives for the whole program run and is hidden, not
// destroyed, when left.
class TformUpdateIns : public QDialog, public TUpdateDialogForm {
    Q_OBJECT

  public:
    TformUpdateIns(TUpdateWindow& window, QWidget* mainWindow, TFirmwareImages images,
                   TFlashTiming timing = {});
    // Stops a run still going, serving the window until its thread ended.
    ~TformUpdateIns() override;

    TUpdateDialog& Rules() { return rules_; }
    const TUpdateDialog& Rules() const { return rules_; }

    // After a connection: whether the chosen image is newer than the unit's
    // firmware (the image is remembered for Present). `simulatedUnit`: the
    // session is with the built-in simulated unit, the only one the
    // stand-in is offered to.
    bool Offer(const TController& controller, bool simulatedUnit = false) {
        return rules_.OfferCheck(&controller, simulatedUnit);
    }
    // Shows the offer, centred on the main window, and locks the window.
    void Present();
    // Shows the dialog for the service write of the file dialog's rows and
    // starts it on the session's worker.
    void PresentService(const std::vector<THexRow>& rows, const QString& fileName,
                        const TServiceTiming& timing = {});
    // Stops a run still going and waits for its thread (before the window
    // frees the session).
    void Shutdown() { rules_.Shutdown(); }

    // ---- TUpdateDialogForm ----
    void SetUnitVersion(const std::string& text) override;
    void SetOfferedVersion(const std::string& text) override;
    void ShowOffer(bool shown) override;
    void SetOfferCaption(const std::string& text) override;
    void SetMessage(const std::string& text, TMessageColour colour) override;
    void SetNote(const std::string& text) override;
    void ShowTimes(bool shown) override;
    void SetElapsed(const std::string& text) override;
    void SetRemaining(const std::string& text) override;
    void SetProgress(int complete, int total) override;
    void ShowUpdateButton(bool shown) override;
    void EnableUpdateButton(bool enabled) override;
    void FocusUpdateButton() override;
    void EnableExitButton(bool enabled) override;
    void SetExitCaption(const std::string& caption) override;
    void CloseDialog() override;
    TController* SessionController() override;
    void LockMainWindow(bool locked) override;
    void SetStatusVersion(const std::string& text) override;
    void SetServiceProgress(int complete, int total) override;
    void LogLine(const std::string& text) override;
    void StopSessionWorker() override;
    bool RunOnSessionWorker(const std::function<void(TController&)>& task) override;
    void DisconnectSession() override;
    void PressConnect() override;
    void RunOnWindowThread(const std::function<void()>& step) override;
    void WaitUntil(const std::function<bool()>& done) override;

  public slots:
    // Escape does not leave the dialog.
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();
    void CentreOnMainWindow();
    void ShowCentred();

    TUpdateWindow& window_;
    QWidget* mainWindow_;
    TUpdateDialog rules_;

    QLabel* Label2;
    QLabel* lbOldName;
    QLabel* Label1;
    QLabel* lbNewName;
    QLabel* lbError;
    QLabel* lbNote;
    QLabel* lbTimeAfterHead;
    QLabel* lbTimeAfter;
    QLabel* lbTimeLostHead;
    QLabel* lbTimeLost;
    QProgressBar* RzProgressBar1;
    QPushButton* btnUpdateVer;
    QPushButton* btnExit;
};
