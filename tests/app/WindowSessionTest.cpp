// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The real window against the stand-in unit on a pty, over the cable and
// through the GSM modem: connecting, the status panels, reading, a line
// that drops or a unit that falls silent during a read or write (said in a
// message box, never as done), Cancel of a read, Cancel during
// registration, closing while connected, and ports that do not open. Each
// connection pays the unit's 6 s RTS pulse; ctest runs the cases in
// parallel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "app/ConnectDialog.h"
#include "app/MainWindow.h"
#include "app/SplashDialog.h"
#include "app/WindowOutput.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

enum class TLink { Cable, Gsm };

std::string LinkName(const ::testing::TestParamInfo<TLink>& p) {
    return p.param == TLink::Cable ? "Cable" : "Gsm";
}

const QString Phone = QStringLiteral("+79001234567");

struct TWindowSession {
    explicit TWindowSession(TLink kind, t3sim::Options options = {}) : link(kind) {
        options.modem = link == TLink::Gsm;
        options.dialDelayMs = 200;
        options.latencyMs = 5;
        options.history = 64;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            ADD_FAILURE() << error;
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->show();
    }

    QString PhoneText() const { return link == TLink::Gsm ? Phone : QString(); }
    QString Device() const { return QString::fromStdString(sim->DevicePath()); }

    bool Connect() {
        window->PresetConnection(Device(), PhoneText(), true, true);
        window->Connect();
        return window->Connected();
    }

