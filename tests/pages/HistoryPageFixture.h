// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The history page among the seven real pages, a controller of a chosen
// build for the column sets (on a port that is never opened), and rows as
// the session posts them, made from the stand-in's ring.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <ctime>

#include "device/HistoryRow.h"
#include "pages/FormHistory.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "sim/HistoryRing.h"
#include "tests/support/PageTestHost.h"

// A controller on a port that is never opened, for the build gates.
struct TOffline {
    TOffline() : link(queue, bridge, TLinkSettings::NoLine()), controller(link.Controller()) {}
    TController& Unit(int shell, int build) {
        controller.ShellVersion = shell;
        controller.BuildNumber = build;
        return controller;
    }
    THeadlessWindow bridge;
    TOutArray queue;
    TSessionLink link;
    TController& controller;
};

inline QStringList Titles(const QTreeWidget* list) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

inline QStringList Cells(const QTreeWidgetItem* item) {
    QStringList out;
    for (int c = 0; c < item->columnCount(); ++c)
        out << item->text(c);
    return out;
}

inline QString Hex4(int a) {
    return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper();
}

struct THistoryPageTest : ::testing::Test {
    THistoryPageTest() {
        fixture.owner.show();
        page = fixture.Get<TformHistory>("formHistory");
        page->resize(1100, 700);
        ring.Fill(60, false, 3);
    }
    QTreeWidget* List() const { return page->List(); }
    template <class T>
    T* Child(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    // The records last..first as the session posts them: newest first.
    void AddRows(int first, int last) {
        THistoryRowStyle style;
        style.columns = List()->columnCount();
        style.displayMoment = std::time(nullptr);
        for (int a = last; a >= first; --a) {
            bool blank = false;
            QStringList cells{Hex4(a)};
            for (const auto& s :
                 HistoryRowItems(Hex4(a).toStdString(), ring.RecordHex(a), style, blank))
                cells << QString::fromStdString(s);
            new QTreeWidgetItem(List(), cells);
        }
    }
    TTestHost& Host() { return fixture.host; }

    TPageSetFixture fixture;
    TformHistory* page = nullptr;
    t3sim::HistoryRing ring;
};
