// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;
class TDialogs;
class TIniFile;

// The port box: its list is rebuilt each time the user opens it.
class TPortBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override;

  signals:
    void AboutToShowPopup();
};

// The connection dialog: which serial port, which phone number the modem
// dials (none: the unit's own cable), and whether to wait for the GSM network.
class TdlgConnect : public QDialog {
    Q_OBJECT

  public:
    // The port list ends with this entry, which runs the built-in simulated unit.
    static QString SimulatorEntry();

    explicit TdlgConnect(QWidget* parent = nullptr);

    // Ports present now, each as "DEVICE: description", then the simulator.
    void EnumComPorts();
    // The list to show: `ports` as given (already "DEVICE: description"),
    // sorted as the box sorts, then the simulator entry.
    void SetPorts(const QStringList& ports);
    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;

    QString PortText() const;
    void SetPortText(const QString& text);
    QString PhoneText() const;
    void SetPhoneText(const QString& text);
    bool WaitRegistration() const;
    void SetWaitRegistration(bool wait);
    QStringList PhoneList() const;

    // OK: the phone list takes the number, then the dialog closes with OK.
    void OKBtnClick();

    // Whether a port text names the built-in simulated unit.
    static bool IsSimulator(const QString& portText);
    // The entry of a saved session log replayed as the built-in simulated unit, and the
    // log a port text names that way (empty for any other text).
    static QString ReplayEntry(const QString& logFile);
    static QString ReplayFileOf(const QString& portText);

    // The boxes and file dialog "Открыть журнал как блок…" asks through.
    void SetDialogs(TDialogs* dialogs) { dialogs_ = dialogs; }
    // "Открыть журнал как блок…": a log chosen, checked, and put in the port box, with
    // the number it dialled (none when it was on the cable) in the phone box.
    void ReplayLogClick();
    // The device a port text names (the text up to its first ':').
    static QString DeviceOf(const QString& portText);

  private:
    void ComPortsDropDown();

    TPortBox* ComPorts;
    QComboBox* cbPhones;
    QCheckBox* cbRegWait;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* btnReplayLog;
    TDialogs* dialogs_ = nullptr;
    bool realPortsPresent_ = false;
};
