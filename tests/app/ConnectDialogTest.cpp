// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The connection dialog: the port list, the phone list, section "Connect", a saved log
// chosen as the unit, and the advice when a port may not be opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstdlib>

#include "app/ConnectDialog.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"
#include "ui/PortErrorText.h"

namespace {

// Drives the connection dialog without a real unit: ports and phones go in through its setters, OK
// and Cancel are called as methods, and the outcome is read from the getters, from named child
// widgets or from an ini file. Several tests carry the settings in a circle: one dialog saves into
// section "Connect" and a second, fresh one loads from it, so the comparison covers the stored
// keys and not the memory of the first. Where the offered ports matter, SetPorts comes before
// LoadSettings. The last two tests sort device paths into kinds for the advice text, and open
// saved logs through scripted file dialogs.
QStringList Items(const TdlgConnect& dlg) {
    QStringList out;
    auto* box = dlg.findChild<QComboBox*>(QStringLiteral("ComPorts"));
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace

TEST(ConnectDialog, FirstStartWithAPortPresent) {
    QTemporaryDir dir;
    // The folder is new, so there is no current.ini in it and LoadSettings has nothing but its
    // defaults to go by.
    TIniFile ini(dir.filePath(QStringLiteral("current.ini")));
    TdlgConnect dlg;
    dlg.SetPorts({QStringLiteral("/dev/ttyUSB0: CP2102 USB to UART Bridge")});
    dlg.LoadSettings(ini);
    // A port is present but none was saved, so none is picked for the user: the text is a single
    // space, not an empty string and not the first port.
    EXPECT_EQ(dlg.PortText(), QStringLiteral(" "));
    EXPECT_EQ(dlg.PhoneText(), QString());
    EXPECT_TRUE(dlg.PhoneList().isEmpty());
    // With no WaitCREG key the wait for registration is on.
    EXPECT_TRUE(dlg.WaitRegistration());
}

TEST(ConnectDialog, WithNoPortAtAllTheSimulatedUnitIsOfferedFirstButNeverOverAUsedPort) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("current.ini")));
    TdlgConnect dlg;
    dlg.SetPorts({});
    // Loading decides here: no port was given and none is saved, so the simulator becomes the
    // chosen entry and not just an item of the list.
    dlg.LoadSettings(ini);
    EXPECT_EQ(dlg.PortText(), TdlgConnect::SimulatorEntry());
    EXPECT_TRUE(TdlgConnect::IsSimulator(dlg.PortText()));

    // A saved port wins over the simulator even when it is not among the ports found: /dev/ttyS0
    // is not in the empty list below, yet its text is kept.
    ini.WriteString(QStringLiteral("Connect"), QStringLiteral("ComPort"),
                    QStringLiteral("/dev/ttyS0"));
    // A second dialog, so that the simulator already chosen in the first cannot affect the result.
    TdlgConnect again;
    again.SetPorts({});
    again.LoadSettings(ini);
    EXPECT_EQ(again.PortText(), QStringLiteral("/dev/ttyS0"));
}

TEST(ConnectDialog, PortsAreSortedAsTheBoxSortsAndEndWithTheSimulator) {
    TdlgConnect dlg;
    // Given out of order and in mixed case on purpose. The comparison ignores case and goes
    // character by character, not by number: '/' comes before 'c', "com1" is a prefix of "COM10",
    // and "COM10" comes before "COM2" because '1' is less than '2'. The simulator is not sorted
    // in; it closes the list.
    dlg.SetPorts({QStringLiteral("COM2"), QStringLiteral("COM10"), QStringLiteral("com1"),
                  QStringLiteral("/dev/ttyUSB0: CP2102")});
    EXPECT_EQ(Items(dlg), (QStringList{QStringLiteral("/dev/ttyUSB0: CP2102"),
                                       QStringLiteral("com1"), QStringLiteral("COM10"),
                                       QStringLiteral("COM2"), TdlgConnect::SimulatorEntry()}));
}

