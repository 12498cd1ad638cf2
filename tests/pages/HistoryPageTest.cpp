// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history page on real widgets offscreen: its controls, the column
// sets by the unit's build, the three erase questions, paging and the
// pointer only with a session, the INI switches, the pointer fields' keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "pages/ControlKinds.h"
#include "tests/pages/HistoryPageFixture.h"
#include "ui/IniFile.h"

namespace {

// The page as the form describes it, before any INI file.
const char* const Fresh =
    "RzToolButton1 tool\n"
    "RzToolButton2 tool\n"
    "RzToolButton3 tool\n"
    "Button1 button\n"
    "btnHistoryDownload button\n"
    "etNspoint edit \"\" hidden\n"
    "btNspoint button hidden\n"
    "lbRpoint label \"Читать историю с:\" hidden\n"
    "etRPoint edit \"\" hidden\n"
    "tbtnTrack tool\n"
    "lbTrackSource label \"Трек:\"\n"
    "tbtnTrackPage tool\n"
    "tbtnTrackAll tool disabled\n"
    "btnTrackImage tool disabled\n"
    "lbTrackInfo label \"\"\n"
    "lv1 list\n"
    "cbFormat check off \"Формат координат XX ° XX ' XX.XX \" X\"\n";

}  // namespace

// Two passes over the same cases: first SetColumnSet is called directly, with rows kept in the
// list, then SetupForUnit picks the set from shell and build. The first pass depends on the rows
// and the column width put in before it, so those steps must stay ahead of the loop.
TEST_F(THistoryPageTest, ColumnSetsFollowTheBuildAndRowsKeepTheirCells) {
    EXPECT_EQ(DumpControls(page), QString::fromUtf8(Fresh));
    const QStringList base = {"RID",      "Тип", "Дата", "Широта", "Долгота",
                              "Скорость", "Вх1", "Вх2",  "КС",     "Запись"};
    // The same ten titles with four more put in after "Вх2", at columns 8 to 11. "КС" and "Запись"
    // therefore move from columns 8 and 9 to 12 and 13, which is why the checks below count them
    // from the end.
    const QStringList wide = {"RID",
                              "Тип",
                              "Дата",
                              "Широта",
                              "Долгота",
                              "Скорость",
                              "Вх1",
                              "Вх2",
                              "Высота над уровнем моря (м)",
                              "Кол-во спутников",
                              "2/3 D fix",
                              "Уровень приема (dBHz)",
                              "КС",
                              "Запись"};
    EXPECT_EQ(Titles(List()), base);
    EXPECT_FALSE(List()->header()->sectionsClickable());
    EXPECT_EQ(List()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(List()->selectionBehavior(), QAbstractItemView::SelectRows);

    // Added while the ten base columns are showing, because AddRows makes its cells for the list's
    // current column count. Rows go in newest first, so item 0 is record 1.
    AddRows(0, 1);
    const QStringList baseRow = Cells(List()->topLevelItem(0));
    ASSERT_EQ(baseRow.size(), 10);
    List()->setColumnWidth(8, 55);  // the user widened "КС"
    const int recordWidth = List()->columnWidth(9);

    TOffline offline;
    struct TCase {
        int shell, build;
        const QStringList& titles;
    };
    // The order matters: each case starts from the columns the one before it left. The list goes
    // base, base, wide, wide, wide, base, wide, so growing, shrinking and staying as it is are all
    // passed through.
    const TCase cases[] = {
        {600, 23, base},                   // not newer than 23: the base set stays
        {600, 24, wide}, {600, 24, wide},  // built once, unchanged after
        {601, 0, wide},  {600, 23, base}, {600, 82, wide},
    };
    for (const TCase& c : cases) {
        // The set is chosen here by its number of titles, 10 or 14; shell and build serve only to
        // label a failure in this loop.
        page->SetColumnSet(c.titles.size());
        EXPECT_EQ(Titles(List()), c.titles) << c.shell << "." << c.build;
        const int n = List()->columnCount();
        // "КС" and "Запись" keep their widths and every row its cells under
        // their titles; the added columns are empty for rows listed before.
        EXPECT_EQ(List()->columnWidth(n - 2), 55);
        EXPECT_EQ(List()->columnWidth(n - 1), recordWidth);
        const QStringList row = Cells(List()->topLevelItem(0));
        ASSERT_EQ(row.size(), n);
        EXPECT_EQ(row.mid(0, 8), baseRow.mid(0, 8));
        // With 14 columns this compares cells 12 and 13 with the base row's 8 and 9; with 10
        // columns the positions are the same.
        EXPECT_EQ(row.mid(n - 2), baseRow.mid(8));
        if (n == 14) {
            EXPECT_EQ(row.mid(8, 4), (QStringList{"", "", "", ""}));
        }
    }
    // The set-up after a connection chooses the set by the unit's build and
    // starts the new session with an empty list.
    for (const TCase& c : cases) {
        // Fresh rows for each case, since the set-up before it emptied the list; without them the
        // count of 0 below would prove nothing. The repeated 600.24 case shows that the list is
        // emptied even when the columns stay the same.
        AddRows(0, 1);
        page->SetupForUnit(offline.Unit(c.shell, c.build));
        EXPECT_EQ(Titles(List()), c.titles) << c.shell << "." << c.build;
        EXPECT_EQ(List()->topLevelItemCount(), 0) << c.shell << "." << c.build;
    }
}

// The dialogs are scripted: each case queues its answers, clicks the erase button, then compares
// the questions asked and the codes posted. The second question is agreed to with Ok, the other
// two with Yes.
TEST_F(THistoryPageTest, EraseAsksThreeTimesAndPostsOnlyWhenAllAgree) {
    using B = TDialogs::TButton;
    const QString q1 =
        QStringLiteral("question Подтверждение: Вы уверены, что хотите стереть историю?");
    const QString q2 = QStringLiteral("question Предупреждение: Её невозможно будет восстановить!");
    const QString q3 = QStringLiteral("question Подтверждение: Точно?");
    struct TCase {
        std::vector<B> answers;
        QStringList asked;
        bool posted;
    };
    // Each case queues as many answers as it expects questions. The asked list is compared whole,
    // so a further question after a refusal would fail the case.
    const TCase cases[] = {
        {{B::Yes, B::Ok, B::Yes}, {q1, q2, q3}, true},
        {{B::No}, {q1}, false},
        {{B::Cancel}, {q1}, false},
        {{B::Yes, B::Cancel}, {q1, q2}, false},
        {{B::Yes, B::Ok, B::No}, {q1, q2, q3}, false},
        {{B::Yes, B::Ok, B::Cancel}, {q1, q2, q3}, false},
    };
    Host().running = true;
    for (const TCase& c : cases) {
        Host().dialogs.answers.assign(c.answers.begin(), c.answers.end());
        // The first case leaves the erase code here, so the list is emptied before each click.
        Host().posted.clear();
        Child<QToolButton>("RzToolButton3")->click();
        EXPECT_EQ(Host().dialogs.Take(), c.asked);
        EXPECT_EQ(Host().posted, c.posted ? std::vector<std::uint8_t>{cmdEraseHistory}
                                          : std::vector<std::uint8_t>{});
    }
    // Without a session the button does nothing, not even ask.
    Host().running = false;
    Host().posted.clear();
    Child<QToolButton>("RzToolButton3")->click();
    EXPECT_TRUE(Host().dialogs.Take().isEmpty());
    EXPECT_TRUE(Host().posted.empty());
}

// The real boxes: Enter alone never erases, each question defaults to its
// refusal.
TEST_F(THistoryPageTest, EnterOnTheEraseQuestionsErasesNothing) {
    // Real message boxes replace the scripted answers for this test. The object is local, while
    // the host belongs to the fixture and outlives it, so the pointer is put back to null at the
    // end.
    TQtDialogs real;
    Host().realDialogs = &real;
    Host().running = true;
    struct TCase {
        int accepted;  // questions answered by their accepting button first
        std::vector<QMessageBox::StandardButton> defaults;
    };
    using M = QMessageBox;
    // With accepted at 1, the first box is answered Yes and the second gets Enter on its default,
    // Cancel. The questions end there, so two defaults are recorded.
    const TCase cases[] = {{0, {M::No}}, {1, {M::No, M::Cancel}}, {2, {M::No, M::Cancel, M::No}}};
    for (const TCase& c : cases) {
        std::vector<QMessageBox::StandardButton> defaults;
        // The click below does not return while a modal box is open, so a timer running in the
        // box's own event loop has to answer it. It is declared after the vector its handler
        // fills, and so is destroyed before it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick may come when no box is up yet, or between two questions; it is skipped and
            // the next one tries again.
            if (!box || !box->isVisible())
                return;
            defaults.push_back(box->standardButton(box->defaultButton()));
            // The present box is already counted. With accepted at 2, boxes 1 and 2 are clicked
            // and box 3, at size 3, gets Enter.
            if (static_cast<int>(defaults.size()) <= c.accepted)
                box->button(box->button(M::Yes) ? M::Yes : M::Ok)->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(10);
        Host().posted.clear();
        Child<QToolButton>("RzToolButton3")->click();
        EXPECT_EQ(defaults, c.defaults) << c.accepted;
        EXPECT_TRUE(Host().posted.empty()) << c.accepted;
    }
    Host().realDialogs = nullptr;
}

TEST_F(THistoryPageTest, PagingEmptiesTheListAndPostsOnlyWithASession) {
    struct TCase {
        const char* control;
        std::uint8_t code;
        bool empties;
    };
    const TCase cases[] = {
        {"RzToolButton1", cmdHistoryPrev, true},
        {"RzToolButton2", cmdHistoryNext, true},
        {"btNspoint", cmdHistoryPointer, false},
    };
    for (const TCase& c : cases) {
        // Looked up by the common base class, as the pointer's button is a push button and the
        // paging ones are tool buttons. click() also works on a hidden button, as btNspoint is on
        // a fresh page.
        auto* button = Child<QAbstractButton>(c.control);
        // Sending the pointer leaves the rows in place, so the list is cleared first to make the
        // count exactly 4 in each case.
        List()->clear();
        AddRows(0, 3);
        Host().running = false;
        Host().posted.clear();
        button->click();
        EXPECT_EQ(List()->topLevelItemCount(), 4) << c.control << ": no session, nothing happens";
        EXPECT_TRUE(Host().posted.empty()) << c.control;
        Host().running = true;
        button->click();
        EXPECT_EQ(List()->topLevelItemCount(), c.empties ? 0 : 4) << c.control;
        EXPECT_EQ(Host().posted, std::vector<std::uint8_t>{c.code}) << c.control;
    }
    // The keyboard pages too.
    Host().posted.clear();
    // Shortcuts reach the page only in an active window. The session is still running from the
    // last turn of the loop.
    fixture.owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.owner));
    List()->setFocus();
    // A shortcut presses its button the way a click looks: a moment later.
    QTest::keyClick(List(), Qt::Key_Left, Qt::AltModifier);
    // The first code must have arrived before the second key is sent. The posted list is not
    // cleared in between, so the next wait is for a size of 2.
    ASSERT_TRUE(WaitUntil([&] { return Host().posted.size() == 1; }));
    QTest::keyClick(List(), Qt::Key_Right, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return Host().posted.size() == 2; }));
    EXPECT_EQ(Host().posted, (std::vector<std::uint8_t>{cmdHistoryPrev, cmdHistoryNext}));
}

