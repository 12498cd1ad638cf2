// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history page in the real window against the stand-in unit on a pty:
// paging back and forth around the end of a ring that has come round,
// with no record read twice; the whole history downloaded with its
// progress dialog, cancelled and resumed in the same session, and broken
// off by a lost call and resumed over the next one, every slot sent once;
// the track file written. Each connection pays the unit's 6 s RTS pulse;
// ctest runs the cases in parallel.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <map>

#include "app/MainWindow.h"
#include "device/HistoryDownload.h"
#include "pages/FormHistory.h"
#include "pages/HistoryDownloadDialog.h"
#include "pages/TrackView.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "sim/HistoryRing.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/export/Readers.h"
#include "tests/support/QtTestKit.h"

namespace {

struct TRange {
    int first, last;
};

// The "+readAAAABBBB" lines the unit received, as ranges.
std::vector<TRange> ReadRanges(const std::vector<std::string>& lines) {
    std::vector<TRange> out;
    for (const auto& l : lines)
        if (l.size() == 13 && l.rfind("+read", 0) == 0)
            out.push_back(
                {std::stoi(l.substr(5, 4), nullptr, 16), std::stoi(l.substr(9, 4), nullptr, 16)});
    return out;
}

// How often the unit sent each slot's record line, from the transcript.
std::map<int, int> RecordsSent(const t3sim::Simulator& sim) {
    std::string sent;
    for (const auto& e : sim.TranscriptEntries())
        if (e.kind == 'S')
            sent += e.bytes;
    std::map<int, int> count;
    for (std::size_t at = sent.find('>'); at != std::string::npos; at = sent.find('>', at + 1)) {
        if (at < 4 || at + 57 > sent.size() || sent.compare(at + 55, 2, "\r\n") != 0)
            continue;
        const std::string address = sent.substr(at - 4, 4);
        if (!std::all_of(address.begin(), address.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            continue;
        ++count[std::stoi(address, nullptr, 16)];
    }
    return count;
}

QString Hex4(int a) {
    return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper();
}

// Captions from `from` down to `to`, across the end of the ring.
QStringList Down(int from, int to) {
    QStringList out;
    for (int a = from;; a = (a + 65503) % 65504) {
        out << Hex4(a);
        if (a == to)
            break;
    }
    return out;
}

struct THistoryWindow {
    explicit THistoryWindow(t3sim::Options options, bool overGsm = false) : gsm(overGsm) {
        options.modem = gsm;
        options.dialDelayMs = 200;
        options.latencyMs = 2;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            ADD_FAILURE() << error;
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->show();
        page = qobject_cast<TformHistory*>(window->Page(QStringLiteral("formHistory")));
    }

    bool Connect() {
        window->PresetConnection(QString::fromStdString(sim->DevicePath()),
                                 gsm ? QStringLiteral("+79001234567") : QString(), true, true);
        window->Connect();
        return window->Connected();
    }

    // Waits until the worker has run what was posted and the window shows it.
    bool Settle() {
        const bool idle = WaitUntil(
            [&] { return window->Worker() && window->Worker()->Command.load() == cmdIdle; }, 60000);
        window->DrainNow();
        return idle;
    }

    QStringList Captions() const {
        QStringList out;
        for (int i = 0; i < page->List()->topLevelItemCount(); ++i)
            out << page->List()->topLevelItem(i)->text(0);
        return out;
    }

    QPushButton* Button(const char* name) const {
        return page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QToolButton* Tool(const char* name) const {
        return page->findChild<QToolButton*>(QString::fromLatin1(name));
    }

    bool gsm;
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
    TformHistory* page = nullptr;
};

// Runs the download dialog for real; `onProgress` is called as the bar
// moves, until it returns true.
std::function<int(QDialog&)> RunDialog(std::function<bool(TdlgHistoryDownload&)> onProgress) {
    return [onProgress](QDialog& d) {
        auto& dialog = static_cast<TdlgHistoryDownload&>(d);
        QTimer poll;
        bool done = !onProgress;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!done && dialog.Percent() > 0)
                done = onProgress(dialog);
        });
        poll.start(5);
        return dialog.exec();
    };
}

}  // namespace

