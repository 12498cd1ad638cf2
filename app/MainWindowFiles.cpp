// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The window's files: current.ini with the pages' values, windows.ini with
// its own state and last folders, and the settings files the user saves,
// loads and compares with.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStringList>

#include "app/CompareDialog.h"
#include "app/MainWindowShared.h"
#include "app/WindowRecording.h"
#include "pages/ControlKinds.h"
#include "pages/PageSet.h"
#include "pages/ScratchPages.h"
#include "pages/SettingsFile.h"
#include "ui/DeploymentDefaults.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"

using t3mainwindow::AppCaption;

namespace {

// windows.ini: the window's own state, kept as every file of the program is
// (link/AtomicFile.h). Its sections (the language's is with the language).
const QString FormSection = QStringLiteral("formMain");
const QString FoldersSection = QStringLiteral("Folders");

// Byte values (geometry, splitter states) go in as Base64 text.
QString FromBytes(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}
QByteArray ToBytes(const QString& text) {
    return QByteArray::fromBase64(text.toLatin1());
}

}  // namespace

void TformMain::LoadCurrentIni() {
    TIniFile ini(paths_.CurrentIni());
    LoadPages(pages_, ini);
    const QString code =
        deployment_->Value(QStringLiteral("Service"), QStringLiteral("AccessCode"));
    const QString given =
        ini.ReadString(QStringLiteral("Update"), QStringLiteral("UpdatePanelVersion"), QString());
    serviceMenu_ = !code.isEmpty() && given == code;  // exact, letter case included
    mnuPanel_->menuAction()->setVisible(serviceMenu_);
    actUpdate_->setVisible(serviceMenu_);
    progress_->setVisible(serviceMenu_);
}

void TformMain::SaveCurrentIni() {
    TAppPaths::MakePrivateDir(QFileInfo(paths_.CurrentIni()).absolutePath());
    TIniFile ini(paths_.CurrentIni());
    CommitEdits(pages_);
    SavePages(pages_, ini);
    QString error;
    // It holds the GPRS passwords.
    if (!ini.Save(TFileAccess::Private, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.CurrentIni(), error));
    emit CurrentIniSaved();
}

void TformMain::SetWindowsIni(const QString& section,
                              const std::vector<std::pair<QString, QString>>& values) {
    TAppPaths::MakePrivateDir(QFileInfo(paths_.WindowsIni()).absolutePath());
    TIniFile ini(paths_.WindowsIni());
    for (const auto& [key, value] : values)
        ini.WriteString(section, key, value);
    QString error;
    if (!ini.Save(TFileAccess::Shared, &error))
        LogLine(QStringLiteral("Не удалось сохранить %1: %2").arg(paths_.WindowsIni(), error));
}

void TformMain::SaveWindowState() {
    SetWindowsIni(FormSection,
                  {{QStringLiteral("Geometry"), FromBytes(saveGeometry())},
                   {QStringLiteral("Splitter1"), FromBytes(vertical_->saveState())},
                   {QStringLiteral("Splitter2"), FromBytes(horizontal_->saveState())}});
}

void TformMain::RestoreWindowState() {
    const TIniFile ini(paths_.WindowsIni());
    auto bytes = [&](const char* key) {
        return ToBytes(ini.ReadString(FormSection, QString::fromLatin1(key), QString()));
    };
    if (!restoreGeometry(bytes("Geometry"))) {
        // First start: centred on the desktop.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            move(r.topLeft());
        }
    }
    vertical_->restoreState(bytes("Splitter1"));
    horizontal_->restoreState(bytes("Splitter2"));
}

