// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormGps.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTimeZone>
#include <QTimer>
#include <ctime>

#include "device/AlmanacInfo.h"
#include "device/FirmwareGate.h"
#include "pages/ControlKinds.h"
#include "pages/PageHost.h"
#include "session/Controller.h"
#include "session/Targets.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui_FormGps.h"

namespace {

// Picks almanac files, describes the one chosen for loading and posts the save and load commands
// to the unit. Typing in etLoad starts a short timer and ShowAlmanacInfo reads the file when it
// runs out, while a file picked in the dialog is judged at once. Post is the common gate for both
// commands: it needs a running session and, for a load, the consent that ConfirmLoad obtains.
// SetupForUnit decides whether the page appears in the tree.
QString DialogCaption() {
    return TformGPS::tr("Выбрать файл");
}
QString TextFilter() {
    return TformGPS::tr("TXT (*.txt)");
}

QString UtcDate(std::int64_t utc) {
    return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc())
               .toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
           QStringLiteral(" UTC");
}

std::int64_t Today() {
    return static_cast<std::int64_t>(std::time(nullptr));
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
    infoTimer_ = new QTimer(this);
    // Each keystroke restarts the single shot, so the file is read once, 300 ms after the last
    // change, not at every letter of the path.
    infoTimer_->setSingleShot(true);
    infoTimer_->setInterval(300);
    connect(infoTimer_, &QTimer::timeout, this, &TformGPS::ShowAlmanacInfo);
    connect(ui_->etLoad, &QLineEdit::textChanged, infoTimer_, qOverload<>(&QTimer::start));
    // The field's initial text is judged at once, which also hides either label that has nothing
    // to show.
    ShowAlmanacInfo();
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
    // The front changes hands only when the page has just left the tree; a unit that did not offer
    // it before leaves the user's current page alone.
    if (wasInTree && !inTree_ && Host()) {
        if (TformIncl* phones = Host()->Page(QString::fromLatin1(t3target::PagePhones)))
            phones->BringToFront();
    }
}

// Both file fields share the last folder, so a file picked for saving also sets where the load
// dialog opens.
QString TformGPS::StartFolder(const QLineEdit* edit) const {
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    const QString text = edit->text().trimmed();
    if (!text.isEmpty()) {
        const QFileInfo file(text);
        // Only the folder has to exist: a field naming a file not yet written still opens the
        // dialog where it would go.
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
    if (edit == ui_->etLoad) {
        // setText has just started the timer if the text changed. Stopping it avoids a second read
        // of the same file 300 ms later.
        infoTimer_->stop();
        ShowAlmanacInfo();
    }
}

void TformGPS::Post(std::uint8_t code) {
    if (!Host() || !Host()->SessionRunning())
        return;
    // ConfirmLoad uses Host() without a check, so it must come after the test above.
    if (code == cmdLoadAlmanac && !ConfirmLoad())
        return;
    Host()->PostCommand(code);
}

// Gathers neutral lines and warnings in two lists, one for each label. An empty path leaves both
// empty, and an unreadable file yields just the warning with its reason.
void TformGPS::ShowAlmanacInfo() {
    const QString path = ui_->etLoad->text().trimmed();
    QStringList info, warnings;
    TAlmanacInfo a;
    std::string error;
    if (path.isEmpty()) {
        // Nothing chosen: nothing to say.
    } else if (!ReadAlmanacInfo(path.toStdString(), Today(), a, error)) {
        warnings << tr("Файл не читается: %1").arg(QString::fromStdString(error));
    } else {
        if (a.savedKnown)
            info << tr("Сохранён: %1").arg(UtcDate(a.savedUtc));
        if (a.HasAlmanac()) {
            info << tr("Альманах: неделя %1, опорное время %2 (%3 с от начала недели), "
                       "возраст %4 дн.")
                        .arg(a.almanacWeek)
                        .arg(UtcDate(a.almanacUtc))
                        .arg(a.almanacTimeOfWeek)
                        .arg(a.AlmanacAgeDays());
            info << tr("Спутников: %1, исправных: %2").arg(a.satellites).arg(a.healthy);
        } else {
            warnings << tr("Альманаха в файле нет");
        }
        // Hours while it may still be of use, days when long past.
        const int hours = a.EphemerisAgeHours();
        if (!a.HasEphemeris())
            info << tr("Эфемерид нет");
        else if (hours < 48)
            info << tr("Эфемериды: %1 спутников, возраст %2 ч")
                        .arg(a.ephemerisSatellites)
                        .arg(hours);
        else
            info << tr("Эфемериды: %1 спутников, возраст %2 дн.")
                        .arg(a.ephemerisSatellites)
                        .arg(hours / 24);
        if (a.Stale())
            warnings << tr("Альманах устарел (%1 дней)").arg(a.AlmanacAgeDays());
        // Without an almanac the satellite count has no meaning, and its absence has already been
        // reported above.
        if (a.HasAlmanac() && a.FewHealthy())
            warnings << tr("Исправных спутников %1, меньше %2: приёмник будет искать спутники "
                           "дольше")
                            .arg(a.healthy)
                            .arg(TAlmanacInfo::kHealthyNeeded);
    }
    ui_->lbAlmanacInfo->setText(info.join(QLatin1Char('\n')));
    // An empty label is hidden so that it takes no room in the layout.
    ui_->lbAlmanacInfo->setVisible(!info.isEmpty());
    ui_->lbAlmanacWarning->setText(warnings.join(QLatin1Char('\n')));
    ui_->lbAlmanacWarning->setVisible(!warnings.isEmpty());
}

bool TformGPS::ConfirmLoad() {
    TAlmanacInfo a;
    // The file is read again rather than taken from the labels, which may lag behind the typed
    // path by the timer's 300 ms.
    std::string error;
    // A file that does not read is refused by the load itself, with its reason.
    if (!ReadAlmanacInfo(ui_->etLoad->text().trimmed().toStdString(), Today(), a, error))
        return true;
    TDialogs& dialogs = Host()->Dialogs();
    // Only this question can stop the load. The warning about healthy satellites below informs the
    // user and the load goes on.
    if (a.Stale() &&
        dialogs.Question(this, tr("Альманах устарел (%1 дней). Загрузить?").arg(a.AlmanacAgeDays()),
                         tr("Подтверждение"), TDialogs::Yes | TDialogs::No) != TDialogs::Yes)
        return false;
    if (a.HasAlmanac() && a.FewHealthy())
        dialogs.Warning(this,
                        tr("В альманахе %1 исправных спутников, меньше %2: приёмник будет искать "
                           "спутники дольше.")
                            .arg(a.healthy)
                            .arg(TAlmanacInfo::kHealthyNeeded),
                        tr("Предупреждение"));
    return true;
}

void TformGPS::Retranslate() {
    ui_->retranslateUi(this);
    // The information lines are composed text that retranslateUi cannot rebuild, so the file is
    // read and described again.
    ShowAlmanacInfo();
}
