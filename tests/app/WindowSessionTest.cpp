// The real window against the stand-in unit on a pty, over the cable and
// through the GSM modem: connecting, the status panels, reading, a line
// that drops, Cancel during registration, closing while connected, and
// ports that do not open. Each connection pays the unit's 6 s RTS pulse;
// ctest runs the cases in parallel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>

#include "app/MainWindow.h"
#include "app/OutputApplier.h"
#include "app/SplashDialog.h"
#include "pages/IniFile.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"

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
