// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Key filters that pages attach to edits. A filtered key is swallowed (nothing
// is typed); a key that passes is not changed. Backspace and the keys that
// move or edit without typing a character always pass.
class TInputController : public QObject {
    Q_OBJECT

  public:
    enum TFilter { DigitKeys, HexKeys };

    // Backspace and "0" to "9".
    static void DigitKeyFilter(QWidget* edit);
    // Backspace, "0" to "9", "A" to "F" and "a" to "f".
    static void HexKeyFilter(QWidget* edit);

    // Whether a typed character passes the filter.
    static bool Passes(TFilter filter, QChar c);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit TInputController(TFilter filter, QObject* parent) : QObject(parent), filter_(filter) {}
    TFilter filter_;
};
