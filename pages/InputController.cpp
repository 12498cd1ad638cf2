// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/InputController.h"

#include <QKeyEvent>
#include <QWidget>

// Limits what can be typed into an edit to digits or hex digits by swallowing key presses. Each
// static method installs a new filter object with the edit as parent, so the edit owns it and both
// go together. eventFilter then asks Passes about the key's characters; returning true ends the
// event there, false lets the edit have it.
void TInputController::DigitKeyFilter(QWidget* edit) {
    edit->installEventFilter(new TInputController(DigitKeys, edit));
}

void TInputController::HexKeyFilter(QWidget* edit) {
    edit->installEventFilter(new TInputController(HexKeys, edit));
}

bool TInputController::Passes(TFilter filter, QChar c) {
    if (c == QChar(8))
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (filter == HexKeys)
        return (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    return false;
}

bool TInputController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing (arrows, Delete, shortcuts with Ctrl) are not
    // characters and pass; pasting is left to the edit's own validation.
    if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ||
        key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete)
        return false;
    // One character outside the set swallows the whole key press: with DigitKeys, the text "1a"
    // types nothing, not "1".
    for (QChar c : text)
        if (!Passes(filter_, c))
            return true;
    return false;
}
