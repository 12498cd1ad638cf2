// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The connection progress dialog, shown modal while the worker connects.
// The sequence writes its progress into Panel2 and closes the dialog with
// OK by pressing the hidden Button1; "Отмена" (or Escape) cancels.
class TdlgSplash : public QDialog {
    Q_OBJECT

  public:
    explicit TdlgSplash(QWidget* parent = nullptr);

    // Back to the state of a new attempt: empty status line.
    void Reset();
    QString StatusText() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void RetranslateUi();

    QLabel* Panel1;
    QLabel* Panel2;
    QProgressBar* busy_;
    QPushButton* Button1;
    QPushButton* CancelBtn;
};
