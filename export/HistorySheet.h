// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The history page's list as files: the spreadsheet of its export button
// and a CSV beside it. Rows are plain texts, as the list shows them.

#include <string>
#include <vector>

// One row of the list: the record identifier, then the row's further cells.
using THistoryTableRow = std::vector<std::string>;

// The worksheet stream of the Excel binary format: a beginning-of-file
// record, a code-page record (Windows-1251), one text cell per title (row
// 0) and one cell per cell of each row (row i + 1), an end-of-file record.
// Under the titles "Скорость", "Высота над уровнем моря (м)", "Кол-во
// спутников" and "Уровень приема (dBHz)" a cell that holds a decimal
// number is a number cell; every other cell is a text cell. Texts go in
// Windows-1251, cut at 255 bytes; pass HistoryColumnTitles(column count) as
// `titles`. Row numbers are words: rows past 65534 are left out, and
// WriteHistorySheet refuses them.
std::string HistorySheetBytes(const std::vector<std::string>& titles,
                              const std::vector<THistoryTableRow>& rows);

// CSV for spreadsheets: a UTF-8 byte-order mark, the titles and "slot",
// then the rows, all padded to one width: the record identifier
// as a text formula (="00E0", which a spreadsheet does not turn into a
// number), the further cells, and in "slot" the identifier in decimal.
std::string HistoryPageCsvText(const std::vector<std::string>& titles,
                               const std::vector<THistoryTableRow>& rows);

// Written atomically; false with a message naming the file in `error`.
bool WriteHistorySheet(const std::string& path, const std::vector<std::string>& titles,
                       const std::vector<THistoryTableRow>& rows, std::string& error);
bool WriteHistoryPageCsv(const std::string& path, const std::vector<std::string>& titles,
                         const std::vector<THistoryTableRow>& rows, std::string& error);