TEST(ConnectDialog, ThePortTextUpToItsFirstColonIsTheDevice) {
    // The description after the colon is for the reader only; what is left of the colon is the
    // path or name of the port.
    EXPECT_EQ(TdlgConnect::DeviceOf(QStringLiteral("/dev/ttyUSB0: [CP2102]")),
              QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(TdlgConnect::DeviceOf(QStringLiteral("COM3: [CP2102]")), QStringLiteral("COM3"));
    // Without a colon the whole text is the device, so a path typed by hand works as it stands.
    EXPECT_EQ(TdlgConnect::DeviceOf(QStringLiteral("/dev/pts/3")), QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(TdlgConnect::DeviceOf(QString()), QString());
}

TEST(ConnectDialog, PhoneListMostRecentFirstUpToTen) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    TdlgConnect dlg;
    // Eleven different numbers, one more than the list holds. The counter is padded to four
    // digits, so 1 gives +79000000001 and 11 gives +79000000011. A number enters the list when OK
    // is pressed, not when the text is set.
    for (int i = 1; i <= 11; ++i) {
        dlg.SetPhoneText(QStringLiteral("+7900000%1").arg(i, 4, 10, QLatin1Char('0')));
        dlg.OKBtnClick();
    }
    QStringList list = dlg.PhoneList();
    // ASSERT and not EXPECT, because first() and last() below need a list that is not empty.
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("+79000000011"));
    EXPECT_EQ(list.last(), QStringLiteral("+79000000002")) << "the oldest dropped out";

    // A number already listed keeps its place; an empty one changes nothing.
    dlg.SetPhoneText(QStringLiteral("+79000000005"));
    dlg.OKBtnClick();
    dlg.SetPhoneText(QString());
    dlg.OKBtnClick();
    // The order is compared too: the number ending in 05 sits seventh, after 11, 10, 09, 08, 07
    // and 06, and would stand first here if OK moved it up.
    EXPECT_EQ(dlg.PhoneList(), list);

    dlg.SetPortText(QStringLiteral("/dev/ttyUSB1: FT232R"));
    dlg.SetPhoneText(QStringLiteral("+79000000005"));
    // The opposite of the default, so that reading false back proves the key was stored.
    dlg.SetWaitRegistration(false);
    TIniFile ini(path);
    dlg.SaveSettings(ini);
    // The file has to be on disk before the second TIniFile is opened on the same path.
    ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
    TIniFile back(path);
    const QString s = QStringLiteral("Connect");
    EXPECT_EQ(back.ReadString(s, QStringLiteral("ComPort"), {}),
              QStringLiteral("/dev/ttyUSB1: FT232R"));
    // The defaults passed to these reads differ from the values expected (0 against 10, true
    // against false), so a missing key fails the check instead of passing by its default.
    EXPECT_EQ(back.ReadInteger(s, QStringLiteral("PhonesN"), 0), 10);
    // The numbering starts at 1 with the most recent number. "Phone" without a digit is the text
    // of the field and is stored apart from the list.
    EXPECT_EQ(back.ReadString(s, QStringLiteral("Phone1"), {}), QStringLiteral("+79000000011"));
    EXPECT_EQ(back.ReadString(s, QStringLiteral("Phone"), {}), QStringLiteral("+79000000005"));
    EXPECT_FALSE(back.ReadBool(s, QStringLiteral("WaitCREG"), true));

    TdlgConnect loaded;
    loaded.SetPorts({QStringLiteral("/dev/ttyUSB1: FT232R")});
    loaded.LoadSettings(back);
    EXPECT_EQ(loaded.PhoneList(), list);
    EXPECT_EQ(loaded.PortText(), QStringLiteral("/dev/ttyUSB1: FT232R"));
    EXPECT_EQ(loaded.PhoneText(), QStringLiteral("+79000000005"));
    EXPECT_FALSE(loaded.WaitRegistration());
}

