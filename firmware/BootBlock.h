// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/HexPreview.h"

// One block of the boot-loader protocol: up to eight data lines starting at
// line r (1, 9, 17, ...), sent as "W" + address + ":" + payload + ":" +
// checksum.
struct TBootBlock {
    std::string Address;  // four upper-case hex digits
    std::string Payload;  // the lines' data digits in order
    std::uint8_t Checksum = 0;

    std::string Command() const;
};

inline constexpr int LinesPerBlock = 8;

// The flashing thread's rule, for an image's line list (line 0 the header):
// lines r to r + 7 that exist, each without its first 9 and last 2
// characters; address r - 1. A payload digit that is not hexadecimal throws
// std::invalid_argument.
TBootBlock ImageBlock(const std::vector<std::string>& lines, int row);

// The service procedure's rule, for the rows of the hex preview (grid row 1
// is rows[0]): cells 1 to 16 of rows r to r + 7; the address is cell 0 of
// row r. A row beyond the last, and an empty cell of a short record,
// contribute "FF", so every block carries eight full rows. Digits go out in
// upper case.
TBootBlock GridBlock(const std::vector<THexRow>& rows, int row);

// Exclusive-or of the bytes written as hex pairs. A digit that is not
// hexadecimal throws std::invalid_argument.
std::uint8_t XorOfHexPairs(const std::string& digits);

std::string HexByte(std::uint8_t value);
// Four upper-case hex digits of the low 16 bits.
std::string HexWord(int value);

// The bank checksums A1 to A4 and the index of the bank the next block
// feeds: each block XORs its checksum into its bank, and the index goes
// 1 -> 2 -> 3 -> 4 -> 1.
struct TBankSums {
    int Bank = 1;
    std::uint8_t Sums[4] = {0, 0, 0, 0};

    void Add(std::uint8_t blockChecksum);
    // "EE" followed by A1, A2, A3, A4 as two hex digits each.
    std::string EndCommand() const;
};
