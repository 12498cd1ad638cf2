// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Загрузить" (Ctrl+L) on the checks t3cli's write uses: a
// file the pages cannot take is refused with its keys and leaves the pages
// as they were; a value the pages change is taken as they make it, and the
// window says which.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainWindow.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

struct TWindowLoad : ::testing::Test {
    TWindowLoad()
        : window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs) {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QString Text(const char* page, const char* control) {
        return window.Page(QString::fromLatin1(page))
            ->findChild<QLineEdit*>(QString::fromLatin1(control))
            ->text();
    }

    // The pages' own file with `key` given `value`, loaded by Ctrl+L.
    void Load(const char* section, const char* key, const QString& value) {
        TIniFile ini{QString()};
        SavePages(window.Pages(), ini);
        ini.WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
        QFile file(dir.filePath(QStringLiteral("load.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini.Bytes());
        file.close();
        dialogs.notes.clear();
        dialogs.paths.push_back(file.fileName());
        QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    }

    QTemporaryDir dir;
    TScriptedDialogs dialogs;
    TformMain window;
};

}  // namespace

TEST_F(TWindowLoad, AFileThePagesCannotTakeIsRefusedAndThePagesStayAsTheyWere) {
    window.Page(QStringLiteral("formCommon"))
        ->findChild<QLineEdit*>(QStringLiteral("etObjNum"))
        ->setText(QStringLiteral("77"));
    const QString port = Text("formGPRS", "etPort");
    Load("formGPRS", "etPort", QStringLiteral("70000"));
    ASSERT_EQ(dialogs.notes.size(), 2) << dialogs.notes.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.notes[1].startsWith(QStringLiteral("error T3config: Файл настроек ")));
    EXPECT_TRUE(dialogs.notes[1].endsWith(
        QStringLiteral(" не загружен, страницы не могут взять эти значения:\n"
                       "[formGPRS] etPort=70000: lies outside 1 to 65535, which the unit's "
                       "field holds")))
        << dialogs.notes[1].toStdString();
    EXPECT_EQ(Text("formGPRS", "etPort"), port);
    EXPECT_EQ(Text("formCommon", "etObjNum"), QStringLiteral("77"));
}

TEST_F(TWindowLoad, AValueThePageChangesIsTakenAsItMakesItAndNamed) {
    Load("formEvents", "meGPRSTime", QStringLiteral("5000"));
    ASSERT_EQ(dialogs.notes.size(), 2) << dialogs.notes.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.notes[1].endsWith(
        QStringLiteral(":\n[formEvents] meGPRSTime: \"5000\" → \"1092\"")))
        << dialogs.notes[1].toStdString();
    EXPECT_TRUE(dialogs.notes[1].startsWith(
        QStringLiteral("warning T3config: Страницы изменили значения из файла настроек ")));
    EXPECT_EQ(Text("formEvents", "meGPRSTime"), QStringLiteral("1092"));
}
