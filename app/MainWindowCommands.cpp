// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The session's commands: reading and writing pages, what a finished read
// or write settles among the unwritten values, the history download.

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <string>

#include "app/UnwrittenChanges.h"
#include "app/WindowRecording.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/Controller.h"
#include "session/MainThread.h"

namespace {

// Whether a label of the page carries the mark of an exchange in `colour`.
bool HasMark(const TformIncl* page, const QColor& colour) {
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->testAttribute(Qt::WA_SetPalette) &&
            label->palette().color(QPalette::WindowText) == colour)
            return true;
    return false;
}

}  // namespace

bool TformMain::PostHistoryDownload(std::shared_ptr<THistoryDownload> download) {
    if (!worker_ || !controller_ || !download)
        return false;
    recording_->HistoryDownloadPosted(download);
    controller_->SetHistoryDownload(std::move(download));
    PostCommand(cmdHistoryDownload);
    return true;
}

void TformMain::CancelHistoryDownload() {
    if (controller_)
        controller_->CancelHistoryDownload();
}

bool TformMain::SessionRunning() const {
    return worker_ != nullptr;
}

void TformMain::PostCommand(std::uint8_t code) {
    if (!worker_ || !controller_)
        return;
    CommitEdits(pages_);
    recording_->CommandPosted(code, controller_->CurrentPage());
    controller_->SetSnapshot(CopyPages());
    worker_->PostCommand(code);
}

void TformMain::ReadPage() {
    if (!SessionRunning() || !currentPage_)
        return;
    // A cell editor left open would put its text over the value read.
    CommitEdits(pages_);
    if (!AskBeforeLeaving(TLeaving::Read, {currentPage_}))
        return;
    currentPage_->ClearValues();
    controller_->SetCurrentPage(currentPage_->objectName().toStdString());
    NotePagesPosted(false, {currentPage_});
    PostCommand(cmdReadPage);
}

void TformMain::WritePage() {
    if (!SessionRunning() || !currentPage_)
        return;
    CommitEdits(pages_);
    currentPage_->ClearMarks();
    controller_->SetCurrentPage(currentPage_->objectName().toStdString());
    NotePagesPosted(true, {currentPage_});
    PostCommand(cmdWritePage);
}

void TformMain::ReadAll() {
    if (!SessionRunning())
        return;
    CommitEdits(pages_);
    if (!AskBeforeLeaving(TLeaving::Read, pages_))
        return;
    for (TformIncl* page : pages_)
        page->ClearValues();
    NotePagesPosted(false, pages_);
    PostCommand(cmdReadAll);
}

void TformMain::WriteAll() {
    if (!SessionRunning())
        return;
    CommitEdits(pages_);
    for (TformIncl* page : pages_)
        page->ClearMarks();
    NotePagesPosted(true, pages_);
    PostCommand(cmdWriteAll);
}

void TformMain::NotePagesPosted(bool write, const std::vector<TformIncl*>& pages) {
    // The command before, if the timer has not yet seen it end.
    CheckPagesDone();
    posted_ = {};
    posted_.active = true;
    posted_.write = write;
    for (TformIncl* page : pages) {
        if (!unwritten_->Tracks(page))
            continue;
        posted_.pages.push_back(page);
        posted_.sent.push_back(write ? TUnwrittenChanges::Values(page) : QStringList());
    }
    unwritten_->Pause();
}

void TformMain::CheckPagesDone() {
    if (!posted_.active)
        return;
    const bool ended = !worker_ || worker_->Finished() || worker_->Terminated();
    if (!ended && worker_->Command.load() != cmdIdle)
        return;
    // What the command queued last (its marks) is on the pages first.
    DrainNow();
    // The pages a write took to their end, by the engine's account: a cancel
    // or a failure may stop it inside a page, and a session that ended under
    // it may have let it finish some first.
    std::vector<std::string> done;
    if (posted_.write && controller_)
        done = controller_->SettingsOutcome().Done;
    for (std::size_t i = 0; i < posted_.pages.size(); ++i) {
        TformIncl* page = posted_.pages[i];
        if (!posted_.write) {
            // A read shows what the unit gave, and nothing where it did not get.
            unwritten_->Settle(page);
            continue;
        }
        const bool taken =
            std::find(done.begin(), done.end(), page->objectName().toStdString()) != done.end();
        // The marks tell that this write reached the page (the account may be
        // of an earlier command) and that the unit took every value; a page
        // not written in full stays marked.
        if (taken && HasMark(page, Qt::blue) && !HasMark(page, Qt::red))
            unwritten_->SettleTo(page, posted_.sent[i]);
    }
    posted_ = {};
    unwritten_->Resume();
}

void TformMain::CancelCommand() {
    if (controller_)
        controller_->CancelSettings();
}
