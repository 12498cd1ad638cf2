// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a settings file, Windows-1251 or UTF-8, through the check that
// comes before a write and the load into the real pages (offscreen): nothing
// may crash, and a file the check accepts loads into the pages with no value
// changed but those it names as a page rule's change.
#include <QApplication>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/ScratchPages.h"
#include "pages/SettingsFile.h"
#include "ui/DeploymentDefaults.h"
#include "ui/IniFile.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct TPages {
    TPages() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "SettingsFileFuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        pages = std::make_unique<TScratchPages>(deployment);
    }
    std::unique_ptr<QApplication> app;
    TDeploymentDefaults deployment;
    std::unique_ptr<TScratchPages> pages;
};

const QStringList Used = {QStringLiteral("formCommon"), QStringLiteral("formGPRS"),
                          QStringLiteral("formEvents"), QStringLiteral("formPhones")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TPages fixture;
    const auto& pages = fixture.pages->Pages();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TSettingsFileText text = ParseSettingsText(QString(), bytes);
    if (!text.ini) {
        Check(!text.error.isEmpty());
        return 0;
    }
    const TSettingsLoad load = LoadSettingsChecked(pages, *text.ini, Used, {});
    if (load.Refused() || !text.problems.empty())
        return 0;
    Check(load.normalised.empty() && load.defaulted.empty());

    // Every value of the file is what the pages hold, or a rule's change
    // the check named.
    for (TformIncl* page : pages) {
        TIniFile held{QString()};
        page->SaveToIni(held);
        for (const QString& section : held.Sections()) {
            const bool own = section.compare(page->objectName(), Qt::CaseInsensitive) == 0;
            for (const QString& key : held.Keys(section)) {
                if ((own && !page->findChild<QObject*>(key)) ||
                    !text.ini->ValueExists(section, key))
                    continue;
                const QString given = text.ini->ReadString(section, key, {});
                const QString made = held.ReadString(section, key, {});
                if (SameSettingValue(page, key, given, made))
                    continue;
                const auto* widget = page->findChild<QWidget*>(key);
                if (given.trimmed().isEmpty() && widget && !widget->isVisibleTo(page))
                    continue;
                bool named = false;
                for (const auto& c : load.ruleChanges)
                    named = named || (c.section.compare(section, Qt::CaseInsensitive) == 0 &&
                                      c.key.compare(key, Qt::CaseInsensitive) == 0);
                Check(named);
            }
        }
    }
    // What the pages saved is a file the check takes as it stands.
    TIniFile saved{QString()};
    SavePages(pages, saved);
    const TSettingsFileText again = ParseSettingsText(QString(), saved.Bytes());
    Check(again.ini && again.problems.empty());
    Check(!LoadSettingsChecked(pages, *again.ini, Used, {}).Refused());
    return 0;
}
