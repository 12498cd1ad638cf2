// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window bridge that notes the window calls and answers the queries
// from fields the test sets.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "session/Controller.h"
#include "session/PageSnapshot.h"
#include "session/Targets.h"
#include "session/WindowBridge.h"

// The session calls this from its worker thread while the test looks on from its own, so the call
// list is guarded by a mutex and the flags are atomic.
class TRecordingBridge : public TWindowBridge {
  public:
    void SetupPages(const TController&) override { Record("SetupPages"); }
    void ShowUnitMode(int mode, const std::string& sleep) override {
        Record("ShowUnitMode " + std::to_string(mode) + " " + sleep);
    }
    void ResetUpdateDialog() override { Record("ResetUpdateDialog"); }
    // Declines the offer, and the recorded name lets a test wait until the session has got this
    // far.
    bool OfferUpdate(const TController&) override {
        Record("OfferUpdate");
        return false;
    }
    void RunModeRule() override { Record("RunModeRule"); }
    void RunPhonesRule() override { Record("RunPhonesRule"); }
    void ShowWarning(const std::string& text, const std::string& caption) override {
        Record("ShowWarning " + caption + ": " + text);
    }
    // The lock is released before `refresh` runs, so the callback may itself use `Calls()`.
    void RefreshValues(TPageSnapshot& values) override {
        Record("RefreshValues");
        if (refresh)
            refresh(values);
    }
    bool UpdateDialogVisible() const override { return updateVisible.load(); }
    bool DisconnectEnabled() const override { return disconnectEnabled.load(); }
    std::string StatusPanelText(int panel) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Panels other than the phone panel read as empty.
        return panel == t3target::PanelPhone ? phonePanel : std::string();
    }
    TFlashResume& FlashResume() override { return resume; }

    // Returns a copy, so the caller can walk it while further calls are recorded.
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    std::atomic<bool> updateVisible{false};
    std::atomic<bool> disconnectEnabled{false};
    // Plain string that tests write without the lock, so set it before the worker starts.
    std::string phonePanel;
    TFlashResume resume;
    // What the window's copy of its controls does to the values, if set.
    std::function<void(TPageSnapshot&)> refresh;

  private:
    // Must not be called with `mutex_` held, as the mutex is not recursive.
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};
