#include "export/HistorySheet.h"

#include <cstdint>

#include "export/Csv.h"
#include "link/AtomicFile.h"
#include "link/Cp1251.h"

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kWindows1251 = 1251;
// The longest text a cell takes; a longer one is cut rather than let its
// length run past the record's length word.
constexpr std::size_t kMaxCellBytes = 255;
// Row numbers are words too.
constexpr std::size_t kMaxRows = 0xFFFF;

void Word(std::string& out, std::uint16_t w) {
    out += static_cast<char>(w & 0xFF);
    out += static_cast<char>(w >> 8);
}

void Record(std::string& out, std::uint16_t type, const std::string& body) {
    Word(out, type);
    Word(out, static_cast<std::uint16_t>(body.size()));
    out += body;
}

void Label(std::string& out, std::size_t row, std::size_t column, const std::string& utf8) {
    std::string text = Utf8ToCp1251(utf8);
    if (text.size() > kMaxCellBytes)
        text.resize(kMaxCellBytes);
    std::string body;
    Word(body, static_cast<std::uint16_t>(row));
    Word(body, static_cast<std::uint16_t>(column));
    Word(body, 0);
    Word(body, static_cast<std::uint16_t>(text.size()));
    body += text;
    Record(out, kLabel, body);
}

}  // namespace

std::string HistorySheetBytes(const std::vector<std::string>& titles,
                              const std::vector<THistoryTableRow>& rows) {
    std::string out;
    std::string bof;
    for (std::uint16_t w : {0x0000, 0x0010, 0x0000, 0x0000})
        Word(bof, w);
    Record(out, kBof, bof);
    // Without it a reader outside a Russian system takes the texts for its
    // own code page and shows the Cyrillic as garbage.
    std::string codePage;
    Word(codePage, kWindows1251);
    Record(out, kCodePage, codePage);
    for (std::size_t c = 0; c < titles.size(); ++c)
        Label(out, 0, c, titles[c]);
    for (std::size_t r = 0; r + 1 <= kMaxRows && r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            Label(out, r + 1, c, rows[r][c]);
    Record(out, kEof, {});
    return out;
}

std::string HistoryPageCsvText(const std::vector<std::string>& titles,
                               const std::vector<THistoryTableRow>& rows) {
    std::string out = CsvLine(titles);
    for (const auto& row : rows)
        out += CsvLine(row);
    return out;
}

bool WriteHistorySheet(const std::string& path, const std::vector<std::string>& titles,
                       const std::vector<THistoryTableRow>& rows, std::string& error) {
    if (rows.size() >= kMaxRows) {
        error = "Слишком много строк для файла " + path + ": " + std::to_string(rows.size());
        return false;
    }
    return WriteFileAtomically(path, HistorySheetBytes(titles, rows), error);
}

bool WriteHistoryPageCsv(const std::string& path, const std::vector<std::string>& titles,
                         const std::vector<THistoryTableRow>& rows, std::string& error) {
    return WriteFileAtomically(path, HistoryPageCsvText(titles, rows), error);
}
