// t3config as a program: its command line, the message without a display,
// and the screenshot it renders offscreen.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include "app/CommandLine.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"

namespace {

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun RunProgram(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(T3CONFIG_PATH), args);
    TRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
    return env;
}

}  // namespace

TEST(Program, CommandLine) {
    const TAppOptions o = ParseAppCommandLine(
        {QStringLiteral("t3config"), QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB0"),
         QStringLiteral("--phone"), QString(), QStringLiteral("--connect"),
         QStringLiteral("--screenshot"), QStringLiteral("x.png"), QStringLiteral("--page"),
         QStringLiteral("formEvents")});
    EXPECT_TRUE(o.error.isEmpty());
    EXPECT_EQ(o.port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(o.hasPhone);
    EXPECT_TRUE(o.phone.isEmpty());
    EXPECT_TRUE(o.connect);
    EXPECT_EQ(o.screenshot, QStringLiteral("x.png"));
    EXPECT_EQ(o.page, QStringLiteral("formEvents"));
    EXPECT_FALSE(ParseAppCommandLine({QStringLiteral("t3config"), QStringLiteral("--port")})
                     .error.isEmpty());
    EXPECT_FALSE(ParseAppCommandLine({QStringLiteral("t3config"), QStringLiteral("--bogus")})
                     .error.isEmpty());
}

TEST(Program, WithoutADisplayItSaysHowToRunItInsteadOfAborting) {
    const TRun r = RunProgram({}, NoDisplay());
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("xvfb-run")));
    const TRun help = RunProgram({QStringLiteral("--help")}, NoDisplay());
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--screenshot")));
}

TEST(Program, RendersAScreenshotWithoutADisplay) {
    QTemporaryDir dir;
    QProcessEnvironment env = NoDisplay();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QString shot = dir.filePath(QStringLiteral("window.png"));
    const TRun r = RunProgram({QStringLiteral("--screenshot"), shot, QStringLiteral("--page"),
                               QStringLiteral("formFlags")},
                              env);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.trimmed().endsWith(QStringLiteral("window.png")));
    const QImage image(shot);
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 500);
}

// A screenshot run has nobody to answer a box: a port that does not open is
// said on standard error, the picture is still taken, and the run fails.
TEST(Program, AScreenshotRunThatCannotConnectSaysWhyAndFails) {
    QTemporaryDir dir;
    QProcessEnvironment env = NoDisplay();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    const QString shot = dir.filePath(QStringLiteral("window.png"));
    const TRun r = RunProgram({QStringLiteral("--port"), QStringLiteral("/dev/ttyT3-not-there"),
                               QStringLiteral("--connect"), QStringLiteral("--screenshot"), shot},
                              env);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ошибка при открытии Com порта!")))
        << r.err.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

// SIGTERM, SIGINT and SIGHUP end t3config the way closing its window does:
// the cable session closed, the call hung up, current.ini saved; the exit
// status says which signal it was.
struct TSignalCase {
    int signo;
    bool gsm;
    const char* teardown;  // the line the unit or the modem must have got
};

class ProgramSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(ProgramSignals, EndTheSessionAsClosingTheWindowDoes) {
    const TSignalCase c = GetParam();
    t3sim::Options options;
    options.modem = c.gsm;
    options.dialDelayMs = 200;
    options.latencyMs = 2;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("T3CONFIG_TRACE"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(T3CONFIG_PATH),
            {QStringLiteral("--port"), QString::fromStdString(sim.DevicePath()),
             QStringLiteral("--phone"), c.gsm ? QStringLiteral("+79001234567") : QString(),
             QStringLiteral("--connect")});
    ASSERT_TRUE(p.waitForStarted());
    QString err;
    ASSERT_TRUE(WaitUntil(
        [&] {
            err += QString::fromUtf8(p.readAllStandardError());
            return err.contains(QStringLiteral("t3config-trace connected"));
        },
        60000))
        << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), c.signo);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by its own teardown";
    EXPECT_EQ(p.exitCode(), 128 + c.signo);
    const auto lines = sim.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.teardown)), lines.end())
        << c.teardown;
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("config/t3config/current.ini"))));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignals,
                         ::testing::Values(TSignalCase{SIGTERM, false, "CABLE DISCONNECT"},
                                           TSignalCase{SIGINT, true, "ATH"},
                                           TSignalCase{SIGHUP, false, "CABLE DISCONNECT"}),
                         [](const ::testing::TestParamInfo<TSignalCase>& i) {
                             return std::string(i.param.signo == SIGTERM  ? "Term"
                                                : i.param.signo == SIGINT ? "Int"
                                                                          : "Hup") +
                                    (i.param.gsm ? "Gsm" : "Cable");
                         });

// A signal while the connection is being made (its progress dialog open)
// ends the attempt as its Cancel does, then the program.
TEST(Program, ASignalDuringTheConnectionAttemptEndsItAndTheProgram) {
    t3sim::Options options;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("T3CONFIG_TRACE"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(T3CONFIG_PATH),
            {QStringLiteral("--port"), QString::fromStdString(sim.DevicePath()),
             QStringLiteral("--phone"), QString(), QStringLiteral("--connect")});
    ASSERT_TRUE(p.waitForStarted());
    QString err;
    // The window is up and the unit's RTS pulse (6 s) has begun.
    ASSERT_TRUE(WaitUntil(
        [&] {
            err += QString::fromUtf8(p.readAllStandardError());
            return err.contains(QStringLiteral("t3config-trace first-paint"));
        },
        30000))
        << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(err.contains(QStringLiteral("t3config-trace connected"))) << err.toStdString();
}
