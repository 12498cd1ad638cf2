// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The unit registry's cost, in two figures:
//
//  1. A read of all pages from the in-process stand-in over a cable pty,
//     alone and recorded as a front end records it (the session's start,
//     the pages saved as a settings file for the record, the read, the
//     session's end, and the recorder's thread writing all of it into a
//     SQLite registry before the run counts as over). Runs alternate, and
//     the figure is the median of each kind. Target: recording adds under
//     1 % to the read.
//
//  2. The units list of a SQLite registry that holds --units units with
//     --sessions sessions between them (each with a read of settings), as
//     the "Блоки" window and t3cli units ask for it. Target: under 200 ms.
//
//   bench_registry [--latency MS] [--runs N] [--units N] [--sessions N]
//                  [--no-read] [--no-list]
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "app/UnitsWindow.h"
#include "bench/BenchSupport.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/RecordedSettings.h"
#include "registry/RegistryEvents.h"
#include "registry/SessionRecorder.h"
#include "registry/UnitRegistry.h"
#include "sim/Simulator.h"
#include "ui/Dialogs.h"

namespace {

using TClock = std::chrono::steady_clock;

// The count is a double, so fractions of a millisecond survive; the time on the session's thread
// is printed to hundredths.
double Ms(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the vector by value, so sorting leaves the caller's run order alone. For an even count it
// gives the upper of the two middle values: of four figures, index 2, the third smallest. An empty
// vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int ReadFigure(int latency, int runs, const std::vector<TformIncl*>& pages) {
    t3sim::Options options;
    options.latencyMs = latency;
    // Passwords set, so that what is recorded is sealed as in the field.
    options.presets = {{"gprspswd", "apnSecret7"}, {"servpswd", "srvSecret8"}};
    t3sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        return 1;
    }
    t3bench::TCableSession session(sim.DevicePath(), options.build);
    if (!session.Ready()) {
        std::fprintf(stderr, "no cable session\n");
        return 1;
    }
    TController& controller = session.Controller();
    controller.Imei = "356938035643809";
    controller.VersionText = "REV 07.600.082";
    // Declared outside the loop, so it outlives each run's recorder and is removed with its
    // contents on return. All runs write to the same registry file, which means later runs add to
    // what earlier ones left.
    QTemporaryDir dir;
    auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    where.keyFile = dir.filePath(QStringLiteral("registry.key"));

