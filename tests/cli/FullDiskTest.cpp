// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saves onto a small full file system (a 64 KB tmpfs): t3cli's read --out
// over an existing file and write's backup, and the window's settings and
// log saves. Each one fails saying there is no space, leaves the old file
// byte for byte, and a failed backup sends nothing to the unit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainWindow.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "sim/Simulator.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/QtTestKit.h"
#include "tests/support/SmallDisk.h"
#include "ui/Language.h"
#include "ui/SessionTexts.h"

using namespace t3proc;

namespace {

// The reason as t3cli and the window give it in Russian: no space on the disk, the old file
// unchanged. The backup test looks for the first half only.
const char NoSpace[] = "нет места на диске; прежний файл не изменён";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A file that can't be opened gives an empty array, so a file lost in a failed save fails the
// comparison with its earlier, non-empty bytes.
QByteArray ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Each preset is a parameter name and the value the unit starts with. A unit that fails to start
// is recorded as a failure and still returned.
std::unique_ptr<t3sim::Simulator> Unit(
    const std::vector<std::pair<std::string, std::string>>& presets = {}) {
    t3sim::Options o;
    o.latencyMs = 2;
    o.presets = presets;
    auto sim = std::make_unique<t3sim::Simulator>(o);
    std::string error;
    if (!sim->Start(&error))
        ADD_FAILURE() << error;
    return sim;
}

// Puts the unit's port in front of the command, since --port is a global option of t3cli.
TCliResult On(const t3sim::Simulator& sim, Args command) {
    Args a{"--port", sim.DevicePath()};
    a.insert(a.end(), command.begin(), command.end());
    return t3proc::Cli(a);
}

// The lines of a session that only reads: queries of the store, the
// connection's own commands.
std::vector<std::string> Writes(const t3sim::Simulator& sim) {
    // Returns the lines that are not reads. A leading + is dropped and the rest compared with the
    // parameter names: "+GAPN" becomes GAPN, a known name, and is left out, while "GAPNother.apn"
    // matches no name and is returned as a write.
    const auto params = sim.Params();
    std::vector<std::string> out;
    for (const std::string& line : sim.Lines()) {
        const std::string name = line.empty() || line[0] != '+' ? line : line.substr(1);
        const bool read = params.count(name) != 0 || name == "v" || name == "typepan" ||
                          name == "imei" || name == "CABLE CONNECT" || name == "CABLE DISCONNECT";
        if (!read)
            out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(FullDisk, ReadOutOverAnExistingFileKeepsItAndSaysThereIsNoSpace) {
    TSmallDisk disk;
    // Where the small file system can't be had, the test is skipped with the reason given instead
    // of failing.
    if (!disk.Skip().empty())
        GTEST_SKIP() << disk.Skip();
    auto unit = Unit({{"object", "0050"}});
    const std::string file = disk.Path("unit.ini");
    // Saved while there is still room, so that there is an old file to lose.
    ASSERT_EQ(On(*unit, {"read", "common", "gprs", "--out", file}).code, 0);
    const QByteArray before = ReadBytes(file);
    ASSERT_TRUE(before.contains("etObjNum=50"));

    // Changes the unit between the saves. Without it a second save that went through would write
    // the same object number, and keeping the old file couldn't be told from replacing it.
    ASSERT_TRUE(unit->SetParam("object", "0051"));
    ASSERT_TRUE(disk.Fill());
    auto r = On(*unit, {"read", "common", "gprs", "--out", file});
    EXPECT_NE(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, file + ": " + NoSpace)) << r.err;
    EXPECT_EQ(ReadBytes(file), before);

    // The same command succeeds once there is room, which shows that the full disk alone was the
    // cause and that the failed save left nothing in the way.
    disk.Empty();
    r = On(*unit, {"read", "common", "gprs", "--out", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(ReadBytes(file).contains("etObjNum=51"));
}

TEST(FullDisk, ABackupThatCannotBeSavedStopsTheWriteBeforeAnythingIsSent) {
    TSmallDisk disk;
    if (!disk.Skip().empty())
        GTEST_SKIP() << disk.Skip();
    QTemporaryDir dir;
    // The input file lies in an ordinary temporary directory, off the small disk, so filling that
    // disk affects the backup only.
    const std::string file = dir.filePath(QStringLiteral("other.ini")).toStdString();
    {
        auto other = Unit({{"object", "0077"}, {"GAPN", "other.apn"}});
        ASSERT_EQ(On(*other, {"read", "common", "gprs", "--out", file}).code, 0);
    }
    auto unit = Unit();
    // Kept to show afterwards that no parameter of the unit changed, in addition to the check of
    // the lines sent.
    const auto held = unit->Params();
    const std::string backups = disk.Path("backups");
    // Made before the disk is filled, so that saving the backup file is what fails and not
    // creating its folder.
    ASSERT_EQ(::mkdir(backups.c_str(), 0700), 0);
    ASSERT_TRUE(disk.Fill());

    const auto r = On(*unit, {"write", "common", "gprs", "--in", file, "--backup-dir", backups});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(Has(r.err, "нет места на диске")) << r.err;
    EXPECT_TRUE(Has(r.err, "nothing was written")) << r.err;
    // The "backup:" line announces a saved file, so it must not appear when the save failed.
    EXPECT_FALSE(Has(r.out, "backup:")) << r.out;
    EXPECT_EQ(Writes(*unit), std::vector<std::string>{}) << "the backup is read, nothing written";
    EXPECT_EQ(unit->Params(), held);
    EXPECT_TRUE(QDir(QString::fromStdString(backups)).isEmpty()) << "no half backup";
}

TEST(FullDisk, TheWindowsSettingsAndLogSavesSayWhyAndKeepTheOldFiles) {
    TSmallDisk disk;
    if (!disk.Skip().empty())
        GTEST_SKIP() << disk.Skip();
    // Stands in for the file dialogs: a path is pushed before each save for the dialog to answer
    // with, and the dialogs shown are noted for the check below.
    TScriptedDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A settings file saved before, readable by others as its owner once
    // made it: the save that holds the GPRS passwords takes that back.
    const std::string settings = disk.Path("unit.ini");
    dialogs.paths.push_back(QString::fromStdString(settings));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(ReadBytes(settings).contains("[formGPRS]"));
    ::chmod(settings.c_str(), 0644);
    // The second save goes over a file with mode 0644. It must end as 0600 and not take over the
    // old file's wider rights.
    dialogs.paths.push_back(QString::fromStdString(settings));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ModeOf(settings), 0600u);

    const std::string log = disk.Path("session.txt");
    {
        QFile f(QString::fromStdString(log));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old log\n");
    }
    const QByteArray before = ReadBytes(settings);
    // Gives the log a line to save. It goes through the window's queue, so it is drained at once
    // instead of waiting for the window to get to it.
    window.Queue().PutMemo(t3target::Log, "Сеанс связи прерван: test", true, true);
    window.DrainNow();
    // Filled only now, when both old files are in place and their contents are known.
    ASSERT_TRUE(disk.Fill());
    // Drops the notes of the two good saves, so that the list below holds just the two failed
    // ones, each a save dialog followed by its error.
    dialogs.notes.clear();
    dialogs.paths.push_back(QString::fromStdString(settings));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    dialogs.paths.push_back(QString::fromStdString(log));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnSaveLog")), Qt::LeftButton);
    EXPECT_EQ(dialogs.Take(),
              (QStringList{QStringLiteral("save Сохранить настройки"),
                           QStringLiteral("error T3config: Не удалось записать файл ") +
                               QString::fromStdString(settings) + QStringLiteral(": ") + NoSpace,
                           QStringLiteral("save Сохранить журнал"),
                           QStringLiteral("error T3config: Не удалось записать файл ") +
                               QString::fromStdString(log) + QStringLiteral(": ") + NoSpace}));
    EXPECT_EQ(ReadBytes(settings), before);
    EXPECT_EQ(ReadBytes(log), "old log\n");
    // No other file may be left beside the two, such as a half-written new version. The names come
    // sorted, hence session.txt first.
    EXPECT_EQ(QDir(QString::fromStdString(disk.Path())).entryList(QDir::Files),
              (QStringList{QStringLiteral("session.txt"), QStringLiteral("unit.ini")}));

    // In English the reason is English too.
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::English)));
    EXPECT_EQ(t3text::Shown("Не удалось записать файл /a.ini: " + std::string(NoSpace)),
              QStringLiteral("Could not write file /a.ini: no space left on the disk; the old "
                             "file is unchanged"));
    // The language is set for the whole process, so Russian is put back for tests that run later
    // and compare with Russian texts.
    ASSERT_TRUE(t3lang::Apply(QString::fromLatin1(t3lang::Russian)));
}
