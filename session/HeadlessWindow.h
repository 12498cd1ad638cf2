// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "session/WindowBridge.h"

// The window bridge of a front end without pages or an update dialog
// (t3cli, the benchmark, tests): every window step does nothing, no update
// is offered, the Disconnect button counts as enabled and the status panels
// are empty. Front ends override what they do show.
class THeadlessWindow : public TWindowBridge {
  public:
    void SetupPages(const TController&) override {}
    void ShowUnitMode(int, const std::string&) override {}
    void ResetUpdateDialog() override {}
    bool OfferUpdate(const TController&) override { return false; }
    void RunModeRule() override {}
    void RunPhonesRule() override {}
    void ShowWarning(const std::string&, const std::string&) override {}
    // No controls: the values stay those the front end posted.
    void RefreshValues(TPageSnapshot&) override {}
    bool UpdateDialogVisible() const override { return false; }
    bool DisconnectEnabled() const override { return true; }
    std::string StatusPanelText(int) const override { return {}; }
    TFlashResume& FlashResume() override { return flashResume_; }

  private:
    TFlashResume flashResume_;
};
