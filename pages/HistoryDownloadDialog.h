// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress of a whole-history download (component name
// `dlgHistoryDownload`). The session fills `ProgressBar1` (percent) and
// `lbProgress` (records read, time left) through the output queue and
// sends "Close" when the download command has ended, which accepts the
// dialog. Cancel, Escape and the window's close button only ask for the
// download to end (`cancel`) and wait for that "Close"; the dialog also
// closes by itself once the session is gone (`sessionRunning`), so it
// never waits for a worker that no longer exists.
class TdlgHistoryDownload : public QDialog {
    Q_OBJECT

  public:
    explicit TdlgHistoryDownload(QWidget* parent = nullptr);

    // Before each run: the bar at 0, the first text, Cancel offered again.
    void Begin(const QString& text, std::function<void()> cancel,
               std::function<bool()> sessionRunning);
    bool CancelAsked() const { return cancelAsked_; }
    QString Text() const;
    int Percent() const;
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void AskCancel();
    void RetranslateUi();

    QLabel* heading_ = nullptr;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* watch_ = nullptr;
    std::function<void()> onCancel_;
    std::function<bool()> sessionRunning_;
    bool cancelAsked_ = false;
};
