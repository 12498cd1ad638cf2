// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConnectDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "link/Cp1251.h"
#include "link/PortNames.h"
#include "link/SerialPorts.h"
#include "sim/Replay.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"

namespace {

// Holds the user's choice of connection as a port text, a phone number and a wait flag, and moves
// it between the widgets and the settings. One free text in the port box stands for a serial
// device, the simulator or a replayed log; static helpers tell them apart by fixed wording, in the
// source language or the current one. SetPorts records whether real ports exist and LoadSettings
// relies on that, so the ports have to be listed before the settings are loaded. On OK the phone
// list is updated before the dialog accepts, and SaveSettings writes whatever the widgets hold
// when it is called.
const QString Section = QStringLiteral("Connect");
// The built-in simulated unit's entry; current.ini keeps it in this form
// whatever the language, so either language finds it there.
const char* const SimulatorSource = QT_TRANSLATE_NOOP("TdlgConnect", "Симулятор Tarvik-3");
// The same for a log replayed as the simulated unit, followed by the log's path.
const char* const ReplaySource = QT_TRANSLATE_NOOP("TdlgConnect", "Журнал как блок: ");

}  // namespace

// The signal goes out before the base call, so the directly connected slot has rebuilt the list by
// the time the popup is laid out. In the other order the user would see the previous list.
void TPortBox::showPopup() {
    emit AboutToShowPopup();
    QComboBox::showPopup();
}

QString TdlgConnect::SimulatorEntry() {
    return tr(SimulatorSource);
}

// The whole trimmed text has to match, in the source wording or in the current translation, so an
// entry saved under one language is still recognised under another.
bool TdlgConnect::IsSimulator(const QString& portText) {
    const QString text = portText.trimmed();
    return text == QString::fromUtf8(SimulatorSource) || text == SimulatorEntry();
}

QString TdlgConnect::ReplayEntry(const QString& logFile) {
    return tr(ReplaySource) + logFile;
}

// The prefix has to open the text, and what follows it is trimmed: "Журнал как блок: /tmp/a.txt"
// gives "/tmp/a.txt". A prefix with no path after it gives an empty result, which callers take as
// not being a replay entry.
QString TdlgConnect::ReplayFileOf(const QString& portText) {
    for (const QString& prefix : {QString::fromUtf8(ReplaySource), tr(ReplaySource)})
        if (portText.startsWith(prefix))
            return portText.mid(prefix.size()).trimmed();
    return {};
}

QString TdlgConnect::DeviceOf(const QString& portText) {
    return QString::fromStdString(DeviceOfPortText(portText.toStdString()));
}

TdlgConnect::TdlgConnect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgConnect"));
    setWindowTitle(tr("Подключение к Tarvik3"));
    setModal(true);

    ComPorts = new TPortBox(this);
    ComPorts->setObjectName(QStringLiteral("ComPorts"));
    ComPorts->setEditable(true);
    // Pressing Enter in the edit field does not add the typed text to the list; the list comes
    // from SetPorts alone.
    ComPorts->setInsertPolicy(QComboBox::NoInsert);
    ComPorts->setMinimumContentsLength(40);
    // The width follows the minimum of 40 characters, not the longest item, so a long port
    // description does not stretch the dialog.
    ComPorts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComPorts->setToolTip(
        tr("Последовательный порт: кабель устройства или GSM-модем. Можно ввести путь "
           "вручную, например /dev/pts/3"));
    connect(ComPorts, &TPortBox::AboutToShowPopup, this, &TdlgConnect::ComPortsDropDown);

    cbPhones = new QComboBox(this);
    cbPhones->setObjectName(QStringLiteral("cbPhones"));
    cbPhones->setEditable(true);
    // Typed numbers enter the list through OKBtnClick, not when Enter is pressed.
    cbPhones->setInsertPolicy(QComboBox::NoInsert);
    cbPhones->setMaxVisibleItems(10);
    cbPhones->setToolTip(
        tr("Номер, который набирает модем; пустой номер: прямое подключение кабелем"));

    cbRegWait = new QCheckBox(tr("Ждать регистрации в сети GSM?"), this);
    cbRegWait->setObjectName(QStringLiteral("cbRegWait"));
    cbRegWait->setLayoutDirection(Qt::RightToLeft);  // caption left of the box
    cbRegWait->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(tr("ОК"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    btnReplayLog = new QPushButton(tr("Открыть журнал как блок…"), this);
    btnReplayLog->setObjectName(QStringLiteral("btnReplayLog"));
    btnReplayLog->setToolTip(
        tr("Сохранённый журнал сеанса (или протокол t3sim) как симулятор блока: он отвечает "
           "так, как отвечал блок в журнале"));
    // OK goes to the dialog's own slot instead of straight to accept, because the phone list has
    // to take the number first. Cancel needs no such step and leaves the list as it was.
    connect(OKBtn, &QPushButton::clicked, this, &TdlgConnect::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReplayLog, &QPushButton::clicked, this, &TdlgConnect::ReplayLogClick);

    auto* form = new QFormLayout;
    auto* portLabel = new QLabel(tr("Com-&порт:"), this);
    portLabel->setBuddy(ComPorts);
    auto* phoneLabel = new QLabel(tr("&Номер телефона:"), this);
    phoneLabel->setBuddy(cbPhones);
    form->addRow(portLabel, ComPorts);
    form->addRow(phoneLabel, cbPhones);
    form->addRow(cbRegWait);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnReplayLog);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // The dialog is held at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TdlgConnect::EnumComPorts() {
    // The same list as `t3cli ports`: the device, its stable by-id name and
    // what it is, so that one cable of several can be told apart.
    QStringList ports;
    for (const TSerialPort& port : ListSerialPorts())
        ports << QString::fromStdString(PortListText(port));
    SetPorts(ports);
}

