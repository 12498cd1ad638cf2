// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The connection's life: the connection dialog, the link and its worker,
// the progress dialog, disconnecting, the timer that applies what the worker
// queued, and closing the window with what it asks first.

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <string>

#include "app/BuiltinSimulator.h"
#include "app/ConnectDialog.h"
#include "app/FleetWindow.h"
#include "app/MainUpdateSide.h"
#include "app/MainWindowShared.h"
#include "app/QtWindowBridge.h"
#include "app/SplashDialog.h"
#include "app/UnwrittenChanges.h"
#include "app/WindowRecording.h"
#include "firmware/ui/FormUpdateIns.h"
#include "pages/OutputApplier.h"
#include "pages/PageSet.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/PortErrorText.h"

using t3mainwindow::AppCaption;

void TformMain::PresetConnection(const QString& port, const QString& phone, bool hasPhone,
                                 bool skipDialog) {
    presetPort_ = port;
    presetPhone_ = phone;
    presetHasPhone_ = hasPhone;
    presetSkipDialog_ = skipDialog;
    presetUsed_ = false;
}

bool TformMain::OpenLink(const QString& device, const QString& phone, bool waitRegistration) {
    TLinkSettings settings;
    settings.device = device.toStdString();
    settings.phone = phone.toStdString();
    settings.waitRegistration = waitRegistration;
    try {
        link_ = std::make_unique<TSessionLink>(*queue_, *bridge_, settings);
    } catch (const std::exception& e) {
        dialogs_.Error(this, PortOpenMessage(e, device), AppCaption);
        return false;
    }
    controller_ = &link_->Controller();
    worker_ = &link_->Worker();
    return true;
}

void TformMain::FreeLink() {
    worker_ = nullptr;
    controller_ = nullptr;
    link_.reset();
}

void TformMain::WaitForWorker() {
    if (!worker_)
        return;
    if (!worker_->Finished()) {
        // The worker may need the window thread (its window calls) before it
        // ends: wait in an event loop that serves them, but takes no input.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (worker_->Finished())
                loop.quit();
        });
        poll.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker_->WaitFor();
}

void TformMain::Connect() {
    if (worker_ || connecting_ || closing_)
        return;
    connecting_ = true;
    disconnectPending_ = false;

    TAppPaths::MakePrivateDir(QFileInfo(paths_.CurrentIni()).absolutePath());
    TIniFile ini(paths_.CurrentIni());
    TdlgConnect dlg(this);
    dlg.SetDialogs(&dialogs_);
    dlg.EnumComPorts();
    dlg.LoadSettings(ini);
    const bool preset = !presetUsed_ && (!presetPort_.isEmpty() || presetHasPhone_);
    if (preset) {
        if (!presetPort_.isEmpty())
            dlg.SetPortText(presetPort_);
        if (presetHasPhone_)
            dlg.SetPhoneText(presetPhone_);
    }
    bool go = false;
    if (updateSide_ && updateSide_->Finished()) {
        // After an update the unit restarts: reconnect as before, unasked.
        QThread::msleep(100);
        QCoreApplication::processEvents();
        go = true;
    } else if (preset && presetSkipDialog_) {
        go = true;
    } else {
        go = dialogs_.Exec(dlg) == QDialog::Accepted;
    }
    presetUsed_ = true;

    if (go) {
        SetPanelText(PanelCount - 1, QString());
        panels_.back()->setToolTip(QString());
        const QString portText = dlg.PortText();
        const QString phone = dlg.PhoneText();
        QString device = TdlgConnect::DeviceOf(portText);
        bool opened = true;
        const QString replayLog = TdlgConnect::ReplayFileOf(portText);
        if (!replayLog.isEmpty()) {
            QString error;
            opened = simulator_->StartReplay(replayLog, !phone.isEmpty(), &device, &error);
            if (!opened)
                dialogs_.Error(this, tr("Не удалось открыть журнал как блок: %1").arg(error),
                               AppCaption);
        } else if (TdlgConnect::IsSimulator(portText)) {
            TAppPaths::MakePrivateDir(paths_.DataDir());
            QString error;
            opened = simulator_->Start(!phone.isEmpty(), &device, &error);
            if (!opened)
                dialogs_.Error(this, tr("Не удалось запустить симулятор Tarvik-3: %1").arg(error),
                               AppCaption);
        }
        if (opened)
            opened = OpenLink(device, phone, dlg.WaitRegistration());
        if (opened) {
            simulatedSession_ = TdlgConnect::IsSimulator(portText);
            // A log by its file's name: the panel is narrow.
            SetPanelText(t3target::PanelPort,
                         !replayLog.isEmpty()
                             ? TdlgConnect::ReplayEntry(QFileInfo(replayLog).fileName())
                         : TdlgConnect::IsSimulator(portText) ? TdlgConnect::SimulatorEntry()
                                                              : portText);
            SetPanelText(t3target::PanelPhone, phone);
            recording_->Attach(*controller_);
            splash_->Reset();
            link_->Start();
            if (dialogs_.Exec(*splash_) == QDialog::Accepted) {
                connected_ = true;
                SetSessionCommandsEnabled(true);
                recording_->SessionStarted(*controller_, PanelText(t3target::PanelPort), phone);
            } else {
                worker_->Stop();
                WaitForWorker();
                FreeLink();
                // Port and phone stay; a unit the attempt got as far as is
                // not shown as if it were connected.
                for (int panel :
                     {t3target::PanelVersion, t3target::PanelFlash, t3target::PanelImei})
                    ResetPanel(panel);
            }
        }
    }

    dlg.SaveSettings(ini);
    QString error;
    if (!ini.Save(TFileAccess::Private, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.CurrentIni(), error));
    connecting_ = false;
    if (disconnectPending_) {
        disconnectPending_ = false;
        Disconnect();
    } else if (connected_) {
        emit SessionStarted();
    }
}

