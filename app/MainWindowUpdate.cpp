// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The update side: the update dialog the window holds, stopping the worker
// for it, and the service write of a firmware file from the hidden menu.

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "app/MainUpdateSide.h"
#include "app/Progress.h"
#include "app/QtWindowBridge.h"
#include "firmware/ui/FormUpdateIns.h"
#include "firmware/ui/FormUpdateInsertion.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "ui/Dialogs.h"

namespace {

// The main window's side of the service procedure: the status bar's
// progress bar and the session log.
class TServiceView : public TServiceFlashView {
  public:
    explicit TServiceView(TformMain& window) : window_(window), bar_(window.ServiceProgress()) {}

    void ProgressReset() override { bar_.setValue(0); }
    void ProgressTotal(int parts) override { bar_.setRange(0, std::max(parts, 1)); }
    void ProgressStep() override {
        if (bar_.value() < bar_.maximum())
            bar_.setValue(bar_.value() + 1);
    }
    void ProgressFull() override { bar_.setValue(bar_.maximum()); }
    void LogLine(const std::string& text) override {
        window_.LogLine(QString::fromStdString(text));
    }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void WaitWithProgress(int totalMs, int stepMs) override {
        ::WaitWithProgress(totalMs, &bar_, stepMs);
    }

  private:
    TformMain& window_;
    QProgressBar& bar_;
};

}  // namespace

void TformMain::StopWorker() {
    if (!worker_)
        return;
    worker_->Stop();
    WaitForWorker();
}

void TformMain::NoteUpdateDialogVisible(bool visible) {
    bridge_->NoteUpdateDialogVisible(visible);
}

void TformMain::InstallUpdateDialog(TFirmwareImages images, TFlashTiming timing) {
    if (update_) {
        SetUpdateDialogSide(nullptr);
        update_.reset();
    }
    update_ = std::make_unique<TMainUpdateSide>(*this, std::move(images), timing);
    SetUpdateDialogSide(update_.get());
}

TformUpdateIns* TformMain::UpdateDialog() const {
    return update_ ? &update_->Dialog() : nullptr;
}

void TformMain::UpdateFromFile() {
    insertion_->SetStartFolder(LastFolder(QStringLiteral("Firmware")));
    if (dialogs_.Exec(*insertion_) != QDialog::Accepted)
        return;
    RunServiceFlash(insertion_->Path(), insertion_->GridRows());
}

void TformMain::WaitForWorkerPass() {
    if (!worker_)
        return;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    bool posted = false;
    // A no-op task runs only between the worker's passes; a command posted
    // before it then still runs to its end.
    auto idle = [&] {
        if (worker_->Finished())
            return true;
        if (!posted)
            posted = worker_->PostTask([ran](TController&) { ran->store(true); });
        return ran->load() && worker_->Command.load() == cmdIdle;
    };
    if (idle())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (idle())
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TformMain::ServiceFlashRunning() const {
    return serviceRunning_ || (update_ && update_->Dialog().Rules().ServiceRunning());
}

void TformMain::RunServiceFlash(const QString& path, const std::vector<THexRow>& rows) {
    if (ServiceFlashRunning())
        return;
    progress_->setValue(0);
    if (!controller_)
        return;
    if (path.isEmpty()) {
        // Nothing to write: the procedure's clean-up alone, which ends the session.
        serviceRunning_ = true;
        TServiceView view(*this);
        TServiceFlash(controller_, view, serviceTiming_).CleanUp();
        serviceRunning_ = false;
        if (disconnectPending_) {
            disconnectPending_ = false;
            Disconnect();
        }
        return;
    }
    // Nothing may post to the worker or start another exchange meanwhile:
    // the write runs as a task on the worker once its current pass is over,
    // and the update dialog shows it, with the window locked but answering.
    controller_->PollSuspended.store(true);
    WaitForWorkerPass();
    // After what the worker's last pass queued, its busy marks included.
    DrainNow();
    if (update_) {
        // The dialog shows the file's name; the registry keeps its path.
        update_->NoteServiceFile(path);
        update_->Dialog().PresentService(rows, QFileInfo(path).fileName(), serviceTiming_);
    }
}
