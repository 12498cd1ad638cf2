// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3config as a program: its command line, the message without a display,
// the screenshot it renders offscreen and the settings file it opens.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include "app/CommandLine.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun RunProgram(const QStringList& args, const QProcessEnvironment& env,
                const QString& folder = {}) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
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
    struct TCase {
        QStringList args;
        const char* error;  // the start of the one error line; null when none
        QString port = {}, phone = {}, page = {}, lang = {}, file = {};
        bool hasPhone = false, connect = false;
    };
    const QString none;
    const TCase cases[] = {
        {{"--port", "/dev/ttyUSB0", "--phone", "", "--connect", "--screenshot", "x.png", "--page",
          "formEvents"},
         nullptr,
         "/dev/ttyUSB0",
         "",
         "formEvents",
         none,
         none,
         true,
         true},
        {{"--port=/dev/ttyS1", "--phone=+79001234567", "--page=formGPS", "--lang=EN"},
         nullptr,
         "/dev/ttyS1",
         "+79001234567",
         "formGPS",
         "en",
         none,
         true},
        // A value may begin with a dash when it is attached.
        {{"--port=-odd"}, nullptr, "-odd"},
        // The settings file anywhere among the options; after "--" anything is one.
        {{"unit.ini", "--connect"}, nullptr, none, none, none, none, "unit.ini", false, true},
        {{"--", "--connect"}, nullptr, none, none, none, none, "--connect"},
        {{"--", "-"}, nullptr, none, none, none, none, "-"},
        // Qt's own options are QApplication's, their values with them.
        {{"-platform", "offscreen", "-style", "fusion", "-session", "1a2b", "-reverse", "--port",
          "p"},
         nullptr,
         "p"},
        {{"--port"}, "Missing value after '--port'."},
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"-x.ini"}, "Unknown option 'x.ini'."},
        {{"--connect=yes"}, "Unexpected value after '--connect'."},
        {{"--port", "--connect"}, "--port needs a value, not the option '--connect'"},
        {{"--page", "-formGPS"}, "--page needs a value, not the option '-formGPS'"},
        {{"--lang", "de"}, "--lang takes ru or en, not 'de'."},
        {{"a.ini", "b.ini"}, "One settings file at a time, not 2"},
    };
    for (const TCase& c : cases) {
        const TAppOptions o = ParseAppCommandLine(QStringList{QStringLiteral("t3config")} + c.args);
        const std::string what = c.args.join(u' ').toStdString();
        if (c.error) {
            EXPECT_TRUE(o.error.startsWith(QString::fromUtf8(c.error)))
                << what << ": " << o.error.toStdString();
            EXPECT_FALSE(o.error.contains(u'\n')) << what;
            continue;
        }
        EXPECT_EQ(o.error, QString()) << what;
        EXPECT_EQ(o.port, c.port) << what;
        EXPECT_EQ(o.phone, c.phone) << what;
        EXPECT_EQ(o.hasPhone, c.hasPhone) << what;
        EXPECT_EQ(o.connect, c.connect) << what;
        EXPECT_EQ(o.page, c.page) << what;
        EXPECT_EQ(o.lang, c.lang) << what;
        EXPECT_EQ(o.settingsFile, c.file) << what;
    }
}
// QApplication takes -reverse or -style wherever it finds them, so it is
// handed only what comes before the "--" that ends the options.
TEST(Program, QtSeesOnlyTheArgumentsBeforeTheEndOfOptions) {
    const struct {
        QStringList args;
        int qt;
    } cases[] = {
        {{"-platform", "offscreen", "unit.ini"}, 4},
        {{"-platform", "offscreen", "--", "-reverse"}, 3},
        {{"--screenshot", "x.png", "--", "-style"}, 3},
        // A value, not the end: Qt's own option takes it, and so does ours when attached.
        {{"-style", "--", "-reverse"}, 4},
        {{"--port=--", "--", "-reverse"}, 2},
    };
    for (const auto& c : cases) {
        const TAppOptions o = ParseAppCommandLine(QStringList{QStringLiteral("t3config")} + c.args);
        EXPECT_EQ(o.error, QString()) << c.args.join(u' ').toStdString();
        EXPECT_EQ(o.qtArgumentCount, c.qt) << c.args.join(u' ').toStdString();
    }
}

