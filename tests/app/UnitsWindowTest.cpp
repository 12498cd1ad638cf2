// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the unit registry: the "Блоки" window opened from the
// "Файл" menu with keys, its list filtered by typing, a unit's timeline; a
// read and a write of the window recorded; a recorded configuration
// compared with another and written back into the unit through the
// window's own write, read back after; and the picture of the window with
// several units.
#include <gtest/gtest.h>
#include <time.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/CompareDialog.h"
#include "app/MainWindow.h"
#include "app/UnitsWindow.h"
#include "pages/PageBase.h"
#include "registry/SettingsDifferences.h"
#include "registry/UnitRegistry.h"
#include "session/WriteSteps.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"
#include "ui/AppPaths.h"

namespace {

// Times are built in UTC in May 2024, so the exact strings the tests expect follow from the
// arithmetic below: At(14, 9, 17) shows as "2024-05-14 09:17:00" once SetUp has made local time
// UTC too.
QDateTime At(int day, int hour, int minute) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute), Qt::UTC);
}

// A workshop's registry: several units, each with a session or two.
void FillRegistry(const QString& path) {
    TUnitRegistry r;
    TRegistryError error;
    // ASSERT_TRUE needs a function that returns void and leaves only this helper, not the test
    // that called it. A registry that fails to open is reported here, and the test then goes on
    // and fails on its own checks.
    ASSERT_TRUE(r.Open(TRegistryLocation::Sqlite(path), TRegistryOptions{}, error))
        << error.text.toStdString();
    struct TUnitSpec {
        const char* imei;
        const char* object;
        const char* version;
        int day;
        const char* result;
    };
    // The day is that of the unit's later session and falls from row to row down the table, which
    // is the order the units list is expected to show. The results differ so that the finished,
    // broken and cancelled texts all appear in the list.
    const TUnitSpec units[] = {
        {"356938035643809", "51", "REV 07.600.082", 14, t3result::Done},
        {"356938035643817", "1204", "REV 07.600.080", 13, t3result::LineLost},
        {"356938035643825", "77", "REV 07.600.082", 12, t3result::Done},
        {"356938035643833", "3310", "REV 07.600.075", 9, t3result::Cancelled},
        {"861234050012345", "18", "REV 07.600.082", 6, t3result::Done},
    };
    // Counts the units, to give each a different hour: 9 for the first, 13 for the fifth.
    int n = 0;
    for (const TUnitSpec& u : units) {
        const QString imei = QString::fromLatin1(u.imei);
        for (int s = 0; s < 2; ++s) {
            // The session uid has to differ for each pass, and the uids of the events are built
            // from it, so they differ as well.
            const QString uid = QStringLiteral("%1-%2").arg(imei).arg(s);
            // The first session (s = 0) falls three days before the unit's day at ten past, the
            // second on the day itself at seventeen past. For the second unit, day 13 and n = 1,
            // that gives 10 May 10:10 and 13 May 10:17. The smallest day is 6, so the subtraction
            // never leaves the month.
            const QDateTime start = At(u.day - 3 * (1 - s), 9 + n % 5, 10 + 7 * s);
            TRegistryRecord rec;
            rec.kind = TRegistryRecord::TKind::Start;
            rec.sessionUid = uid;
            rec.imei = imei;
            // The members are filled by position, so this list must follow their order of
            // declaration. The empty braces hold the place of one left without a value.
            rec.start = {start,
                         imei,
                         QStringLiteral("Tarvik3P"),
                         QStringLiteral("M45PE16"),
                         QString::fromLatin1(u.version),
                         QStringLiteral("cable"),
                         {},
                         QStringLiteral("/dev/ttyUSB0"),
                         QStringLiteral("t3config 0.1.0"),
                         QStringLiteral("ivanov"),
                         QStringLiteral("bench-2")};
            ASSERT_TRUE(r.Write(rec, error)) << error.text.toStdString();
            TRegistryRecord ev;
            ev.kind = TRegistryRecord::TKind::Event;
            ev.sessionUid = uid;
            ev.imei = imei;
            // Within a session the event takes 1, the flash 2 and the end 3. The first session has
            // no flash, so its numbers go from 1 straight to 3.
            ev.seq = 1;
            ev.event.uid = uid + QStringLiteral("-read");
            ev.event.at = start.addSecs(40);
            // The earlier session reads and the later one writes, so the later configuration has a
            // predecessor to be compared with.
            ev.event.kind = QString::fromLatin1(s == 0 ? t3event::Read : t3event::Write);
            ev.event.result = QString::fromLatin1(t3result::Done);
            // These details become text in the timeline: for the write, the page name and then
            // "проверено чтением".
            ev.event.detail = {{QStringLiteral("pages"), QJsonArray{QStringLiteral("formCommon")}},
                               {QStringLiteral("verified"), true}};
            ev.event.hasSettings = true;
            ev.event.complete = true;
            ev.event.pages = QStringList{QStringLiteral("formCommon")};
            // The object number is "1" in the first session and the unit's own in the second,
            // while etLat stays at 230. The write therefore shows exactly one change, such as «1»
            // → «1204», and an equal value can be seen to stay out of it.
            ev.event.settings =
                "[formCommon]\netObjNum=" + (s == 0 ? QByteArray("1") : QByteArray(u.object)) +
                "\netLat=230\n";
            ASSERT_TRUE(r.Write(ev, error)) << error.text.toStdString();
            if (s == 1) {
                // Starts as a copy of the write, so session, unit and result carry over; whatever
                // must differ is set below. The uid has to be replaced, as two events may not
                // share one here.
                TRegistryRecord fl = ev;
                fl.seq = 2;
                fl.event.uid = uid + QStringLiteral("-flash");
                // Five minutes after the start: a session begun at 10:17:00 shows its flash at
                // 10:22:00.
                fl.event.at = start.addSecs(300);
                fl.event.kind = QString::fromLatin1(t3event::Flash);
                // The flash carries no configuration, so the copied flag is cleared and no change
                // row is expected under it.
                fl.event.hasSettings = false;
                fl.event.detail = {
                    {QStringLiteral("image"), QStringLiteral("REV 07.600.082")},
                    {QStringLiteral("blocks"), 474},
                    {QStringLiteral("written"), 474},
                    {QStringLiteral("identity"), QStringLiteral("9f2c41d07ab3e5c8")}};
                ASSERT_TRUE(r.Write(fl, error)) << error.text.toStdString();
            }
            TRegistryRecord end;
            end.kind = TRegistryRecord::TKind::End;
            end.sessionUid = uid;
            end.imei = imei;
            end.seq = 3;
            // The unit's own result goes to the second session only; the first one always ends as
            // done. The comparison goes through std::string so that it is by content: two const
            // char pointers would be compared by address. Only a lost line gets an error text.
            end.end = {start.addSecs(600), QString::fromLatin1(s == 1 ? u.result : t3result::Done),
                       s == 1 && u.result == std::string(t3result::LineLost)
                           ? QStringLiteral("ОШИБКА! Обрыв Соединения(DISCONNECT)!")
                           : QString()};
            ASSERT_TRUE(r.Write(end, error)) << error.text.toStdString();
        }
        ++n;
    }
}

