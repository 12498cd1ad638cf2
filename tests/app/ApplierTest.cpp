// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The output queue applied to the real window: every target kind, the
// colour names, the boolean texts, "CLICK", "Show", "Repaint12345", the
// status panels and the memo; unknown targets are skipped and counted.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "app/SplashDialog.h"
#include "app/WindowOutput.h"
#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "tests/pages/TestPage.h"
#include "tests/support/QtTestKit.h"

namespace {

// Each test gets its own window and test page. A test puts entries on the window's queue, calls
// Drain to have them applied on the spot, and then looks at the widgets.
struct TWindowFixture : ::testing::Test {
    TWindowFixture()
        : window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs) {
        // The object name, the name given to RegisterForm and the form name in T() are the same
        // text. An entry made with T() finds this page through it.
        page.setObjectName(QStringLiteral("formTest"));
        window.Applier().RegisterForm(QStringLiteral("formTest"), &page);
    }

    TOutArray& Q() { return window.Queue(); }
    static TOutTarget T(const char* control) { return {"formTest", control}; }
    void Drain() { window.DrainNow(); }
    QColor FontColour(QWidget* w) const { return w->palette().color(QPalette::WindowText); }

    // Declared ahead of window because members are built in declaration order and window's
    // constructor is handed dialogs.
    TScriptedDialogs dialogs;
    TformMain window;
    TformTest page;
};

}  // namespace

