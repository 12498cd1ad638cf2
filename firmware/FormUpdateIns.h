#pragma once

#include <QDialog>
#include <QString>

#include "firmware/UpdateDialog.h"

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
    // The controller's Disconnect, then the window back to disconnected.
    virtual void DisconnectSession() = 0;
    // The Connect button (which reconnects unasked in state 3).
    virtual void PressConnect() = 0;
    // The dialog went on or off the screen (the worker asks about it).
    virtual void UpdateDialogShown(bool shown) = 0;
};

// The update dialog: offers a newer built-in image after a connection,
// runs the flashing thread when asked, shows its progress and times, and
// takes the program back to a fresh connection. Non-modal, on top of the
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
    // firmware (the image is remembered for Present).
    bool Offer(const TController& controller) { return rules_.OfferCheck(&controller); }
    // Shows the offer, centred on the main window, and locks the window.
    void Present();
    // Stops a run still going and waits for its thread (before the window
    // frees the session).
    void Shutdown() { rules_.Shutdown(); }

    // ---- TUpdateDialogForm ----
    void SetUnitVersion(const std::string& text) override;
    void SetOfferedVersion(const std::string& text) override;
    void ShowOffer(bool shown) override;
    void SetMessage(const std::string& text, TMessageColour colour) override;
    void ShowTimes(bool shown) override;
    void SetElapsed(const std::string& text) override;
    void SetRemaining(const std::string& text) override;
    void SetProgress(int complete, int total) override;
    void EnableUpdateButton(bool enabled) override;
    void FocusUpdateButton() override;
    void EnableExitButton(bool enabled) override;
    void SetExitCaption(const std::string& caption) override;
    void CloseDialog() override;
    void LockMainWindow(bool locked) override;
    void SetStatusVersion(const std::string& text) override;
    void StopSessionWorker() override;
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

    TUpdateWindow& window_;
    QWidget* mainWindow_;
    TUpdateDialog rules_;

    QLabel* Label2;
    QLabel* lbOldName;
    QLabel* Label1;
    QLabel* lbNewName;
    QLabel* lbError;
    QLabel* lbTimeAfterHead;
    QLabel* lbTimeAfter;
    QLabel* lbTimeLostHead;
    QLabel* lbTimeLost;
    QProgressBar* RzProgressBar1;
    QPushButton* btnUpdateVer;
    QPushButton* btnExit;
};
