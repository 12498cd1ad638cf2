// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/HistorySheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "device/ValueCodec.h"
#include "export/Csv.h"
#include "link/AtomicFile.h"
#include "link/Cp1251.h"

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kNumber = 0x0203;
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

void Number(std::string& out, std::size_t row, std::size_t column, double value) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    std::string body;
    Word(body, static_cast<std::uint16_t>(row));
    Word(body, static_cast<std::uint16_t>(column));
    Word(body, 0);  // the default cell format
    for (int i = 0; i < 8; ++i)
        body += static_cast<char>((bits >> (8 * i)) & 0xFF);
    Record(out, kNumber, body);
}

// The columns whose cells a spreadsheet should sum and sort as numbers.
bool NumericTitle(const std::string& title) {
    for (const char* t :
         {"Скорость", "Высота над уровнем моря (м)", "Кол-во спутников", "Уровень приема (dBHz)"})
        if (title == t)
            return true;
    return false;
}

// The whole text as a finite decimal number; the list writes them with '.'.
bool NumberOf(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return !text.empty() && res.ec == std::errc() && res.ptr == end && std::isfinite(value);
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
    std::vector<bool> numeric(titles.size());
    for (std::size_t c = 0; c < titles.size(); ++c)
        numeric[c] = NumericTitle(titles[c]);
    for (std::size_t r = 0; r + 1 <= kMaxRows && r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            double value = 0;
            // A blank row's cells, and any text that is no number, stay text.
            if (c < numeric.size() && numeric[c] && NumberOf(rows[r][c], value))
                Number(out, r + 1, c, value);
            else
                Label(out, r + 1, c, rows[r][c]);
        }
    Record(out, kEof, {});
    return out;
}

std::string HistoryPageCsvText(const std::vector<std::string>& titles,
                               const std::vector<THistoryTableRow>& rows) {
    // Every row as wide as the widest, so that "slot" is one column.
    std::size_t width = titles.size();
    for (const auto& row : rows)
        width = std::max(width, row.size());
    std::vector<std::string> header = titles;
    header.resize(width);
    header.emplace_back("slot");
    std::string out = std::string(CsvUtf8Bom) + CsvLine(header);
    for (const auto& row : rows) {
        std::vector<std::string> fields = row;
        fields.resize(width);
        int slot = -1;
        if (!fields.empty() && !fields[0].empty()) {
            if (fields[0].size() > 4 || !ParseHex(fields[0], slot))
                slot = -1;
            fields[0] = CsvTextFormula(fields[0]);
        }
        fields.push_back(slot >= 0 ? std::to_string(slot) : std::string());
        out += CsvLine(fields);
    }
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
