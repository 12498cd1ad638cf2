// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/RecordedSettings.h"

#include <QTemporaryFile>
#include <memory>

#include "pages/PageSet.h"
#include "ui/IniFile.h"

QByteArray PagesSettingsBytes(const std::vector<TformIncl*>& pages) {
    TIniFile ini{QString()};
    SavePages(pages, ini);
    return ini.Bytes();
}

QStringList PagesStateKeys(const std::vector<TformIncl*>& pages) {
    QStringList out;
    for (const TPageSetting& s : PageSettings(pages))
        if (!s.control && s.section.compare(s.page, Qt::CaseInsensitive) == 0)
            out << s.section + QLatin1Char('/') + s.key;
    return out;
}

std::unique_ptr<TIniFile> SettingsFromBytes(const QByteArray& settings, QString* error) {
    // TIniFile reads files only; the temporary file is the owner's alone
    // (the settings hold the GPRS passwords) and removed at once.
    QTemporaryFile file;
    if (!file.open() || file.write(settings) != settings.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    return std::make_unique<TIniFile>(file.fileName());
}
