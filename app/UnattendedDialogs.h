// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Dialogs.h"

// The boxes of a run nobody watches (a screenshot run): every box is
// answered by its default button at once and its text goes to standard
// error; file dialogs are cancelled; of the program's own dialogs only the
// connection's progress dialog runs (its worker closes it), every other one
// is cancelled.
class TUnattendedDialogs : public TDialogs {
  public:
    void Message(QWidget* parent, const QString& text, const QString& caption) override;
    void Warning(QWidget* parent, const QString& text, const QString& caption) override;
    void Error(QWidget* parent, const QString& text, const QString& caption) override;
    TButton Question(QWidget* parent, const QString& text, const QString& caption, int buttons,
                     int defaultButton = 0) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, const QString& defaultSuffix,
                         QString* selectedFilter) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, QString* selectedFilter) override;
    int Exec(QDialog& dialog) override;

    // The answer an unattended box gives: its default, else the toolkit's
    // (the accepting button: Yes, else OK), else the first offered.
    static TButton DefaultAnswer(int buttons, int defaultButton);
};