    QString Log() const { return window->Log().toPlainText(); }
    std::vector<std::string> Lines() const { return sim->Lines(); }
    bool Sent(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool HungUp() const { return Sent("ATH") || Sent("+++ATH"); }
    QAction* Action(const char* name) const {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    int Count(const std::string& line) const {
        const auto lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    bool SentStarting(const std::string& prefix) const {
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // The toolbar's button of an action, clicked as the user clicks it.
    void ClickToolbar(const char* action) {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        QWidget* button = bar->widgetForAction(Action(action));
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(button->isEnabled()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The message boxes shown so far that begin with `head`.
    QStringList Messages(const QString& head) const {
        QStringList out;
        for (const QString& note : dialogs.notes)
            if (note.startsWith(QStringLiteral("message T3config: ") + head))
                out << note.mid(18);
        return out;
    }
    bool WaitForMessage(const QString& head, int timeoutMs) {
        return WaitUntil([&] { return !Messages(head).isEmpty(); }, timeoutMs);
    }
    // Whether a label of a page carries a colour mark.
    bool Marked(const char* page, const char* label) const {
        auto* l =
            window->Page(QString::fromLatin1(page))->findChild<QLabel*>(QString::fromLatin1(label));
        return l && l->testAttribute(Qt::WA_SetPalette);
    }
    // The unit's version, flash and IMEI are no longer shown.
    void ExpectNoUnitInTheStatusBar() const {
        EXPECT_EQ(window->PanelText(2), QStringLiteral("Версия прошивки:"));
        EXPECT_EQ(window->PanelText(3), QString());
        EXPECT_EQ(window->PanelText(4), QString());
    }

    TLink link;
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

class WindowSession : public ::testing::TestWithParam<TLink> {};

}  // namespace

TEST_P(WindowSession, ConnectShowsTheUnitAndDisconnectHangsUp) {
    TWindowSession s(GetParam());
    ASSERT_TRUE(s.Connect()) << s.window->Splash().StatusText().toStdString();
    s.window->DrainNow();
    EXPECT_EQ(s.window->PanelText(0), s.Device());
    EXPECT_EQ(s.window->PanelText(1), s.PhoneText());
    EXPECT_EQ(s.window->PanelText(2), QStringLiteral("REV 07.600.082"));
    EXPECT_EQ(s.window->PanelText(3), QStringLiteral("AT45DB161D"));
    EXPECT_EQ(s.window->PanelText(4), QStringLiteral("IMEI: 356938035643809"));
    EXPECT_FALSE(s.Action("tbtnConnect")->isEnabled());
    for (const char* a : {"tbtnDisconnect", "tbtnRead", "tbtnReadAll", "tbtnWrite", "tbtnWriteAll",
                          "tbtnDefault", "tbtnDefaultAll", "mnuDefault", "mnuDefaultAll"})
        EXPECT_TRUE(s.Action(a)->isEnabled()) << a;
    EXPECT_TRUE(s.Log().contains(QStringLiteral("#Modem<-: +v"))) << "exchanges are logged";
    // The window answers the worker's questions from its own copies.
    EXPECT_EQ(s.window->Bridge().StatusPanelText(1), s.PhoneText().toStdString());
    // Set by the worker just after it closed the progress dialog.
    if (GetParam() == TLink::Gsm)
        EXPECT_TRUE(WaitUntil([&] { return s.window->FlashResume().Allowed; }));
    else
        EXPECT_FALSE(s.window->FlashResume().Allowed);

    s.window->Disconnect();
    EXPECT_EQ(s.window->Worker(), nullptr);
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
    EXPECT_FALSE(s.Action("tbtnDisconnect")->isEnabled());
    EXPECT_EQ(s.window->PanelText(0), QString());
    EXPECT_EQ(s.window->PanelText(1), QString());
    s.ExpectNoUnitInTheStatusBar();
    if (GetParam() == TLink::Cable)
        EXPECT_TRUE(s.Sent("CABLE DISCONNECT"));
    else
        EXPECT_TRUE(s.HungUp());
}

TEST_P(WindowSession, ReadAllReadsThePagesAndReports) {
    TWindowSession s(GetParam());
    ASSERT_TRUE(s.Connect());
    s.window->ReadAll();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return s.dialogs.notes.contains(
                QStringLiteral("message T3config: Чтение настроек завершено"));
        },
        120000));
    for (const char* line : {"+object", "+gprsena", "+zact", "+MFLAG", "+enaing"})
        EXPECT_TRUE(s.Sent(line)) << line;
    EXPECT_TRUE(s.window->Connected());
    // The busy marks came and went: everything is enabled again.
    ASSERT_TRUE(WaitUntil([&] { return s.Action("tbtnReadAll")->isEnabled(); }));
    EXPECT_TRUE(s.Action("tbtnDisconnect")->isEnabled());
}

TEST_P(WindowSession, ALostLineBringsTheWindowBackToDisconnectedAndTheLogSaysWhy) {
    TWindowSession s(GetParam());
    ASSERT_TRUE(s.Connect());
    QSignalSpy ended(s.window.get(), &TformMain::SessionEnded);
    if (GetParam() == TLink::Cable)
        s.sim->CloseLine();
    else
        s.sim->DropCall();
    s.window->ReadPage();
    ASSERT_TRUE(WaitUntil([&] { return !s.window->Connected(); }, 60000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
    EXPECT_FALSE(s.Action("tbtnRead")->isEnabled());
    s.window->DrainNow();
    EXPECT_TRUE(s.Log().contains(QStringLiteral("Сеанс связи прерван: "))) << s.Log().toStdString();
    // The one page read is said to have failed, and why.
    const QStringList failed = s.Messages(QStringLiteral("Чтение настроек прервано: "));
    ASSERT_EQ(failed.size(), 1) << s.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral("\nПрочитаны: —\nНе прочитаны: Общие")))
        << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains(GetParam() == TLink::Gsm ? QStringLiteral("(NO CARRIER)")
                                                            : QStringLiteral("Ошибка порта: ")))
        << failed[0].toStdString();
    s.ExpectNoUnitInTheStatusBar();
}

// The stand-in killed in the middle of read all or write all: the box says
// the command was broken off, by what, and which pages it did not reach;
// never that it was done. The window ends disconnected, the log keeps the
// port's own words, the pages not reached carry no marks.
TEST_P(WindowSession, KilledDuringReadAllOrWriteAllItSaysWhatWasNotDone) {
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write all" : "read all");
        TWindowSession s(GetParam());
        ASSERT_TRUE(s.Connect());
        if (write) {
            for (TformIncl* page : s.window->Pages())
                page->LoadDefaults();
            s.window->WriteAll();
        } else {
            s.window->ReadAll();
        }
        // The events page has begun: common and GPRS are done.
        ASSERT_TRUE(WaitUntil([&] { return s.SentStarting("+zact"); }, 60000));
        s.sim->Stop();
        const QString head = write ? QStringLiteral("Запись настроек прервана: Ошибка порта: ")
                                   : QStringLiteral("Чтение настроек прервано: Ошибка порта: ");
        ASSERT_TRUE(s.WaitForMessage(head, 30000))
            << s.dialogs.notes.join(QLatin1Char('\n')).toStdString();
        const QString message = s.Messages(head)[0];
        EXPECT_TRUE(message.endsWith(
            write ? QStringLiteral("\nЗаписаны: Общие, GPRS\nНе записаны: Настройка событий, "
                                   "выходов, Инженерные номера")
                  : QStringLiteral("\nПрочитаны: Общие, GPRS\nНе прочитаны: Настройка событий, "
                                   "выходов, Флаги, История, Инженерные номера")))
            << message.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return !s.window->Connected(); }, 30000));
        s.window->DrainNow();
        EXPECT_TRUE(s.Messages(QStringLiteral("Чтение настроек завершено")).isEmpty());
        EXPECT_TRUE(s.Messages(QStringLiteral("Запись настроек завершена")).isEmpty());
        EXPECT_TRUE(s.Log().contains(QStringLiteral("Unable to"))) << s.Log().toStdString();
        EXPECT_FALSE(s.Marked("formPhones", "lbPhones"));
        EXPECT_TRUE(s.Marked("formCommon", "lbetObjNum"));
        s.ExpectNoUnitInTheStatusBar();
    }
}

