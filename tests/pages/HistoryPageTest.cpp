// The history page on real widgets offscreen: its controls, the column
// sets by the unit's build, the three erase questions, paging and the
// pointer only with a session, the INI switches, the pointer fields' keys,
// the export read back by Python's xlrd and csv with the Cyrillic intact,
// the track beside the list with its selection both ways, its gaps, its
// rounded figures and its picture saved as PNG and SVG, and the download
// dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <ctime>

#include "device/HistoryRow.h"
#include "pages/ControlKinds.h"
#include "pages/FormHistory.h"
#include "pages/HistoryDownloadDialog.h"
#include "pages/IniFile.h"
#include "pages/TrackCharts.h"
#include "pages/TrackPicture.h"
#include "pages/TrackView.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/SessionLink.h"
#include "sim/HistoryRing.h"
#include "tests/export/Readers.h"
#include "tests/support/PageTestHost.h"

namespace {

using t3readers::Python;
using t3readers::Quote;
using t3readers::Shell;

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

// A controller on a port that is never opened, for the build gates.
struct TOffline {
    TOffline() : link(queue, bridge, TLinkSettings::NoLine()), controller(link.Controller()) {}
    TController& Unit(int shell, int build) {
        controller.ShellVersion = shell;
        controller.BuildNumber = build;
        return controller;
    }
    THeadlessWindow bridge;
    TOutArray queue;
    TSessionLink link;
    TController& controller;
};

QStringList Titles(const QTreeWidget* list) {
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

QStringList Cells(const QTreeWidgetItem* item) {
    QStringList out;
    for (int c = 0; c < item->columnCount(); ++c)
        out << item->text(c);
    return out;
}

QString Hex4(int a) {
    return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper();
}

struct THistoryPageTest : ::testing::Test {
    THistoryPageTest() {
        fixture.owner.show();
        page = fixture.Get<TformHistory>("formHistory");
        page->resize(1100, 700);
        ring.Fill(60, false, 3);
    }
    QTreeWidget* List() const { return page->List(); }
    template <class T>
    T* Child(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    // The records last..first as the session posts them: newest first.
    void AddRows(int first, int last) {
        THistoryRowStyle style;
        style.columns = List()->columnCount();
        style.displayMoment = std::time(nullptr);
        for (int a = last; a >= first; --a) {
            bool blank = false;
            QStringList cells{Hex4(a)};
            for (const auto& s :
                 HistoryRowItems(Hex4(a).toStdString(), ring.RecordHex(a), style, blank))
                cells << QString::fromStdString(s);
            new QTreeWidgetItem(List(), cells);
        }
    }
    TTestHost& Host() { return fixture.host; }

    TPageSetFixture fixture;
    TformHistory* page = nullptr;
    t3sim::HistoryRing ring;
};

}  // namespace

TEST_F(THistoryPageTest, ColumnSetsFollowTheBuildAndRowsKeepTheirCells) {
    EXPECT_EQ(DumpControls(page), QString::fromUtf8(Fresh));
    const QStringList base = {"RID",      "Тип", "Дата", "Широта", "Долгота",
                              "Скорость", "Вх1", "Вх2",  "КС",     "Запись"};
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
    const TCase cases[] = {
        {600, 23, base},                   // not newer than 23: the base set stays
        {600, 24, wide}, {600, 24, wide},  // built once, unchanged after
        {601, 0, wide},  {600, 23, base}, {600, 82, wide},
    };
    for (const TCase& c : cases) {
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
        EXPECT_EQ(row.mid(n - 2), baseRow.mid(8));
        if (n == 14) {
            EXPECT_EQ(row.mid(8, 4), (QStringList{"", "", "", ""}));
        }
    }
    // The set-up after a connection chooses the set by the unit's build and
    // starts the new session with an empty list.
    for (const TCase& c : cases) {
        AddRows(0, 1);
        page->SetupForUnit(offline.Unit(c.shell, c.build));
        EXPECT_EQ(Titles(List()), c.titles) << c.shell << "." << c.build;
        EXPECT_EQ(List()->topLevelItemCount(), 0) << c.shell << "." << c.build;
    }
}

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
    TQtDialogs real;
    Host().realDialogs = &real;
    Host().running = true;
    struct TCase {
        int accepted;  // questions answered by their accepting button first
        std::vector<QMessageBox::StandardButton> defaults;
    };
    using M = QMessageBox;
    const TCase cases[] = {{0, {M::No}}, {1, {M::No, M::Cancel}}, {2, {M::No, M::Cancel, M::No}}};
    for (const TCase& c : cases) {
        std::vector<QMessageBox::StandardButton> defaults;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            defaults.push_back(box->standardButton(box->defaultButton()));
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
        auto* button = Child<QAbstractButton>(c.control);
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
    fixture.owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.owner));
    List()->setFocus();
    // A shortcut presses its button the way a click looks: a moment later.
    QTest::keyClick(List(), Qt::Key_Left, Qt::AltModifier);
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
        EXPECT_EQ(!Child<QWidget>("etNspoint")->isHidden(), c.pointer) << c.file;
        EXPECT_EQ(!Child<QWidget>("btNspoint")->isHidden(), c.pointer) << c.file;
        EXPECT_EQ(!Child<QWidget>("lbRpoint")->isHidden(), c.start) << c.file;
        EXPECT_EQ(!Child<QWidget>("etRPoint")->isHidden(), c.start) << c.file;

