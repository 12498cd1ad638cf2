// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The host of pages that nobody sees (t3cli's, the window's scratch set):
// no session and nothing posted, the other pages found among their own, and
// every box a page would show answers "Cancel".

#include <vector>

#include "pages/PageHost.h"
#include "pages/PageSet.h"
#include "ui/Dialogs.h"

class TQuietPageHost : public TPageHost, public TDialogs {
  public:
    // Both must outlive the host; the deployment may be replaced later.
    TQuietPageHost(const std::vector<TformIncl*>& pages, const TDeploymentDefaults& deployment)
        : pages_(pages), deployment_(&deployment) {}
    void UseDeployment(const TDeploymentDefaults& deployment) { deployment_ = &deployment; }

    bool SessionRunning() const override { return false; }
    void PostCommand(std::uint8_t) override {}
    TformIncl* Page(const QString& name) const override { return FindPage(pages_, name); }
    TDialogs& Dialogs() override { return *this; }
    const TDeploymentDefaults& Deployment() const override { return *deployment_; }

    void Message(QWidget*, const QString&, const QString&) override {}
    void Warning(QWidget*, const QString&, const QString&) override {}
    void Error(QWidget*, const QString&, const QString&) override {}
    TButton Question(QWidget*, const QString&, const QString&, int buttons, int = 0) override {
        return (buttons & Cancel) ? Cancel : No;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    int Exec(QDialog&) override { return 0; }

  private:
    const std::vector<TformIncl*>& pages_;
    const TDeploymentDefaults* deployment_;
};