// A unit that falls silent is taken as lost after three parameters without
// an answer: the command ends within a minute with "Блок не отвечает",
// instead of trying every parameter for minutes, and so does the session.
TEST_P(WindowSession, ASilentUnitEndsReadAllWithinAMinuteAsLost) {
    t3sim::Options options;
    options.faults = {"silence@after:12*"};
    TWindowSession s(GetParam(), options);
    ASSERT_TRUE(s.Connect());
    QElapsedTimer clock;
    clock.start();
    s.window->ReadAll();
    const QString head = QStringLiteral("Чтение настроек прервано: Блок не отвечает\nПрочитаны: ");
    ASSERT_TRUE(s.WaitForMessage(head, 60000))
        << s.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_TRUE(s.Messages(head)[0].endsWith(QStringLiteral("История, Инженерные номера")))
        << s.Messages(head)[0].toStdString();
    EXPECT_FALSE(s.Sent("+MFLAG")) << "no page after the lost unit";
    ASSERT_TRUE(WaitUntil([&] { return !s.window->Connected(); }, 60000));
    s.window->DrainNow();
    EXPECT_TRUE(s.Log().contains(QStringLiteral("Блок не отвечает"))) << s.Log().toStdString();
    s.ExpectNoUnitInTheStatusBar();
}

// Cancel (the toolbar's button, or Esc) stops a read between two exchanges,
// says which pages were read, and the session goes on.
TEST_P(WindowSession, CancelStopsReadAllBetweenExchangesAndTheSessionGoesOn) {
    TWindowSession s(GetParam());
    ASSERT_TRUE(s.Connect());
    EXPECT_FALSE(s.Action("tbtnCancel")->isEnabled()) << "nothing to cancel";
    // The events page's first answer comes late: Cancel lands while it is awaited.
    ASSERT_TRUE(s.sim->AddFault("slow:2000@cmd:zact"));
    s.window->ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return s.Sent("+zact"); }, 60000));
    s.window->DrainNow();
    s.ClickToolbar("tbtnCancel");
    const QString read = QStringLiteral("Чтение настроек отменено");
    ASSERT_TRUE(s.WaitForMessage(read, 30000))
        << s.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.Messages(read)[0],
              QStringLiteral("Чтение настроек отменено\nПрочитаны: Общие, GPRS\nНе прочитаны: "
                             "Настройка событий, выходов, Флаги, История, Инженерные номера"));
    EXPECT_EQ(s.Count("+flagact"), 1) << "only the read at connection: none after zact";
    EXPECT_FALSE(s.Sent("+MFLAG"));
    EXPECT_TRUE(s.window->Connected());
    ASSERT_TRUE(WaitUntil([&] { return !s.Action("tbtnCancel")->isEnabled(); }));

    // Once more on one page, with Esc; then the line serves the next read.
    ASSERT_TRUE(s.sim->AddFault("slow:2000@cmd:zact"));
    s.dialogs.notes.clear();
    s.window->SelectPage(s.window->Page(QStringLiteral("formEvents")));
    s.window->ReadPage();
    ASSERT_TRUE(WaitUntil([&] { return s.Count("+zact") == 2; }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return s.Action("tbtnCancel")->isEnabled(); }));
    s.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
    QTest::keyClick(s.window.get(), Qt::Key_Escape);
    ASSERT_TRUE(s.WaitForMessage(read, 30000))
        << s.dialogs.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.Messages(read)[0],
              QStringLiteral("Чтение настроек отменено\nПрочитаны: —\nНе прочитаны: Настройка "
                             "событий, выходов"));
    s.window->SelectPage(s.window->Page(QStringLiteral("formCommon")));
    s.window->ReadPage();
    ASSERT_TRUE(WaitUntil(
        [&] {
            s.window->DrainNow();
            return s.Marked("formCommon", "lbetObjNum") && s.Action("tbtnRead")->isEnabled();
        },
        60000));
    EXPECT_TRUE(s.window->Connected());
    EXPECT_EQ(s.Messages(QStringLiteral("Чтение настроек прервано")), QStringList());
}