        TIniFile out(dir.filePath(QStringLiteral("saved.ini")));
        page->SaveToIni(out);
        const QByteArray bytes = out.Bytes();
        EXPECT_EQ(bytes.count("[formHistory]"), 1) << bytes.constData();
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
    pointer->setVisible(true);
    start->setVisible(true);
    page->show();
    // "g" and "-" do nothing; "a" comes out as "A"; four characters at most.
    QTest::keyClicks(pointer, QStringLiteral("g-a1f"));
    EXPECT_EQ(pointer->text(), QStringLiteral("A1F"));
    QTest::keyClicks(pointer, QStringLiteral("b9"));
    EXPECT_EQ(pointer->text(), QStringLiteral("A1FB"));
    QTest::keyClicks(start, QStringLiteral("0x0e"));
    EXPECT_EQ(start->text(), QStringLiteral("00E"));
    // Pasted text is held to hexadecimal digits as well.
    start->clear();
    start->insert(QStringLiteral("zz12"));
    EXPECT_EQ(start->text(), QString());
    start->insert(QStringLiteral("12ab"));
    EXPECT_EQ(start->text(), QStringLiteral("12AB"));
    start->setText(QStringLiteral("ffdf"));  // a value from a file, too
    EXPECT_EQ(start->text(), QStringLiteral("FFDF"));

    page->ClearValues();
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_TRUE(Child<QCheckBox>("cbFormat")->isChecked());
    EXPECT_EQ(pointer->text(), QStringLiteral("A1FB"));
    EXPECT_EQ(start->text(), QStringLiteral("FFDF"));

    page->LoadDefaults();
    EXPECT_FALSE(Child<QCheckBox>("cbFormat")->isChecked());
    EXPECT_EQ(pointer->text(), QString());
}

namespace {

// The cells of the spreadsheet's first sheet as xlrd reads them, a line per
// row, cells joined by '|', numbers as the list writes them.
const char* const XlrdDump = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    print("|".join("%.15g" % c.value if c.ctype == xlrd.XL_CELL_NUMBER else str(c.value)
                   for c in sheet.row(r)))
)";

const char* const CsvDump = R"(
import sys, csv
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    for row in csv.reader(f):
        print("|".join(row))
)";

