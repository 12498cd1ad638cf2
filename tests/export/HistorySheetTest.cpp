// The history page's spreadsheet: the record stream byte by byte, and the
// file read back by xlrd and by LibreOffice with the Cyrillic intact; the
// page's CSV beside it.
#include <gtest/gtest.h>

#include "device/HistoryRow.h"
#include "export/HistorySheet.h"
#include "tests/export/Readers.h"

using namespace t3readers;

namespace {

const std::string Record0100 = "210D2FD4164635A0024C560399B700002710FFF608032A00000144";

// A page as the list shows it: a decoded row, a blank one, an empty cell.
std::vector<THistoryTableRow> Page() {
    return {{"0100", "По времени", "16.06.2014 02:59:59", "55°45'07.40\"N", "37°37'00.00\"E",
             "18.52", "ON", "OFF", "-1", "8", "3D fix", "42", "ДА", Record0100},
            {"0101", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "0123"},
            {"0102", "По событию", "", "5545.1234", "3737", "0", "OFF", "ON", "", "", "", "", "НЕТ",
             "x,y\"z"}};
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b)
        s += static_cast<char>(v);
    return s;
}

// Every cell as xlrd reads it: one line a row, cells tab-separated.
const char* const XlrdDump =
    "import sys, xlrd\n"
    "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
    "for r in range(s.nrows):\n"
    "    print(\"\\t\".join(str(v) for v in s.row_values(r)))\n";

std::string Joined(const std::vector<std::string>& cells, const std::string& sep) {
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i)
        s += (i ? sep : "") + cells[i];
    return s;
}

// A CSV file's records as Python's csv module reads them, cells joined by '|'.
std::vector<std::string> CsvRecords(const std::string& path) {
    const TOutput r = Shell(std::string(Python()) +
                            " -c 'import csv,sys\n"
                            "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8\", "
                            "newline=\"\")): print(\"|\".join(row))' " +
                            Quote(path));
    EXPECT_EQ(r.code, 0);
    return Lines(r.out);
}

// The titles and the page, cells joined by `sep`.
std::vector<std::string> PageLines(int columns, const std::string& sep) {
    std::vector<std::string> lines{Joined(HistoryColumnTitles(columns), sep)};
    for (const auto& row : Page())
        lines.push_back(Joined(row, sep));
    return lines;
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

TEST_F(HistorySheet, XlrdReadsTitlesAndRowsWithTheCyrillicIntact) {
    const std::string path = Path("page.xls");
    std::string error;
    ASSERT_TRUE(WriteHistorySheet(path, HistoryColumnTitles(14), Page(), error)) << error;
    const TOutput r = Shell(std::string(Python()) + " -c " + Quote(XlrdDump) + " " + Quote(path));
    ASSERT_EQ(r.code, 0) << "scripts/setup installs python3-xlrd\n" << r.out;
    EXPECT_EQ(Lines(r.out), PageLines(14, "\t"));
}

TEST_F(HistorySheet, LibreOfficeReadsTheCyrillicIntact) {
    ASSERT_TRUE(Have("soffice")) << "scripts/setup installs libreoffice-calc-nogui";
    const std::string path = Path("page.xls");
    std::string error;
    ASSERT_TRUE(WriteHistorySheet(path, HistoryColumnTitles(14), Page(), error)) << error;
    // Its own profile, so that no other run's office is joined; CSV in UTF-8 (76).
    const TOutput r = Shell("HOME=" + Quote(dir_) + " soffice -env:UserInstallation=file://" +
                            dir_ + "/profile --headless --convert-to " +
                            Quote("csv:Text - txt - csv (StarCalc):44,34,76,1") + " --outdir " +
                            Quote(dir_) + " " + Quote(path) + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(CsvRecords(Path("page.csv")), PageLines(14, "|"));
}

TEST_F(HistorySheet, PageCsvIsUtf8WithAHeaderRow) {
    const std::string path = Path("page.csv");
    std::string error;
    ASSERT_TRUE(WriteHistoryPageCsv(path, HistoryColumnTitles(14), Page(), error)) << error;
    EXPECT_EQ(CsvRecords(path), PageLines(14, "|"));
    EXPECT_EQ(ReadFile(path).substr(0, 4), "RID,");  // no byte-order mark
}

TEST_F(HistorySheet, TooManyRowsForTheFormatAreRefused) {
    std::vector<THistoryTableRow> rows(65535, THistoryTableRow{"0000"});
    std::string error;
    EXPECT_FALSE(WriteHistorySheet(Path("big.xls"), HistoryColumnTitles(10), rows, error));
    EXPECT_NE(error.find("big.xls"), std::string::npos);
    EXPECT_TRUE(Names().empty());
}
