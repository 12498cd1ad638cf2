#include "pages/HistoryDownloadDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TdlgHistoryDownload::TdlgHistoryDownload(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgHistoryDownload"));
    setWindowTitle(QStringLiteral("Скачивание истории"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Скачивается вся история устройства"));
    heading->setObjectName(QStringLiteral("lbHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    layout->addWidget(bar_);

    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("lbProgress"));
    text_->setWordWrap(true);
    layout->addWidget(text_);

    auto* buttons = new QDialogButtonBox;
    cancel_ = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setToolTip(
        QStringLiteral("Прервать скачивание; прочитанное сохранится, и "
                       "следующее скачивание продолжит с этого места"));
    connect(cancel_, &QPushButton::clicked, this, &TdlgHistoryDownload::AskCancel);
    layout->addWidget(buttons);

    watch_ = new QTimer(this);
    watch_->setInterval(250);
    connect(watch_, &QTimer::timeout, this, [this] {
        if (isVisible() && sessionRunning_ && !sessionRunning_())
            accept();
    });
    connect(this, &QDialog::finished, watch_, &QTimer::stop);
}

void TdlgHistoryDownload::Begin(const QString& text, std::function<void()> cancel,
                                std::function<bool()> sessionRunning) {
    onCancel_ = std::move(cancel);
    sessionRunning_ = std::move(sessionRunning);
    cancelAsked_ = false;
    bar_->setValue(0);
    text_->setText(text);
    cancel_->setEnabled(true);
    cancel_->setText(QStringLiteral("Отмена"));
    watch_->start();
}

QString TdlgHistoryDownload::Text() const {
    return text_->text();
}

int TdlgHistoryDownload::Percent() const {
    return bar_->value();
}

void TdlgHistoryDownload::reject() {
    AskCancel();
}

void TdlgHistoryDownload::AskCancel() {
    if (cancelAsked_)
        return;
    cancelAsked_ = true;
    cancel_->setEnabled(false);
    cancel_->setText(QStringLiteral("Прерывается…"));
    if (onCancel_)
        onCancel_();
    // Without a session nobody would send "Close".
    if (sessionRunning_ && !sessionRunning_())
        accept();
}
