// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtWindowBridge.h"

#include <QThread>

#include "app/MainWindow.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/SessionTexts.h"

TQtWindowBridge::TQtWindowBridge(TformMain& window) : window_(window) {}

// The leading :: reaches the free function of the same name, which this member would otherwise
// hide.
void TQtWindowBridge::RunPageStep(const char* page, const char* signature) {
    ::RunPageStep(window_.Pages(), page, signature);
}

void TQtWindowBridge::OnWindow(const std::function<void()>& fn) {
    // A blocking queued call to one's own thread would wait for itself forever, so a caller
    // already on the bridge's thread runs fn directly.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

void TQtWindowBridge::SetupPages(const TController& controller) {
    OnWindow([&] {
        window_.DrainNow();
        window_.SetupPages(controller);
    });
}

void TQtWindowBridge::ShowUnitMode(int mode, const std::string& sleepCode) {
    OnWindow([&] {
        window_.DrainNow();
        window_.ShowUnitMode(mode, sleepCode);
    });
}

void TQtWindowBridge::ResetUpdateDialog() {
    OnWindow([&] {
        window_.DrainNow();
        if (auto* side = window_.UpdateDialogSide())
            side->Reset();
    });
}

bool TQtWindowBridge::OfferUpdate(const TController& controller) {
    // Capturing the local by reference works because OnWindow returns after fn has run. It stays
    // false when there is no update dialog side to ask.
    bool offered = false;
    OnWindow([&] {
        window_.DrainNow();
        if (auto* side = window_.UpdateDialogSide())
            offered = side->Offer(controller);
    });
    return offered;
}

void TQtWindowBridge::RunModeRule() {
    OnWindow([&] {
        window_.DrainNow();
        RunPageStep(t3target::PageEvents, "ModeRule()");
    });
}

void TQtWindowBridge::RunPhonesRule() {
    OnWindow([&] {
        window_.DrainNow();
        RunPageStep(t3target::PagePhones, "EnablingRule()");
    });
}

void TQtWindowBridge::ShowWarning(const std::string& text, const std::string& caption) {
    OnWindow([&] {
        window_.DrainNow();
        window_.Dialogs().Warning(&window_, t3text::Shown(text), t3text::Shown(caption));
    });
}

// The caller's snapshot is filled on the window thread while the caller is blocked, so the two
// threads do not touch it at the same time.
void TQtWindowBridge::RefreshValues(TPageSnapshot& values) {
    OnWindow([&] {
        window_.DrainNow();
        values = window_.CopyPages();
    });
}

std::string TQtWindowBridge::StatusPanelText(int panel) const {
    // The text is copied out under the lock, because NotePanelText may replace it from the window
    // thread at the same moment.
    std::lock_guard<std::mutex> lock(panelMutex_);
    // Valid panels are 0 to 5, the size of panels_; -1 or 6 gives an empty string here and is
    // ignored in NotePanelText.
    if (panel < 0 || panel >= static_cast<int>(panels_.size()))
        return {};
    return panels_[static_cast<std::size_t>(panel)];
}

void TQtWindowBridge::NotePanelText(int panel, const std::string& text) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (panel >= 0 && panel < static_cast<int>(panels_.size()))
        panels_[static_cast<std::size_t>(panel)] = text;
}

TFlashResume& TQtWindowBridge::FlashResume() {
    return window_.FlashResume();
}