QString TformMain::LastFolder(const QString& kind) const {
    const QString folder =
        TIniFile(paths_.WindowsIni()).ReadString(FoldersSection, kind, QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void TformMain::HistoryTrackSaved(const QString& path) {
    recording_->HistoryFileSaved(path);
}

void TformMain::RememberFolder(const QString& kind, const QString& file) {
    SetWindowsIni(FoldersSection, {{kind, QFileInfo(file).absolutePath()}});
}

void TformMain::SaveSettings() {
    const QString path = dialogs_.SaveFileName(this, tr("Сохранить настройки"),
                                               LastFolder(QStringLiteral("Settings")),
                                               tr("Файл настроек (*.ini)"), QStringLiteral("ini"));
    if (path.isEmpty())
        return;
    RememberFolder(QStringLiteral("Settings"), path);
    CommitEdits(pages_);
    QString error;
    // The error names the file, says why, and that the old file is kept.
    if (!SaveSettingsFile(pages_, path, &error))
        dialogs_.Error(this, t3text::Shown(error), AppCaption);
}

void TformMain::LoadSettings() {
    const QString path = dialogs_.OpenFileName(
        this, tr("Загрузить настройки"), LastFolder(QStringLiteral("Settings")),
        tr("Файл настроек (*.ini)") + QStringLiteral(";;") + tr("Все файлы (*)"));
    if (!path.isEmpty())
        LoadSettingsFile(path);
}

bool TformMain::LoadSettingsFile(const QString& path) {
    RememberFolder(QStringLiteral("Settings"), path);
    const TSettingsFileText text = ReadSettingsFile(path);
    if (!text.ini) {
        dialogs_.Error(this, tr("Не удалось прочитать файл настроек %1: %2").arg(path, text.error),
                       AppCaption);
        return false;
    }
    // An editor left open would later put its text over the loaded value,
    // and the pages' present values stand in for keys the file lacks.
    CommitEdits(pages_);
    // The pages' own rules judge the file, as t3cli's write judges it, on
    // pages no one sees that hold what these hold: a refused file leaves
    // these as they were. The window takes what the pages make of a value,
    // and says so.
    TScratchPages scratch(*deployment_);
    if (controller_)
        SetupPagesForUnit(scratch.Pages(), *controller_);
    TIniFile now{QString()};
    SavePages(pages_, now);
    LoadPages(scratch.Pages(), now);
    TSettingsLoadOptions options;
    options.normalise = true;
    options.fromDefaults = false;
    TSettingsLoad load = LoadSettingsChecked(scratch.Pages(), *text.ini, {}, options);
    load.problems.insert(load.problems.begin(), text.problems.begin(), text.problems.end());
    auto line = [](const QString& section, const QString& key, const QString& rest) {
        return QStringLiteral("[%1]").arg(section) + (key.isEmpty() ? QString() : u' ' + key) +
               rest;
    };
    if (load.Refused()) {
        QStringList lines;
        for (const TValueProblem& p : load.problems) {
            // The passwords are not shown in a box anyone can see.
            const bool secret =
                p.key == QLatin1String("etPswdGPRS") || p.key == QLatin1String("etPswd");
            const QString value =
                secret && !p.value.isEmpty() ? QStringLiteral("********") : p.value;
            lines << line(
                p.section, p.key,
                (p.value.isNull() ? QString() : u'=' + value) + QStringLiteral(": ") + p.reason);
        }
        dialogs_.Error(
            this,
            tr("Файл настроек %1 не загружен, страницы не могут взять эти значения:").arg(path) +
                u'\n' + lines.join(u'\n'),
            AppCaption);
        return false;
    }
    LoadPages(pages_, *text.ini);
    if (!load.normalised.empty()) {
        QStringList lines;
        for (const TFileValueChange& c : load.normalised)
            lines << line(c.section, c.key,
                          QStringLiteral(": \"%1\" → \"%2\"").arg(c.given, c.made.trimmed()));
        dialogs_.Warning(this,
                         tr("Страницы изменили значения из файла настроек %1:").arg(path) + u'\n' +
                             lines.join(u'\n'),
                         AppCaption);
    }
    return true;
}

void TformMain::CompareWithFile() {
    if (!compare_)
        compare_ = new TdlgCompare(*this);
    compare_->ChooseAndCompare();
}
