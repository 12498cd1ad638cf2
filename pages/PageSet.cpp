// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageSet.h"

#include <QMetaMethod>

#include "pages/ControlKinds.h"
#include "pages/FormCommon.h"
#include "pages/FormEvents.h"
#include "pages/FormFlags.h"
#include "pages/FormGprs.h"
#include "pages/FormGps.h"
#include "pages/FormHistory.h"
#include "pages/FormPhones.h"
#include "session/Targets.h"
#include "ui/IniFile.h"

// Builds the set of settings pages and runs the operations that concern all of them: the worker's
// snapshot, the set-up for a unit, page steps called by name, saving and loading. The functions
// keep no state of their own; the values live in the pages' controls, and the caller passes the
// page vector in. SaveSettingsFile and PageSettings both draw the values through SaveToIni, one
// into a file on disk, the other into a scratch INI that is read back as a list. None of them
// calls CommitEdits, so the caller runs it first where text still being typed has to count.
std::vector<TformIncl*> CreatePages(QWidget* parent) {
    std::vector<TformIncl*> pages = {new TformCommon(parent), new TformGPRS(parent),
                                     new TformGPS(parent),    new TformEvents(parent),
                                     new TformFlags(parent),  new TformHistory(parent),
                                     new TformPhones(parent)};
    for (TformIncl* page : pages)
        page->GiveCaptionTooltips();
    return pages;
}

TformIncl* FindPage(const std::vector<TformIncl*>& pages, const QString& name) {
    for (TformIncl* p : pages)
        if (p->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

TPageSnapshot CopyPages(const std::vector<TformIncl*>& pages) {
    TPageSnapshot snapshot;
    for (TformIncl* page : pages) {
        const std::string form = page->objectName().toStdString();
        for (QObject* control : OwnedControls(page))
            snapshot.Set(form, control->objectName().toStdString(), CopyControlState(control));
    }
    return snapshot;
}

void CommitEdits(const std::vector<TformIncl*>& pages) {
    for (TformIncl* page : pages)
        for (QObject* control : OwnedControls(page))
            CommitPendingEdit(control);
}

void SetupPagesForUnit(const std::vector<TformIncl*>& pages, const TController& controller) {
    for (TformIncl* page : pages)
        page->SetupForUnit(controller);
}

void ShowUnitModeOnPages(const std::vector<TformIncl*>& pages, int mode,
                         const std::string& sleepCode) {
    TformIncl* page = FindPage(pages, QString::fromLatin1(t3target::PageEvents));
    // The method is looked up by its normalized signature, so the page's own class need not be
    // known here. A page without it is passed over; invokeMethod would otherwise log a warning.
    // The direct connection runs it before this function returns.
    if (page && page->metaObject()->indexOfMethod("ShowUnitMode(int,QString)") >= 0)
        QMetaObject::invokeMethod(page, "ShowUnitMode", Qt::DirectConnection, Q_ARG(int, mode),
                                  Q_ARG(QString, QString::fromStdString(sleepCode)));
}

void RunPageStep(const std::vector<TformIncl*>& pages, const char* page, const char* signature) {
    TformIncl* p = FindPage(pages, QString::fromLatin1(page));
    if (!p)
        return;
    // The signature has to be in Qt's normalized form, as in "ModeRule()". No arguments are
    // passed, so it must name a method that takes none. An unknown page or method is ignored.
    const int index = p->metaObject()->indexOfMethod(signature);
    if (index >= 0)
        p->metaObject()->method(index).invoke(p, Qt::DirectConnection);
}

void SavePages(const std::vector<TformIncl*>& pages, TIniFile& ini) {
    for (TformIncl* page : pages)
        page->SaveToIni(ini);
}

void LoadPages(const std::vector<TformIncl*>& pages, const TIniFile& ini) {
    for (TformIncl* page : pages)
        page->LoadFromIni(ini);
}

bool SaveSettingsFile(const std::vector<TformIncl*>& pages, const QString& path, QString* error) {
    TIniFile ini(path);
    SavePages(pages, ini);
    // The access is worked out after SavePages, because it depends on which password keys `ini`
    // holds by then.
    return ini.Save(SettingsFileAccess(ini), error);
}

bool IsGprsPassword(const QString& page, const QString& key) {
    return page.compare(QLatin1String(t3target::PageGprs), Qt::CaseInsensitive) == 0 &&
           (key == QLatin1String("etPswdGPRS") || key == QLatin1String("etPswd"));
}

TFileAccess SettingsFileAccess(const TIniFile& ini) {
    const QString gprs = QString::fromLatin1(t3target::PageGprs);
    for (const char* key : {"etPswdGPRS", "etPswd"})
        if (ini.ValueExists(gprs, QString::fromLatin1(key)))
            return TFileAccess::Private;
    return TFileAccess::NewPrivate;
}

std::vector<TPageSetting> PageSettings(const std::vector<TformIncl*>& pages) {
    std::vector<TPageSetting> out;
    for (TformIncl* page : pages) {
        // A new scratch INI for each page, so that the sections read back can be credited to that
        // page, whatever they are called.
        TIniFile scratch{QString()};
        page->SaveToIni(scratch);
        for (const QString& section : scratch.Sections())
            for (const QString& key : scratch.Keys(section)) {
                const QObject* control = page->findChild<QObject*>(key);
                // Without a control the `number` test stops at the null pointer; a control lacking
                // that property yields an invalid variant, which reads as false.
                out.push_back({page->objectName(), section, key,
                               scratch.ReadString(section, key, QString()), control != nullptr,
                               control && control->property("number").toBool()});
            }
    }
    return out;
}
