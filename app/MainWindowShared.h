// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the files of TformMain share: the tables of the page tree and the
// status bar, the caption of the window's boxes, and how its actions are made.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include "app/MainWindow.h"
#include "session/Targets.h"

namespace t3mainwindow {

// The page tree: caption and the page it shows (the entry's state index is
// its position here).
struct TTreeEntry {
    const char* caption;
    const char* page;
};
inline const TTreeEntry TreeEntries[] = {
    {QT_TRANSLATE_NOOP("TformMain", "Общие"), t3target::PageCommon},
    {QT_TRANSLATE_NOOP("TformMain", "GPRS"), t3target::PageGprs},
    {QT_TRANSLATE_NOOP("TformMain", "Настройка событий, выходов"), t3target::PageEvents},
    {QT_TRANSLATE_NOOP("TformMain", "Флаги"), t3target::PageFlags},
    {QT_TRANSLATE_NOOP("TformMain", "История"), t3target::PageHistory},
    {QT_TRANSLATE_NOOP("TformMain", "Инженерные номера"), t3target::PagePhones},
    {QT_TRANSLATE_NOOP("TformMain", "GPS фиксация"), t3target::PageGps},
};

// Status bar panels: initial text, width at the original's font and
// whether the text is centred.
struct TPanel {
    const char* text;
    int width;
    bool centred;
};
inline const TPanel Panels[TformMain::PanelCount] = {
    {QT_TRANSLATE_NOOP("TformMain", "Com-порт:"), 60, true},
    {QT_TRANSLATE_NOOP("TformMain", "Телефон:"), 80, false},
    {QT_TRANSLATE_NOOP("TformMain", "Версия прошивки:"), 120, true},
    {"", 100, false},
    {"", 200, false},
    {"", 250, false},
};

inline const QString AppCaption = QStringLiteral("T3config");

inline QAction* MakeAction(QObject* parent, const char* name, const QIcon& icon = {},
                           const QKeySequence& shortcut = {}) {
    auto* a = new QAction(icon, QString(), parent);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

}  // namespace t3mainwindow
