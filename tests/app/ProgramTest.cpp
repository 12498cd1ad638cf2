// t3config as a program: its command line, the message without a display,
// and the screenshot it renders offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "app/CommandLine.h"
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
