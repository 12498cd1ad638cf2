/*
 * Works out where the program keeps its settings, data and defaults, from the XDG variables and
 * the executable's folder. FromEnvironment only computes paths and looks at what exists;
 * MakePrivateDir creates a folder separately. A writable current.ini beside the executable moves
 * current.ini and windows.ini there, while the data folder and the user's defaults stay under the
 * XDG folders.
 */
#include "app/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString XdgDir(const char* variable, const char* fallbackUnderHome) {
    const QString value = qEnvironmentVariable(variable);
    // The base directory specification ignores relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

bool WritableFile(const QString& path) {
    const QFileInfo info(path);
    // The folder must be writable too, since windows.ini is placed in it as well.
    return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

TAppPaths TAppPaths::FromEnvironment(const QString& executableDir) {
    TAppPaths p;
    p.configDir_ = XdgDir("XDG_CONFIG_HOME", ".config") + QStringLiteral("/t3config");
    p.dataDir_ = XdgDir("XDG_DATA_HOME", ".local/share") + QStringLiteral("/t3config");

    const QString portable = executableDir + QStringLiteral("/current.ini");
    const QString settingsDir = WritableFile(portable) ? executableDir : p.configDir_;
    p.currentIni_ = settingsDir + QStringLiteral("/current.ini");
    p.windowsIni_ = settingsDir + QStringLiteral("/windows.ini");

    const QString beside = executableDir + QStringLiteral("/defaults.ini");
    const QString shared =
        QDir::cleanPath(executableDir + QStringLiteral("/../share/t3config/defaults.ini"));
    // The shared path is the fallback and isn't checked, so it may name a file that doesn't exist.
    p.installedDefaults_ = QFileInfo::exists(beside) ? beside : shared;
    p.userDefaults_ = p.configDir_ + QStringLiteral("/defaults.ini");
    return p;
}

bool TAppPaths::MakePrivateDir(const QString& path) {
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    // mkpath creates with default permissions, so the new folder is set to 0700 afterwards.
    return QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
