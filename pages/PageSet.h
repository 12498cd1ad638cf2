// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every front end does with the whole set of settings pages: create
// them, find one by name, copy them for the worker, run the set-up and the
// page steps the session asks for, and save and load settings files. The
// window and t3cli both go through here, so a page is handled one way.

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "link/AtomicFile.h"
#include "session/PageSnapshot.h"

class QObject;
class TController;
class TIniFile;
class TformIncl;

// The seven settings pages in the window's creation order: Common, GPRS,
// GPS, Events, Flags, History, Phones. The parent owns them.
std::vector<TformIncl*> CreatePages(QWidget* parent);

// A page by component name, letter case ignored; null when there is none.
TformIncl* FindPage(const std::vector<TformIncl*>& pages, const QString& name);

// Every control of the pages, as the worker may read them.
TPageSnapshot CopyPages(const std::vector<TformIncl*>& pages);
// What is still being typed on the pages becomes their controls' values
// (CommitPendingEdit): before anything takes the pages' values (a command,
// a save) or puts others in their place (a read, a load).
void CommitEdits(const std::vector<TformIncl*>& pages);

// The session's window steps on the pages: the set-up after a connection,
// the operating mode and sleep code read at connection (events page), and a
// page rule offered as an invokable method ("ModeRule()", "EnablingRule()").
void SetupPagesForUnit(const std::vector<TformIncl*>& pages, const TController& controller);
void ShowUnitModeOnPages(const std::vector<TformIncl*>& pages, int mode,
                         const std::string& sleepCode);
void RunPageStep(const std::vector<TformIncl*>& pages, const char* page, const char* signature);

// The pages' values into `ini` and out of it, page by page in the order given.
void SavePages(const std::vector<TformIncl*>& pages, TIniFile& ini);
void LoadPages(const std::vector<TformIncl*>& pages, const TIniFile& ini);
// A settings file: the pages saved into the file at `path` (other sections
// and keys it holds are kept), created readable by its owner only; one that
// holds the GPRS passwords is made so also where it was not. On failure the
// old file is as it was and `error` says why.
bool SaveSettingsFile(const std::vector<TformIncl*>& pages, const QString& path,
                      QString* error = nullptr);
// The GPRS passwords: never shown where others may see them. The registry
// keeps its own test of the same two keys (registry/ cannot see the pages).
bool IsGprsPassword(const QString& page, const QString& key);
// Who may read a settings file with this content: its owner only where it
// holds a GPRS password; a file not holding one keeps a mode given to it.
TFileAccess SettingsFileAccess(const TIniFile& ini);

// One value a page saves: its page, INI section, key and text; whether the
// key is the name of one of the page's controls (the page's own state, such
// as a switch kept in the file, is not), and whether that control is a
// number field (its texts mean numbers: "0050" is 50).
struct TPageSetting {
    QString page;
    QString section;
    QString key;
    QString value;
    bool control = false;
    bool number = false;
};
// What the pages would save, page by page, each page's values in the order
// it writes them.
std::vector<TPageSetting> PageSettings(const std::vector<TformIncl*>& pages);
