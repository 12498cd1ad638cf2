#include "app/AboutDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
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
    const QString exe = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {exe + QStringLiteral("/../share/doc/t3config/README.md"),
          QStringLiteral(T3_SOURCE_DIR "/README.md")}) {
        if (QFileInfo::exists(candidate)) return QDir::cleanPath(candidate);
    }
    return {};
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(t3icons::Unit(128));
    picture->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(
        QStringLiteral("<b>T3config</b> %1<br>Программа настройки Tarvik-3")
            .arg(QCoreApplication::applicationVersion()),
        this);
    title->setAlignment(Qt::AlignCenter);

    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("lbLink"));
    link->setAlignment(Qt::AlignCenter);
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    const QString manual = ManualPath();
    if (!manual.isEmpty())
        link->setText(QStringLiteral("<a href=\"%1\">Руководство пользователя</a>")
                          .arg(QUrl::fromLocalFile(manual).toString()));

    QString about = QStringLiteral(
        "Настройка, обслуживание и перепрошивка блоков Tarvik-3<br>"
        "через кабель или GSM-модем (CSD).");
    if (TFirmwareImages::BuiltinIsStandIn())
        about += QStringLiteral(
            "<br>Встроенный образ прошивки — заменитель для проверки<br>"
            "программы, а не прошивка производителя.");
    auto* contact = new QLabel(about, this);
    contact->setObjectName(QStringLiteral("lbContact"));
    contact->setAlignment(Qt::AlignCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addWidget(link);
    layout->addWidget(contact);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
