// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/BootBlock.h"
#include "link/HexDigit.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kDigits = "0123456789ABCDEF";
constexpr int kCellsPerRow = 16;

// Changes only a to f; any other character stays as it is, so XorOfHexPairs still meets a wrong
// digit and throws.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string HexByte(std::uint8_t value) {
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

std::string HexWord(int value) {
    const auto v = static_cast<unsigned>(value) & 0xFFFFu;
    return HexByte(static_cast<std::uint8_t>(v >> 8)) +
           HexByte(static_cast<std::uint8_t>(v & 0xFF));
}

// "0A0F" gives 0A xor 0F = 05, and empty text gives 0. The loop takes whole pairs only; a leftover
// digit is reported after it, so a bad pair is the error thrown first.
std::uint8_t XorOfHexPairs(const std::string& digits) {
    unsigned x = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = HexDigitValue(digits[i]);
        const int lo = HexDigitValue(digits[i + 1]);
        if (hi < 0 || lo < 0)
            throw std::invalid_argument("'" + digits.substr(i, 2) + "' is not a valid hex number");
        x ^= static_cast<unsigned>(hi * 16 + lo);
    }
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("an odd number of hex digits");
    return static_cast<std::uint8_t>(x);
}

std::string TBootBlock::Command() const {
    return "W" + Address + ":" + Payload + ":" + HexByte(Checksum);
}

TBootBlock ImageBlock(const std::vector<std::string>& lines, int row) {
    TBootBlock block;
    // The address counts data lines from 0: row 1 gives "0000", row 9 gives "0008".
    block.Address = HexWord(row - 1);
    const auto last =
        std::min<std::size_t>(lines.size(), static_cast<std::size_t>(row) + LinesPerBlock);
    for (auto i = static_cast<std::size_t>(row); i < last; ++i) {
        const std::string& line = lines[i];
        // A 43-character line yields 32 digits, that is 16 bytes. Lines of 11 characters or fewer
        // carry no data, and skipping them keeps the unsigned subtraction from wrapping.
        if (line.size() > 11)
            block.Payload += line.substr(9, line.size() - 11);
    }
    block.Checksum = XorOfHexPairs(block.Payload);
    return block;
}

TBootBlock GridBlock(const std::vector<THexRow>& rows, int row) {
    TBootBlock block;
    // The row must be at least 1, as row 0 would turn into a huge index.
    const auto first = static_cast<std::size_t>(row - 1);
    block.Address = first < rows.size() ? Upper(rows[first].Key) : std::string();
    for (std::size_t i = first; i < first + LinesPerBlock; ++i) {
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const std::string* pair = nullptr;
            if (i < rows.size() && static_cast<std::size_t>(cell) < rows[i].Pairs.size() &&
                !rows[i].Pairs[static_cast<std::size_t>(cell)].empty())
                pair = &rows[i].Pairs[static_cast<std::size_t>(cell)];
            // The filler enters the checksum as well, but a wholly missing row adds sixteen FF
            // bytes, which cancel out in the exclusive-or.
            block.Payload += pair ? Upper(*pair) : "FF";
        }
    }
    block.Checksum = XorOfHexPairs(block.Payload);
    return block;
}

void TBankSums::Add(std::uint8_t blockChecksum) {
    // Bank runs from 1 to 4 while the array starts at 0. Add must be called once per block, in
    // order: an extra call would feed the next bank and shift every later block.
    Sums[Bank - 1] ^= blockChecksum;
    Bank = Bank % 4 + 1;
}

std::string TBankSums::EndCommand() const {
    return "EE" + HexByte(Sums[0]) + HexByte(Sums[1]) + HexByte(Sums[2]) + HexByte(Sums[3]);
}