// The visible rows of a list, one line each, cells separated by " | ".
QString Dump(const QTreeWidget& list, bool children = false) {
    QStringList lines;
    // A std::function held by name lets the lambda call itself through the captured reference,
    // which a plain auto lambda can't do. A hidden item returns at once, so its children are left
    // out with it.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        if (item->isHidden())
            return;
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << item->text(c);
        // Two spaces of indent for each level show which event belongs to which session. An empty
        // cell still gets its separators, which is why a change row begins with " | " after its
        // indent.
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QStringLiteral(" | "));
        // Children are walked whether or not the item is expanded, so a collapsed session is still
        // dumped whole.
        if (children)
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        walk(list.topLevelItem(i), 0);
    return lines.join(QLatin1Char('\n'));
}

// One session of `imei` with one read that recorded `settings`; sealed
// under the registry key at `keyFile` when one is given (another machine's).
void RecordRead(const QString& path, const QString& imei, const QByteArray& settings,
                const QString& keyFile = {}) {
    // Without a key file the location keeps the key that Sqlite(path) gives it; with one, only the
    // key differs and the database is the same. That is how a record can lie in the window's
    // registry and yet hold a password the window can't open.
    TRegistryLocation where = TRegistryLocation::Sqlite(path);
    if (!keyFile.isEmpty())
        where.keyFile = keyFile;
    TUnitRegistry r;
    TRegistryError error;
    ASSERT_TRUE(r.Open(where, TRegistryOptions{}, error)) << error.text.toStdString();
    TRegistryRecord rec;
    rec.kind = TRegistryRecord::TKind::Start;
    // The uids are constants, so this helper is meant to be called once for a given registry. The
    // tests here do so, each with its own directory.
    rec.sessionUid = QStringLiteral("s1");
    rec.imei = imei;
    rec.start.started = QDateTime(QDate(2024, 5, 14), QTime(9, 0), Qt::UTC);
    rec.start.imei = rec.imei;
    ASSERT_TRUE(r.Write(rec, error)) << error.text.toStdString();
    // The same record object is reused for the event, so the session uid and the unit's number set
    // above stay in force.
    rec.kind = TRegistryRecord::TKind::Event;
    rec.seq = 1;
    rec.event.uid = QStringLiteral("s1-read");
    // One minute after the start, hence 09:01:00, the time the compare window names as its source.
    rec.event.at = rec.start.started.addSecs(60);
    rec.event.kind = QString::fromLatin1(t3event::Read);
    rec.event.result = QString::fromLatin1(t3result::Done);
    rec.event.hasSettings = true;
    rec.event.complete = true;
    // The page list is derived from the sections of the text, so the two can't disagree: a text
    // with [formCommon] and [formGPRS] should list both.
    rec.event.pages = SettingsSections(settings);
    rec.event.settings = settings;
    // No end record follows, so the session holds one event and stays open. Callers wait for a
    // session with exactly one child.
    ASSERT_TRUE(r.Write(rec, error)) << error.text.toStdString();
}

// A cell of the change under an event of a session, empty when there is none.
QString ChangeText(QTreeWidgetItem* session, int event) {
    // Each step tolerates null: child() returns null for an index out of range, so a missing
    // session, event or change gives an empty string and a failed comparison, not a crash. Only
    // the first change of the event is looked at.
    QTreeWidgetItem* e = session ? session->child(event) : nullptr;
    QTreeWidgetItem* change = e ? e->child(0) : nullptr;
    return change ? change->text(3) : QString();
}

class UnitsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The registry's times show in local time: here UTC, so the dump holds.
        qputenv("TZ", "UTC");
        ::tzset();
        // Both directories point into the test's temporary directory, so the user's own registry
        // and settings are not touched. This has to happen before RegistryPath() or Window(),
        // since both take their paths from the environment.
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
    }
    QString RegistryPath() const {
        // Worked out from the environment at each call, so it is right only after SetUp. The tests
        // fill this file and the window then shows the same units, so both must arrive at the same
        // path.
        return TAppPaths::DataDirFromEnvironment() + QStringLiteral("/registry.sqlite");
    }
    std::unique_ptr<TformMain> Window() {
        // The window asks its questions through dialogs_, and handlers or paths added after this
        // point still take effect. The scripted dialogs must therefore outlive the window.
        auto w = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs_);
        w->show();
        w->activateWindow();
        // EXPECT is used because the function returns a value, where ASSERT_TRUE would not
        // compile. The same holds for the other helpers that return something.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Opens "Блоки" as a user does, with its key.
    TformUnits& OpenUnits(TformMain& w) {
        // A shortcut reaches the window that has the focus.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
        EXPECT_TRUE(WaitUntil([&] { return w.UnitsWindow().isVisible(); }))
            << "Ctrl+B did not open the units window";
        return w.UnitsWindow();
    }
    // "Сравнить с блоком" clicked on `record` of the timeline; the compare
    // window once it has read the unit and compared.
    TdlgCompare* CompareWithUnit(TformMain& w, TformUnits& units, QTreeWidgetItem* record) {
        // Scrolling comes first because visualItemRect gives the place in the viewport, and a row
        // out of view would put the click outside it. The click goes to the viewport, as that is
        // the widget the coordinates belong to.
        QTreeWidget* timeline = units.Timeline();
        timeline->scrollToItem(record);
        QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {},
                          timeline->visualItemRect(record).center());
        QTest::mouseClick(units.findChild<QPushButton*>(QStringLiteral("btnCompareUnit")),
                          Qt::LeftButton);
        // Found by type among the main window's children, not the units window's. It must exist as
        // soon as the click returns, but its reading of the unit goes on, hence the wait of up to
        // two minutes.
        TdlgCompare* dlg = w.findChild<TdlgCompare*>();
        if (!dlg || !WaitUntil([&] { return dlg->isVisible() && !dlg->Running(); }, 120000)) {
            // The notes of the scripted dialogs go into the failure, as a refusal shown to the
            // user would be found there. Callers get null and must check it.
            ADD_FAILURE() << "no comparison: " << dialogs_.notes.join(u'\n').toStdString();
            return nullptr;
        }
        return dlg;
    }
    // The rows of the compare window that differ or say something:
    // "≠|caption|unit|recorded|note".
    static QStringList Rows(TdlgCompare& dlg) {
        // Column 0 holds the ≠ mark, 2 the caption, 3 the unit's value, 4 the recorded one and 5
        // the note. A row with neither mark nor note is equal and is dropped; one with a note
        // alone, such as an unknown password, is kept and begins with "|".
        auto* table = dlg.findChild<QTableWidget*>(QStringLiteral("sgCompare"));
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            if (!table->item(r, 0)->text().isEmpty() || !table->item(r, 5)->text().isEmpty())
                out << QStringList{table->item(r, 0)->text(), table->item(r, 2)->text(),
                                   table->item(r, 3)->text(), table->item(r, 4)->text(),
                                   table->item(r, 5)->text()}
                           .join(u'|');
        return out;
    }
    // "Записать отличия" clicked; the lines that carried a value to the
    // unit, as it got them.
    std::vector<std::string> WriteDifferences(TdlgCompare& dlg, t3sim::Simulator& sim) {
        // The transcript still holds the lines of the read that made the comparison, and the notes
        // may hold older messages. Both are emptied so that what is collected below belongs to
        // this write.
        sim.ClearTranscript();
        dialogs_.notes.clear();
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnWriteDifferences")),
                          Qt::LeftButton);
        // Not running is also true before the write has begun, so the wait asks for a message as
        // well; that is why the notes had to be cleared before the click.
        EXPECT_TRUE(WaitUntil([&] { return !dlg.Running() && !dialogs_.notes.isEmpty(); }, 60000));
        std::vector<std::string> writes;
        // The line is taken by value because a leading '+' is cut from it, so that the command
        // stands at the front for the lookup.
        for (std::string line : sim.Lines()) {
            if (line.rfind('+', 0) == 0)
                line.erase(0, 1);
            // A line that matches no write step gives null, and one equal to the bare command
            // carries no value; both are skipped. What remains is command and value together, such
            // as "object0050".
            if (const TWriteStep* step = WriteStepOfLine(line); step && line != step->command)
                writes.push_back(line);
        }
        return writes;
    }
    std::unique_ptr<t3sim::Simulator> Unit(
        const std::vector<std::pair<std::string, std::string>>& presets) {
        t3sim::Options o;
        // A short answer time keeps the many exchanges of a full read quick.
        o.latencyMs = 2;
        o.presets = presets;
        auto sim = std::make_unique<t3sim::Simulator>(o);
        std::string error;
        EXPECT_TRUE(sim->Start(&error)) << error;
        return sim;
    }
    void Connect(TformMain& w, const t3sim::Simulator& sim) {
        w.PresetConnection(QString::fromStdString(sim.DevicePath()), {}, true, true);
        w.Connect();
        // A failed connection returns from this helper only, so the caller carries on and meets
        // the failure again when it has no comparison.
        ASSERT_TRUE(w.Connected());
    }

    // `settings` recorded for the stand-in unit (sealed under `keyFile`
    // when given), the unit on the line holding `presets`, and the record
    // compared with it from "Блоки".
    TdlgCompare* CompareRecord(const QByteArray& settings,
                               const std::vector<std::pair<std::string, std::string>>& presets,
                               const QString& keyFile = {}) {
        // The record is written before the window exists, and its session is dated 2024, so it
        // stands at index 0 of the timeline and the live session after it.
        RecordRead(RegistryPath(), QStringLiteral("356938035643809"), settings, keyFile);
        sim_ = Unit(presets);
        // Window and simulator are kept in members because the dialog returned here belongs to the
        // window and goes on talking to the simulator after this function has ended.
        window_ = Window();
        Connect(*window_, *sim_);
        TformUnits& units = OpenUnits(*window_);
        // The recorded session first, this one after it.
        EXPECT_TRUE(WaitUntil([&] {
            // The item is fetched again at each poll, since the timeline may still be empty, and a
            // pointer held across a refill could be stale.
            QTreeWidgetItem* recorded = units.Timeline()->topLevelItem(0);
            return recorded && recorded->childCount() == 1;
        }));
        QTreeWidgetItem* recorded = units.Timeline()->topLevelItem(0);
        return recorded ? CompareWithUnit(*window_, units, recorded->child(0)) : nullptr;
    }
    void TearDown() override {
        // A test may end with the compare window open or with no window made at all, so both are
        // checked. It is hidden first, then the window is destroyed while the simulator still
        // serves its device; the other order would pull the line from under a connected window.
        if (TdlgCompare* dlg = window_ ? window_->findChild<TdlgCompare*>() : nullptr)
            dlg->hide();
        window_.reset();
        sim_.reset();
    }

    // Members are destroyed from the last to the first, so the window goes before the simulator
    // and the dialogs it uses, and the directory with the registry file goes last.
    QTemporaryDir dir_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<t3sim::Simulator> sim_;
    std::unique_ptr<TformMain> window_;
};

}  // namespace