void TdlgConnect::SetPorts(const QStringList& ports) {
    std::vector<std::string> names;
    for (const QString& p : ports)
        names.push_back(p.toStdString());
    SortPortNames(names);  // the order the ports are found in
    QStringList shown;
    for (const auto& n : names)
        shown << QString::fromStdString(n);
    // The box itself is sorted alphabetically, letter case ignored.
    std::sort(shown.begin(), shown.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Taken before the simulator entry is added, so it speaks of the serial ports alone.
    // LoadSettings reads it to decide whether to fall back to the simulator.
    realPortsPresent_ = !shown.isEmpty();
    // Clearing and refilling an editable box changes its edit text. The text is kept here and put
    // back last, so a path typed by hand survives opening the list, even when it matches no entry.
    const QString text = ComPorts->currentText();
    ComPorts->clear();
    ComPorts->addItems(shown);
    ComPorts->addItem(SimulatorEntry());
    ComPorts->setEditText(text);
}

void TdlgConnect::ComPortsDropDown() {
    EnumComPorts();
}

void TdlgConnect::LoadSettings(const TIniFile& ini) {
    // The default is a single space, which trims to empty, so a missing key and a blank value are
    // treated alike below.
    QString port = ini.ReadString(Section, QStringLiteral("ComPort"), QStringLiteral(" "));
    // With no port chosen yet and no serial port present, the simulated unit
    // is the one thing that can answer; once a real port was used it is kept.
    if (port.trimmed().isEmpty() && !realPortsPresent_)
        port = SimulatorEntry();
    // A simulator or replay entry is rebuilt in the current language, whichever of the two
    // wordings was stored. Other port texts pass through unchanged.
    if (IsSimulator(port))
        port = SimulatorEntry();
    else if (const QString log = ReplayFileOf(port); !log.isEmpty())
        port = ReplayEntry(log);
    SetPortText(port);
    cbRegWait->setChecked(ini.ReadBool(Section, QStringLiteral("WaitCREG"), true));
    cbPhones->clear();
    // Entries are numbered from 1, and a count of zero or less reads none. A number whose key is
    // missing is skipped and does not end the loop.
    const int n = ini.ReadInteger(Section, QStringLiteral("PhonesN"), 0);
    for (int k = 1; k <= n; ++k) {
        const QString key = QStringLiteral("Phone%1").arg(k);
        if (ini.ValueExists(Section, key))
            cbPhones->addItem(ini.ReadString(Section, key, {}));
    }
    // Set after the items are added, because adding the first item to an empty box also changes
    // its edit text.
    cbPhones->setEditText(ini.ReadString(Section, QStringLiteral("Phone"), QString()));
}

void TdlgConnect::SaveSettings(TIniFile& ini) const {
    const QString port = ComPorts->currentText();
    const QString log = ReplayFileOf(port);
    // The two special entries are stored in the source wording, not as displayed, so the setting
    // does not depend on the interface language. A real port is stored as its full text,
    // description included.
    ini.WriteString(Section, QStringLiteral("ComPort"),
                    IsSimulator(port) ? QString::fromUtf8(SimulatorSource)
                    : !log.isEmpty()  ? QString::fromUtf8(ReplaySource) + log
                                      : port);
    // Blank entries are left out and the rest numbered without gaps, so the
    // count read back always reaches every entry written.
    int written = 0;
    // For example, the items "111", "" and "222" become Phone1=111 and Phone2=222 with PhonesN=2.
    // A higher-numbered key left over from a longer list does no harm, since LoadSettings stops at
    // PhonesN.
    for (int i = 0; i < cbPhones->count(); ++i) {
        const QString entry = cbPhones->itemText(i);
        if (entry.trimmed().isEmpty())
            continue;
        ++written;
        ini.WriteString(Section, QStringLiteral("Phone%1").arg(written), entry);
    }
    ini.WriteInteger(Section, QStringLiteral("PhonesN"), written);
    ini.WriteString(Section, QStringLiteral("Phone"), cbPhones->currentText());
    ini.WriteBool(Section, QStringLiteral("WaitCREG"), cbRegWait->isChecked());
}

QString TdlgConnect::PortText() const {
    return ComPorts->currentText();
}
void TdlgConnect::SetPortText(const QString& text) {
    ComPorts->setEditText(text);
    // lineEdit() is null for a box that is not editable, so this depends on the constructor having
    // made ComPorts editable.
    ComPorts->lineEdit()->setCursorPosition(0);  // the device, not the end of its description
}
QString TdlgConnect::PhoneText() const {
    return cbPhones->currentText();
}
void TdlgConnect::SetPhoneText(const QString& text) {
    cbPhones->setEditText(text);
}
bool TdlgConnect::WaitRegistration() const {
    return cbRegWait->isChecked();
}
void TdlgConnect::SetWaitRegistration(bool wait) {
    cbRegWait->setChecked(wait);
}

QStringList TdlgConnect::PhoneList() const {
    QStringList out;
    for (int i = 0; i < cbPhones->count(); ++i)
        out << cbPhones->itemText(i);
    return out;
}

// AddRecentPhone changes a plain copy of the list, from which the box is then rebuilt. accept()
// comes last, so code that runs on acceptance finds the new list and the chosen number in place.
void TdlgConnect::OKBtnClick() {
    std::vector<std::string> list;
    for (int i = 0; i < cbPhones->count(); ++i)
        list.push_back(cbPhones->itemText(i).toStdString());
    // Read before the box is cleared, since clearing also empties the edit field.
    const QString text = cbPhones->currentText();
    AddRecentPhone(list, text.toStdString());
    cbPhones->clear();
    for (const auto& e : list)
        cbPhones->addItem(QString::fromStdString(e));
    cbPhones->setEditText(text);
    accept();
}

namespace {

// Why a log cannot be replayed, for the user.
QString RefusalText(const QString& path, const t3sim::RecordingError& why) {
    using Kind = t3sim::RecordingError::Kind;
    // The switch covers its kinds without a default branch, so a compiler that checks enum
    // switches can point out a newly added kind. A kind not listed would leave the reason empty.
    QString reason;
    switch (why.kind) {
        case Kind::File:
            reason = TdlgConnect::tr("файл не прочитать");
            break;
        case Kind::Empty:
            reason = TdlgConnect::tr("файл пуст");
            break;
        case Kind::TooLarge:
            reason = TdlgConnect::tr("файл больше 64 МБ, это не журнал сеанса");
            break;
        case Kind::NoExchange:
            reason = TdlgConnect::tr("в нём нет обмена с блоком");
            break;
        case Kind::Line:
            // The offending line is held as Windows-1251 bytes and is converted before it becomes
            // a QString. It is substituted last, so a percent sign followed by a digit inside it
            // is not taken for a placeholder.
            reason = TdlgConnect::tr("строка %1 не читается:\n%2")
                         .arg(why.line)
                         .arg(QString::fromStdString(Cp1251ToUtf8(why.lineText)));
            break;
    }
    // Both arguments go in with one call, so a path containing text such as "%2" is not expanded
    // again.
    return TdlgConnect::tr("Журнал %1 не открыть как блок: %2").arg(path, reason);
}

}  // namespace

// Does nothing until SetDialogs has supplied the dialogs to ask through.
void TdlgConnect::ReplayLogClick() {
    if (!dialogs_)
        return;
    // The file dialog opens in the folder of the log already named in the port box, or in the home
    // folder when the box names none.
    QString folder = QFileInfo(ReplayFileOf(PortText())).absolutePath();
    if (ReplayFileOf(PortText()).isEmpty())
        folder = QDir::homePath();
    const QString path = dialogs_->OpenFileName(this, tr("Открыть журнал как блок"), folder,
                                                tr("Журнал сеанса (*.txt *.log);;Все файлы (*)"));
    if (path.isEmpty())
        return;
    // Checked now, so a file that is no log is named here and not after the connection.
    t3sim::RecordingError why;
    // The loaded replay serves only to check the file and read its number, and is released on
    // return. Only the path is kept, inside the port text.
    const auto replay = t3sim::LoadReplay(path.toStdString(), {}, why);
    if (!replay) {
        dialogs_->Error(this, RefusalText(path, why), windowTitle());
        return;
    }
    // Reached only once the log has loaded, so a cancelled choice or a refused file leaves both
    // boxes as they were.
    SetPortText(ReplayEntry(path));
    // Stays empty for a log without a modem, which clears any earlier number from the phone box:
    // an empty number means a direct cable connection.
    QString number;
    if (replay->Modem()) {
        number = QString::fromStdString(replay->DialledNumber());
        // The replayed unit answers any number; the modem only needs one to dial.
        if (number.isEmpty())
            number = QStringLiteral("1");
    }
    SetPhoneText(number);
}
