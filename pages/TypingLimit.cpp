// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/TypingLimit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Lets through, trims or swallows key presses so that a user cannot type or paste a line edit past
// its limit. The filter is installed on the edit and is also its child object, so it lives as long
// as the edit does. Text set by the program comes without a key press and so passes untouched.
class TTypingLimit : public QObject {
  public:
    TTypingLimit(QLineEdit* edit, int maxChars) : QObject(edit), edit_(edit), max_(maxChars) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Typing and pasting replace the selection, so only the rest counts: 8 characters with 3
        // selected keep 5, which leaves room for 5 under a limit of 10.
        const qsizetype kept = edit_->text().size() - edit_->selectedText().size();
        if (key->matches(QKeySequence::Paste)) {
            QString clip = QGuiApplication::clipboard()->text();
            clip.remove(QLatin1Char('\r'));
            clip.remove(QLatin1Char('\n'));
            if (kept + clip.size() <= max_)
                return false;
            const qsizetype room = max_ - kept;
            if (room > 0)
                edit_->insert(clip.left(room));
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.front().isPrint())
            return false;  // backspace, enter, ...
        // With a limit of 5 and 8 characters, 2 of them selected, one typed letter makes 7 and is
        // let through; with nothing selected it makes 9 and is swallowed.
        const qsizetype after = kept + text.size();
        // A text longer than the limit may still be shortened by typing over it.
        return after > max_ && after > edit_->text().size();
    }

  private:
    QLineEdit* edit_;
    int max_;
};

}  // namespace

void LimitTyping(QLineEdit* edit, int maxChars) {
    edit->installEventFilter(new TTypingLimit(edit, maxChars));
}

void LimitTypingByProperty(QWidget* form) {
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        bool ok = false;
        const int limit = edit->property("typingLimit").toInt(&ok);
        // An edit without the property fails the conversion; zero or less also means no limit.
        if (ok && limit > 0)
            LimitTyping(edit, limit);
    }
}
