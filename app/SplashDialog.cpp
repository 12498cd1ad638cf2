// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/SessionTexts.h"

TdlgSplash::TdlgSplash(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgSplash"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setProperty("kind", QStringLiteral("panel"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel1->setAlignment(Qt::AlignCenter);

    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setProperty("kind", QStringLiteral("panel"));
    Panel2->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setMinimumWidth(360);
    // Room for about two lines of text, so that a status that wraps need not change the height of
    // the dialog. The height is measured before the bold font is set.
    Panel2->setMinimumHeight(Panel2->fontMetrics().height() * 2);
    QFont bold = Panel2->font();
    bold.setBold(true);
    Panel2->setFont(bold);
    Panel2->setWordWrap(true);

    // Connecting takes seconds (the modem, the network, the dial): show that
    // something is going on.
    busy_ = new QProgressBar(this);
    // An equal minimum and maximum of zero makes Qt show a moving busy indicator instead of a
    // percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setMaximumHeight(8);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setVisible(false);
    // Without this the button could become the dialog's default on focus; Enter is meant to go to
    // CancelBtn.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setDefault(true);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(busy_);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size hint: the user cannot resize it, and it follows the
    // contents when they change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RetranslateUi();
}

// Panel2 is left out because its text is progress written from outside this class; a language
// change must not overwrite it with a fixed text.
void TdlgSplash::RetranslateUi() {
    setWindowTitle(tr("Подключение"));
    Panel1->setText(tr("Состояние подключения"));
    Button1->setText(tr("ОК"));
    CancelBtn->setText(tr("Отмена"));
}

void TdlgSplash::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}

void TdlgSplash::Reset() {
    // Done along with the clearing, so that the label keeps neither the text nor the source that
    // t3text holds for it.
    t3text::ForgetSource(Panel2);
    Panel2->clear();
}

QString TdlgSplash::StatusText() const {
    return Panel2->text();
}
