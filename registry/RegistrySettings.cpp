// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RegistrySettings.h"

#include <SimpleIni.h>

#include <QFile>

#include "link/Cp1251.h"
#include "registry/RegistryKey.h"

// Turns the [Registry] section of the settings file into a struct that starts out with the
// defaults, so a file that cannot be opened or parsed returns them unchanged. Text values are
// decoded from Windows-1251 and trimmed. An empty key path is kept as empty here, and
// RegistryKeyFile later replaces it with the default path.
TRegistrySettings ReadRegistrySettings(const QString& currentIni) {
    TRegistrySettings out;
    QFile file(currentIni);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray data = file.readAll();
    CSimpleIniA ini;  // the case-insensitive kind, as the program's own files are read
    ini.SetUnicode(false);
    if (ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        return out;
    out.url = QString::fromStdString(Cp1251ToUtf8(ini.GetValue("Registry", "Url", ""))).trimmed();
    auto number = [&](const char* key, int fallback) {
        bool ok = false;
        // A missing key reads as empty text, which toInt rejects. So "", "abc" and "-5" keep the
        // fallback, while "0" is accepted.
        const int v = QString::fromLatin1(ini.GetValue("Registry", key, "")).trimmed().toInt(&ok);
        return ok && v >= 0 ? v : fallback;
    };
    out.timing.registry.lockWaitMs = number("LockWait", out.timing.registry.lockWaitMs);
    out.timing.endWaitMs = number("WaitAtEnd", out.timing.endWaitMs);
    out.keyFile =
        QString::fromStdString(Cp1251ToUtf8(ini.GetValue("Registry", "KeyFile", ""))).trimmed();
    return out;
}

QString RegistryKeyFile(const TRegistrySettings& settings, const QString& configDir) {
    return settings.keyFile.isEmpty() ? TRegistryKey::DefaultPath(configDir) : settings.keyFile;
}
