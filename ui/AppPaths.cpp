// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AppPaths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Works out the program's file locations from the XDG variables and the executable's folder.
// FromEnvironment settles the paths once and the getters hand them out; it looks at the disk but
// creates nothing. A caller that is about to write makes the folder itself, with MakePrivateDir.
QString XdgDir(const char* variable, const char* fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are not valid XDG folders and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

// The folder must be writable as well, since an atomic save puts a new file in the old one's
// place.
bool WritableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

TAppPaths TAppPaths::FromEnvironment(const QString& executableDir, const QString& systemDefaults) {
    TAppPaths p;
    p.configDir_ = XdgDir("XDG_CONFIG_HOME", ".config") + QStringLiteral("/t3config");
    p.dataDir_ = DataDirFromEnvironment();

    const QString portable = executableDir + QStringLiteral("/current.ini");
    const QString settingsDir = WritableFile(portable) ? executableDir : p.configDir_;
    p.currentIni_ = settingsDir + QStringLiteral("/current.ini");
    p.windowsIni_ = settingsDir + QStringLiteral("/windows.ini");

    // The build tree and a portable copy carry the file beside the program.
    const QString beside = executableDir + QStringLiteral("/defaults.ini");
    // Existence is enough here. The fallback is passed on unchecked, so the path may name a file
    // that is not there.
    p.installedDefaults_ = QFileInfo::exists(beside) ? beside : systemDefaults;
    // Taken from configDir_ and not settingsDir, so a portable copy still reads the override in
    // the user's own folder.
    p.userDefaults_ = p.configDir_ + QStringLiteral("/defaults.ini");
    return p;
}

QString TAppPaths::SystemDefaults() {
    return QStringLiteral(T3_SYSTEM_DEFAULTS);
}

QString TAppPaths::DataDirFromEnvironment() {
    return XdgDir("XDG_DATA_HOME", ".local/share") + QStringLiteral("/t3config");
}

bool TAppPaths::MakePrivateDir(const QString& path, QString* error) {
    const std::string dir = QDir::cleanPath(path).toStdString();
    auto fail = [error](const std::string& text) {
        if (error)
            *error = QString::fromStdString(text);
        return false;
    };
    // Starts at 1 so that the leading slash is not cut off as an empty name, and runs to size() to
    // take in the last part: "/a/b" gives "/a" at 2 and "/a/b" at 4.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/')
            continue;
        const std::string part = dir.substr(0, at);
        struct stat st {};
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return fail(part + " is no folder");
            continue;
        }
        // EEXIST is no failure: another process may have made the folder since the stat above.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("cannot create " + part + ": " + std::strerror(errno));
    }
    return true;
}
