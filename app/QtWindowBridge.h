// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "session/WindowBridge.h"

class TformMain;

// The window's side of the bridge. Window calls run on the window thread as
// blocking queued calls (directly when already there); each first applies
// every element queued before it. Queries answer from copies the window
// keeps up to date, so they never wait for the window thread, which may
// itself be waiting for the worker to end (it waits in a local event loop
// that serves these calls).
class TQtWindowBridge : public QObject, public TWindowBridge {
    Q_OBJECT

  public:
    explicit TQtWindowBridge(TformMain& window);

    void SetupPages(const TController& controller) override;
    void ShowUnitMode(int mode, const std::string& sleepCode) override;
    void ResetUpdateDialog() override;
    bool OfferUpdate(const TController& controller) override;
    void RunModeRule() override;
    void RunPhonesRule() override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
    void RefreshValues(TPageSnapshot& values) override;

    bool UpdateDialogVisible() const override { return updateVisible_.load(); }
    bool DisconnectEnabled() const override { return disconnectEnabled_.load(); }
    std::string StatusPanelText(int panel) const override;
    TFlashResume& FlashResume() override;

    // ---- kept up to date by the window (window thread) ----
    void NoteUpdateDialogVisible(bool visible) { updateVisible_.store(visible); }
    void NoteDisconnectEnabled(bool enabled) { disconnectEnabled_.store(enabled); }
    void NotePanelText(int panel, const std::string& text);

    // Runs fn on the window thread and waits for it.
    void OnWindow(const std::function<void()>& fn);

  private:
    // A page rule the page offers as an invokable method (ModeRule(), ...).
    void RunPageStep(const char* page, const char* signature);

    TformMain& window_;
    std::atomic<bool> updateVisible_{false};
    std::atomic<bool> disconnectEnabled_{false};
    mutable std::mutex panelMutex_;
    std::array<std::string, 6> panels_;
};