TEST_F(UnitsWindow, ListsTheUnitsFiltersByTypingAndShowsATimeline) {
    FillRegistry(RegistryPath());
    auto w = Window();
    QAction* item = w->findChild<QAction*>(QStringLiteral("mnuUnits"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Блоки…"));
    QMenu* file = w->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_TRUE(file && file->actions().contains(item)) << "in the \"Файл\" menu";
    TformUnits& units = OpenUnits(*w);
    // Each row shows the unit's later session: its start, 14 May 09:17:00 for the first unit, and
    // its result. The newest comes first.
    EXPECT_EQ(Dump(*units.UnitsList()),
              QStringLiteral(
                  "356938035643809 | 51 | REV 07.600.082 | 2024-05-14 09:17:00 | выполнено\n"
                  "356938035643817 | 1204 | REV 07.600.080 | 2024-05-13 10:17:00 | обрыв связи\n"
                  "356938035643825 | 77 | REV 07.600.082 | 2024-05-12 11:17:00 | выполнено\n"
                  "356938035643833 | 3310 | REV 07.600.075 | 2024-05-09 12:17:00 | прервано\n"
                  "861234050012345 | 18 | REV 07.600.082 | 2024-05-06 13:17:00 | выполнено"));
    EXPECT_TRUE(units.Status()->text().endsWith(QStringLiteral("блоков: 5")))
        << units.Status()->text().toStdString();

    units.Filter()->setFocus();
    QTest::keyClicks(units.Filter(), QStringLiteral("REV 07.600.08"));
    // Four rows joined by newlines hold three of them. Versions ending in 082 and 080 match the
    // typed text, 075 does not.
    EXPECT_EQ(Dump(*units.UnitsList()).count(QLatin1Char('\n')), 3) << "four of five shown";
    // The key adds to the text already there, making it "REV 07.600.080", which one unit has.
    QTest::keyClick(units.Filter(), Qt::Key_0);
    EXPECT_EQ(Dump(*units.UnitsList()),
              QStringLiteral(
                  "356938035643817 | 1204 | REV 07.600.080 | 2024-05-13 10:17:00 | обрыв связи"));

    QTreeWidget* list = units.UnitsList();
    // Filtered units are hidden, not removed, so the only visible one keeps its index 1. Index 0
    // is hidden and has no rectangle to click on.
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(units.SelectedUnit(), QStringLiteral("356938035643817"));
    // The read is the unit's first configuration, so it has nothing to be compared with. The write
    // is compared with that read although it lies in another session, and only etObjNum changed.
    EXPECT_EQ(Dump(*units.Timeline(), true),
              QStringLiteral(
                  "2024-05-10 10:10:00 | Сеанс: кабель, /dev/ttyUSB0 | выполнено | t3config 0.1.0; "
                  "ivanov@bench-2; REV 07.600.080\n"
                  "  2024-05-10 10:10:40 | Чтение настроек | выполнено | formCommon; первая запись "
                  "блока\n"
                  "2024-05-13 10:17:00 | Сеанс: кабель, /dev/ttyUSB0 | обрыв связи | t3config "
                  "0.1.0; ivanov@bench-2; REV 07.600.080; ОШИБКА! Обрыв Соединения(DISCONNECT)!\n"
                  "  2024-05-13 10:17:40 | Запись настроек | выполнено | formCommon; проверено "
                  "чтением; изменено: 1\n"
                  "     | formCommon.etObjNum |  | «1» → «1204»\n"
                  "  2024-05-13 10:22:00 | Перепрошивка | выполнено | REV 07.600.082; блоков 474 "
                  "из 474; SHA-256 9f2c41d07ab3e5c8"));
    // The latest configuration is chosen; compared with the first one.
    QPushButton* compare = units.findChild<QPushButton*>(QStringLiteral("btnCompare"));
    EXPECT_FALSE(compare->isEnabled()) << "one configuration chosen, two are compared";
    QTreeWidget* timeline = units.Timeline();
    QTreeWidgetItem* first = timeline->topLevelItem(0)->child(0);
    const QRect firstRow = timeline->visualItemRect(first);
    // Ctrl adds the first configuration to the latest one; a plain click would replace the choice
    // and leave the button off.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, Qt::ControlModifier, firstRow.center());
    ASSERT_TRUE(compare->isEnabled());
    QString shown;
    // The handler stands in for the user while the dialog is open, so what is to be checked is
    // copied out here. It captures the local by reference and must not run after the test has
    // ended.
    dialogs_.execHandlers[QStringLiteral("dlgCompare")] = [&](QDialog& d) {
        shown = d.windowTitle() + QLatin1Char('\n') +
                Dump(*d.findChild<QTreeWidget*>(QStringLiteral("lvDifferences")));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(compare, Qt::LeftButton);
    // The later configuration was chosen first, yet the older one stands on the left: the order is
    // by time and not by choice.
    EXPECT_EQ(shown, QStringLiteral("Конфигурации от 2024-05-10 10:10:40 и 2024-05-13 10:17:40\n"
                                    "formCommon.etObjNum | 1 | 1204"));
    // Two configurations are chosen here and no unit is connected, so the write has to stay off.
    EXPECT_FALSE(units.findChild<QPushButton*>(QStringLiteral("btnWriteConfig"))->isEnabled())
        << "no unit on the line";

    // The write's configuration alone: shown, then saved as a settings file.
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {},
                      timeline->visualItemRect(timeline->topLevelItem(1)->child(0)).center());
    QString text;
    dialogs_.execHandlers[QStringLiteral("dlgShowConfiguration")] = [&](QDialog& d) {
        text = d.findChild<QPlainTextEdit*>(QStringLiteral("memoConfiguration"))->toPlainText();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(units.findChild<QPushButton*>(QStringLiteral("btnShow")), Qt::LeftButton);
    EXPECT_EQ(text, QStringLiteral("[formCommon]\netObjNum=1204\netLat=230\n"));
    const QString saved = dir_.filePath(QStringLiteral("saved.ini"));
    // Queued as the answer to the file dialog that the save button opens, so it must be pushed
    // before the click.
    dialogs_.paths.push_back(saved);
    QTest::mouseClick(units.findChild<QPushButton*>(QStringLiteral("btnSaveConfig")),
                      Qt::LeftButton);
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedFile.readAll(), QByteArray("[formCommon]\netObjNum=1204\netLat=230\n"));
    // The mask keeps the read bits of group and others, and an empty result means neither is set.
    // A settings file can hold passwords, so this matters.
    EXPECT_EQ(savedFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions())
        << "the owner's alone";
}

TEST_F(UnitsWindow, TheWindowsReadAndWriteAreRecordedAndARecordGoesBackIntoTheUnit) {
    t3sim::Options o;
    o.latencyMs = 2;
    o.presets = {{"object", "0050"}};
    // Declared before the window, so it is destroyed after it and the device stays there while the
    // window closes.
    t3sim::Simulator sim(o);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    auto w = Window();
    w->PresetConnection(QString::fromStdString(sim.DevicePath()), {}, true, true);
    w->Connect();
    ASSERT_TRUE(w->Connected());
    // Matches a whole note and not a part of one, so the text given must include the "message
    // T3config: " prefix.
    const auto said = [&](const QString& text) { return dialogs_.notes.contains(text); };

    // "Прочитать все настройки" with its key; then the object number typed
    // in and the page written.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil(
        [&] { return said(QStringLiteral("message T3config: Чтение настроек завершено")); },
        120000))
        << dialogs_.notes.join(QLatin1Char('\n')).toStdString() << w->LogText().toStdString();
    auto* objNum =
        w->Page(QStringLiteral("formCommon"))->findChild<QLineEdit*>(QStringLiteral("etObjNum"));
    ASSERT_TRUE(objNum);
    // The unit stores four digits and the page drops the leading zeros: "0050" shows as 50, and 77
    // typed below reaches the unit as "0077".
    EXPECT_EQ(objNum->text(), QStringLiteral("50"));
    // Without selecting the old text the typed digits would be added to it instead of replacing
    // it.
    objNum->selectAll();
    QTest::keyClicks(objNum, QStringLiteral("77"));
    // Ctrl+W is to write the page in view, so that page has to be selected first.
    w->SelectPage(w->Page(QStringLiteral("formCommon")));
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return sim.Param("object") == std::string("0077"); }, 60000));
    // The busy marks keep the "Файл" menu off until the write has ended.
    QMenu* file = w->findChild<QMenu*>(QStringLiteral("mnuFile"));
    // The item behind Ctrl+B lives in this menu, so opening the units window any sooner could find
    // its shortcut off. The unit already holding 0077 doesn't mean that the write has ended.
    ASSERT_TRUE(WaitUntil([&] { return file->menuAction()->isEnabled(); }));

    TformUnits& units = OpenUnits(*w);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The list is reloaded at each poll, as the events may reach the registry later than
            // the window's own messages.
            units.Refresh();
            return units.Timeline()->topLevelItemCount() == 1 &&
                   units.Timeline()->topLevelItem(0)->childCount() == 2;
        },
        30000))
        << Dump(*units.Timeline(), true).toStdString();
    EXPECT_EQ(units.SelectedUnit(), QStringLiteral("356938035643809"));
    QTreeWidgetItem* session = units.Timeline()->topLevelItem(0);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->text(2), QStringLiteral("не завершён")) << "the session is still open";
    EXPECT_EQ(session->child(0)->text(1), QStringLiteral("Чтение настроек"));
    EXPECT_EQ(session->child(0)->text(2), QStringLiteral("выполнено"));
    EXPECT_EQ(session->child(1)->text(1), QStringLiteral("Запись настроек"));
    // This write was made without a read-back, unlike those of FillRegistry, and the detail says
    // so.
    EXPECT_TRUE(session->child(1)->text(3).startsWith(
        QStringLiteral("formCommon; без проверки; изменено: 1")))
        << session->child(1)->text(3).toStdString();
    ASSERT_EQ(session->child(1)->childCount(), 1);
    EXPECT_EQ(ChangeText(session, 1), QStringLiteral("«50» → «77»"));

    // The read, written back: the window's checks, its write all, a read-back.
    units.Timeline()->clearSelection();
    // After the selection is cleared, the read becomes the one chosen configuration, so it is the
    // one written back. It holds 50 while the unit now holds 77.
    units.Timeline()->setCurrentItem(session->child(0));
    QPushButton* write = units.findChild<QPushButton*>(QStringLiteral("btnWriteConfig"));
    ASSERT_TRUE(write->isEnabled());
    QString differences;
    // This dialog opens here only if the read-back differs. The string staying empty is thus the
    // proof that it matched, and its text shows what differed otherwise.
    dialogs_.execHandlers[QStringLiteral("dlgCompare")] = [&](QDialog& d) {
        differences = Dump(*d.findChild<QTreeWidget*>(QStringLiteral("lvDifferences")));
        return int(QDialog::Accepted);
    };
    // Cleared so that the first note below is the question asked by this click. value(0) gives an
    // empty string when there is none, so a missing question fails the check instead of reading
    // past the end.
    dialogs_.notes.clear();
    QTest::mouseClick(write, Qt::LeftButton);
    EXPECT_TRUE(dialogs_.notes.value(0).startsWith(
        QStringLiteral("question T3config: Записать в блок конфигурацию от ")))
        << dialogs_.notes.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Either outcome ends the wait: the message of a clean read-back, or the compare
            // dialog. A mismatch then fails at once on the checks below and not after three
            // minutes.
            for (const QString& n : dialogs_.notes)
                if (n.contains(QStringLiteral("прочитана обратно без различий")) ||
                    n.startsWith(QStringLiteral("exec dlgCompare")))
                    return true;
            return false;
        },
        180000))
        << dialogs_.notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sim.Param("object"), std::string("0050"));
    EXPECT_TRUE(
        dialogs_.notes.contains(QStringLiteral("message T3config: Запись настроек завершена")));
    EXPECT_EQ(differences, QString()) << "the read-back differs";

    // The write of 77 against the unit on the line, which holds 50 again.
    ASSERT_TRUE(WaitUntil([&] {
        units.Refresh();
        QTreeWidgetItem* s = units.Timeline()->topLevelItem(0);
        // Read, write, the write from the registry and its read-back. Waiting for all four keeps
        // child(1) the write of 77 and the later count exact.
        return s && s->childCount() == 4;
    }));
    units.Timeline()->clearSelection();
    TdlgCompare* compare = CompareWithUnit(*w, units, units.Timeline()->topLevelItem(0)->child(1));
    ASSERT_TRUE(compare);
    // The unit's value comes before the recorded one: 50 is on the line, 77 in the record. The
    // settings that agree give no row.
    EXPECT_EQ(Rows(*compare), QStringList{QStringLiteral("≠|Номер объекта|50|77|")});
    compare->hide();

    w->Disconnect();
    ASSERT_TRUE(WaitUntil(
        [&] {
            units.Refresh();
            // The session gets its result only when the connection ends, so the text seen earlier
            // as "не завершён" has to turn into "выполнено".
            return units.Timeline()->topLevelItemCount() == 1 &&
                   units.Timeline()->topLevelItem(0)->text(2) == QStringLiteral("выполнено");
        },
        30000));
    // Taken again because the refreshes above may have replaced the items that the earlier pointer
    // referred to.
    session = units.Timeline()->topLevelItem(0);
    ASSERT_TRUE(session);
    // The compare window reads the unit page by page: each page's read is
    // recorded.
    ASSERT_EQ(session->childCount(), 8) << "read, write, the write from the registry, its "
                                           "read-back, the four pages read to compare\n"
                                        << Dump(*units.Timeline(), true).toStdString();
    // Events 4 to 7 are the page reads of the comparison; 0 to 3 are those made before it.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(session->child(i)->text(1), QStringLiteral("Чтение настроек"));
    EXPECT_EQ(session->child(2)->text(1), QStringLiteral("Запись настроек"));
    // The change is counted against the configuration recorded just before, which held 77, and not
    // against the session's first read, which already held 50.
    EXPECT_EQ(ChangeText(session, 2), QStringLiteral("«77» → «50»"));
    // Takes the last part of the detail, after the final "; ". The read-back equals the write
    // before it, so it reports no change.
    EXPECT_EQ(session->child(3)->text(3).section(QStringLiteral("; "), -1),
              QStringLiteral("без изменений"));
}

