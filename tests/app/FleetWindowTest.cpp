// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// "Парк" on real widgets offscreen, driven by keys and clicks: a report
// file opened into the table, a run started from the window against
// stand-in units with its rows kept up to date until it ends, the stop
// button closing every session, options t3cli refuses said in the window,
// closing the main window during a run.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/FleetWindow.h"
#include "app/MainWindow.h"
#include "fleet/FleetReport.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"

namespace {

// The table as text: a line per row, cells separated by " | ".
QString Dump(const TformFleet& w) {
    const auto* table = w.findChild<QTableWidget*>(QStringLiteral("sgUnits"));
    QStringList lines;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        // item() returns null for a cell that was never filled. It becomes an empty text, so the
        // later columns keep their places in the line.
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines.join(QLatin1Char('\n'));
}

// The label carries the counts of an opened report as well as the outcome of a run, so several
// tests look for a part of it and not the whole text.
QString Summary(const TformFleet& w) {
    return w.findChild<QLabel*>(QStringLiteral("lbSummary"))->text();
}

// A disabled button would swallow the click and the test would fail later for no clear reason, so
// the state is checked first and the button named. ASSERT leaves this helper only; the calling
// test goes on.
void Click(TformFleet& w, const char* button) {
    auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clears the field first, since the keystrokes would otherwise be added to the options already
// there.
void Type(TformFleet& w, const QString& options) {
    auto* edit = w.findChild<QLineEdit*>(QStringLiteral("etOptions"));
    edit->clear();
    QTest::keyClicks(edit, options);
}

// Starts a simulated unit that answers on its own device path. The caller owns it and must keep it
// until the run is over. The short default latency suits runs that are left to finish; tests that
// must catch a run midway ask for 400 ms.
std::unique_ptr<t3sim::Simulator> Unit(const std::string& imei, int latencyMs = 2) {
    t3sim::Options o;
    o.latencyMs = latencyMs;
    o.imei = imei;
    auto sim = std::make_unique<t3sim::Simulator>(o);
    EXPECT_TRUE(sim->Start());
    return sim;
}

TEST(FleetWindow, AReportFileOpensIntoOneRowPerUnit) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("run.csv")).toStdString();
    TUnitOutcome ok, busy, unreached;
    ok.imei = "356938035643810";
    ok.line = "/dev/ttyUSB0";
    ok.result = TUnitResult::Ok;
    ok.exitCode = 0;
    // Shown as minutes and seconds: 83 is 60 + 23, hence 0:01:23 in the table.
    ok.seconds = 83;
    ok.files = {"/backups/356938035643810_20260101-120000.ini"};
    busy.line = "/dev/ttyACM0";
    busy.phone = "+79001234567";
    busy.result = TUnitResult::Failed;
    busy.exitCode = 3;
    busy.seconds = 14;
    busy.reason = "ОШИБКА! Линия занята(BUSY)! (4 calls)";
    // Result, exit code and time are left at their defaults, which is how a unit never begun
    // looks: "не начато" with the code and time cells empty.
    unreached.line = "/dev/ttyUSB1";
    unreached.reason = "stopped before it was done";
    std::string error;
    ASSERT_TRUE(WriteReport(path, {ok, busy, unreached}, error)) << error;

    TScriptedDialogs dialogs;
    // The program name is not used here, because this test opens reports and starts no run.
    TformFleet w(dialogs, QStringLiteral("t3cli"));
    w.show();
    dialogs.paths.push_back(QString::fromStdString(path));
    Click(w, "btnOpenReport");
    // The cells are the IMEI, the line, the phone, the result, the exit code, the time, a column
    // that is empty in these rows, the file and the reason. A value that the report lacks leaves
    // its cell empty.
    EXPECT_EQ(Dump(w),
              "356938035643810 | /dev/ttyUSB0 |  | готово | 0 | 0:01:23 |  | "
              "/backups/356938035643810_20260101-120000.ini | \n"
              " | /dev/ttyACM0 | +79001234567 | ошибка | 3 | 0:00:14 |  |  | "
              "ОШИБКА! Линия занята(BUSY)! (4 calls)\n"
              " | /dev/ttyUSB1 |  | не начато |  |  |  |  | stopped before it was done");
    // The unit that was never begun counts with the failed one: 1 done, 2 not done.
    EXPECT_TRUE(Summary(w).contains(QStringLiteral("готово: 1, не готово: 2")))
        << Summary(w).toStdString();

    // A file that is no report is said, and the table stays.
    const QString junk = dir.filePath(QStringLiteral("junk.json"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON, but an array of numbers, so being able to parse the file is not enough to accept
    // it.
    f.write("[1,2]");
    f.close();
    dialogs.paths.push_back(junk);
    Click(w, "btnOpenReport");
    ASSERT_FALSE(dialogs.notes.isEmpty());
    EXPECT_TRUE(dialogs.notes.last().startsWith(QStringLiteral("error Парк: Отчёт не читается")))
        << dialogs.notes.last().toStdString();
    // The three rows of the report opened before are still there: a failed opening must not empty
    // the table.
    EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("sgUnits"))->rowCount(), 3);
}

