// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program keeps its files on Linux.
//  * Settings (current.ini, the window placement windows.ini) live in
//    $XDG_CONFIG_HOME/t3config/ (default ~/.config/t3config/): an installed
//    program's folder is not writable. A writable current.ini beside the
//    executable wins, so the program can be carried on a stick.
//  * Backups, downloads and the simulated unit's memory live in
//    $XDG_DATA_HOME/t3config/ (default ~/.local/share/t3config/).
//  * The deployment defaults (defaults.ini) are the administrator's, in
//    /etc/t3config/ (beside the executable in the build tree or a portable
//    copy, which wins); one in the settings folder overrides them key by key.
class TAppPaths {
  public:
    // From the environment and the executable's folder.
    static TAppPaths FromEnvironment(const QString& executableDir,
                                     const QString& systemDefaults = SystemDefaults());
    // The installed program's defaults file (/etc/t3config/defaults.ini).
    static QString SystemDefaults();

    QString ConfigDir() const { return configDir_; }
    QString DataDir() const { return dataDir_; }
    QString CurrentIni() const { return currentIni_; }
    QString WindowsIni() const { return windowsIni_; }
    // The installed defaults file and the user's override (either may be missing).
    QString InstalledDefaults() const { return installedDefaults_; }
    QString UserDefaults() const { return userDefaults_; }

    // The data folder alone, for front ends that need nothing else.
    static QString DataDirFromEnvironment();

    // Creates a folder and each missing folder above it, readable by its
    // owner only; folders that exist keep their mode. On failure `error`
    // (if given) says which folder and why.
    static bool MakePrivateDir(const QString& path, QString* error = nullptr);

  private:
    QString configDir_;
    QString dataDir_;
    QString currentIni_;
    QString windowsIni_;
    QString installedDefaults_;
    QString userDefaults_;
};
