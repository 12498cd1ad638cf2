// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// t3config's command line.
struct TAppOptions {
    QString port;   // --port DEV: pre-fills the connection dialog
    QString phone;  // --phone N
    bool hasPhone = false;
    bool connect = false;  // --connect: connect at once, without the dialog
    QString screenshot;    // --screenshot FILE.png: render, save, exit
    QString page;          // --page NAME: the page to show
    QString lang;          // --lang ru|en: the interface's language for this run
    QString settingsFile;  // FILE.ini: loaded into the pages at start
    // How many of the arguments, the program's name first, QApplication may
    // see: those before the "--" that ends the options, so that a file
    // named -reverse after it is not taken for Qt's option.
    int qtArgumentCount = 0;
    bool help = false;
    bool version = false;
    QString error;  // set when the command line is wrong: one line, no help
};

// `args` as main() has them, the program's name first. Qt's own options
// (-platform, -style, -session...) are let through for QApplication.
TAppOptions ParseAppCommandLine(const QStringList& args);
QString AppUsage();
