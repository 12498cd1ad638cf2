// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history page's spreadsheet: the record stream byte by byte, and the
// file read back by xlrd and by LibreOffice with the Cyrillic intact and
// numbers in number cells; the page's CSV beside it, whose record
// identifiers LibreOffice keeps as text.
#include <gtest/gtest.h>

#include "device/HistoryRow.h"
#include "export/HistorySheet.h"
#include "tests/export/Readers.h"

using namespace t3readers;

namespace {

const std::string Record0100 = "210D2FD4164635A0024C560399B700002710FFF608032A00000144";

// A page as the list shows it: a decoded row, a blank one, a row with empty
// cells. The identifiers are ones a spreadsheet would take for numbers.
std::vector<THistoryTableRow> Page() {
    return {{"00E0", "По времени", "16.06.2014 02:59:59", "55°45'07.40\"N", "37°37'00.00\"E",
             "18.52", "ON", "OFF", "-1", "8", "3D fix", "42", "ДА", Record0100},
            {"01E5", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "0123"},
            {"0000", "По событию", "", "5545.1234", "3737", "0", "OFF", "ON", "", "", "", "", "НЕТ",
             "x,y\"z"}};
}

// The columns of the 14-column list that hold numbers.
bool NumericColumn(std::size_t c) {
    return c == 5 || c == 8 || c == 9 || c == 11;
}

// The titles and the page as a reader that tells the cell types should see
// them: "n:" and the number, "t:" and the text, cells joined by '|'.
std::vector<std::string> TypedPage() {
    std::vector<std::string> lines;
    std::string titles;
    for (const auto& t : HistoryColumnTitles(14))
        titles += (titles.empty() ? "t:" : "|t:") + t;
    lines.push_back(titles);
    for (const auto& row : Page()) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const bool number = NumericColumn(c) && !row[c].empty() && row[c] != " ";
            line += (c ? "|" : "") + std::string(number ? "n:" : "t:") + row[c];
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s += static_cast<char>(v);
    return s;
}

// Every cell as xlrd reads it: one line a row, cells joined by '|', each
// with its type as TypedPage() writes it.
const char* const XlrdDump = R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in range(s.nrows):
    print("|".join(("n:%.15g" % c.value) if c.ctype == xlrd.XL_CELL_NUMBER else
                   ("t:" + c.value) if c.ctype == xlrd.XL_CELL_TEXT else "?"
                   for c in s.row(r)))
)";

std::string Joined(const std::vector<std::string>& cells, const std::string& sep) {
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i)
        s += (i ? sep : "") + cells[i];
    return s;
}

// A CSV file's records as Python's csv module reads them, the byte-order
// mark taken off, cells joined by '|'.
std::vector<std::string> CsvRecords(const std::string& path) {
    const TOutput r = Shell(std::string(Python()) +
                            " -c 'import csv,sys\n"
                            "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", "
                            "newline=\"\")): print(\"|\".join(row))' " +
                            Quote(path));
    EXPECT_EQ(r.code, 0);
    return Lines(r.out);
}

class HistorySheet : public TFolderTest {};

}  // namespace

