// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <cstdint>
#include <memory>

class QObject;
class THistoryDownload;
class TDeploymentDefaults;
class TDialogs;
class TformIncl;

// What a page needs of the window that hosts it.
class TPageHost {
  public:
    virtual ~TPageHost() = default;

    // A connection is open (the worker thread exists).
    virtual bool SessionRunning() const = 0;
    // Copies the pages' controls for the worker and posts a command code.
    virtual void PostCommand(std::uint8_t code) = 0;
    // Another page, by component name; null when there is none.
    virtual TformIncl* Page(const QString& name) const = 0;
    // Every modal question, warning and file dialog goes through here.
    virtual TDialogs& Dialogs() = 0;
    // The defaults a deployment sets (passwords, access point, server).
    virtual const TDeploymentDefaults& Deployment() const = 0;
    // A window of the page's own (a progress dialog) that the session's
    // output elements address by its component name.
    virtual void RegisterOutputForm(QObject* form) { (void)form; }
    // The program's own settings file (current.ini), for the switches that
    // live only there; empty when the host has none.
    virtual QString CurrentIniPath() const { return {}; }
    // Hands the worker a history download to run, or to go on with, and
    // posts it; false without a session. The page looks at the download
    // again only once its dialog got "Close" or the session has ended.
    virtual bool PostHistoryDownload(std::shared_ptr<THistoryDownload> download) {
        (void)download;
        return false;
    }
    // The dialog's Cancel: ends the download posted or running, if any.
    virtual void CancelHistoryDownload() {}
    // The downloaded history was written into this file (for the unit registry).
    virtual void HistoryTrackSaved(const QString& path) { (void)path; }
    // The folder a file dialog of this kind starts in (the one used last,
    // else the home folder), and noting the file chosen.
    virtual QString LastFolder(const QString& kind) const {
        (void)kind;
        return QDir::homePath();
    }
    virtual void RememberFolder(const QString& kind, const QString& file) {
        (void)kind;
        (void)file;
    }
};