TEST_P(WindowSession, AnErrorInsideAnOperationEndsTheSessionAndTheWindowFollows) {
    TWindowSession s(GetParam());
    ASSERT_TRUE(s.Connect());
    // A page text that is no number is a conversion error: it ends the
    // worker while the busy marks have the Disconnect button disabled.
    auto* lat = s.window->Page(QStringLiteral("formCommon"))
                    ->findChild<QLineEdit*>(QStringLiteral("etLat"));
    ASSERT_NE(lat, nullptr);
    lat->setText(QStringLiteral("north"));  // and the object number is empty
    s.window->SelectPage(s.window->Page(QStringLiteral("formCommon")));
    s.window->WritePage();
    ASSERT_TRUE(WaitUntil([&] { return !s.window->Connected(); }, 60000));
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
    s.window->DrainNow();
    // The first field the write converts is the object number, empty here.
    EXPECT_TRUE(
        s.Log().contains(QStringLiteral("Сеанс связи прерван: '' is not a valid integer value")))
        << s.Log().toStdString();
    if (GetParam() == TLink::Cable)
        EXPECT_TRUE(s.Sent("CABLE DISCONNECT"));
    else
        EXPECT_TRUE(s.HungUp());
}

INSTANTIATE_TEST_SUITE_P(Links, WindowSession, ::testing::Values(TLink::Cable, TLink::Gsm),
                         LinkName);

TEST(WindowConnect, CancelDuringRegistrationEndsTheAttemptAndKeepsPortAndPhoneShown) {
    t3sim::Options options;
    options.registration = t3sim::Registration::Searching;
    TWindowSession s(TLink::Gsm, options);
    s.dialogs.execHandlers[QStringLiteral("dlgSplash")] = [&](QDialog& dialog) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (s.window->Splash().StatusText() ==
                QStringLiteral("Ожидания регистрации в сети: AT+CREG"))
                dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        poll.start(20);
        return dialog.exec();
    };
    EXPECT_FALSE(s.Connect());
    EXPECT_EQ(s.window->Worker(), nullptr);
    EXPECT_GT(s.sim->Modem().registrationQueries, 0);
    EXPECT_FALSE(s.Sent("ATD " + Phone.toStdString())) << "no dial after Cancel";
    EXPECT_EQ(s.window->PanelText(0), s.Device());
    EXPECT_EQ(s.window->PanelText(1), Phone);
    EXPECT_TRUE(s.Action("tbtnConnect")->isEnabled());
    // The connection dialog's fields were saved all the same.
    TIniFile ini(s.window->Paths().CurrentIni());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Connect"), QStringLiteral("Phone"), {}), Phone);
}

TEST(WindowConnect, AnAttemptCancelledAfterTheVersionLeavesNoUnitInTheStatusBar) {
    t3sim::Options options;
    options.faults = {"silence@cmd:flagact*"};  // the attempt stops after the version
    TWindowSession s(TLink::Cable, options);
    s.dialogs.execHandlers[QStringLiteral("dlgSplash")] = [&](QDialog& dialog) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (s.window->PanelText(2) == QStringLiteral("REV 07.600.082"))
                dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        poll.start(20);
        return dialog.exec();
    };
    EXPECT_FALSE(s.Connect());
    EXPECT_EQ(s.window->PanelText(0), s.Device());
    s.ExpectNoUnitInTheStatusBar();
}