void TformMain::Disconnect() {
    if (connecting_ || ServiceFlashRunning()) {
        // The sequence pressed Disconnect while its progress dialog is open
        // (or the service procedure uses the session): carried out once the
        // dialog has been handled.
        disconnectPending_ = true;
        return;
    }
    if (disconnecting_)
        return;
    disconnecting_ = true;
    std::string endError;
    bool endLineFailure = false;
    if (worker_) {
        worker_->Stop();
        WaitForWorker();
        // The sequences log the modem's errors; a failing port they do not:
        // say in the log what ended the session.
        const std::string error = worker_->ExitError();
        if (!error.empty())
            LogLine(QStringLiteral("Сеанс связи прерван: ") + QString::fromStdString(error));
        endError = error;
        endLineFailure = worker_->LineFailure();
        worker_ = nullptr;
    }
    // What the teardown queued (its own Disconnect press among it) is
    // applied now, while it can only be ignored, not at the next connection.
    DrainNow();
    recording_->SessionEnded(endError, endLineFailure);
    // A read or write the session ended under, or that ended just before it.
    CheckPagesDone();
    FreeLink();
    const bool wasConnected = connected_;
    connected_ = false;
    SetSessionCommandsEnabled(false);
    SetPanelText(t3target::PanelPort, QString());
    SetPanelText(t3target::PanelPhone, QString());
    // The unit is gone: its version, flash and IMEI with it.
    for (int panel : {t3target::PanelVersion, t3target::PanelFlash, t3target::PanelImei})
        ResetPanel(panel);
    disconnecting_ = false;
    if (wasConnected)
        emit SessionEnded();
}

void TformMain::DrainNow() {
    // The registry sees each element just before it is applied.
    while (auto element = queue_->Take()) {
        recording_->Observe(*element);
        applier_->Apply(*element);
    }
}

bool TformMain::SessionLive() const {
    return worker_ && !worker_->Finished() && !worker_->Terminated();
}

void TformMain::DisconnectAsked() {
    // A press the worker queued after an error ends what is already gone,
    // and one during the connection attempt is carried out after it.
    if (!connecting_ && SessionLive() && !AskBeforeLeaving(TLeaving::Disconnect))
        return;
    Disconnect();
}