TEST_F(THistoryPageTest, SwitchesShowThePointerFieldsAndAreWrittenBack) {
    struct TCase {
        const char* file;
        bool pointer, start;
    };
    // The section name is matched whatever its case, and a missing key hides its fields just as
    // any value but "1" does.
    const TCase cases[] = {
        {"[FormHistory]\nshowNSPoint=1\nshowReadPoint=1\n", true, true},
        {"[formhistory]\nshowNSPoint=1\nshowReadPoint=0\n", true, false},  // one section
        {"[FORMHISTORY]\nshowReadPoint=1\n", false, true},
        {"[FormHistory]\nshowNSPoint=yes\nshowReadPoint=2\n", false, false},  // only "1" shows
        {"[Other]\nshowNSPoint=1\n", false, false},
        {"", false, false},
    };
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        const QString path = dir.filePath(QStringLiteral("current.ini"));
        QFile f(path);
        // The same file is rewritten for each case, so it is truncated to drop the previous text,
        // and closed before the page reads it so that the bytes are on disk.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        // Start from the opposite state, so that the file decides.
        for (const char* name : {"etNspoint", "btNspoint"})
            Child<QWidget>(name)->setVisible(!c.pointer);
        for (const char* name : {"lbRpoint", "etRPoint"})
            Child<QWidget>(name)->setVisible(!c.start);
        TIniFile in(path);
        page->LoadFromIni(in);
        // isHidden() tells the control's own switch, whereas isVisible() would also depend on
        // whether the page around it is showing.
        EXPECT_EQ(!Child<QWidget>("etNspoint")->isHidden(), c.pointer) << c.file;
        EXPECT_EQ(!Child<QWidget>("btNspoint")->isHidden(), c.pointer) << c.file;
        EXPECT_EQ(!Child<QWidget>("lbRpoint")->isHidden(), c.start) << c.file;
        EXPECT_EQ(!Child<QWidget>("etRPoint")->isHidden(), c.start) << c.file;

        TIniFile out(dir.filePath(QStringLiteral("saved.ini")));
        page->SaveToIni(out);
        const QByteArray bytes = out.Bytes();
        // Whatever spelling of the section was read, the page writes a single one under its own
        // name.
        EXPECT_EQ(bytes.count("[formHistory]"), 1) << bytes.constData();
        // The fallback "?" matches neither value, so a key that was not written fails instead of
        // passing for "0".
        EXPECT_EQ(out.ReadString("formHistory", "showNSPoint", "?"), c.pointer ? "1" : "0");
        EXPECT_EQ(out.ReadString("formHistory", "showReadPoint", "?"), c.start ? "1" : "0");
        // The base keys: the check box and the two edits, nothing of the track.
        for (const char* key : {"cbFormat", "etNspoint", "etRPoint"})
            EXPECT_TRUE(out.ValueExists("formHistory", key)) << key;
        for (const char* key : {"tbtnTrack", "tbtnTrackPage", "tbtnTrackAll", "lv1"})
            EXPECT_FALSE(out.ValueExists("formHistory", key)) << key;
    }
}