TEST(FleetWindow, ARunStartedHereFillsItsRowsUntilItEnds) {
    QTemporaryDir dir;
    auto a = Unit("356938035643810");
    auto b = Unit("356938035643811");
    TScriptedDialogs dialogs;
    TformFleet w(dialogs, QStringLiteral(T3CLI_PATH));
    w.show();
    const QString report = dir.filePath(QStringLiteral("run.json"));
    // The ports are joined by a comma into one argument, and the quotes keep the report path whole
    // if the temporary folder has a space in it. The three-string form of arg() fills the places
    // in one pass, so a percent sign inside a path is not taken for a place.
    Type(w, QStringLiteral("--ports %1,%2 --report '%3' info")
                .arg(QString::fromStdString(a->DevicePath()),
                     QString::fromStdString(b->DevicePath()), report));
    // Return in the options field starts the run just as the button does.
    QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("etOptions")), Qt::Key_Return);
    ASSERT_TRUE(w.Running());
    // A second run cannot be started while this one goes on.
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("btnStart"))->isEnabled());
    // Both rows are there from the start, and show their step while they run.
    ASSERT_TRUE(WaitUntil([&] { return w.Rows().Rows().size() == 2; }, 10000))
        << Summary(w).toStdString() << " / "
        << w.findChild<QLineEdit*>(QStringLiteral("etOptions"))->text().toStdString();
    // A passing state, so it is waited for while the run goes on; by the end the rows show their
    // results instead.
    ASSERT_TRUE(WaitUntil([&] { return Dump(w).contains(QStringLiteral("идёт")); }, 20000))
        << Dump(w).toStdString();
    // The end of the process and the final state of the rows are two conditions, and the table is
    // read only when both hold.
    ASSERT_TRUE(WaitUntil([&] { return !w.Running() && w.Rows().Finished(); }, 60000))
        << Dump(w).toStdString() << Summary(w).toStdString();
    const QString table = Dump(w);
    // The first port on the command line gives the first row. The text compared stops after the
    // exit code because the time that follows differs from run to run.
    EXPECT_TRUE(table.startsWith(QStringLiteral("356938035643810 | ") +
                                 QString::fromStdString(a->DevicePath()) +
                                 QStringLiteral(" |  | готово | 0 | ")))
        << table.toStdString();
    EXPECT_TRUE(table.contains(QStringLiteral("356938035643811 | ") +
                               QString::fromStdString(b->DevicePath()) +
                               QStringLiteral(" |  | готово | 0 | ")))
        << table.toStdString();
    EXPECT_TRUE(Summary(w).contains(QStringLiteral("Парк завершён, код 0")))
        << Summary(w).toStdString();
    // The summary also names the report that the run was told to write.
    EXPECT_TRUE(Summary(w).contains(report)) << Summary(w).toStdString();
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("btnStart"))->isEnabled());
}

TEST(FleetWindow, TheStopButtonClosesEverySessionAndTheRowsSaySo) {
    QTemporaryDir dir;
    // The slow answers stretch the reading, so that the stop below comes in the middle of it.
    auto a = Unit("356938035643810", 400);
    auto b = Unit("356938035643811", 400);
    TScriptedDialogs dialogs;
    TformFleet w(dialogs, QStringLiteral(T3CLI_PATH));
    w.show();
    Type(w, QStringLiteral("--ports %1,%2 read all --out '%3'")
                .arg(QString::fromStdString(a->DevicePath()),
                     QString::fromStdString(b->DevicePath()), dir.filePath(QStringLiteral("out"))));
    Click(w, "btnStart");
    // Both sessions must be open and both rows at the reading step before the stop. Stopped any
    // earlier, a unit without a session would pass the checks below without proving that one was
    // closed.
    ASSERT_TRUE(WaitUntil(
        [&] { return a->CableSession() && b->CableSession() && Dump(w).count("чтение") == 2; },
        60000))
        << Dump(w).toStdString();
    Click(w, "btnStop");
    // The stop is a request: the run needs time to close its lines, so the units are looked at
    // after it has ended.
    ASSERT_TRUE(WaitUntil([&] { return !w.Running(); }, 60000));
    EXPECT_FALSE(a->CableSession());  // "CABLE DISCONNECT" went to both
    EXPECT_FALSE(b->CableSession());
    // The separators are part of the text counted, so a 130 inside a path or an IMEI does not
    // match. The rows have their own code, apart from the 143 of the whole run in the summary.
    EXPECT_EQ(Dump(w).count(QStringLiteral("| прервано | 130 |")), 2) << Dump(w).toStdString();
    EXPECT_TRUE(Summary(w).contains(QStringLiteral("код 143"))) << Summary(w).toStdString();
}

