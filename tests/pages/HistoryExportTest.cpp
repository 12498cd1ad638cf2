// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history page's export read back by Python's xlrd and csv with the
// Cyrillic intact.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "tests/export/Readers.h"
#include "tests/pages/HistoryPageFixture.h"

namespace {

using t3readers::Python;
using t3readers::Quote;
using t3readers::Shell;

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