// The picture in the README: T3_SHOTS_DIR=docs/screenshots
// build/tests/app/app_registry_tests --gtest_also_run_disabled_tests
// --gtest_filter='Pictures.*'
TEST(Pictures, DISABLED_UnitsWindow) {
    QTemporaryDir dir;
    // This test has no fixture, so it sets the time zone and the data directories itself, before
    // the first path is asked for.
    qputenv("TZ", "UTC");
    ::tzset();
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    FillRegistry(TAppPaths::DataDirFromEnvironment() + QStringLiteral("/registry.sqlite"));
    TScriptedDialogs dialogs;
    TformMain w(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    w.show();
    // Opened by a direct call and not by its key, so the picture doesn't depend on the window
    // having the focus.
    w.ShowUnits();
    TformUnits& units = w.UnitsWindow();
    units.resize(1400, 520);
    // This unit has the most to show: a lost line with its error text, a change and a flash.
    units.SelectUnit(QStringLiteral("356938035643817"));
    // Runs the event loop for a moment so that the new size and selection are laid out before the
    // grab.
    QTest::qWait(50);
    const QString out = qEnvironmentVariable("T3_SHOTS_DIR", QStringLiteral("."));
    QDir().mkpath(out);
    ASSERT_TRUE(units.grab().save(out + QStringLiteral("/units-window.png")));
}

TEST_F(UnitsWindow, PasswordsSealedUnderAnotherKeyAreShownAsUnknownAndNotSaved) {
    // Another machine's registry key sealed them.
    RecordRead(RegistryPath(), QStringLiteral("356938035643809"),
               "[formGPRS]\netApn=internet\netPswdGPRS=apnSecret7\n",
               dir_.filePath(QStringLiteral("bench-1.key")));
    auto w = Window();
    TformUnits& units = OpenUnits(*w);
    units.SelectUnit(QStringLiteral("356938035643809"));
    // The registry holds one session and no unit is connected, so exactly one is waited for.
    ASSERT_TRUE(WaitUntil([&] { return units.Timeline()->topLevelItemCount() == 1; }));
    QTreeWidget* timeline = units.Timeline();
    ASSERT_EQ(timeline->topLevelItem(0)->childCount(), 1) << Dump(*timeline, true).toStdString();
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {},
                      timeline->visualItemRect(timeline->topLevelItem(0)->child(0)).center());

    QString text;
    QString note;
    dialogs_.execHandlers[QStringLiteral("dlgShowConfiguration")] = [&](QDialog& d) {
        text = d.findChild<QPlainTextEdit*>(QStringLiteral("memoConfiguration"))->toPlainText();
        note = d.findChild<QLabel*>(QStringLiteral("lbConfigurationNote"))->text();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(units.findChild<QPushButton*>(QStringLiteral("btnShow")), Qt::LeftButton);
    // The sealed setting leaves its section and is named after a blank line as unknown, while the
    // ordinary setting beside it is shown as recorded.
    EXPECT_EQ(text,
              QStringLiteral("[formGPRS]\netApn=internet\n\nformGPRS/etPswdGPRS: неизвестен"));
    EXPECT_TRUE(note.contains(QStringLiteral("другим ключом реестра"))) << note.toStdString();

    const QString saved = dir_.filePath(QStringLiteral("saved.ini"));
    dialogs_.paths.push_back(saved);
    // Takes away what was said so far, so that the next Take() returns only what the save reports.
    dialogs_.Take();
    QTest::mouseClick(units.findChild<QPushButton*>(QStringLiteral("btnSaveConfig")),
                      Qt::LeftButton);
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    // The saved file leaves the setting out altogether: a placeholder in its stead could later be
    // read as a value. The name of the missing setting is told in the message instead.
    EXPECT_EQ(savedFile.readAll(), QByteArray("[formGPRS]\netApn=internet\n"));
    const QStringList said = dialogs_.Take();
    // back() on an empty list is undefined, so the test has to stop here if nothing was said.
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.back().startsWith(QStringLiteral("message ")) &&
                said.back().contains(QStringLiteral("не записаны")))
        << said.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UnitsWindow, ARecordComparedWithTheUnitOnTheLineWritesOnlyItsDifferences) {
    // The record holds 50 and 5000; the unit has 42 and 9000 since.
    TdlgCompare* dlg = CompareRecord("[formCommon]\netObjNum=50\n[formGPRS]\netPort=5000\n",
                                     {{"object", "0042"}, {"IPport", "9000"}});
    ASSERT_TRUE(dlg);
    EXPECT_EQ(window_->findChildren<TdlgCompare*>().size(), 1) << "one compare window";
    // An empty list means that no note contains "question", from the connection up to the finished
    // comparison.
    EXPECT_EQ(dialogs_.notes.filter(QStringLiteral("question")), QStringList{})
        << "the unit is read without asking";
    EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("lbSource"))->text(),
              QStringLiteral("Из реестра блоков: конфигурация блока 356938035643809 от "
                             "2024-05-14 09:01:00"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Сравнение с записанной конфигурацией"));
    // Both settings differ, and the object number is shown without its leading zeros: the preset
    // "0042" appears as 42.
    EXPECT_EQ(Rows(*dlg), (QStringList{QStringLiteral("≠|Номер объекта|42|50|"),
                                       QStringLiteral("≠|Порт сервера для GPRS соединения|9000|"
                                                      "5000|")}));

    const std::vector<std::string> writes = WriteDifferences(*dlg, *sim_);
    EXPECT_EQ(dialogs_.notes,
              QStringList{QStringLiteral("message T3config: Отличия записаны и проверены: 2.")});
    // Exactly these two lines carry a value, in the order of the rows, and the number is padded
    // back to four digits: 50 goes out as "object0050". Another setting here would mean that more
    // than the differences was written.
    EXPECT_EQ(writes, (std::vector<std::string>{"object0050", "IPport5000"}));
    // The comparison is brought up to date by the read-back, so this checks what the unit holds
    // after the write and not what was sent.
    EXPECT_FALSE(dlg->Comparison().Differs()) << "read back, the unit holds the record";
}

