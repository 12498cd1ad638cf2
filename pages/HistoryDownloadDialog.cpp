// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/HistoryDownloadDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/SessionTexts.h"

// Shows how far a download has come and stays open until the work has really ended. Begin prepares
// each run: it stores the two callbacks, resets the controls and starts a timer that polls the
// session. The Cancel button and reject() both lead to AskCancel, which passes the request on once
// and leaves the dialog waiting. Closing goes through accept(), called here when the session is
// found to be gone.
TdlgHistoryDownload::TdlgHistoryDownload(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgHistoryDownload"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The dialog keeps its size and its button its place whatever the
    // progress line says: the line has room for two lines of text, the
    // button for either of its captions.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    heading_ = new QLabel;
    heading_->setObjectName(QStringLiteral("lbHeading"));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    layout->addWidget(heading_);

    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    layout->addWidget(bar_);

    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("lbProgress"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Width and height are fixed from font metrics: with a line spacing of 16 pixels the label is
    // 36 high.
    text_->setFixedSize(bar_->minimumWidth(), text_->fontMetrics().lineSpacing() * 2 + 4);
    layout->addWidget(text_);

    auto* buttons = new QDialogButtonBox;
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel_, &QPushButton::clicked, this, &TdlgHistoryDownload::AskCancel);
    layout->addWidget(buttons);

    watch_ = new QTimer(this);
    watch_->setInterval(250);
    // Without a session callback, or while the dialog is hidden, a tick does nothing.
    connect(watch_, &QTimer::timeout, this, [this] {
        if (isVisible() && sessionRunning_ && !sessionRunning_())
            accept();
    });
    // Any way of finishing stops the polling; the next Begin starts it again.
    connect(this, &QDialog::finished, watch_, &QTimer::stop);
    RetranslateUi();
}

void TdlgHistoryDownload::RetranslateUi() {
    setWindowTitle(tr("Скачивание истории"));
    heading_->setText(tr("Скачивается вся история устройства"));
    // The caption depends on cancelAsked_, so a language change during a pending cancel keeps the
    // waiting text.
    cancel_->setText(cancelAsked_ ? tr("Прерывается…") : tr("Отмена"));
    const QFontMetrics fm = cancel_->fontMetrics();
    const int caption =
        std::max(fm.horizontalAdvance(tr("Прерывается…")), fm.horizontalAdvance(tr("Отмена")));
    // Sized for the longer caption: widths of 70 and 45 with an average character of 7 give 98.
    cancel_->setMinimumWidth(caption + fm.averageCharWidth() * 4);
    cancel_->setToolTip(
        tr("Прервать скачивание; прочитанное сохранится, и "
           "следующее скачивание продолжит с этого места"));
}

void TdlgHistoryDownload::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}

void TdlgHistoryDownload::Begin(const QString& text, std::function<void()> cancel,
                                std::function<bool()> sessionRunning) {
    onCancel_ = std::move(cancel);
    sessionRunning_ = std::move(sessionRunning);
    // Left set from an earlier run, this flag would make AskCancel return at once.
    cancelAsked_ = false;
    bar_->setValue(0);
    t3text::ForgetSource(text_);
    text_->setText(text);
    cancel_->setEnabled(true);
    cancel_->setText(tr("Отмена"));
    watch_->start();
}

QString TdlgHistoryDownload::Text() const {
    return text_->text();
}

int TdlgHistoryDownload::Percent() const {
    return bar_->value();
}

// QDialog sends Escape and the window's close button here. The base version is not called, as it
// would close the dialog while the download still runs.
void TdlgHistoryDownload::reject() {
    AskCancel();
}

void TdlgHistoryDownload::AskCancel() {
    if (cancelAsked_)
        return;
    // Set before the callback runs, so a repeated request, even from within it, returns early.
    cancelAsked_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(tr("Прерывается…"));
    if (onCancel_)
        onCancel_();
    // Without a session nobody would send "Close".
    if (sessionRunning_ && !sessionRunning_())
        accept();
}
