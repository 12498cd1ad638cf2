#pragma once

#include <istream>
#include <string>
#include <vector>

// One data row of the firmware file dialog's preview grid: the row key
// (cell 0: the high digit and the first three digits of the address) and up
// to sixteen two-digit data pairs (cells 1 to 16).
struct THexRow {
    std::string Key;
    std::vector<std::string> Pairs;
};

// Why a hex file may not be written into a unit.
enum class THexFault {
    None,
    Unreadable,        // the file could not be opened or read
    NotARecord,        // a line that is not an Intel HEX record
    BadChecksum,       // a record whose checksum does not hold
    NoEndRecord,       // the file ends before its end-of-file record
    PastAddressLimit,  // the rows run on past address 1FFFF, where the keys repeat
};

// The preview of one hex file: what the grid shows and whether the dialog
// may accept it.
struct THexPreview {
    // Grid rows 1, 2, ...: never fewer than the eight of an empty grid.
    std::vector<THexRow> Rows;
    THexFault Fault = THexFault::None;
    int FaultLine = 0;  // 1-based line of the file the fault names
    // The line whose address broke the run of 16-byte rows before the
    // end-of-file record (so the rest of the file is not in the preview);
    // 0 when the rows ran on to the end-of-file record.
    int StopLine = 0;

    bool Sound() const { return Fault == THexFault::None; }
    // Rows of the grid, the title row included, as the service procedure
    // counts them.
    int GridRowCount() const { return static_cast<int>(Rows.size()) + 1; }
    // Rows that hold at least one data pair.
    int DataRowCount() const;
    // The message that refuses the file, naming its line; "" when sound.
    std::string FaultText() const;
};

// Fills the preview from a hex file's lines. The rows follow the file as
// long as its addresses run on in steps of 16 bytes from address 0 (a line
// that repeats the previous row's address writes over that row; after the
// row keyed 0FFF the keys go on from 1000); the first line that breaks the
// run ends the preview. Every record up to the end-of-file record is also
// checked (form, byte count, checksum), and the file must have that record.
// Blank lines are skipped; nothing after the end-of-file record is read.
THexPreview ReadHexPreview(std::istream& in);
THexPreview ReadHexPreviewFile(const std::string& path);