// The label's font colour follows from its text: red for the broken connection, (0, 128, 0) green
// for the established one.
TEST_F(TWindowFixture, LabelsTakeTextAndTheConnectionColours) {
    Q().PutText(T("lbText"), "СОЕДИНЕНИЕ РАЗОРВАНО");
    Drain();
    EXPECT_EQ(page.ui.lbText->text(), QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    EXPECT_EQ(FontColour(page.ui.lbText), QColor(255, 0, 0));
    // This text is an instruction and not a caption, so both the old text and its red colour must
    // survive it.
    Q().PutText(T("lbText"), "Repaint12345");
    Drain();
    EXPECT_EQ(page.ui.lbText->text(), QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"));
    EXPECT_EQ(FontColour(page.ui.lbText), QColor(255, 0, 0));
    Q().PutText(T("lbText"), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    Drain();
    EXPECT_EQ(FontColour(page.ui.lbText), QColor(0, 128, 0));
}

// Kind 2 by target kind: the text each takes and what it becomes.
struct TextCase {
    const char* control;
    const char* text;
    const char* dumpLine;  // the control's line in DumpControls afterwards
};

// Each case runs on a fresh fixture, so "unchanged" below means the page's starting value: seNum
// still shows 0 after "x", and cbList still stands at #0 after "B".
class ApplyText : public TWindowFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ApplyText, SetsTheControlByItsKind) {
    const TextCase& c = GetParam();
    Q().PutText(T(c.control), c.text);
    Drain();
    const QStringList lines = DumpControls(&page).split(QLatin1Char('\n'));
    // The trailing space keeps a control from matching another whose name merely begins with the
    // same letters. If no line matches, line stays empty and the comparison fails.
    const QString prefix = QString::fromLatin1(c.control) + QLatin1Char(' ');
    QString line;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            line = l;
    EXPECT_EQ(line, QString::fromUtf8(c.dumpLine));
}

// Combo boxes are set by zero-based index, not by item text: "2" selects "C", while "9" is past
// the end and leaves no selection, shown as #-1 with empty text. Numeric colours hold blue in the
// high byte and red in the low one, so $00FF0000 is blue, not red.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplyText,
    ::testing::Values(TextCase{"etText", "+79001112233", "etText edit \"+79001112233\""},
                      TextCase{"meMask", "12", "meMask masked \"12\""},
                      TextCase{"seNum", "12", "seNum spin \"12\""},
                      TextCase{"seNum", "x", "seNum spin \"0\""},  // no number: unchanged
                      TextCase{"cbCheck", "-1", "cbCheck check on \"Флажок\""},
                      TextCase{"cbCheck", "TRUE", "cbCheck check on \"Флажок\""},
                      TextCase{"cbCheck", "yes", "cbCheck check off \"Флажок\""},  // neither: false
                      TextCase{"rbTwo", "7", "rbTwo radio on"},
                      TextCase{"fcbFramed", "true", "fcbFramed framed-check on"},
                      // Only the exact text "false" releases a speed button.
                      TextCase{"sbSpeed", "False", "sbSpeed speed down"},
                      TextCase{"sbSpeed", "0", "sbSpeed speed down"},
                      TextCase{"sbSpeed", "false", "sbSpeed speed up"},
                      TextCase{"cbList", "2", "cbList combo #2 \"C\""},
                      TextCase{"cbList", "9", "cbList combo #-1 \"\""},
                      TextCase{"cbList", "B", "cbList combo #0 \"A\""},  // no number: unchanged
                      TextCase{"cbImage", "3", "cbImage image-combo #3 \"i3\""},
                      TextCase{"shLamp", "clLime", "shLamp shape clLime"},
                      TextCase{"shLamp", "$00FF0000", "shLamp shape clBlue"},
                      TextCase{"btnGo", "false", "btnGo button disabled"},
                      TextCase{"btnGo", "Show", "btnGo button disabled"}),  // "Show" is no boolean
    [](const ::testing::TestParamInfo<TextCase>& p) {
        // Test names must be unique within the suite, and several controls occur more than once.
        // The index tells them apart, as in seNumCase2 and seNumCase3.
        return std::string(p.param.control) + "Case" + std::to_string(p.index);
    });

TEST_F(TWindowFixture, ButtonsArePressedByClickInAnyLetterCaseEvenWhenDisabled) {
    int pressed = 0;
    QObject::connect(page.ui.btnGo, &QPushButton::clicked, [&] { ++pressed; });
    Q().PutText(T("btnGo"), "CLICK");
    Q().PutText(T("btnGo"), "Click");
    Q().PutText(T("btnGo"), "false");
    // The button is disabled by the entry before this one. QPushButton's own click() does nothing
    // on a disabled button, which would leave the count at 2 instead of 3.
    Q().PutText(T("btnGo"), "click");
    Drain();
    EXPECT_EQ(pressed, 3);
    EXPECT_FALSE(page.ui.btnGo->isEnabled());
    // In order: "true" then "false" leaves it disabled.
    Q().PutText(T("btnGo"), "true");
    Q().PutText(T("btnGo"), "false");
    Drain();
    EXPECT_FALSE(page.ui.btnGo->isEnabled());
}

// A label takes the colour as its font colour, an edit as its background.
TEST_F(TWindowFixture, ColourMarksByKind) {
    Q().PutColor(T("lbText"), clBlue);
    Q().PutColor(T("etText"), clRed);
    Q().PutColor(T("btnGo"), clRed);  // other kinds: nothing
    Drain();
    EXPECT_EQ(FontColour(page.ui.lbText), QColor(0, 0, 255));
    EXPECT_EQ(page.ui.etText->palette().color(QPalette::Base), QColor(255, 0, 0));
    // Qt sets this attribute when a widget is given a palette of its own, so it tells an untouched
    // button from one whose colour merely looks the same.
    EXPECT_FALSE(page.ui.btnGo->testAttribute(Qt::WA_SetPalette));
    // A colour for a kind that takes none is ignored without counting as a failure.
    EXPECT_EQ(window.Applier().Failed(), 0);
    // A mark is removed by the page's ClearMarks.
    page.ClearMarks();
    EXPECT_FALSE(page.ui.lbText->testAttribute(Qt::WA_SetPalette));
}

TEST_F(TWindowFixture, MainWindowTargets) {
    Q().PutText(t3target::Disconnect, "true");
    Q().PutText(t3target::Read, "true");
    Q().PutText(t3target::Read, "false");
    Q().PutText(t3target::PageTree, "false");
    Q().PutComponent(t3target::MenuSettings, "false");
    Q().PutStatus("IMEI: 356938035643809", t3target::PanelImei);
    Q().PutMemo(t3target::Log, "#Modem<-: +v\r\n", true, false);
    // Built directly so that its last argument can be false. The entry is consumed, but its text
    // must not show up in the log, which is compared as a whole below.
    Q().Put(std::make_unique<TMemoOut>(t3target::Log, "hidden", false));
    Q().PutText(t3target::SplashStatus, "Проверяем версию");
    Drain();
    auto* disconnect = window.findChild<QAction*>(QStringLiteral("tbtnDisconnect"));
    auto* read = window.findChild<QAction*>(QStringLiteral("tbtnRead"));
    ASSERT_TRUE(disconnect && read);
    EXPECT_TRUE(disconnect->isEnabled());
    EXPECT_TRUE(window.Bridge().DisconnectEnabled()) << "the worker's copy follows the button";
    EXPECT_FALSE(read->isEnabled());
    EXPECT_FALSE(window.findChild<QTreeWidget*>(QStringLiteral("tv1"))->isEnabled());
    // A menu is enabled or disabled through its action, so that is where the state is read.
    EXPECT_FALSE(
        window.findChild<QMenu*>(QStringLiteral("mnuSettings"))->menuAction()->isEnabled());
    EXPECT_EQ(window.PanelText(4), QStringLiteral("IMEI: 356938035643809"));
    // The bridge keeps its own copy of the panel text, which has to match what the window shows.
    EXPECT_EQ(window.Bridge().StatusPanelText(4), "IMEI: 356938035643809");
    EXPECT_EQ(window.Log().toPlainText(), QStringLiteral("#Modem<-: +v"));
    EXPECT_EQ(window.Splash().StatusText(), QStringLiteral("Проверяем версию"));
    EXPECT_EQ(window.Applier().Skipped(), 0);
}

TEST_F(TWindowFixture, CursorListsGridsAndMessages) {
    Q().PutText(t3target::Cursor, "crHourGlass");
    Drain();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The override cursor belongs to the whole application, not to this window. Unless it is taken
    // off again, it would stay on for the tests that follow.
    Q().PutText(t3target::Cursor, "crDefault");
    Q().PutMessage("Чтение настроек завершено");
    Drain();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs.Take(),
              QStringList{QStringLiteral("message T3config: Чтение настроек завершено")});

    // A list and a grid of the test page's form.
    auto* list = new QTreeWidget(&page);
    // The page was registered before this list and the grid existed, so the applier has to find
    // children that were added later. Their object names are what the targets refer to.
    list->setObjectName(QStringLiteral("lv1"));
    list->setProperty("kind", QStringLiteral("list"));
    // Queue coordinates are row then column and count the headers as row 0 and column 0. A table
    // of 2 rows and 1 column therefore covers rows 0 to 2 and columns 0 to 1, and cell (1, 1) is
    // the table's own item (0, 0).
    auto* grid = new QTableWidget(2, 1, &page);
    grid->setObjectName(QStringLiteral("SG1"));
    Q().PutListRow(T("lv1"), "0010", {"a", "b"});
    Q().PutListRow(T("lv1"), "0011", {"c"});
    Q().PutGridCell(T("SG1"), "№", 0, 0);
    Q().PutGridCell(T("SG1"), "Телефон", 0, 1);
    Q().PutGridCell(T("SG1"), "+7900", 1, 1);
    Q().PutGridCell(T("SG1"), "2", 2, 0);
    Drain();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("0010"));
    // The row's caption fills column 0 and its values follow, so "a" is in column 1 and "b" in
    // column 2.
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("b"));
    EXPECT_EQ(GridCell(grid, 0, 1), QStringLiteral("Телефон"));
    EXPECT_EQ(GridCell(grid, 1, 1), QStringLiteral("+7900"));
    EXPECT_EQ(GridCell(grid, 2, 0), QStringLiteral("2"));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("+7900"));
    Q().PutClearList(T("lv1"));
    Drain();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(TWindowFixture, UnknownTargetsAreSkippedAndCountedNeverACrash) {
    Q().PutText({"formTest", "noSuchControl"}, "1");
    Q().PutColor({"formNoSuchPage", "lbText"}, clBlue);
    Q().PutComponent({"formMain", "mnuNothing"}, "false");
    Q().PutGridCell({"formTest", "etText"}, "x", 1, 1);  // not a grid: fails, not skipped
    // Queued behind the four bad entries to show that the drain carries on past them.
    Q().PutText(T("etText"), "after");
    Drain();
    EXPECT_EQ(window.Applier().Skipped(), 3);
    EXPECT_EQ(window.Applier().Failed(), 1);
    EXPECT_EQ(page.ui.etText->text(), QStringLiteral("after"));
}