TEST(HistorySheetBytes, EmptyListIsTheStreamFramedWithTheCodePage) {
    const std::string bytes = HistorySheetBytes(HistoryColumnTitles(10), {});
    std::string expected = Bytes(
        {0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00,
         0x00,                                // beginning of file
         0x42, 0x00, 0x02, 0x00, 0xE3, 0x04,  // code page 1251
         0x04, 0x02, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 'R', 'I', 'D',
         // "Тип" in Windows-1251
         0x04, 0x02, 0x0B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0xD2, 0xE8, 0xEF});
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Bytes({0x0A, 0x00, 0x00, 0x00}));

    // An empty cell is a text cell of length 8 with no text.
    const std::string one = HistorySheetBytes({}, {{""}});
    EXPECT_EQ(one.substr(18, 12),
              Bytes({0x04, 0x02, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(one.size(), 18u + 12u + 4u);

    // A text too long for a cell is cut at 255 bytes, not let run past its length word.
    const std::string cut = HistorySheetBytes({std::string(300, 'A')}, {});
    EXPECT_EQ(cut.substr(18, 4), Bytes({0x04, 0x02, 0x07, 0x01}));  // 8 + 255
    EXPECT_EQ(cut.size(), 18u + 4u + 8u + 255u + 4u);
}

TEST_F(HistorySheet, XlrdAndLibreOfficeReadTextAndNumberCellsWithTheCyrillicIntact) {
    const std::string path = Path("page.xls");
    std::string error;
    ASSERT_TRUE(WriteHistorySheet(path, HistoryColumnTitles(14), Page(), error)) << error;
    const TOutput r = Shell(std::string(Python()) + " -c " + Quote(XlrdDump) + " " + Quote(path));
    ASSERT_EQ(r.code, 0) << "scripts/setup installs python3-xlrd\n" << r.out;
    EXPECT_EQ(Lines(r.out), TypedPage());

    // LibreOffice leaves an empty text cell empty; the rest is the same.
    std::vector<std::string> expected = TypedPage();
    for (std::string& line : expected) {
        std::string::size_type at;
        while ((at = line.find("|t:|")) != std::string::npos)
            line.replace(at, 4, "||");
    }
    EXPECT_EQ(LibreOfficeCells(path, dir_), expected);
}

TEST_F(HistorySheet, PageCsvKeepsTheIdentifiersAsTextInSpreadsheets) {
    const std::string path = Path("page.csv");
    std::string error;
    ASSERT_TRUE(WriteHistoryPageCsv(path, HistoryColumnTitles(14), Page(), error)) << error;
    EXPECT_EQ(ReadFile(path).substr(0, 6), "\xEF\xBB\xBFRID");

    // As written: the identifier as a text formula, "slot" last in decimal;
    // the blank row as the list has it.
    const std::vector<std::string> csv = CsvRecords(path);
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], Joined(HistoryColumnTitles(14), "|") + "|slot");
    const std::string start = "=\"00E0\"|По времени|16.";
    EXPECT_EQ(csv[1].substr(0, start.size()), start);
    EXPECT_EQ(csv[1].substr(csv[1].rfind('|')), "|224");
    EXPECT_EQ(csv[2], "=\"01E5\"| | | | | | | | | | | | |0123|485");
    EXPECT_EQ(csv[3].substr(csv[3].rfind('|')), "|0");

    // LibreOffice's own import keeps every identifier as the text it is
    // and reads "slot" as a number. On the command line it reads the file
    // as a Western code page whatever its mark says, so the Cyrillic is
    // checked with the import set to UTF-8, where the mark must not spoil
    // the first title.
    struct TRow {
        const char* rid;
        const char* slot;
    };
    const TRow rows[] = {{"00E0", "224"}, {"01E5", "485"}, {"0000", "0"}};
    const auto plain = LibreOfficeCells(path, dir_);
    ASSERT_EQ(plain.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto cells = Split(plain[i + 1], '|');
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), std::string("t:") + rows[i].rid);
        EXPECT_EQ(cells.back(), std::string("n:") + rows[i].slot);
    }
    const auto utf8 = LibreOfficeCells(path, dir_, "CSV:44,34,76,1");
    ASSERT_EQ(utf8.size(), 4u);
    std::string titles;
    for (const auto& t : HistoryColumnTitles(14))
        titles += "t:" + t + "|";
    EXPECT_EQ(utf8[0], titles + "t:slot");
    EXPECT_EQ(Split(utf8[1], '|')[1], "t:По времени");
    EXPECT_EQ(Split(utf8[3], '|')[1], "t:По событию");
}

TEST_F(HistorySheet, TooManyRowsForTheFormatAreRefused) {
    std::vector<THistoryTableRow> rows(65535, THistoryTableRow{"0000"});
    std::string error;
    EXPECT_FALSE(WriteHistorySheet(Path("big.xls"), HistoryColumnTitles(10), rows, error));
    EXPECT_NE(error.find("big.xls"), std::string::npos);
    EXPECT_TRUE(Names().empty());
}
