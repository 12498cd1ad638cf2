// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What widget tests share: waiting for a condition while the event loop
// runs, and dialogs that answer from a script instead of blocking.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QThread>
#include <deque>
#include <functional>
#include <map>
#include <ostream>

#include "ui/Dialogs.h"

// Runs the event loop until pred holds or timeoutMs passed; whether it held.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Answers every box at once and notes it: "message CAPTION: TEXT",
// "warning ...", "error ...", "question ...", "save CAPTION", "open CAPTION",
// "exec NAME". Questions take the next scripted answer (default Yes, or Ok
// where there is no Yes); file dialogs the next scripted path (default: none,
// as if cancelled). Exec runs the dialog for real unless a handler for its
// object name is set, which then decides its result.
class TScriptedDialogs : public TDialogs {
  public:
    void Message(QWidget*, const QString& text, const QString& caption) override {
        Note(QStringLiteral("message ") + caption + QStringLiteral(": ") + text);
        if (onMessage)
            onMessage(text);
    }
    void Warning(QWidget*, const QString& text, const QString& caption) override {
        Note(QStringLiteral("warning ") + caption + QStringLiteral(": ") + text);
    }
    void Error(QWidget*, const QString& text, const QString& caption) override {
        Note(QStringLiteral("error ") + caption + QStringLiteral(": ") + text);
    }
    TButton Question(QWidget*, const QString& text, const QString& caption, int buttons,
                     int defaultButton = 0) override {
        (void)defaultButton;
        Note(QStringLiteral("question ") + caption + QStringLiteral(": ") + text);
        if (!answers.empty()) {
            const TButton b = answers.front();
            answers.pop_front();
            return b;
        }
        return (buttons & Yes) ? Yes : Ok;
    }
    QString SaveFileName(QWidget*, const QString& caption, const QString& folder, const QString&,
                         const QString&, QString* selectedFilter) override {
        Note(QStringLiteral("save ") + caption);
        lastFolder = folder;
        return NextPath(selectedFilter);
    }
    QString OpenFileName(QWidget*, const QString& caption, const QString& folder, const QString&,
                         QString* selectedFilter) override {
        Note(QStringLiteral("open ") + caption);
        lastFolder = folder;
        return NextPath(selectedFilter);
    }
    int Exec(QDialog& dialog) override {
        Note(QStringLiteral("exec ") + dialog.objectName());
        auto it = execHandlers.find(dialog.objectName());
        if (it != execHandlers.end())
            return it->second(dialog);
        return dialog.exec();
    }

    QStringList notes;
    std::deque<TButton> answers;
    std::deque<QString> paths;    // file dialog answers
    std::deque<QString> filters;  // the filter each file dialog answer chose
    QString lastFolder;
    std::map<QString, std::function<int(QDialog&)>> execHandlers;
    // Runs while a message box would be on the screen (what happens before
    // the user has read it).
    std::function<void(const QString&)> onMessage;

    QStringList Take() {
        QStringList out = notes;
        notes.clear();
        return out;
    }

  private:
    void Note(const QString& s) { notes << s; }
    QString NextPath(QString* selectedFilter) {
        if (!filters.empty()) {
            if (selectedFilter)
                *selectedFilter = filters.front();
            filters.pop_front();
        }
        if (paths.empty())
            return {};
        QString p = paths.front();
        paths.pop_front();
        return p;
    }
};

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