QStringList Read(const char* script, const QString& path) {
    const auto r =
        Shell(std::string(Python()) + " -c " + Quote(script) + " " + Quote(path.toStdString()));
    EXPECT_EQ(r.code, 0) << r.out;
    return QString::fromStdString(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList Expected(const QTreeWidget* list) {
    QStringList lines = {Titles(list).join(QLatin1Char('|'))};
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells = Cells(list->topLevelItem(i));
        while (cells.size() < list->columnCount())
            cells << QString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

}  // namespace

TEST_F(THistoryPageTest, ExportIsReadBackBySpreadsheetReadersWithTheCyrillicIntact) {
    TOffline offline;
    page->SetupForUnit(offline.Unit(600, 82));
    AddRows(40, 59);
    new QTreeWidgetItem(List(), QStringList{"0010", "Заметка"});  // a short row
    QTemporaryDir dir;
    const QString home = QDir::homePath();

    struct TCase {
        const char* name;     // what the dialog returned
        const char* filter;   // the filter chosen in it
        const char* written;  // the file written
        const char* script;
    };
    const TCase cases[] = {
        {"page.xls", "Microsoft Excel(*.xls)", "page.xls", XlrdDump},
        {"page.csv", "CSV, UTF-8 с заголовком (*.csv)", "page.csv", CsvDump},
        // The filter decides the format, and the name follows it.
        {"other.xls", "CSV, UTF-8 с заголовком (*.csv)", "other.csv", CsvDump},
        {"plain", "Microsoft Excel(*.xls)", "plain.xls", XlrdDump},
    };
    for (const TCase& c : cases) {
        Host().dialogs.paths.push_back(dir.filePath(QString::fromLatin1(c.name)));
        Host().dialogs.filters.push_back(QString::fromUtf8(c.filter));
        Child<QPushButton>("Button1")->click();
        EXPECT_EQ(Host().dialogs.Take(),
                  QStringList{QStringLiteral("save Экспорт открытой страницы истории")});
        const QString path = dir.filePath(QString::fromLatin1(c.written));
        ASSERT_TRUE(QFileInfo::exists(path)) << c.written;
        QStringList read = Read(c.script, path);
        QStringList expected = Expected(List());
        if (c.script == XlrdDump) {
            // The speed is a number cell: its value, whatever decimals the list shows.
            const int speed = static_cast<int>(
                expected.first().split(QLatin1Char('|')).indexOf(QStringLiteral("Скорость")));
            ASSERT_GE(speed, 0);
            for (int i = 1; i < expected.size(); ++i) {
                QStringList cells = expected[i].split(QLatin1Char('|'));
                bool number = false;
                const double value = cells[speed].toDouble(&number);
                if (number)
                    cells[speed] = QString::number(value, 'g', 15);
                expected[i] = cells.join(QLatin1Char('|'));
            }
        }
        if (c.script == CsvDump) {
            // The identifier as a text formula, and its slot number last.
            expected.first() += QStringLiteral("|slot");
            for (int i = 1; i < expected.size(); ++i) {
                const QString rid = expected[i].section(QLatin1Char('|'), 0, 0);
                expected[i] = QStringLiteral("=\"%1\"").arg(rid) + expected[i].mid(rid.size()) +
                              QLatin1Char('|') + QString::number(rid.toInt(nullptr, 16));
            }
        }
        // Both pad the short row to the sheet's width.
        EXPECT_EQ(read, expected) << c.written;
        EXPECT_TRUE(read.join(QLatin1Char('\n')).contains(QStringLiteral("По времени")));
    }
    // The first dialog started at home, the others where the last file went.
    EXPECT_EQ(Host().LastFolder(QStringLiteral("History")), dir.path());
    EXPECT_NE(home, dir.path());

    // Cancelled: nothing written. A file that cannot be made: said, named.
    Host().dialogs.Take();
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Host().dialogs.lastFolder, dir.path());
    const QString bad = dir.filePath(QStringLiteral("missing/folder/page.xls"));
    Host().dialogs.paths.push_back(bad);
    Child<QPushButton>("Button1")->click();
    const QStringList notes = Host().dialogs.Take();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[2].startsWith(QStringLiteral("error T3config: "))) << notes[2].toStdString();
    EXPECT_TRUE(notes[2].contains(bad)) << notes[2].toStdString();
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST_F(THistoryPageTest, AnEmptyListExportsTheTitlesAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xls"));
    Host().dialogs.paths.push_back(path);
    Child<QPushButton>("Button1")->click();
    EXPECT_EQ(Read(XlrdDump, path), QStringList{Titles(List()).join(QLatin1Char('|'))});
    EXPECT_EQ(Host().dialogs.lastFolder, QDir::homePath()) << "the first dialog starts at home";
}

TEST_F(THistoryPageTest, TrackFollowsTheListAndChoosingGoesBothWays) {
    TOffline offline;
    page->SetupForUnit(offline.Unit(600, 82));
    page->show();
    AddRows(10, 41);
    TTrackView* view = page->TrackView();
    TTrackCharts* charts = page->TrackCharts();
    // After the event loop has run, once for the whole burst of rows.
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() > 0; }));
    int fixes = 0;
    for (int a = 10; a <= 41; ++a) {
        const bool fix = TrackPointOf({a, ring.RecordHex(a), true}).IsFix();
        fixes += fix;
        EXPECT_EQ(view->PointPosition(a).has_value(), fix) << a;
    }
    EXPECT_EQ(view->FixCount(), fixes);
    EXPECT_EQ(charts->SpeedPointCount(), fixes);
    EXPECT_GT(fixes, 20);
    EXPECT_TRUE(
        Child<QLabel>("lbTrackInfo")
            ->text()
            .startsWith(QStringLiteral("Записей: 32, с координатами: %1, путь ").arg(fixes)));

    // A click on a point chooses its record in the list.
    int clicked = -1;
    for (int a = 10; a <= 41 && clicked < 0; ++a)
        if (a != 25 && view->PointPosition(a))
            clicked = a;
    int last = -1;
    for (int a : {clicked, 25}) {
        const auto at = view->PointPosition(a);
        if (!at)
            continue;
        last = a;
        QTest::mouseClick(view, Qt::LeftButton, {}, at->toPoint());
        ASSERT_NE(List()->currentItem(), nullptr);
        EXPECT_EQ(List()->currentItem()->text(0), Hex4(a));
        EXPECT_TRUE(List()->currentItem()->isSelected());
        EXPECT_EQ(view->Highlight(), a);
        EXPECT_EQ(charts->Highlight(), a);
        EXPECT_TRUE(Child<QLabel>("lbTrackInfo")
                        ->text()
                        .contains(QStringLiteral("Выбрана: RID ") + Hex4(a)));
    }
    // A click beside the track chooses nothing new.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(view->Highlight(), last);

    // Choosing a record in the list marks its point; the keys walk the track.
    List()->setCurrentItem(List()->topLevelItem(3));  // newest first: 41 - 3
    const int chosen = 38;
    ASSERT_EQ(List()->currentItem()->text(0), Hex4(chosen));
    EXPECT_EQ(view->Highlight(), view->PointPosition(chosen) ? chosen : -1);
    EXPECT_EQ(charts->Highlight(), view->Highlight());
    EXPECT_EQ(charts->Marked(), view->Highlight() >= 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(List()->currentItem()->text(0), Hex4(view->Highlight()));
    const int oldest = view->Highlight();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_GT(view->Highlight(), oldest);
    EXPECT_EQ(List()->currentItem()->text(0), Hex4(view->Highlight()));

    // Emptied for a new page: the track goes with it.
    page->ClearValues();
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() == 0; }));
    EXPECT_EQ(charts->SpeedPointCount(), 0);
    EXPECT_EQ(view->Highlight(), -1);
}