    std::printf("read all pages, stand-in latency %d ms, %d runs of each\n", latency, runs);
    std::printf("%4s %12s %12s %14s %12s\n", "run", "alone", "recorded", "on the session",
                "writing");
    std::vector<double> alone, recorded, critical;
    for (int run = 1; run <= runs; ++run) {
        // The plain read goes first, before this run's recorder exists, so no recording work of
        // this run falls into its time.
        auto t0 = TClock::now();
        controller.ReadAll();
        alone.push_back(Ms(TClock::now() - t0));

        // Made before t0 is taken again, so building the recorder is not part of the recorded
        // figure. Notices of kind Written are dropped; any other kind is printed to stderr.
        TSessionRecorder recorder(where, [](const TRegistryNotice& n) {
            if (n.kind != TRegistryNotice::TKind::Written)
                std::fprintf(stderr, "registry: %s\n", n.detail.toLocal8Bit().constData());
        });
        t0 = TClock::now();
        recorder.SessionStarted(SessionStartOf(controller, QString::fromStdString(sim.DevicePath()),
                                               {}, QStringLiteral("bench")));
        // c0 is a duration, not a point in time: the cost of announcing the session's start on
        // this thread. The hand-over after the read is added to it below, and the read between
        // them is left out. With 0.3 ms for the start and 1.2 ms for the hand-over it ends at 1.5
        // ms.
        auto c0 = TClock::now() - t0;
        controller.ReadAll();
        auto t1 = TClock::now();
        // What the front end does once the read has ended: the pages saved
        // for the record, the read and the session's end handed over.
        TSettingsRecord r;
        r.kind = QString::fromLatin1(t3event::Read);
        for (TformIncl* page : pages)
            r.pages << page->objectName();
        r.settings = PagesSettingsBytes(pages);
        r.stateKeys = PagesStateKeys(pages);
        r.complete = true;
        r.result = QString::fromLatin1(t3result::Done);
        recorder.Event(SettingsEvent(r));
        recorder.SessionEnded({QDateTime::currentDateTimeUtc(), QStringLiteral("done"), {}});
        c0 += TClock::now() - t1;
        const auto t2 = TClock::now();
        // The run counts as over only when nothing is pending. The check sleeps 1 ms at a time, so
        // the recorded figure can be late by about one such sleep.
        while (recorder.Pending() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t3 = TClock::now();
        // Spans the session's start, the read, the hand-over and the rest of the writing. The
        // "writing" column, t3 - t2, holds only what was left to write after the hand-over, not
        // what was written during the read.
        recorded.push_back(Ms(t3 - t0));
        critical.push_back(Ms(c0));
        std::printf("%4d %9.0f ms %9.0f ms %11.2f ms %9.1f ms\n", run, alone.back(),
                    recorded.back(), critical.back(), Ms(t3 - t2));
    }
    // At least one run is assured by main, so neither median comes from an empty vector and the
    // division by a is sound. Medians of 2000 ms alone and 2010 ms recorded print as +0.50 %;
    // noise between runs can make the figure negative.
    const double a = Median(alone);
    const double b = Median(recorded);
    std::printf(
        "median: alone %.0f ms, recorded %.0f ms: %+.2f %% (target under 1 %%); "
        "on the session's own thread %.2f ms (%.3f %%)\n",
        a, b, 100.0 * (b - a) / a, Median(critical), 100.0 * Median(critical) / a);
    return 0;
}

// A registry of `units` units and `sessions` sessions, written in bulk.
bool Fill(const TRegistryLocation& where, int units, int sessions) {
    {
        // The inserts below need their tables, and nothing else here creates them, so the registry
        // has to be opened once through its own class first. The block closes it again before the
        // raw connection starts writing.
        TUnitRegistry schema;
        TRegistryError error;
        if (!schema.Open(where, TRegistryOptions{}, error)) {
            std::fprintf(stderr, "registry: %s\n", error.text.toLocal8Bit().constData());
            return false;
        }
    }
    const QString name = QStringLiteral("bench-fill");
    bool ok = true;
    {
        // The connection and its queries live in a block of their own, because Qt wants every one
        // of them gone before removeDatabase is called for the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(where.sqlitePath);
        // One transaction covers the whole fill. Each session takes four statements, so 100000
        // sessions make 400000, and SQLite would otherwise commit every one separately.
        ok = db.open() && db.transaction();
        QSqlQuery unit(db), session(db), event(db), config(db);
        // The four statements are prepared once and bound by position, so the order of the
        // addBindValue calls must follow the question marks; the literal columns between them take
        // no value.
        unit.prepare(
            QStringLiteral("INSERT INTO units (imei, hardware, flash, version, "
                           "object_number, first_seen, last_seen, last_session, "
                           "last_result) VALUES (?, 'Tarvik3P', 'M45PE16', ?, ?, ?, ?, ?, "
                           "'done')"));
        session.prepare(
            QStringLiteral("INSERT INTO sessions (uid, imei, started, ended, link, "
                           "port, program, login, result) VALUES (?, ?, ?, ?, "
                           "'cable', '/dev/ttyUSB0', 'bench', 'bench', 'done')"));
        event.prepare(
            QStringLiteral("INSERT INTO events (uid, session_uid, imei, at, seq, kind, "
                           "result, detail) VALUES (?, ?, ?, ?, 1, 'read', 'done', "
                           "'{}')"));
        config.prepare(
            QStringLiteral("INSERT INTO configurations (event_uid, imei, at, pages, "
                           "complete, settings, changes) VALUES (?, ?, ?, "
                           "'formCommon', 1, ?, '{}')"));
        // Sessions are a minute apart starting 400 days ago, so up to 576000 of them stay in the
        // past; 100000 span about 69 days.
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-400);
        const QByteArray settings = "[formCommon]\netObjNum=50\netLat=230\n";
        for (int s = 0; s < sessions && ok; ++s) {
            // Sessions go round the units in turn: with 10000 units, session 12345 belongs to unit
            // 2345, whose imei is 356938000002345. The number is padded to eight digits to keep
            // the imei at 15.
            const int u = s % units;
            const QString imei = QStringLiteral("3569380%1").arg(u, 8, 10, QLatin1Char('0'));
            // The LL makes the product 64 bits wide; in int it would overflow from about 35.8
            // million sessions on.
            const QString at = RegistryTime(base.addSecs(60LL * s));
            const QString uid = QStringLiteral("s%1").arg(s);
            // The first round inserts the units, later rounds update them. With fewer sessions
            // than units, only as many units exist as there are sessions: 500 sessions give 500
            // rows, whatever --units says.
            if (s < units) {
                unit.addBindValue(imei);
                unit.addBindValue(QStringLiteral("REV 07.600.082"));
                unit.addBindValue(QString::number(u));
                unit.addBindValue(at);
                unit.addBindValue(at);
                unit.addBindValue(at);
                ok = unit.exec();
            } else {
                // Times grow with s, so plain overwriting leaves each unit with its newest
                // session; first_seen keeps the time of the first.
                QSqlQuery last(db);
                last.prepare(
                    QStringLiteral("UPDATE units SET last_session = ?, last_seen = ? "
                                   "WHERE imei = ?"));
                last.addBindValue(at);
                last.addBindValue(at);
                last.addBindValue(imei);
                ok = last.exec();
            }
            for (const QVariant& v : {QVariant(uid), QVariant(imei), QVariant(at), QVariant(at)})
                session.addBindValue(v);
            // Once a statement has failed, the rest of this pass is skipped and the loop ends.
            ok = ok && session.exec();
            for (const QVariant& v : {QVariant(uid + QStringLiteral("-e")), QVariant(uid),
                                      QVariant(imei), QVariant(at)})
                event.addBindValue(v);
            ok = ok && event.exec();
            // The first value repeats the event's uid, such as s7-e for session s7, and ties the
            // settings to that event.
            for (const QVariant& v : {QVariant(uid + QStringLiteral("-e")), QVariant(imei),
                                      QVariant(at), QVariant(settings)})
                config.addBindValue(v);
            ok = ok && config.exec();
        }
        if (!ok)
            std::fprintf(stderr, "fill: %s %s %s %s\n",
                         unit.lastError().text().toLocal8Bit().constData(),
                         session.lastError().text().toLocal8Bit().constData(),
                         event.lastError().text().toLocal8Bit().constData(),
                         config.lastError().text().toLocal8Bit().constData());
        // Committed only if every statement worked; otherwise the open transaction is dropped when
        // the connection closes.
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Times the list twice over the same data: through TUnitRegistry directly, then through the units
// window. Returns 1 if the fill, an open or a list fails, not when the target is missed.
int ListFigure(int units, int sessions) {
    QTemporaryDir dir;
    const auto where = TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("registry.sqlite")));
    const auto f0 = TClock::now();
    if (!Fill(where, units, sessions))
        return 1;
    std::printf(
        "units list of a SQLite registry with %d units and %d sessions (filled in %.1f s)\n", units,
        sessions, Ms(TClock::now() - f0) / 1000.0);
    std::vector<double> open, list;
    std::size_t rows = 0;
    // Every pass opens the registry anew, so nothing kept in a registry object carries over.
    // Opening and listing are timed apart, and the median of five sets aside a slow first pass.
    for (int run = 0; run < 5; ++run) {
        const auto t0 = TClock::now();
        TUnitRegistry r;
        TRegistryError error;
        if (!r.Open(where, TRegistryOptions{}, error)) {
            std::fprintf(stderr, "registry: %s\n", error.text.toLocal8Bit().constData());
            return 1;
        }
        const auto t1 = TClock::now();
        std::vector<TUnitRow> out;
        if (!r.Units(out, error)) {
            std::fprintf(stderr, "registry: %s\n", error.text.toLocal8Bit().constData());
            return 1;
        }
        const auto t2 = TClock::now();
        rows = out.size();
        open.push_back(Ms(t1 - t0));
        list.push_back(Ms(t2 - t1));
    }
    std::printf(
        "%zu units listed: median %.1f ms (target under 200 ms); opening the registry "
        "%.1f ms\n",
        rows, Median(list), Median(open));

