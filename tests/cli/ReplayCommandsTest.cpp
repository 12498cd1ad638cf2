// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A session saved from the real window against a stand-in with unusual values, replayed
// by "t3sim --replay": t3cli reads the same settings file, the same history page and the
// same GPS file from the replay as from the original unit.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <future>

#include "app/MainWindow.h"
#include "link/Cp1251.h"
#include "pages/PageBase.h"
#include "session/OutArray.h"
#include "sim/GpsPassThrough.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/QtTestKit.h"

using namespace t3proc;

namespace {

std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

TCliResult On(const std::string& port, Args command) {
    Args a{"--port", port};
    a.insert(a.end(), command.begin(), command.end());
    return t3proc::Cli(a);
}

// What t3cli gets from a unit: the settings file of every page, the first history page
// and the GPS file.
struct TUnitCopy {
    TCliResult read, history, gps;
};

}  // namespace

TEST(Replay, ASessionSavedFromTheWindowReplaysAsTheSameUnit) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };

    // Values no default has, a text in Cyrillic, a firmware without "imei", history in the
    // southern hemisphere and an almanac without satellite 17.
    t3sim::Options o;
    o.latencyMs = 2;
    o.build = 79;
    o.history = 40;
    o.seed = 2;
    o.gpsDate = 1750000000;  // 2025-06-15
    o.presets = {{"object", "987654321"},
                 {"latit", "FFFF"},
                 {"longit", "8001"},
                 {"timefix", "3C"},
                 {"turn", "FF"},
                 {"fixtrid", "00"},
                 {"gprsena", "00"},
                 {"gphone", "#777#"},
                 {"GAPN", Utf8ToCp1251("интернет.тест")},
                 {"IPadr", "10.20.30.40"},
                 {"IPport", "65535"},
                 {"timegpres", "FE"},
                 {"enaing", "00"},
                 {"ing0", "+79990001122"},
                 {"ing4", Utf8ToCp1251("Дом")},
                 {"disp", "01"},
                 {"zact", "07"},
                 {"flagact", "4302"},
                 {"alphon0", "+7 900 111-22-33"},
                 {"allogic", "15"},
                 {"presstime", "10"},
                 {"periodgsm", "0E10"},
                 {"periodgps", "0001"},
                 {"activetime", "0384"},
                 {"activegsm", "FFFF"},
                 {"gprssms", "00"},
                 {"dontsleep", "F0"},
                 {"MFLAG", "1005"}};
    t3sim::Simulator original(o);
    std::string error;
    ASSERT_TRUE(original.Start(&error)) << error;
    original.WithUnit([](t3sim::Unit& u) { u.Gps()->Options().almanacSatellites &= ~(1u << 16); });

    const std::string log = path("session.txt");
    const std::string byWindow = path("window-gps.txt");
    {
        TScriptedDialogs dialogs;
        TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()),
                         dialogs);
        window.PresetConnection(QString::fromStdString(original.DevicePath()), QString(), true,
                                true);
        window.Connect();
        ASSERT_TRUE(window.Connected());
        window.ReadAll();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return dialogs.notes.contains(
                    QStringLiteral("message T3config: Чтение настроек завершено"));
            },
            120000));
        auto* readAll = window.findChild<QAction*>(QStringLiteral("tbtnReadAll"));
        ASSERT_TRUE(WaitUntil([&] { return readAll->isEnabled(); }));

        TformIncl* gps = window.Page(QStringLiteral("formGPS"));
        gps->findChild<QLineEdit*>(QStringLiteral("etSave"))
            ->setText(QString::fromStdString(byWindow));
        auto* save = gps->findChild<QPushButton*>(QStringLiteral("btnSaveAlEp"));
        save->click();
        ASSERT_TRUE(WaitUntil([&] { return !save->isEnabled(); }));
        ASSERT_TRUE(
            WaitUntil([&] { return save->isEnabled() && !window.Queue().HasPending(); }, 60000));

        dialogs.paths.push_back(QString::fromStdString(log));
        window.SaveLog();
        window.Disconnect();
    }
    ASSERT_FALSE(ReadBytes(byWindow).empty());
    const std::string saved = ReadBytes(log);
    ASSERT_NE(saved.find(Utf8ToCp1251("интернет.тест")), std::string::npos)
        << "the log is in Windows-1251";

    // The original and two replays of the log side by side, each read by t3cli.
    auto fromOriginal = std::async(std::launch::async, [&] {
        TUnitCopy c;
        c.read = On(original.DevicePath(), {"read", "all", "--out", path("original.ini")});
        c.history = On(original.DevicePath(), {"history"});
        return c;
    });
    const Args replay = {"--replay", log, "--latency", "2"};
    auto fromReplay = std::async(std::launch::async, [&] {
        TSimProcess sim(replay);
        TUnitCopy c;
        c.read = On(sim.path, {"read", "all", "--out", path("replay.ini")});
        c.history = On(sim.path, {"history"});
        return c;
    });
    auto gpsFromReplay = std::async(std::launch::async, [&] {
        TSimProcess sim(replay);
        TUnitCopy c;
        c.gps = On(sim.path, {"gps-save", path("replay-gps.txt")});
        return c;
    });
    const TUnitCopy a = fromOriginal.get();
    const TUnitCopy b = fromReplay.get();
    const TUnitCopy g = gpsFromReplay.get();

    ASSERT_EQ(a.read.code, 0) << a.read.err;
    EXPECT_EQ(b.read.code, 0) << b.read.err;
    EXPECT_EQ(ReadBytes(path("replay.ini")), ReadBytes(path("original.ini")));
    ASSERT_EQ(a.history.code, 0) << a.history.err;
    EXPECT_EQ(b.history.code, 0) << b.history.err;
    EXPECT_EQ(b.history.out, a.history.out);
    EXPECT_NE(a.history.out.find("0027"), std::string::npos) << a.history.out;
    // Satellite 17 is missing in the replay as it was in the unit.
    EXPECT_EQ(g.gps.code, 1) << g.gps.err;
    EXPECT_EQ(ReadBytes(path("replay-gps.txt")), ReadBytes(byWindow));
}