namespace {

// A fix of the track at `longitude` on the equator, or a slot without one.
TTrackPoint Fix(int address, double longitude, bool fix = true) {
    TTrackPoint p;
    p.address = address;
    p.decoded = p.checksumOk = p.positionValid = p.fields.dateTimeValid = true;
    p.fields.dateTime = 1704697223 + 60 * address;
    p.longitude = longitude;
    p.fixKind = fix ? 3 : 1;
    return p;
}

// Whether the pixel halfway between two drawn points has the line's blue.
bool LineBetween(const QImage& image, const QPointF& a, const QPointF& b) {
    const QColor c = image.pixelColor(((a + b) / 2).toPoint());
    return c.blue() > 150 && c.red() < 120;
}

}  // namespace

TEST(TrackView, SegmentBreaksAreDrawnAsGaps) {
    // 0-1 and 3-4 and 6-7 are runs; record 2 is missing, slot 5 has no fix;
    // record 8 comes 31 minutes after 7, past the default gap.
    std::vector<TTrackPoint> points = {Fix(0, 0.00), Fix(1, 0.01),         Fix(3, 0.02),
                                       Fix(4, 0.03), Fix(5, 0.035, false), Fix(6, 0.04),
                                       Fix(7, 0.05), Fix(8, 0.06)};
    points.back().fields.dateTime = points[6].fields.dateTime + 31 * 60;
    TTrackView view;
    view.resize(760, 300);
    view.SetTrack(points);
    const QImage image = view.grab().toImage();
    struct TPair {
        int from, to;
        bool joined;
    };
    for (const TPair& pair : {TPair{0, 1, true}, TPair{1, 3, false}, TPair{3, 4, true},
                              TPair{4, 6, false}, TPair{6, 7, true}, TPair{7, 8, false}}) {
        const auto a = view.PointPosition(pair.from);
        const auto b = view.PointPosition(pair.to);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(LineBetween(image, *a, *b), pair.joined) << pair.from << "-" << pair.to;
    }
}