// Nothing is drained between the two loops, so all 1500 entries are pending at once and a single
// drain must empty the queue.
TEST_F(TWindowFixture, OneDrainAppliesEverythingPendingInOrder) {
    for (int i = 0; i < 1023; ++i)
        Q().PutMemo(t3target::Log, std::to_string(i), true, false);
    // Beyond the ring: the overflow keeps the order too.
    for (int i = 1023; i < 1500; ++i)
        Q().PutMemo(t3target::Log, std::to_string(i), true, false);
    Drain();
    const QStringList lines = window.Log().toPlainText().split(QLatin1Char('\n'));
    // Asserted, not just expected, because the loop below indexes lines up to 1499.
    ASSERT_EQ(lines.size(), 1500);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(lines[i], QString::number(i));
    EXPECT_EQ(Q().HasPending(), 0);
}

TEST_F(TWindowFixture, ShowBringsAPageToTheFrontAndMakesItTheCurrentPage) {
    TformIncl* phones = window.Page(QStringLiteral("formPhones"));
    ASSERT_NE(phones, nullptr);
    // If the page were already current, the check after the drain would prove nothing.
    ASSERT_NE(window.CurrentPage(), phones);
    // An empty control name addresses the page itself. Here "Show" is a command, whereas for btnGo
    // above it is just a text that is no boolean.
    Q().PutText({"formPhones", ""}, "Show");
    Drain();
    EXPECT_EQ(window.CurrentPage(), phones);
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("tv1"));
    ASSERT_NE(tree->currentItem(), nullptr);
    // The tree's selection has to follow the page, though the entry did not name the tree.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Инженерные номера"));
}
