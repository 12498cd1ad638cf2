// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The bytes an Intel HEX file puts at each address, read by address rather
// than by line: data records of any length, extended segment (02) and
// extended linear (04) address records; start records (03, 05) carry
// nothing for the unit and are passed over. The unit's boot loader takes
// its flash in blocks from address 0 in sequence, so a file is accepted only
// when its data run from address 0 without a gap or an overlap to at most
// 1FFFF; anything else is refused, naming the line, before a byte is sent.

// Why a hex file may not be written into a unit.
enum class THexFault {
    None,
    Unreadable,        // the file could not be opened or read
    NotARecord,        // not ":" and hex pairs, a count that does not fit, a bad address record
    BadChecksum,       // a record whose checksum does not hold
    UnknownType,       // a record type other than 00 to 05
    PastAddressLimit,  // data past address 1FFFF
    Overlap,           // a byte given twice (Address, OtherLine: the line that gave it first)
    NoEndRecord,       // the file ends before its end-of-file record
    NoData,            // no data before the end-of-file record
    NotFromZero,       // the lowest data is at Address, not 0
    Gap,               // no data from Address to AddressEnd; the line gives what follows
};

// Where and why a file was refused.
struct THexRefusal {
    THexFault Fault = THexFault::None;
    int Line = 0;  // 1-based line of the file the refusal names
    unsigned Address = 0;
    unsigned AddressEnd = 0;
    int OtherLine = 0;
    int RecordType = 0;

    bool Sound() const { return Fault == THexFault::None; }
};

inline constexpr unsigned HexImageLimit = 0x20000;  // one past 1FFFF

struct THexImage {
    // Address 0 onwards, every byte given by the file; empty when refused.
    std::vector<std::uint8_t> Bytes;
    THexRefusal Refusal;
};

// Reads records up to the end-of-file record; blank lines are skipped and
// nothing after the end-of-file record is read.
THexImage ReadHexImage(std::istream& in);

// An address as the messages write it: four hex digits, five past FFFF.
std::string HexAddressText(unsigned address);