TEST(TrackView, SummaryRoundsPositionSpeedAndAltitude) {
    struct TCase {
        double latitude, longitude, speed, altitude;
        int fix;
        const char* expected;  // after the record and its time
    };
    const TCase cases[] = {
        {55.7518897, 37.6151535, 18.56, 140.6, 3, ", 55.75189, 37.61515, 18.6 км/ч, высота 141 м"},
        {-33.8688197, -151.2092955, 0.04, -2.6, 3,
         ", -33.86882, -151.20930, 0.0 км/ч, высота -3 м"},
        // A 2D fix has no altitude to show.
        {0.000004, 179.999996, 120.349, 55, 2, ", 0.00000, 180.00000, 120.3 км/ч"},
    };
    for (const TCase& c : cases) {
        TTrackPoint p = Fix(0xDD, c.longitude);
        p.latitude = c.latitude;
        p.fields.speedKmh = c.speed;
        p.altitudeM = c.altitude;
        p.fixKind = c.fix;
        const QString time =
            QString::fromStdString(HistoryDateText(p.fields.dateTime, std::time(nullptr)));
        EXPECT_EQ(TrackPointSummary(p),
                  QStringLiteral("RID 00DD, ") + time + QString::fromUtf8(c.expected));
    }
}

TEST_F(THistoryPageTest, TrackPictureIsSavedAsPngAndSvgWithTheScaleBarAndTheNorth) {
    TOffline offline;
    page->SetupForUnit(offline.Unit(600, 82));
    page->show();
    auto* button = Child<QToolButton>("btnTrackImage");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "no track, no picture";
    // Newest first, with records 21 to 24 missing.
    AddRows(25, 41);
    AddRows(10, 20);
    TTrackView* view = page->TrackView();
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() > 0; }));
    EXPECT_TRUE(button->isEnabled());
    std::vector<TTrackPoint> points;
    for (int a = 10; a <= 41; ++a)
        if (a < 21 || a > 24)
            points.push_back(TrackPointOf({a, ring.RecordHex(a), true}));
    const auto segments = TrackSegments(points, DefaultSegmentGapSeconds);
    ASSERT_GT(segments.size(), 1u) << "the page's track has gaps";

    QTemporaryDir dir;
    struct TCase {
        const char* name;     // what the dialog returned
        const char* filter;   // the filter chosen in it
        const char* written;  // the file written
    };
    const TCase cases[] = {
        {"track.png", "Изображение PNG (*.png)", "track.png"},
        {"track.svg", "Рисунок SVG (*.svg)", "track.svg"},
        {"other.png", "Рисунок SVG (*.svg)", "other.svg"},  // the filter decides
    };
    for (const TCase& c : cases) {
        Host().dialogs.paths.push_back(dir.filePath(QString::fromLatin1(c.name)));
        Host().dialogs.filters.push_back(QString::fromUtf8(c.filter));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Host().dialogs.Take(),
                  QStringList{QStringLiteral("save Сохранить изображение трека")});
        const std::string path = dir.filePath(QString::fromLatin1(c.written)).toStdString();
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << c.written;
        if (QString::fromLatin1(c.written).endsWith(QStringLiteral(".png"))) {
            // At least 1000 pixels wide, in the view's proportions.
            const QImage image(QString::fromStdString(path));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), 1000);
            EXPECT_NEAR(image.height(), 1000.0 * view->height() / view->width(), 1);
            continue;
        }
        // Read by outside readers: well-formed XML that librsvg renders.
        EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0);
        EXPECT_EQ(Shell("rsvg-convert -o " + Quote(path + ".png") + " " + Quote(path)).code, 0)
            << "scripts/setup installs librsvg2-bin";
        EXPECT_TRUE(QImage(QString::fromStdString(path + ".png")).width() >= 1000);
        const std::string text =
            Shell("xmllint --xpath " + Quote("//*[local-name()=\"text\"]/text()") + " " +
                  Quote(path))
                .out;
        const QString shown = QString::fromStdString(text);
        for (const char* caption : {"Начало", "Конец", "С"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\d+ ?\\n?(км|м)"))))
            << "the scale bar's length: " << text;
        EXPECT_TRUE(shown.contains(TrackPictureCaption(points))) << text;
        // The track is one path, with a move for each segment.
        const std::string d =
            Shell("xmllint --xpath " +
                  Quote("string(//*[@stroke=\"#195fc8\"]/*[local-name()=\"path\"]/@d)") + " " +
                  Quote(path))
                .out;
        EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), static_cast<long>(segments.size())) << d;
    }
    EXPECT_EQ(Host().LastFolder(QStringLiteral("History")), dir.path());

    // Cancelled: nothing written. A file that cannot be made: said, named.
    Host().dialogs.Take();
    QTest::mouseClick(button, Qt::LeftButton);
    const QString bad = dir.filePath(QStringLiteral("missing/folder/track.png"));
    Host().dialogs.paths.push_back(bad);
    QTest::mouseClick(button, Qt::LeftButton);
    const QStringList notes = Host().dialogs.Take();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[2].startsWith(QStringLiteral("error T3config: "))) << notes[2].toStdString();
    EXPECT_TRUE(notes[2].contains(bad)) << notes[2].toStdString();
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST(TrackCharts, ALongTrackIsDrawnFromItsEnvelope) {
    t3sim::HistoryRing ring;
    ring.Fill(9000, false, 5);
    std::vector<TTrackPoint> points;
    int fixes = 0;
    for (int a = 0; a < 9000; ++a) {
        points.push_back(TrackPointOf({a, ring.RecordHex(a), true}));
        fixes += points.back().IsFix();
    }
    TTrackCharts charts;
    charts.SetTrack(points);
    EXPECT_GT(fixes, 8000);
    EXPECT_LE(charts.SpeedPointCount(), 4002);
    EXPECT_GE(charts.SpeedPointCount(), 3000);
    // Every record can still be marked, drawn or not.
    charts.SetHighlight(4321);
    EXPECT_EQ(charts.Marked(), points[4321].IsFix());
}