TEST(FleetWindow, OptionsT3cliRefusesAreSaidInTheWindow) {
    TScriptedDialogs dialogs;
    TformFleet w(dialogs, QStringLiteral(T3CLI_PATH));
    w.show();
    Click(w, "btnStart");  // nothing typed yet
    ASSERT_FALSE(dialogs.notes.isEmpty());
    EXPECT_TRUE(dialogs.notes.last().startsWith(QStringLiteral("warning Парк: Укажите линии")));
    // Without options the window answers by itself and starts no process, so no wait is needed.
    EXPECT_FALSE(w.Running());

    // Here the window does start t3cli, and it is the program that refuses the option. Its message
    // and its exit code 2 come back through the summary.
    Type(w, QStringLiteral("--ports /dev/null --frobnicate info"));
    Click(w, "btnStart");
    ASSERT_TRUE(WaitUntil([&] { return !w.Running(); }, 20000));
    EXPECT_EQ(Summary(w),
              QStringLiteral("Парк не запущен (код 2): t3cli: fleet: unknown option --frobnicate"));
    EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("btnStart"))->isEnabled());
}

// Closing the main window while a run started from its Connection menu goes
// asks first: "Нет" keeps the run, "Да" stops it, every line closing its
// session.
TEST(FleetWindow, ClosingTheMainWindowDuringARunAsksFirst) {
    QTemporaryDir dir;
    auto a = Unit("356938035643812", 400);
    // The window runs the t3cli it finds on the path: this build's.
    const QByteArray path = qgetenv("PATH");
    // Set before the menu action opens the fleet window and put back right after it: the program
    // has to be found by then, since the run starts later under the old path.
    qputenv("PATH",
            QFileInfo(QStringLiteral(T3CLI_PATH)).absolutePath().toLocal8Bit() + ':' + path);
    TScriptedDialogs dialogs;
    // Held by pointer so that the test can destroy the window at a chosen moment, before the
    // simulated unit goes.
    auto main = std::make_unique<TformMain>(
        TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    main->show();
    main->findChild<QAction*>(QStringLiteral("mnuFleet"))->trigger();
    qputenv("PATH", path);
    auto* w = main->findChild<TformFleet*>();
    ASSERT_NE(w, nullptr);
    Type(*w,
         QStringLiteral("--ports %1 read all --out '%2'")
             .arg(QString::fromStdString(a->DevicePath()), dir.filePath(QStringLiteral("out"))));
    Click(*w, "btnStart");
    // The question is about work under way, so the test waits until the unit has a session and the
    // row shows the reading.
    ASSERT_TRUE(WaitUntil([&] { return a->CableSession() && Dump(*w).contains("чтение"); }, 60000))
        << Dump(*w).toStdString() << Summary(*w).toStdString();
    const QString question =
        QStringLiteral("question T3config: Идёт работа с парком. Остановить её и выйти?");
    // Drops the notes made so far, so that the next Take holds the question alone.
    dialogs.Take();
    // The answer is laid down beforehand because close() asks and gets its answer before it
    // returns.
    dialogs.answers = {TDialogs::No};
    main->close();
    EXPECT_EQ(dialogs.Take(), QStringList{question});
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(w->Running());
    EXPECT_TRUE(a->CableSession());

    dialogs.answers = {TDialogs::Yes};
    main->close();
    EXPECT_EQ(dialogs.Take(), QStringList{question});
    EXPECT_FALSE(main->isVisible());
    // Nothing waits for the run here: once the main window is destroyed, with the fleet window
    // that belongs to it, the session must already be closed.
    main.reset();
    EXPECT_FALSE(a->CableSession());  // "CABLE DISCONNECT" went before the run ended
}

}  // namespace

// A picture of a run under way, for people (the README), not an assert: run
// with --gtest_also_run_disabled_tests and T3_SHOTS_DIR set.
TEST(Pictures, DISABLED_FleetWindow) {
    const QString dir = qEnvironmentVariable("T3_SHOTS_DIR", QDir::tempPath());
    QTemporaryDir out;
    std::vector<std::unique_ptr<t3sim::Simulator>> units;
    QStringList ports;
    for (int n = 0; n < 4; ++n) {
        // Each unit needs its own IMEI: n from 0 to 3 gives endings 810 to 813. The latency of 40
        // ms keeps them reading long enough for the picture.
        units.push_back(Unit("3569380356438" + std::to_string(10 + n), 40));
        ports << QString::fromStdString(units.back()->DevicePath());
    }
    // The third unit does not answer the cable command, so the picture has a row that lags behind.
    // It also explains the wait below for three rows reading and not four.
    units[2]->AddFault("silence@cmd:CABLE*");
    TScriptedDialogs dialogs;
    TformFleet w(dialogs, QStringLiteral(T3CLI_PATH));
    w.resize(1100, 300);
    w.show();
    Type(w, QStringLiteral("--ports %1 read all --out %2")
                .arg(ports.join(QLatin1Char(',')), out.filePath(QStringLiteral("units"))));
    Click(w, "btnStart");
    ASSERT_TRUE(WaitUntil([&] { return Dump(w).count(QStringLiteral("чтение")) == 3; }, 60000));
    // The condition is never true, so this is a pause of 1.5 seconds in which the window goes on
    // taking updates and the rows get some progress.
    WaitUntil([] { return false; }, 1500);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/fleet-window.png")));
    // The run is stopped and waited for before the simulators and the output folder it uses are
    // destroyed at the end of the test.
    w.Stop();
    WaitUntil([&] { return !w.Running(); }, 60000);
}
