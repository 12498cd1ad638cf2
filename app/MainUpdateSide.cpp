// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainUpdateSide.h"

#include <QProgressBar>
#include <QTimer>
#include <algorithm>

#include "app/WindowRecording.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/Targets.h"

TMainUpdateSide::TMainUpdateSide(TformMain& window, TFirmwareImages images, TFlashTiming timing)
    : window_(window) {
    const QString suffix = QString::fromStdString(images.CaptionSuffix());
    dialog_ = std::make_unique<TformUpdateIns>(*this, &window, std::move(images), timing);
    QString caption = window.windowTitle();
    const int at = caption.indexOf(QStringLiteral(" (Update: "));
    if (at >= 0)
        caption.truncate(at);
    window.setWindowTitle(caption + suffix);

    // The offer waits until the connection's progress dialog has closed and
    // the window has taken the session up; else the window would enable
    // what the offer locked.
    connect(&window, &TformMain::SessionStarted, this, [this] {
        if (!offerPending_)
            return;
        offerPending_ = false;
        dialog_->Present();
    });
    connect(&window, &TformMain::SessionEnded, this, [this] { offerPending_ = false; });
}

TMainUpdateSide::~TMainUpdateSide() {
    Shutdown();
    dialog_.reset();
}

void TMainUpdateSide::Shutdown() {
    dialog_->Shutdown();
    RecordFinishedRun();
    if (dialog_->isVisible()) {
        dialog_->hide();
        UpdateDialogShown(false);
        LockMainWindow(false);
    }
}

void TMainUpdateSide::Reset() {
    dialog_->Rules().Reset();
}

bool TMainUpdateSide::Offer(const TController& controller) {
    if (!dialog_->Offer(controller, window_.SimulatedSession()))
        return false;
    if (window_.Connected())
        dialog_->Present();
    else
        offerPending_ = true;
    return true;
}

bool TMainUpdateSide::Visible() const {
    return dialog_->isVisible();
}

bool TMainUpdateSide::Finished() const {
    return dialog_->Rules().State() == TUpdateState::Finished;
}

TController* TMainUpdateSide::SessionController() {
    return window_.Controller();
}

void TMainUpdateSide::LockMainWindow(bool locked) {
    if (locked)
        window_.DisableControls();
    else
        window_.EnableControls();
    if (TformIncl* page = window_.CurrentPage())
        page->setEnabled(!locked);
}

void TMainUpdateSide::SetStatusVersion(const QString& text) {
    window_.SetPanelText(t3target::PanelVersion, text);
}

void TMainUpdateSide::StopSessionWorker() {
    window_.StopWorker();
}

bool TMainUpdateSide::RunOnSessionWorker(const std::function<void(TController&)>& task) {
    TMainThread* worker = window_.Worker();
    return worker && worker->PostTask(task);
}

void TMainUpdateSide::SetServiceProgress(int complete, int total) {
    QProgressBar& bar = window_.ServiceProgress();
    bar.setRange(0, std::max(total, 1));
    bar.setValue(std::clamp(complete, 0, std::max(total, 1)));
}

void TMainUpdateSide::LogLine(const QString& text) {
    window_.LogLine(text);
}

void TMainUpdateSide::DisconnectSession() {
    RecordFinishedRun();
    // The worker ended while the dialog was up, or (after a service write)
    // idles with its own disconnect switched off, so its hang-up was left
    // out: the controller's Disconnect does it now, then the window frees
    // the session.
    if (TController* controller = window_.Controller())
        controller->Disconnect();
    window_.DrainNow();
    window_.Disconnect();
}

void TMainUpdateSide::RecordFinishedRun() {
    const TUpdateDialog& rules = dialog_->Rules();
    if (rules.LastRunNumber() == recordedRun_)
        return;
    if (const TUpdateThread* run = rules.LastRun()) {
        recordedRun_ = rules.LastRunNumber();
        window_.Recording().UpdateFlashWritten(rules.LastRunLines(), *run, rules.LastRunStopped());
    } else if (const TServiceFlash* service = rules.LastServiceRun()) {
        recordedRun_ = rules.LastRunNumber();
        window_.Recording().ServiceFlashWritten(serviceFile_, rules.LastServiceRows(), *service,
                                                rules.LastRunStopped());
    }
}

void TMainUpdateSide::PressConnect() {
    // After the click that left the dialog has returned.
    QTimer::singleShot(0, &window_, [this] { window_.Connect(); });
}

void TMainUpdateSide::UpdateDialogShown(bool shown) {
    window_.NoteUpdateDialogVisible(shown);
}
