// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One CSV record (RFC 4180): fields separated by commas, a field that holds
// a comma, a double quote or a line end quoted with its quotes doubled, and
// CR LF at the end.
std::string CsvLine(const std::vector<std::string>& fields);

// The UTF-8 byte-order mark a CSV file for spreadsheets begins with: Excel
// and LibreOffice's import dialog take the encoding from it, and without it
// read the Cyrillic as a Western code page.
inline constexpr const char* CsvUtf8Bom = "\xEF\xBB\xBF";

// A field that a spreadsheet keeps as the text it is, as the formula
// ="text": a record identifier such as "0000", "00E0" or "01E5" would
// otherwise be read as the number 0, 0 or 100000.
std::string CsvTextFormula(const std::string& text);
