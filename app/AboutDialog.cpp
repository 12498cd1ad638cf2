// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Icons.h"
#include "firmware/FirmwareImages.h"

namespace {

// The manual: the README installed with the program, else the one of the
// source tree the program was built from.
QString ManualPath() {
    // From /usr/bin the first candidate is /usr/bin/../share/doc/t3config/README.md, which
    // cleanPath turns into /usr/share/doc/t3config/README.md.
    const QString exe = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {exe + QStringLiteral("/../share/doc/t3config/README.md"),
                                     QStringLiteral(T3_SOURCE_DIR "/README.md")}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

}  // namespace

// Creates the labels without text and leaves the wording to RetranslateUi, so construction and a
// language change share one code path. The widgets have the dialog as parent and are deleted with
// it.
TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(t3icons::Unit(128));
    picture->setAlignment(Qt::AlignCenter);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbTitle"));
    title_->setAlignment(Qt::AlignCenter);

    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("lbLink"));
    link_->setAlignment(Qt::AlignCenter);
    // The label opens the manual's file URL through the desktop itself, so no slot is connected to
    // linkActivated.
    link_->setOpenExternalLinks(true);
    link_->setTextInteractionFlags(Qt::TextBrowserInteraction);

    contact_ = new QLabel(this);
    contact_->setObjectName(QStringLiteral("lbContact"));
    contact_->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(title_);
    layout->addWidget(link_);
    layout->addWidget(contact_);
    layout->addWidget(buttons);
    // Ties the window to the layout's size hint: it follows the texts when a translation is longer
    // or shorter, and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes last because it writes to title_, link_ and contact_, which are null until created
    // above.
    RetranslateUi();
}

void TFormAbout::RetranslateUi() {
    setWindowTitle(tr("О программе"));
    title_->setText(tr("<b>T3config</b> %1<br>Программа настройки Tarvik-3")
                        .arg(QCoreApplication::applicationVersion()));
    const QString manual = ManualPath();
    // Without a manual the link label keeps the text it has, which is empty after construction.
    if (!manual.isEmpty())
        link_->setText(tr("<a href=\"%1\">Руководство пользователя</a>")
                           .arg(QUrl::fromLocalFile(manual).toString()));
    QString about =
        tr("Настройка, обслуживание и перепрошивка блоков Tarvik-3<br>"
           "через кабель или GSM-модем (CSD).");
    if (TFirmwareImages::BuiltinIsStandIn())
        about +=
            tr("<br>Встроенный образ прошивки — заменитель для проверки<br>"
               "программы, а не прошивка производителя.");
    contact_->setText(about);
}

// Qt sends LanguageChange when a translator is installed or removed; the texts are then replaced
// in place, and the base class still gets every event.
void TFormAbout::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(event);
}
