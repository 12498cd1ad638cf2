// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QWidget;

// A limit on what the user types into an edit. Unlike QLineEdit's maximum
// length it never cuts a text the program sets: a value read from the unit
// or a settings file is shown and written back in full, and only typing or
// pasting more is refused. A paste that does not fit is cut to the room left.
void LimitTyping(QLineEdit* edit, int maxChars);

// LimitTyping on every edit of a form whose dynamic property `typingLimit`
// (an integer in the .ui file) is set.
void LimitTypingByProperty(QWidget* form);
