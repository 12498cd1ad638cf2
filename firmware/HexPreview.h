// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "firmware/HexImage.h"

// One data row of the firmware file dialog's preview grid: the row key
// (cell 0: the row's address divided by 16, four hex digits, so 0000 to
// 1FFF) and up to sixteen two-digit data pairs (cells 1 to 16).
struct THexRow {
    std::string Key;
    std::vector<std::string> Pairs;
};

// The bytes from address 0 cut into rows of sixteen, keyed by address; only
// the last row may be short.
std::vector<THexRow> HexRows(const std::vector<std::uint8_t>& bytes);

// The preview of one hex file: what the grid shows and whether the dialog
// may accept it.
struct THexPreview {
    // Grid rows 1, 2, ...: the file's rows, then empty ones up to the eight
    // of an empty grid. A refused file shows none of its rows.
    std::vector<THexRow> Rows;
    THexRefusal Refusal;

    bool Sound() const { return Refusal.Sound(); }
    THexFault Fault() const { return Refusal.Fault; }
    int FaultLine() const { return Refusal.Line; }
    // Rows of the grid, the title row included, as the service procedure
    // counts them.
    int GridRowCount() const { return static_cast<int>(Rows.size()) + 1; }
    // Rows that hold at least one data pair.
    int DataRowCount() const;
    // The message that refuses the file, naming its line; "" when sound.
    std::string FaultText() const;
};

// Fills the preview from a hex file read by address (ReadHexImage).
THexPreview ReadHexPreview(std::istream& in);
THexPreview ReadHexPreviewFile(const std::string& path);
