// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's settings pages for t3cli: created as the window creates
// them, never shown, hosted without a window, and shown the session through
// the window's own applier, so that reads, writes and settings files take
// one path for both front ends.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cli/SessionRunner.h"
#include "pages/OutputApplier.h"
#include "pages/PageHost.h"
#include "pages/QuietPageHost.h"
#include "ui/DeploymentDefaults.h"
#include "ui/Dialogs.h"

class QApplication;
class QWidget;
class TformIncl;

// A Qt application for t3cli when there is none yet (null otherwise): on the
// offscreen platform unless QT_QPA_PLATFORM names another, and quiet about
// Qt's own notes.
std::unique_ptr<QApplication> CliQtApplication();

class TCliPages : public TSessionPages {
  public:
    // Creates the Qt application when there is none yet: on the offscreen
    // platform unless QT_QPA_PLATFORM names another (nothing is ever shown,
    // so no display is needed, nor used when one is there).
    TCliPages();
    ~TCliPages() override;
    TCliPages(const TCliPages&) = delete;
    TCliPages& operator=(const TCliPages&) = delete;

    // In the window's creation order.
    const std::vector<TformIncl*>& All() const { return pages_; }
    TformIncl* Page(const std::string& name) const;
    std::vector<TformIncl*> Pages(const std::vector<std::string>& names) const;

    // ---- TSessionPages ----
    void Apply(const TOutElement& element) override;
    void SetupPages(const TController& controller) override;
    void ShowUnitMode(int mode, const std::string& sleepCode) override;
    void RunModeRule() override;
    void RunPhonesRule() override;
    void RefreshValues(TPageSnapshot& values) override;

  private:
    // The session runner reports messages and the log itself; the status
    // bar's texts are kept for whoever asks.
    class TOutput : public TOutputHost {
      public:
        void ShowMessage(const QString&) override {}
        bool SetPanelText(int panel, const QString& text) override;
        void AppendLog(const QString&) override {}
        std::array<QString, 6> panels;
    };

    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QWidget> owner_;
    std::vector<TformIncl*> pages_;
    // What a page asks of its window: nothing is posted from a page (no one
    // presses its buttons), and a box it would show answers "Cancel".
    std::unique_ptr<TDeploymentDefaults> deployment_ = std::make_unique<TDeploymentDefaults>();
    TQuietPageHost host_{pages_, *deployment_};
    TOutput output_;
    TOutputApplier applier_{output_};
};