TEST_F(UnitsWindow, APasswordTheRegistryCannotOpenIsNeitherComparedNorWritten) {
    // Sealed under another machine's key; the unit holds a password of its own.
    TdlgCompare* dlg =
        CompareRecord("[formGPRS]\netAccessPoint=work.apn\netPswdGPRS=apnSecret7\n",
                      {{"gprspswd", "unitPass1"}}, dir_.filePath(QStringLiteral("bench-1.key")));
    ASSERT_TRUE(dlg);
    const QStringList rows = Rows(*dlg);
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    // The access point has no preset, so "internet" is the value the simulator starts with.
    EXPECT_EQ(rows[0], QStringLiteral("≠|Точка доступа GPRS|internet|work.apn|"));
    // The first cell is empty, as no difference can be claimed for a value that can't be opened.
    // The unit's own password is shown only as stars.
    EXPECT_TRUE(
        rows[1].startsWith(QStringLiteral("|Пароль пользователя GPRS|********|неизвестен|"
                                          "записан с другим ключом реестра")))
        << rows[1].toStdString();

    // "Только отличия" keeps it in view: whether it differs is not known.
    auto* only = dlg->findChild<QCheckBox*>(QStringLiteral("cbOnlyDifferences"));
    only->setFocus();
    // Space toggles the box as a user would, which also runs whatever is tied to the toggle; the
    // focus has to be on it first.
    QTest::keyClick(only, Qt::Key_Space);
    ASSERT_TRUE(only->isChecked());
    auto* table = dlg->findChild<QTableWidget*>(QStringLiteral("sgCompare"));
    QStringList shown;
    // Rows are hidden and not removed, so the row count stays the same and each row has to be
    // asked.
    for (int r = 0; r < table->rowCount(); ++r)
        if (!table->isRowHidden(r))
            shown << table->item(r, 2)->text();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Точка доступа GPRS"),
                                  QStringLiteral("Пароль пользователя GPRS")}));

    const std::vector<std::string> writes = WriteDifferences(*dlg, *sim_);
    // One line goes out, for the access point. The password must appear in no form, since the text
    // the window holds for it is not the real value.
    EXPECT_EQ(writes, std::vector<std::string>{"GAPNwork.apn"});
    // Asks the simulator itself, so a password changed by some line the filter above doesn't know
    // would show as well. A missing parameter counts as empty and fails.
    EXPECT_EQ(sim_->Param("gprspswd").value_or(""), "unitPass1");
}

