// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;
class QLineEdit;

// A small button beside a password edit that shows its text while the
// button is held down (by the mouse or the space key) and hides it again
// when released.
void AttachRevealButton(QAbstractButton* button, QLineEdit* edit);
// The button's tooltip in the language in force.
void RetranslateRevealButton(QAbstractButton* button);