bool TformMain::AskBeforeLeaving(TLeaving what, const std::vector<TformIncl*>& pages) {
    // The text of an editor still open is a value on the page like any other,
    // and a read or write that has just ended has settled its pages.
    CommitEdits(pages_);
    CheckPagesDone();
    std::vector<TformIncl*> changed;
    for (TformIncl* page : unwritten_->ChangedPages())
        if (what != TLeaving::Read || std::find(pages.begin(), pages.end(), page) != pages.end())
            changed.push_back(page);
    QString unwritten;
    if (!changed.empty()) {
        QStringList names;
        for (const TformIncl* page : changed)
            names << QStringLiteral("«") + PageCaption(page) + QStringLiteral("»");
        unwritten =
            tr("Не записаны в устройство изменения на страницах: %1.").arg(names.join(", "));
    }
    QString question;
    switch (what) {
        case TLeaving::Close:
            // A flashing run has stopped the session's worker, yet stopping
            // it leaves the unit without whole firmware: asked above all.
            if (update_ && update_->Dialog().Rules().Flashing())
                question = tr("Идёт перепрошивка панели. Прервать её и выйти?");
            // Closing stops a fleet run as its stop button does: every line
            // ends its session mid-step.
            else if (fleet_ && fleet_->Running())
                question = tr("Идёт работа с парком. Остановить её и выйти?");
            // Without a session the values stay on the pages and in current.ini.
            else if (!SessionLive())
                return true;
            else
                question = tr("Разорвать соединение и выйти?");
            if (!unwritten.isEmpty())
                question += QStringLiteral("\n\n") + unwritten;
            break;
        case TLeaving::Disconnect:
            if (unwritten.isEmpty())
                return true;
            question = unwritten + QStringLiteral("\n\n") + tr("Отключиться всё равно?");
            break;
        case TLeaving::Read:
            if (unwritten.isEmpty())
                return true;
            question = unwritten + QStringLiteral("\n\n") +
                       tr("Прочитать настройки из устройства вместо них?");
            break;
    }
    return dialogs_.Question(this, question, AppCaption, TDialogs::Yes | TDialogs::No,
                             TDialogs::No) == TDialogs::Yes;
}

void TformMain::CloseUnasked() {
    closeUnasked_ = true;
    close();
}

void TformMain::QuitOnSignal(int signo) {
    auto again = [this, signo] {
        QTimer::singleShot(20, this, [this, signo] { QuitOnSignal(signo); });
    };
    // A box or dialog on the screen is answered as by Esc (the progress
    // dialog of a connection then ends the attempt); what is under way ends
    // before the window closes.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        again();
        return;
    }
    if (connecting_ || disconnecting_ || serviceRunning_) {
        again();
        return;
    }
    CloseUnasked();
    QCoreApplication::exit(128 + signo);
}

void TformMain::OnTimer() {
    timer_->stop();
    DrainNow();
    // A worker that ended on its own (an error ended its loop) queues a
    // Disconnect press only while the button is enabled; when the error came
    // between the busy marks it was not, and the window would stay
    // "connected" to a session that is gone.
    // (A worker stopped on purpose, by the update dialog before it flashes,
    // ended without an error and is not this case.)
    if (connected_ && worker_ && worker_->Finished() && !worker_->ExitError().empty() &&
        !disconnecting_ && !connecting_ && !(updateSide_ && updateSide_->Visible()))
        Disconnect();
    CheckPagesDone();
    if (!closing_)
        timer_->start();
}

void TformMain::closeEvent(QCloseEvent* event) {
    if (connecting_ || serviceRunning_) {
        event->ignore();
        return;
    }
    if (!closing_ && !closeUnasked_ && !AskBeforeLeaving(TLeaving::Close)) {
        event->ignore();
        return;
    }
    if (!closing_) {
        // A flashing run or a service write is stopped and the update dialog
        // put away first, so the teardown below ends the session as usual.
        if (update_)
            update_->Shutdown();
        closing_ = true;
        // Settings first, so they are kept even if the teardown hangs on a
        // dead line.
        SaveCurrentIni();
        if (link_)
            Disconnect();
        SaveWindowState();
    }
    event->accept();
}