// The picture of a record compared with the unit on the line:
// T3_SHOTS_DIR=docs/screenshots build/tests/app/app_registry_tests
// --gtest_also_run_disabled_tests --gtest_filter='*Pictures*'
class UnitsPictures : public UnitsWindow {};

TEST_F(UnitsPictures, DISABLED_RecordComparedWithTheUnit) {
    // Four settings are recorded, one of them a password under another key, so that the picture
    // shows plain differences and an unknown value together.
    TdlgCompare* dlg = CompareRecord(
        "[formCommon]\netObjNum=50\n[formGPRS]\netPort=5000\netAccessPoint=work.apn\n"
        "etPswdGPRS=apnSecret7\n",
        {{"object", "0042"}, {"IPport", "9000"}}, dir_.filePath(QStringLiteral("bench-1.key")));
    ASSERT_TRUE(dlg);
    auto* only = dlg->findChild<QCheckBox*>(QStringLiteral("cbOnlyDifferences"));
    only->setFocus();
    // Leaves only the rows that matter, so they fit the small size set next.
    QTest::keyClick(only, Qt::Key_Space);
    dlg->resize(1150, 360);
    QTest::qWait(50);
    const QString out = qEnvironmentVariable("T3_SHOTS_DIR", QStringLiteral("."));
    QDir().mkpath(out);
    ASSERT_TRUE(dlg->grab().save(out + QStringLiteral("/compare-record.png")));
}