TEST(HistoryDownloadDialog, CancelOnlyAsksAndTheSessionsCloseOrItsEndCloseIt) {
    TdlgHistoryDownload dialog;
    int cancels = 0;
    bool running = true;
    dialog.Begin(
        QStringLiteral("Чтение указателя истории…"), [&] { ++cancels; }, [&] { return running; });
    EXPECT_EQ(DumpControls(&dialog),
              QStringLiteral("lbHeading label \"Скачивается вся история устройства\" bold\n"
                             "ProgressBar1 progress\n"
                             "lbProgress label \"Чтение указателя истории…\"\n"
                             "btnCancel button\n"));
    dialog.show();
    // The session's elements, as the window applies them.
    EXPECT_TRUE(ApplyControlText(dialog.findChild<QObject*>(QStringLiteral("ProgressBar1")),
                                 QStringLiteral("64")));
    EXPECT_TRUE(ApplyControlText(dialog.findChild<QObject*>(QStringLiteral("lbProgress")),
                                 QStringLiteral("Прочитано 128 из 200, осталось 5 сек")));
    EXPECT_EQ(dialog.Percent(), 64);
    // Cancel, Escape and the close button ask once and wait for "Close".
    dialog.CancelButton()->click();
    dialog.reject();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    QSignalSpy finished(&dialog, &QDialog::finished);
    EXPECT_TRUE(ApplyControlText(&dialog, QStringLiteral("Close")));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);

    // Shown again, with the session gone before any "Close": it closes by itself.
    dialog.Begin(
        QStringLiteral("Продолжение"), [&] { ++cancels; }, [&] { return running; });
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());
    EXPECT_EQ(dialog.Percent(), 0);
    dialog.show();
    running = false;
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
}

// The progress line changes every few records and Cancel its caption: the
// dialog keeps its size and Cancel its place, so a click meant for Cancel
// lands on it.
TEST(HistoryDownloadDialog, KeepsItsSizeAndItsCancelButtonWhereTheyAre) {
    TdlgHistoryDownload dialog;
    dialog.Begin(
        QStringLiteral("Чтение указателя истории…"), [] {}, [] { return true; });
    dialog.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QSize size = dialog.size();
    const QRect cancel = dialog.CancelButton()->geometry();
    QObject* line = dialog.findChild<QObject*>(QStringLiteral("lbProgress"));
    auto same = [&](const char* step) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.size(), size) << step;
        EXPECT_EQ(dialog.CancelButton()->geometry(), cancel) << step;
    };
    for (const char* text :
         {"Прочитано 5 из 65504", "Прочитано 12345 из 65504, осталось 1 сут 2 ч 3 мин 4 сек",
          "Ошибка чтения истории: 12 из 65504"}) {
        ApplyControlText(line, QString::fromUtf8(text));
        same(text);
    }
    dialog.CancelButton()->click();  // "Прерывается…"
    same("cancel asked");
    ApplyControlText(line, QStringLiteral("Скачивание прервано: 12345 из 65504"));
    same("broken off");
}
