// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/MainWindow.h"
#include "firmware/ui/FormUpdateIns.h"

// The update dialog plugged into the main window: the window's side of the
// dialog (what it asks of the window) and the dialog's side of the window
// (what the session asks of it after a connection).
class TMainUpdateSide : public QObject, public TUpdateDialogSide, public TUpdateWindow {
    Q_OBJECT

  public:
    // Creates the dialog with these images and extends the window's caption
    // by the images it carries.
    TMainUpdateSide(TformMain& window, TFirmwareImages images, TFlashTiming timing = {});
    ~TMainUpdateSide() override;

    TformUpdateIns& Dialog() { return *dialog_; }
    // The hex file of the service write about to start, for its record.
    void NoteServiceFile(const QString& path) { serviceFile_ = path; }
    // Stops a run still going and takes the dialog off the screen, before
    // the window ends the session.
    void Shutdown();

    // ---- TUpdateDialogSide ----
    void Reset() override;
    bool Offer(const TController& controller) override;
    bool Visible() const override;
    bool Finished() const override;

    // ---- TUpdateWindow ----
    TController* SessionController() override;
    void LockMainWindow(bool locked) override;
    void SetStatusVersion(const QString& text) override;
    void StopSessionWorker() override;
    bool RunOnSessionWorker(const std::function<void(TController&)>& task) override;
    void SetServiceProgress(int complete, int total) override;
    void LogLine(const QString& text) override;
    void DisconnectSession() override;
    void PressConnect() override;
    void UpdateDialogShown(bool shown) override;

  private:
    // A write of the dialog (flashing thread or service write) that has
    // ended and is not yet in the registry goes there, with the session.
    void RecordFinishedRun();

    TformMain& window_;
    std::unique_ptr<TformUpdateIns> dialog_;
    // An offer made while the connection's progress dialog was still open.
    bool offerPending_ = false;
    // The run the registry has been told of.
    int recordedRun_ = 0;
    QString serviceFile_;
};
