// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A host for pages under test without the main window: it answers the
// pages' questions from a script, notes the commands they post, and offers
// the deployment defaults of the source tree.

#include <QFileInfo>
#include <QMap>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/PageBase.h"
#include "pages/PageHost.h"
#include "pages/PageSet.h"
#include "session/Controller.h"
#include "tests/support/QtTestKit.h"
#include "ui/DeploymentDefaults.h"

class TTestHost : public TPageHost {
  public:
    TTestHost()
        : deployment_(std::make_unique<TDeploymentDefaults>(
              QStringLiteral(T3_SOURCE_DIR "/resources/defaults.ini"), QString())) {}

    // Takes pages that already exist (their parent owns them) and hosts them.
    void Host(const std::vector<TformIncl*>& pages) {
        pages_ = pages;
        for (TformIncl* p : pages_)
            p->SetHost(this);
    }

    bool SessionRunning() const override { return running; }
    void PostCommand(std::uint8_t code) override { posted.push_back(code); }
    TformIncl* Page(const QString& name) const override {
        for (TformIncl* p : pages_)
            if (p->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return p;
        return nullptr;
    }
    TDialogs& Dialogs() override { return realDialogs ? *realDialogs : dialogs; }
    const TDeploymentDefaults& Deployment() const override { return *deployment_; }
    void UseDeployment(std::unique_ptr<TDeploymentDefaults> d) { deployment_ = std::move(d); }
    QString CurrentIniPath() const override { return currentIni; }
    bool PostHistoryDownload(std::shared_ptr<THistoryDownload> download) override {
        if (!running)
            return false;
        postedDownload = std::move(download);
        posted.push_back(cmdHistoryDownload);
        return true;
    }
    void CancelHistoryDownload() override { ++cancels; }
    QString LastFolder(const QString& kind) const override {
        return folders.value(kind, TPageHost::LastFolder(kind));
    }
    void RememberFolder(const QString& kind, const QString& file) override {
        folders[kind] = QFileInfo(file).absolutePath();
    }

    bool running = false;
    QString currentIni;  // empty: no current.ini
    std::vector<std::uint8_t> posted;
    TScriptedDialogs dialogs;
    TDialogs* realDialogs = nullptr;  // when set, the pages' boxes are real ones
    std::shared_ptr<THistoryDownload> postedDownload;
    int cancels = 0;
    QMap<QString, QString> folders;  // kind -> folder used last

  private:
    std::vector<TformIncl*> pages_;
    std::unique_ptr<TDeploymentDefaults> deployment_;
};

// The seven pages of the window, hosted by a test host.
struct TPageSetFixture {
    TPageSetFixture() : pages(CreatePages(&owner)) { host.Host(pages); }
    template <class T>
    T* Get(const char* name) const {
        return qobject_cast<T*>(host.Page(QString::fromLatin1(name)));
    }
    QWidget owner;
    std::vector<TformIncl*> pages;
    TTestHost host;
};