TEST(HistoryWindow, PagingAroundTheEndOfTheRingReadsNoRecordTwice) {
    t3sim::Options options;
    options.history = 16;  // the ring has come round: the write pointer stands at 0010
    options.wrapped = true;
    THistoryWindow w(options);
    ASSERT_TRUE(w.Connect());
    w.window->SelectPage(w.page);
    w.window->ReadPage();
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.Captions(), Down(0x000F, 0xFFD0));
    EXPECT_EQ(w.page->List()->columnCount(), 14);

    struct TStep {
        const char* button;
        QStringList shown;
    };
    const TStep steps[] = {
        {"RzToolButton1", Down(0xFFCF, 0xFFB0)},  // back, before the end of the ring
        {"RzToolButton2", Down(0x000F, 0xFFD0)},  // forward, across it again: all cached
        {"RzToolButton2", Down(0x002F, 0x0010)},  // forward into the previous lap
        {"RzToolButton1", Down(0x000F, 0xFFD0)}, {"RzToolButton1", Down(0xFFCF, 0xFFB0)},
        {"RzToolButton1", Down(0xFFAF, 0xFF90)},
    };
    for (const TStep& s : steps) {
        w.Tool(s.button)->click();
        EXPECT_EQ(w.page->List()->topLevelItemCount(), 0) << "emptied before the command";
        ASSERT_TRUE(w.Settle()) << s.button;
        EXPECT_EQ(w.Captions(), s.shown) << s.button;
    }
    // Every record came over the line once: the read ranges never overlap.
    std::map<int, int> asked;
    for (const TRange& r : ReadRanges(w.sim->Lines()))
        for (int a = r.first; a <= r.last; ++a)
            ++asked[a];
    EXPECT_EQ(asked.size(), 32u * 4);  // four pages, each read once
    for (const auto& [address, times] : asked)
        EXPECT_EQ(times, 1) << Hex4(address).toStdString();
    for (const auto& [address, times] : RecordsSent(*w.sim))
        EXPECT_EQ(times, 1) << Hex4(address).toStdString();
}

TEST(HistoryWindow, WholeHistoryDownloadCancelledGoesOnAndIsSavedAsATrack) {
    t3sim::Options options;
    options.history = 700;
    THistoryWindow w(options);
    QTemporaryDir dir;
    ASSERT_TRUE(w.Connect());
    w.window->SelectPage(w.page);
    w.dialogs.Take();

    // Cancelled after the first records: the session goes on.
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] =
        RunDialog([](TdlgHistoryDownload& d) {
            d.CancelButton()->click();
            return true;
        });
    w.Button("btnHistoryDownload")->click();
    ASSERT_NE(w.page->Download(), nullptr);
    EXPECT_FALSE(w.page->Download()->Finished());
    EXPECT_TRUE(
        w.page->DownloadDialog()->Text().startsWith(QStringLiteral("Скачивание прервано: ")))
        << w.page->DownloadDialog()->Text().toStdString();
    QStringList notes = w.dialogs.Take();
    ASSERT_EQ(notes.size(), 2) << notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notes[0], QStringLiteral("exec dlgHistoryDownload"));
    EXPECT_TRUE(notes[1].startsWith(
        QStringLiteral("warning T3config: Скачивание не завершено: прочитано ")))
        << notes[1].toStdString();
    EXPECT_TRUE(w.window->Connected());
    const int taken = w.page->Download()->SlotCount();
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 700);
    // What was taken is shown as the track already.
    EXPECT_TRUE(w.page->TrackShowsDownload());

    // Again: it goes on, then offers the track file.
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] = RunDialog({});
    const QString path = dir.filePath(QStringLiteral("track.gpx"));
    w.dialogs.paths.push_back(path);
    w.dialogs.filters.push_back(QStringLiteral("GPX 1.1 (*.gpx)"));
    w.Button("btnHistoryDownload")->click();
    EXPECT_TRUE(w.page->Download()->Finished());
    EXPECT_EQ(w.page->Download()->SlotCount(), 700);
    EXPECT_EQ(w.page->DownloadDialog()->Text(), QStringLiteral("Скачано записей: 700"));
    EXPECT_EQ(w.page->DownloadDialog()->Percent(), 100);
    notes = w.dialogs.Take();
    EXPECT_EQ(notes, (QStringList{QStringLiteral("exec dlgHistoryDownload"),
                                  QStringLiteral("save Сохранить скачанную историю")}));
    for (const auto& [address, times] : RecordsSent(*w.sim))
        EXPECT_EQ(times, 1) << Hex4(address).toStdString();

    ASSERT_TRUE(QFileInfo::exists(path));
    const std::string gpx = t3readers::ReadFile(path.toStdString());
    std::size_t points = 0;
    for (std::size_t at = gpx.find("<trkpt"); at != std::string::npos;
         at = gpx.find("<trkpt", at + 1))
        ++points;
    EXPECT_EQ(static_cast<int>(points), w.page->TrackView()->FixCount());
    EXPECT_GT(points, 600u);
    // The busy marks came and went.
    w.window->DrainNow();
    EXPECT_TRUE(w.window->findChild<QAction*>(QStringLiteral("tbtnReadAll"))->isEnabled());
}

