// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The session log: its entries shown in the language in force and kept as
// they came, saved to a file, and copied from with Ctrl+C.

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "app/MainWindowShared.h"
#include "link/AtomicFile.h"
#include "link/Cp1251.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/SessionTexts.h"

using t3mainwindow::AppCaption;

namespace {

// The lines of the log whose shown text is a translation: the entry as it
// came, for the saved log, on the first of its lines.
class TLogSource : public QTextBlockUserData {
  public:
    TLogSource(QString source, int lines) : Source(std::move(source)), Lines(lines) {}
    const QString Source;
    const int Lines;
};

}  // namespace

void TformMain::AppendLog(const QString& text) {
    const QString shown = t3text::ShownLogEntry(text);
    memo_->appendPlainText(shown);
    ShowIfFailure(text);
    if (shown == text && !t3text::IsKnownLogEntry(text))
        return;
    const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
    QTextBlock first = memo_->document()->lastBlock();
    for (int i = 1; i < lines && first.previous().isValid(); ++i)
        first = first.previous();
    first.setUserData(new TLogSource(text, lines));
}

void TformMain::ShowIfFailure(const QString& source) {
    // A failure is seen without reading the log, and after its box is gone.
    if (!t3text::IsFailureLogEntry(source))
        return;
    const QString shown = t3text::ShownLogEntry(source);
    SetPanelText(PanelCount - 1, shown.section(QLatin1Char('\n'), 0, 0).trimmed());
    panels_.back()->setToolTip(shown);
}

void TformMain::RetranslateLog() {
    QTextDocument* doc = memo_->document();
    for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
        const auto* kept = dynamic_cast<const TLogSource*>(b.userData());
        if (!kept)
            continue;
        const QString source = kept->Source;
        QTextBlock last = b;
        for (int i = 1; i < kept->Lines && last.next().isValid(); ++i)
            last = last.next();
        const QString shown = t3text::ShownLogEntry(source);
        QTextCursor cursor(doc);
        cursor.setPosition(b.position());
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        const int first = b.blockNumber();
        cursor.insertText(shown);
        QTextBlock start = doc->findBlockByNumber(first);
        const int lines = static_cast<int>(shown.count(QLatin1Char('\n'))) + 1;
        start.setUserData(new TLogSource(source, lines));
        b = start;
        for (int i = 1; i < lines && b.next().isValid(); ++i)
            b = b.next();
    }
}

QString TformMain::LogText() const {
    QStringList lines;
    for (QTextBlock b = memo_->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (const auto* kept = dynamic_cast<const TLogSource*>(b.userData())) {
            lines << kept->Source;
            for (int i = 1; i < kept->Lines && b.next().isValid(); ++i)
                b = b.next();
            continue;
        }
        lines << b.text();
    }
    // An empty memo has one empty block.
    if (lines.size() == 1 && lines.front().isEmpty())
        return {};
    return lines.join(QLatin1Char('\n'));
}

void TformMain::ClearLog() {
    memo_->clear();
}

void TformMain::SaveLog() {
    const QString path =
        dialogs_.SaveFileName(this, tr("Сохранить журнал"), LastFolder(QStringLiteral("Log")),
                              tr("Text Files (*.txt)"), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    RememberFolder(QStringLiteral("Log"), path);
    QString text = LogText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    const std::string bytes = Utf8ToCp1251(text.toStdString());
    std::string error;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes, error))
        dialogs_.Error(this, t3text::Shown(error), AppCaption);
}

bool TformMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && memo_->textCursor().hasSelection()) {
            if (event->type() == QEvent::KeyPress)
                memo_->copy();
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TformMain::LogLine(const QString& text) {
    // Through the queue, so it stays in order with what the worker logged.
    // The window's own lines are Russian like the engine's: the log shows
    // them translated and saves them as they are (ui/SessionTexts.cpp).
    queue_->PutMemo(t3target::Log, text.toStdString(), true, true);
}
