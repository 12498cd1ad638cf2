// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history download dialog: Cancel only asks, the session's end closes
// it, and it keeps its size while its texts change.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "pages/ControlKinds.h"
#include "pages/HistoryDownloadDialog.h"
#include "tests/support/QtTestKit.h"

TEST(HistoryDownloadDialog, CancelOnlyAsksAndTheSessionsCloseOrItsEndCloseIt) {
    TdlgHistoryDownload dialog;
    int cancels = 0;
    bool running = true;
    dialog.Begin(
        QStringLiteral("Чтение указателя истории…"), [&] { ++cancels; }, [&] { return running; });
    EXPECT_EQ(DumpControls(&dialog),
              QStringLiteral("lbHeading label \"Скачивается вся история устройства\" bold\n"
                             "ProgressBar1 progress\n"
                             "lbProgress label \"Чтение указателя истории…\"\n"
                             "btnCancel button\n"));
    dialog.show();
    // The session's elements, as the window applies them.
    EXPECT_TRUE(ApplyControlText(dialog.findChild<QObject*>(QStringLiteral("ProgressBar1")),
                                 QStringLiteral("64")));
    EXPECT_TRUE(ApplyControlText(dialog.findChild<QObject*>(QStringLiteral("lbProgress")),
                                 QStringLiteral("Прочитано 128 из 200, осталось 5 сек")));
    EXPECT_EQ(dialog.Percent(), 64);
    // Cancel, Escape and the close button ask once and wait for "Close".
    dialog.CancelButton()->click();
    dialog.reject();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    QSignalSpy finished(&dialog, &QDialog::finished);
    EXPECT_TRUE(ApplyControlText(&dialog, QStringLiteral("Close")));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);

    // Shown again, with the session gone before any "Close": it closes by itself.
    dialog.Begin(
        QStringLiteral("Продолжение"), [&] { ++cancels; }, [&] { return running; });
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());
    EXPECT_EQ(dialog.Percent(), 0);
    dialog.show();
    running = false;
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
}

// The progress line changes every few records and Cancel its caption: the
// dialog keeps its size and Cancel its place, so a click meant for Cancel
// lands on it.
TEST(HistoryDownloadDialog, KeepsItsSizeAndItsCancelButtonWhereTheyAre) {
    TdlgHistoryDownload dialog;
    dialog.Begin(
        QStringLiteral("Чтение указателя истории…"), [] {}, [] { return true; });
    dialog.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QSize size = dialog.size();
    const QRect cancel = dialog.CancelButton()->geometry();
    QObject* line = dialog.findChild<QObject*>(QStringLiteral("lbProgress"));
    auto same = [&](const char* step) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.size(), size) << step;
        EXPECT_EQ(dialog.CancelButton()->geometry(), cancel) << step;
    };
    for (const char* text :
         {"Прочитано 5 из 65504", "Прочитано 12345 из 65504, осталось 1 сут 2 ч 3 мин 4 сек",
          "Ошибка чтения истории: 12 из 65504"}) {
        ApplyControlText(line, QString::fromUtf8(text));
        same(text);
    }
    dialog.CancelButton()->click();  // "Прерывается…"
    same("cancel asked");
    ApplyControlText(line, QStringLiteral("Скачивание прервано: 12345 из 65504"));
    same("broken off");
}