TEST(ConnectDialog, CancelStillSavesTheFieldsButNotTheList) {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("current.ini")));
    TdlgConnect dlg;
    dlg.SetPorts({});
    dlg.SetPortText(QStringLiteral("/dev/ttyACM0"));
    dlg.SetPhoneText(QStringLiteral("+79001112233"));
    // Leaving through reject() skips what OK does with the list, so the number typed stays in the
    // field alone.
    dlg.reject();
    dlg.SaveSettings(ini);
    const QString s = QStringLiteral("Connect");
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("ComPort"), {}), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Phone"), {}), QStringLiteral("+79001112233"));
    // The default of -1 tells a stored count of 0 from a key that was never written.
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("PhonesN"), -1), 0);
}

TEST(ConnectDialog, MissingNumberedKeysAreSkippedOnLoading) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("current.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // PhonesN bounds the search: Phone1 to Phone3 are looked for, the missing Phone2 leaves no
    // empty entry, and Phone4 lies past the count and is ignored. That leaves 111 and 333.
    f.write("[Connect]\nPhonesN=3\nPhone1=111\nPhone3=333\nPhone4=444\nWaitCREG=0\n");
    // Closing flushes the text, which TIniFile reads by path on the next line.
    f.close();
    TIniFile ini(path);
    TdlgConnect dlg;
    dlg.LoadSettings(ini);
    EXPECT_EQ(dlg.PhoneList(), (QStringList{QStringLiteral("111"), QStringLiteral("333")}));
    EXPECT_FALSE(dlg.WaitRegistration());
}

// A port that may not be opened: the dialout group is named for a serial
// port only, not for a pseudo-terminal (whose owner alone opens it) or a file.
TEST(PortErrorText, DialoutAdviceOnlyForSerialPorts) {
    // A real pseudo-terminal, so the kind is found from a live device. O_NOCTTY keeps it from
    // becoming the controlling terminal of the test process. The master stays open until the kinds
    // are checked, because the other end exists under /dev/pts only as long as it does.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname may return a static buffer that a later call overwrites, so the path is copied at
    // once.
    const QString pty = QString::fromLocal8Bit(::ptsname(master));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-port"));
    // Opening for writing creates an empty regular file; the temporary QFile closes it at the end
    // of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(PortKindOf(pty), TPortKind::PseudoTerminal);
    EXPECT_EQ(PortKindOf(file), TPortKind::Other);
    // A name that begins like a serial port is not enough: nothing exists under this path, so it
    // counts as Other.
    EXPECT_EQ(PortKindOf(QStringLiteral("/dev/ttyT3-not-there")), TPortKind::Other);
    // Not every machine has this port, so it is checked only where it exists.
    if (QFileInfo::exists(QStringLiteral("/dev/ttyS0"))) {
        EXPECT_EQ(PortKindOf(QStringLiteral("/dev/ttyS0")), TPortKind::Serial);
    }
    ::close(master);

    // For a given kind: whether the group may be named, and a piece of text the advice must hold.
    // The third text contains /dev/x, the path handed to PortOpenAdvice below.
    const struct {
        TPortKind kind;
        bool dialout;
        const char* says;
    } cases[] = {
        {TPortKind::Serial, true, "Последовательные порты доступны участникам группы dialout"},
        {TPortKind::PseudoTerminal, false, "псевдотерминал открывает только его владелец"},
        {TPortKind::Other, false, "Нет прав на открытие /dev/x."},
    };
    for (const auto& c : cases) {
        // Both error codes mean a refusal and must lead to the same advice.
        for (int error : {EACCES, EPERM}) {
            const QString advice = PortOpenAdvice(error, QStringLiteral("/dev/x"), c.kind);
            // Compared with the flag in both directions: the group missing for a serial port
            // fails, and so does the group named for another kind.
            EXPECT_EQ(advice.contains(QStringLiteral("dialout")), c.dialout) << c.says;
            EXPECT_TRUE(advice.contains(QString::fromUtf8(c.says))) << advice.toStdString();
        }
    }
}