TEST(WindowConnect, ClosingWhileConnectedSavesCurrentIniFirstThenDisconnects) {
    TWindowSession s(TLink::Cable);
    ASSERT_TRUE(s.Connect());
    bool sessionUpWhenSaved = false;
    QObject::connect(s.window.get(), &TformMain::CurrentIniSaved, [&] {
        sessionUpWhenSaved = s.window->Worker() != nullptr && !s.Sent("CABLE DISCONNECT");
    });
    s.window->close();
    EXPECT_TRUE(sessionUpWhenSaved);
    EXPECT_TRUE(s.Sent("CABLE DISCONNECT"));
    EXPECT_EQ(s.window->Worker(), nullptr);
    const QString path = s.window->Paths().CurrentIni();
    EXPECT_TRUE(QFileInfo(path).isFile());
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Connect"), QStringLiteral("ComPort"), {}), s.Device());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
        << "current.ini may hold passwords";
}

// Ports that do not open: the fixed text, the system's reason, and what to do.
struct PortCase {
    const char* name;
    std::function<QString()> device;
    const char* advice;
};

TEST(WindowConnect, PortsThatDoNotOpenSayWhyInPlainWords) {
    t3sim::Options options;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    const QString held = QString::fromStdString(sim.DevicePath());
    const int fd = ::open(sim.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    const std::vector<PortCase> cases = {
        {"busy", [&] { return held; }, "занят другой программой"},
        // A file nobody may open for writing, root included; no serial port,
        // so no word of the dialout group.
        {"denied", [] { return QStringLiteral("/sys/kernel/notes"); },
         "Нет прав на открытие /sys/kernel/notes."},
        {"missing", [] { return QStringLiteral("/dev/ttyT3-not-there"); }, "нет в системе"},
    };
    TScriptedDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    for (const auto& c : cases) {
        window.PresetConnection(c.device(), QString(), true, true);
        window.Connect();
        EXPECT_FALSE(window.Connected()) << c.name;
        const QStringList notes = dialogs.Take();
        ASSERT_EQ(notes.size(), 1) << c.name;
        EXPECT_TRUE(notes[0].startsWith(
            QStringLiteral("error T3config: Ошибка при открытии Com порта! Cannot open device ") +
            c.device()))
            << notes[0].toStdString();
        EXPECT_TRUE(notes[0].contains(QString::fromUtf8(c.advice))) << notes[0].toStdString();
        // The window stays disconnected; the panels keep their texts.
        EXPECT_EQ(window.PanelText(0), QStringLiteral("Com-порт:")) << c.name;
    }
    ::close(fd);
}

TEST(WindowReplay, ASavedLogChosenInTheConnectionDialogAnswersAsItsUnit) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("customer.txt"));
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "21.12.2026 10:00:06 #Modem<-: CABLE CONNECT\n"
            "21.12.2026 10:00:06 @Modem->: CABLE>ON\nOK\n"
            "21.12.2026 10:00:06 #Modem<-: +v\n"
            "21.12.2026 10:00:06 @Modem->: v>REV 07.600.077\nOK\n"
            "21.12.2026 10:00:07 #Modem<-: +object\n"
            "21.12.2026 10:00:07 @Modem->: object>4321\nOK\n");
    }
    TScriptedDialogs dialogs;
    dialogs.execHandlers[QStringLiteral("dlgConnect")] = [&](QDialog& dlg) {
        dialogs.paths.push_back(log);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnReplayLog")),
                          Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        return dlg.result();
    };
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    window.show();
    window.Connect();
    ASSERT_TRUE(window.Connected()) << window.Splash().StatusText().toStdString();
    window.DrainNow();
    EXPECT_EQ(window.PanelText(0), TdlgConnect::ReplayEntry(QStringLiteral("customer.txt")));
    EXPECT_EQ(window.PanelText(2), QStringLiteral("REV 07.600.077"));

    TformIncl* common = window.Page(QStringLiteral("formCommon"));
    window.SelectPage(common);
    window.ReadPage();
    auto* object = common->findChild<QLineEdit*>(QStringLiteral("etObjNum"));
    EXPECT_TRUE(WaitUntil([&] { return object->text() == QStringLiteral("4321"); }, 30000))
        << object->text().toStdString();
    window.Disconnect();
}