TEST(HistoryWindow, RecordsTheUnitOverwroteDuringTheDownloadAreSaidBeforeTheTrackIsSaved) {
    t3sim::Options options;
    options.history = 1000;
    options.wrapped = true;
    THistoryWindow w(options);
    ASSERT_TRUE(w.Connect());
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] =
        RunDialog([](TdlgHistoryDownload& d) {
            d.CancelButton()->click();
            return true;
        });
    w.Button("btnHistoryDownload")->click();
    ASSERT_FALSE(w.page->Download()->Finished());
    // Meanwhile the unit writes 50 records over its oldest, not read yet.
    w.sim->WithUnit([](t3sim::Unit& u) {
        for (int i = 0; i < 50; ++i)
            u.History()->WriteNext();
    });
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] = RunDialog({});
    w.dialogs.Take();
    w.Button("btnHistoryDownload")->click();  // no file chosen: nothing written
    EXPECT_TRUE(w.page->Download()->Finished());
    EXPECT_EQ(w.dialogs.Take(),
              (QStringList{QStringLiteral("exec dlgHistoryDownload"),
                           QStringLiteral("message T3config: Скачано записей: 65504, перезаписано "
                                          "блоком во время скачивания: 50, из них сохранено: 0"),
                           QStringLiteral("save Сохранить скачанную историю")}));
    // The newest last.
    EXPECT_EQ(w.page->Download()->Slots().back().address, 1049);
}

TEST(HistoryWindow, DownloadBrokenOffByALostCallGoesOnOverTheNextCall) {
    t3sim::Options options;
    options.history = 600;
    THistoryWindow w(options, true);
    ASSERT_TRUE(w.Connect());
    // Once the first records are in, the call is lost at the next exchange,
    // before the unit answers it: a call lost in the middle of an answer
    // would have the unit send part of that read again on the next call.
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] =
        RunDialog([&](TdlgHistoryDownload&) {
            EXPECT_TRUE(w.sim->AddFault("drop@after:0"));
            return true;
        });
    w.Button("btnHistoryDownload")->click();
    const auto download = w.page->Download();
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(download->Finished());
    const int taken = download->SlotCount();
    EXPECT_GT(taken, 0);
    ASSERT_TRUE(WaitUntil([&] { return !w.window->Connected(); }, 60000));

    ASSERT_TRUE(w.Connect());
    w.dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] = RunDialog({});
    w.dialogs.Take();
    w.Button("btnHistoryDownload")->click();  // no file chosen: nothing written
    EXPECT_EQ(w.page->Download(), download) << "the same download, resumed";
    EXPECT_TRUE(download->Finished());
    EXPECT_EQ(download->SlotCount(), 600);
    std::vector<int> addresses;
    for (const auto& s : download->Slots())
        addresses.push_back(s.address);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(addresses[static_cast<std::size_t>(i)], i);
    for (const auto& [address, times] : RecordsSent(*w.sim))
        EXPECT_EQ(times, 1) << Hex4(address).toStdString();
    EXPECT_EQ(w.dialogs.Take(), (QStringList{QStringLiteral("exec dlgHistoryDownload"),
                                             QStringLiteral("save Сохранить скачанную историю")}));
}

// A picture for people, not asserts: run with --gtest_also_run_disabled_tests
// and T3_SHOTS_DIR set. The window connected to the built-in simulated unit,
// the whole history downloaded and shown on the track beside the list (the
// page itself is among the pictures of every page, PageScreenshots).
TEST(Pictures, DISABLED_HistoryPageAndTrack) {
    const QString dir = qEnvironmentVariable("T3_SHOTS_DIR", QDir::tempPath());
    TScriptedDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    window.resize(1280, 760);
    window.show();
    auto* page = qobject_cast<TformHistory*>(window.Page(QStringLiteral("formHistory")));
    window.PresetConnection(QStringLiteral("Симулятор Tarvik-3"), QString(), true, true);
    window.Connect();
    ASSERT_TRUE(window.Connected());
    window.SelectPage(page);
    window.ReadPage();
    ASSERT_TRUE(WaitUntil([&] { return window.Worker()->Command.load() == cmdIdle; }, 60000));
    window.DrainNow();
    page->RefreshTrack();

    dialogs.execHandlers[QStringLiteral("dlgHistoryDownload")] = RunDialog({});
    page->DownloadAll();  // the save dialog is left unanswered
    // The track pane on its own, given the room of most of the page.
    window.resize(1500, 1000);
    auto* split = page->findChild<QSplitter*>(QStringLiteral("splTrack"));
    split->setSizes({300, 900});
    QCoreApplication::processEvents();
    // A point chosen on the track, as a click does.
    const auto at = page->TrackView()->PointPosition(page->Download()->Slots()[220].address);
    ASSERT_TRUE(at.has_value());
    QTest::mouseClick(page->TrackView(), Qt::LeftButton, {}, at->toPoint());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("pnlTrack"))
                    ->grab()
                    .save(dir + QStringLiteral("/track-view.png")));
    window.Disconnect();
}
