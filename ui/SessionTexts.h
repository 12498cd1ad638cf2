// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QObject;
class QWidget;

// The texts that reach the window as data: status lines, messages and log
// entries the session engine posts through the output queue, and the texts
// of the Qt-free layers (device, export, firmware core) that the window
// shows. They are Russian and stay so in the engine, in the saved log and in
// every file; the window translates them where it shows them, through the
// translation context "SessionText" (ui/SessionTexts.cpp holds the table).
//
// A text is known when it equals an entry of the table, or fits an entry
// with placeholders (%1, %2 ...: "Набор номера: %1"); what fills a
// placeholder is translated the same way (an error inside an error, a list
// of known items, a duration such as "1 мин 5 сек"). Anything else, the
// lines of the exchanges among them, is shown as it came.
namespace t3text {

// The translation context of the table.
inline constexpr const char* Context = "SessionText";

// `source` in the language of the interface.
QString Shown(const QString& source);
QString Shown(const std::string& source);
QString Shown(const char* source);  // UTF-8

// An entry of the session log: its time stamp ("31.12.2024 23:59:59 ", as
// the queue writes it) kept, the rest translated; an exchange with the unit
// ("#Modem<-: ", "@Modem->: ") shown on one line.
QString ShownLogEntry(const QString& source);
// Whether the table knows the entry (its time stamp aside).
bool IsKnownLogEntry(const QString& source);
// Whether the entry reports a failure (a session ended, an exchange or a
// file that did not come off); a message without a time stamp too.
bool IsFailureLogEntry(const QString& source);
// The entries of the table that report a failure (for tests).
QStringList FailureTexts();

// Every source text of the table, in its order (for tests).
QStringList TableTexts();

// Whether the table knows `text` (it would be translated).
bool IsKnown(const QString& text);

// A label's, button's or panel's text that came as data: a known text
// through ShowSource, anything else (a value) as it stands.
void ShowText(QObject* control, const QString& text);

// A label's, button's or panel's text that came as data: shows it
// translated and keeps the source, so that a change of language shows it
// anew (RetranslateShown). `control` is a QLabel or a QAbstractButton.
void ShowSource(QObject* control, const QString& source);
// Forgets a kept source (the control now shows a value of its own).
void ForgetSource(QObject* control);
// The source kept by ShowSource; the control's text when none is kept.
QString SourceOf(const QObject* control);
// Shows every kept source under `root` (and `root` itself) in the language
// now in force.
void RetranslateShown(QWidget* root);

}  // namespace t3text