TEST_F(THistoryPageTest, ReadingEmptiesOnlyTheListAndThePointerFieldsTakeHexInUpperCase) {
    AddRows(0, 5);
    Child<QCheckBox>("cbFormat")->setChecked(true);
    auto* pointer = Child<QLineEdit>("etNspoint");
    auto* start = Child<QLineEdit>("etRPoint");
    // Both fields are hidden on a fresh page, so they are shown before keys are sent to them.
    pointer->setVisible(true);
    start->setVisible(true);
    page->show();
    // "g" and "-" do nothing; "a" comes out as "A"; four characters at most.
    QTest::keyClicks(pointer, QStringLiteral("g-a1f"));
    EXPECT_EQ(pointer->text(), QStringLiteral("A1F"));
    // Three characters are in already: "b" takes the fourth place as "B" and "9" is refused.
    QTest::keyClicks(pointer, QStringLiteral("b9"));
    EXPECT_EQ(pointer->text(), QStringLiteral("A1FB"));
    // Each key is judged alone: "0" goes in, "x" is dropped, then "0" and "e" follow, giving
    // "00E".
    QTest::keyClicks(start, QStringLiteral("0x0e"));
    EXPECT_EQ(start->text(), QStringLiteral("00E"));
    // Pasted text is held to hexadecimal digits as well.
    start->clear();
    // An inserted text is taken or refused whole: "zz12" leaves the field empty, not holding "12".
    start->insert(QStringLiteral("zz12"));
    EXPECT_EQ(start->text(), QString());
    start->insert(QStringLiteral("12ab"));
    EXPECT_EQ(start->text(), QStringLiteral("12AB"));
    start->setText(QStringLiteral("ffdf"));  // a value from a file, too
    EXPECT_EQ(start->text(), QStringLiteral("FFDF"));

    // Emptying for a new reading removes the rows but leaves what the user set: the check box and
    // both pointer fields.
    page->ClearValues();
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_TRUE(Child<QCheckBox>("cbFormat")->isChecked());
    EXPECT_EQ(pointer->text(), QStringLiteral("A1FB"));
    EXPECT_EQ(start->text(), QStringLiteral("FFDF"));

    // Unlike ClearValues, this resets the controls themselves, so the check box is cleared and the
    // pointer field emptied.
    page->LoadDefaults();
    EXPECT_FALSE(Child<QCheckBox>("cbFormat")->isChecked());
    EXPECT_EQ(pointer->text(), QString());
}