TEST(ConnectDialog, ASavedLogIsChosenAsTheUnitWithTheLinkItWasOn) {
    QTemporaryDir dir;
    // Writes a log into the temporary folder and returns its path. It uses EXPECT because ASSERT
    // returns without a value, which a lambda returning a path does not allow.
    auto write = [&](const char* name, const QByteArray& text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    // A session over the cable: there is no ATD command in it, hence no number to take.
    const QString cable = write("cable.txt",
                                "21.12.2026 10:00:06 #Modem<-: CABLE CONNECT\n"
                                "21.12.2026 10:00:06 @Modem->: CABLE>ON\nOK\n");
    const QString dialled = write("gsm.txt",
                                  "21.12.2026 10:00:01 #Modem<-: ATD +79005554433\n"
                                  "21.12.2026 10:00:03 @Modem->: CONNECT 9600\n"
                                  "21.12.2026 10:00:03 #Modem<-: +v\n"
                                  "21.12.2026 10:00:03 @Modem->: v>REV 07.600.082\nOK\n");
    // The second line has month 13, so its time stamp cannot be read.
    const QString broken = write("broken.txt",
                                 "21.12.2026 10:00:06 #Modem<-: CABLE CONNECT\n"
                                 "21.13.2026 10:00:06 @Modem->: CABLE>ON\nOK\n");
    // Declared before the dialog, which is given its address and calls it on later clicks; it is
    // therefore destroyed after the dialog.
    TScriptedDialogs dialogs;
    TdlgConnect dlg;
    dlg.SetDialogs(&dialogs);
    dlg.SetPorts({});
    auto* button = dlg.findChild<QPushButton*>(QStringLiteral("btnReplayLog"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Открыть журнал как блок…"));

    // The scripted answer to the file dialog has to be in place before the click, because the
    // click runs through to the chosen entry before it returns.
    dialogs.paths = {dialled};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.Take(), QStringList{QStringLiteral("open Открыть журнал как блок")});
    EXPECT_EQ(dlg.PortText(), TdlgConnect::ReplayEntry(dialled));
    // ReplayFileOf undoes ReplayEntry, which is how the file is found again from the text of the
    // port box.
    EXPECT_EQ(TdlgConnect::ReplayFileOf(dlg.PortText()), dialled);
    EXPECT_EQ(dlg.PhoneText(), QStringLiteral("+79005554433")) << "the number the log dialled";

    dialogs.paths = {cable};
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastFolder, dir.path()) << "where the last log was";
    EXPECT_EQ(dlg.PortText(), TdlgConnect::ReplayEntry(cable));
    // The number left by the log opened before must be cleared, or a cable log would appear with a
    // number to dial.
    EXPECT_EQ(dlg.PhoneText(), QString()) << "a cable log: no number";

    // A log that does not read is named with its line; the choice before stays.
    dialogs.Take();
    dialogs.paths = {broken};
    QTest::mouseClick(button, Qt::LeftButton);
    const QStringList notes = dialogs.Take();
    // Two notes: the request for a file and then the error. The check guards the index used next.
    ASSERT_EQ(notes.size(), 2);
    // The message counts lines from 1 and quotes the line that failed as it stands in the file.
    EXPECT_EQ(notes[1], QStringLiteral("error Подключение к Tarvik3: Журнал %1 не открыть как "
                                       "блок: строка 2 не читается:\n"
                                       "21.13.2026 10:00:06 @Modem->: CABLE>ON")
                            .arg(broken));
    EXPECT_EQ(dlg.PortText(), TdlgConnect::ReplayEntry(cable));

    // Kept in current.ini as the simulator is, in Russian whatever the language.
    TIniFile ini(dir.filePath(QStringLiteral("current.ini")));
    dlg.SaveSettings(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Connect"), QStringLiteral("ComPort"), {}),
              QStringLiteral("Журнал как блок: ") + cable);
    TdlgConnect again;
    // SetPorts is not called on this dialog: a saved replay entry needs no place among the ports
    // found.
    again.LoadSettings(ini);
    EXPECT_EQ(TdlgConnect::ReplayFileOf(again.PortText()), cable);
}