// The program as a shell meets it: the exit code and the first line, and a
// mistake is one line and the hint, not the whole help.
TEST(Program, ExitCodesAndFirstLines) {
    struct TCase {
        QStringList args;
        int code;
        bool toStdout;
        QString firstLine;
        bool usageError = false;  // then the hint is the second and last line
    };
    const QString version = QStringLiteral("t3config " T3_VERSION);
    const QString usage = QStringLiteral("Usage: t3config [options] [FILE.ini]");
    const TCase cases[] = {
        {{"--help"}, 0, true, usage},
        {{"-h"}, 0, true, usage},
        {{"--version"}, 0, true, version},
        {{"-platform", "offscreen", "--version"}, 0, true, version},
        {{"--bogus"}, 2, false, "t3config: Unknown option 'bogus'.", true},
        {{"--port", "--connect"},
         2,
         false,
         "t3config: --port needs a value, not the option '--connect' (a value that begins with "
         "'-' is given as --port=VALUE).",
         true},
        {{"--lang=de"}, 2, false, "t3config: --lang takes ru or en, not 'de'.", true},
        // After "--", --version is a file name: the window would start, but there is no display.
        {{"--", "--version"},
         2,
         false,
         "t3config: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."},
    };
    for (const TCase& c : cases) {
        const TRun r = RunProgram(c.args, NoDisplay());
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.err.toStdString();
        const QString& text = c.toStdout ? r.out : r.err;
        EXPECT_EQ(text.section(u'\n', 0, 0), c.firstLine) << what;
        if (c.usageError) {
            EXPECT_EQ(r.err, c.firstLine + QStringLiteral("\nTry 't3config --help'.\n")) << what;
        }
    }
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

// "t3config FILE.ini" (the desktop entry's %f): the file goes into the pages
// through the checked load that Ctrl+L runs, and what the pages held stays
// when the file is refused. The pages end in current.ini when the window
// closes; a screenshot run says on standard error why a file was not taken
// (no one is there to close a box) and exits 1.
TEST(Program, LoadsTheSettingsFileGivenAtStart) {
    struct TCase {
        const char* file;
        QByteArray text;  // null: no such file
        int code;
        QString says;  // after "t3config: error: ", the file's full path for %1
        const char* objNum;
    };
    const TCase cases[] = {
        {"good.ini", "[formCommon]\r\netObjNum=4321\r\n", 0, {}, "4321"},
        {"refused.ini", "[formCommon]\r\netObjNum=4321\r\n[formGPRS]\r\netPort=70000\r\n", 1,
         QStringLiteral("Файл настроек %1 не загружен, страницы не могут взять эти значения:\n"
                        "[formGPRS] etPort=70000: lies outside 1 to 65535"),
         "1111"},
        {"missing.ini", {}, 1, QStringLiteral("Не удалось прочитать файл настроек %1: "), "1111"},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/t3config"));
        const QString currentIni = config + QStringLiteral("/t3config/current.ini");
        {
            QFile f(currentIni);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[formCommon]\netObjNum=1111\n");
        }
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        if (!c.text.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        QProcessEnvironment env = NoDisplay();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        // The name as typed in that folder; the message gives it in full.
        const TRun r = RunProgram(
            {QStringLiteral("--lang"), QStringLiteral("ru"), QStringLiteral("--screenshot"),
             QStringLiteral("shot.png"), QString::fromLatin1(c.file)},
            env, dir.path());
        EXPECT_EQ(r.code, c.code) << c.file << "\n" << r.err.toStdString();
        const QString said = c.says.isEmpty() ? QString() : c.says.arg(file);
        EXPECT_EQ(r.err.contains(QStringLiteral("t3config: error: ") + said), !said.isEmpty())
            << c.file << "\n"
            << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("shot.png")))) << c.file;
        EXPECT_EQ(
            TIniFile(currentIni)
                .ReadString(QStringLiteral("formCommon"), QStringLiteral("etObjNum"), QString()),
            QString::fromLatin1(c.objNum))
            << c.file;
    }
}
