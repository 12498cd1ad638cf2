#include "pages/FormGps.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "device/FirmwareGate.h"
#include "pages/ControlKinds.h"
#include "pages/Dialogs.h"
#include "pages/IniFile.h"
#include "pages/PageHost.h"
#include "session/Controller.h"
#include "session/Targets.h"
#include "ui_FormGps.h"

namespace {

QString DialogCaption() {
    return TformGPS::tr("Выбрать файл");
}
QString TextFilter() {
    return TformGPS::tr("TXT (*.txt)");
}

}  // namespace

TformGPS::TformGPS(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formGPS>()) {
    ui_->setupUi(this);
    for (QPushButton* pick : {ui_->RzBitBtn1, ui_->RzBitBtn2})
        pick->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    OnPress(ui_->RzBitBtn1, this, [this] { ChooseFile(ui_->etSave, true); });
    OnPress(ui_->RzBitBtn2, this, [this] { ChooseFile(ui_->etLoad, false); });
    OnPress(ui_->btnSaveAlEp, this, [this] { Post(cmdReadAlmanac); });
    OnPress(ui_->btnLoadAlEp, this, [this] { Post(cmdLoadAlmanac); });
}

TformGPS::~TformGPS() = default;

void TformGPS::SetupForUnit(const TController& controller) {
    // The switch lives only in current.ini; without one it is off.
    QString allowed = QStringLiteral("0");
    if (Host() && !Host()->CurrentIniPath().isEmpty()) {
        const TIniFile ini(Host()->CurrentIniPath());
        allowed = ini.ReadString(QStringLiteral("GPSfix"), QStringLiteral("SL_AlEh"), allowed);
    }
    const bool wasInTree = inTree_;
    inTree_ = controller.NewerThan(DevGate::GpsPage) && allowed == QLatin1String("1");
    if (wasInTree && !inTree_ && Host()) {
        if (TformIncl* phones = Host()->Page(QString::fromLatin1(t3target::PagePhones)))
            phones->BringToFront();
    }
}

QString TformGPS::StartFolder(const QLineEdit* edit) const {
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    const QString text = edit->text().trimmed();
    if (!text.isEmpty()) {
        const QFileInfo file(text);
        if (file.absoluteDir().exists())
            return file.absolutePath();
    }
    return QDir::homePath();
}

void TformGPS::ChooseFile(QLineEdit* edit, bool forSaving) {
    if (!Host())
        return;
    const QString folder = StartFolder(edit);
    const QString path =
        forSaving ? Host()->Dialogs().SaveFileName(this, DialogCaption(), folder, TextFilter(),
                                                   QStringLiteral("txt"))
                  : Host()->Dialogs().OpenFileName(this, DialogCaption(), folder, TextFilter());
    // A cancelled dialog leaves the field as it was.
    if (path.isEmpty())
        return;
    edit->setText(path);
    lastFolder_ = QFileInfo(path).absolutePath();
}

void TformGPS::Post(std::uint8_t code) {
    if (Host() && Host()->SessionRunning())
        Host()->PostCommand(code);
}

void TformGPS::Retranslate() {
    ui_->retranslateUi(this);
}
