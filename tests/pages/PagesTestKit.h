// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the settings pages share: a controller of a given
// firmware build for the set-up after a connection (it never opens its
// port), and INI files in a folder of their own.

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QString>
#include <QTemporaryDir>

#include "pages/ControlKinds.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "ui/IniFile.h"

// A unit that reports firmware 07.<shell>.<build>.
struct TUnitOfBuild {
    explicit TUnitOfBuild(int build, int shell = 600)
        : link(queue, bridge, TLinkSettings::NoLine()), controller(link.Controller()) {
        controller.ShellVersion = shell;
        controller.BuildNumber = build;
    }
    THeadlessWindow bridge;
    TOutArray queue;
    TSessionLink link;
    TController& controller;
};

struct TTempFiles {
    QTemporaryDir dir;
    QString Path(const QString& name = QStringLiteral("page.ini")) const {
        return dir.filePath(name);
    }
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("page.ini")) const {
        QFile f(Path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return Path(name);
    }
    QByteArray Read(const QString& name = QStringLiteral("page.ini")) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The dump lines of the named controls only, in page order.
inline QString DumpOf(QWidget* page, const QStringList& names) {
    QStringList out;
    for (const QString& line : DumpControls(page).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (names.contains(line.section(QLatin1Char(' '), 0, 0)))
            out << line;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Types each character as a key press with that text (any script), to the
// widget that has the keyboard focus inside `target` or to `target` itself.
inline void TypeText(QWidget* target, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode()
                                                                  : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}