    // The same list in the "Блоки" window: read and shown.
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // Renaming does not create directories, so the target must exist first. The move has to come
    // before the window is built, and after the loop above, where each registry object is already
    // gone.
    QDir().mkpath(dir.filePath(QStringLiteral("t3config")));
    QFile::rename(where.sqlitePath, dir.filePath(QStringLiteral("t3config/registry.sqlite")));
    // Declared before the window that is given it, so it is destroyed after the window.
    TQtDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    TformUnits& view = window.UnitsWindow();
    std::vector<double> shown;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = TClock::now();
        view.Refresh();
        shown.push_back(Ms(TClock::now() - t0));
    }
    // The row count is taken from the tree itself; it should match the units listed above, which
    // shows that the window found the moved registry.
    std::printf("the \"Блоки\" window reads and shows them in %.1f ms (median), %d rows\n",
                Median(shown), view.UnitsList()->topLevelItemCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this must come first. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int latency = t3bench::Arg(argc, argv, "--latency", 20);
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 3));
    // Each figure returns 0 or 1 and the results are combined with OR, so the second still runs
    // after the first has failed, and either failure reaches the exit code.
    int code = 0;
    if (!t3bench::Flag(argc, argv, "--no-read")) {
        QWidget owner;
        const std::vector<TformIncl*> pages = CreatePages(&owner);
        code |= ReadFigure(latency, runs, pages);
    }
    // At least one unit is needed because the fill takes the session number modulo the unit count.
    if (!t3bench::Flag(argc, argv, "--no-list"))
        code |= ListFigure(std::max(1, t3bench::Arg(argc, argv, "--units", 10000)),
                           std::max(1, t3bench::Arg(argc, argv, "--sessions", 100000)));
    return code;
}
