// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The hex file reader by address, on files a real tool wrote (srec_cat of
// the srecord package) from one binary in every record layout it offers,
// and on files that may not go into a unit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/BootBlock.h"
#include "firmware/HexPreview.h"
#include "tests/support/TempFolder.h"

namespace {

// Both sizes are whole numbers of 128-byte blocks: 1024 bytes make 64 rows and 8 blocks, 0x10400
// bytes make 4160 rows and 520 blocks.
const std::size_t kSmall = 1024;
const std::size_t kLarge = 0x10400;  // past 64 KB: extended address records midway

// Each test gets a fresh folder holding two binaries. SrecCat turns one of them into hex lines,
// Read parses those, and the two BlocksOf overloads give the block commands from either end: from
// the raw bytes and from the parsed grid. The comparison means something only while the overload
// for bytes uses nothing of the reader.
class HexFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        for (const std::size_t size : {kSmall, kLarge}) {
            std::vector<unsigned char>& bytes = size == kSmall ? small_ : large_;
            bytes.resize(size);
            // Seeding with the size gives the same bytes on every run, so a failure can be
            // repeated, and different bytes for the two files.
            std::mt19937 random(static_cast<unsigned>(size));
            for (auto& b : bytes)
                b = static_cast<unsigned char>(random());
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before srec_cat opens it.
            std::ofstream(Bin(size), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(size));
        }
    }

    std::string Bin(std::size_t size) const {
        return dir_ + (size == kSmall ? "/small.bin" : "/large.bin");
    }

    // srec_cat's Intel HEX of one binary: `in` filters the input, `out`
    // shapes the records.
    std::vector<std::string> SrecCat(std::size_t size, const std::string& in,
                                     const std::string& out) const {
        // Every call overwrites this one file, which is why the lines are read into memory before
        // returning.
        const std::string hex = dir_ + "/out.hex";
        const std::string command = std::string(SREC_CAT_PATH) + " '" + Bin(size) + "' -binary " +
                                    in + " -o '" + hex + "' -intel " + out;
        // EXPECT rather than ASSERT, because gtest's fatal checks can only stand in a function
        // returning void.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> lines;
        std::ifstream file(hex);
        for (std::string l; std::getline(file, l);)
            lines.push_back(l);
        return lines;
    }
    // Two of them one after the other, the first without its end record.
    std::vector<std::string> Joined(std::vector<std::string> first,
                                    const std::vector<std::string>& second) const {
        // The reader stops at the end record, so one left in the middle would hide the whole
        // second part.
        EXPECT_EQ(first.back(), ":00000001FF");
        first.pop_back();
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    static THexPreview Read(const std::vector<std::string>& lines) {
        std::ostringstream text;
        for (const auto& l : lines)
            text << l << "\r\n";
        std::istringstream in(text.str());
        return ReadHexPreview(in);
    }

    // The blocks of `bytes` as the service procedure sends them, worked out
    // here from the bytes alone: eight rows of sixteen, the last padded with FF.
    static std::vector<std::string> BlocksOf(const std::vector<unsigned char>& bytes) {
        std::vector<std::string> blocks;
        char buf[8];
        for (std::size_t at = 0; at < bytes.size(); at += 128) {
            // The command carries the row number, not the byte address: the block at byte 128 is
            // W0008. That keeps it to four digits past 64 KB, where byte 0x10000 is row 1000.
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(at / 16));
            std::string block = "W" + std::string(buf) + ":";
            unsigned x = 0;
            for (std::size_t i = at; i < at + 128; ++i) {
                const unsigned b = i < bytes.size() ? bytes[i] : 0xFF;
                std::snprintf(buf, sizeof buf, "%02X", b);
                block += buf;
                x ^= b;
            }
            std::snprintf(buf, sizeof buf, ":%02X", x);
            blocks.push_back(block + buf);
        }
        return blocks;
    }
    static std::vector<std::string> BlocksOf(const THexPreview& p) {
        std::vector<std::string> blocks;
        // Grid rows count from 1 here, so blocks start at rows 1, 1 + LinesPerBlock and so on.
        for (int row = 1; row < p.GridRowCount(); row += LinesPerBlock)
            blocks.push_back(GridBlock(p.Rows, row).Command());
        return blocks;
    }

    // 1-based line of the first (or last) record for address `a` (16 bits).
    static int LineOf(const std::vector<std::string>& lines, unsigned a, bool last = false) {
        // In a record the colon and the two-digit byte count come first, so the address is at
        // characters 3 to 6 and the type at 7 and 8. The type must be compared too, since an end
        // record also has 0000 in its address field. Returns 0 when no record matches.
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%04X", a);
        int found = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(3, 4, prefix) == 0 && lines[i].compare(7, 2, "00") == 0) {
                found = static_cast<int>(i) + 1;
                if (!last)
                    break;
            }
        return found;
    }

    TTempFolder folder_{"t3-hex"};
    std::string dir_;
    std::vector<unsigned char> small_;
    std::vector<unsigned char> large_;
};

}  // namespace

TEST_F(HexFiles, EveryRecordLayoutOfOneBinaryGivesTheBlocksOfItsBytes) {
    const auto sixteen = SrecCat(kSmall, "", "-obs=16");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // Points into the fixture, which outlives the cases, so the large binary is not copied for
        // each one.
        const std::vector<unsigned char>* bytes;
    };
    // The layouts cut the rows differently: two 8-byte records make one row, a 32-byte record
    // makes two, and 255 is no multiple of 16, so records need not end where rows do. In the
    // joined case the first row takes 12 bytes from one part and 4 from the other. The last two
    // reach the same addresses by different means: a type 04 record with 0001 and a type 02 record
    // with 1000 both set the base 0x10000.
    const std::vector<Case> cases = {
        {"16-byte records", sixteen, &small_},
        {"8-byte records", SrecCat(kSmall, "", "-obs=8"), &small_},
        {"a 12-byte record, then 16-byte ones",
         Joined(SrecCat(kSmall, "-crop 0 12", "-obs=16"),
                SrecCat(kSmall, "-crop 12 1024", "-obs=16")),
         &small_},
        {"32-byte records", SrecCat(kSmall, "", "-obs=32"), &small_},
        {"255-byte records", SrecCat(kSmall, "", "-obs=255"), &small_},
        {"extended linear address (04) past 64 KB", SrecCat(kLarge, "", "-obs=16"), &large_},
        {"extended segment address (02) past 64 KB",
         SrecCat(kLarge, "", "-obs=32 -address-length=3"), &large_},
    };
    for (const Case& c : cases) {
        const THexPreview p = Read(c.lines);
        ASSERT_TRUE(p.Sound()) << c.name << ": " << p.FaultText();
        EXPECT_EQ(BlocksOf(p), BlocksOf(*c.bytes)) << c.name;
        // Rounded up, so that a short last row would count as well.
        EXPECT_EQ(p.DataRowCount(), static_cast<int>((c.bytes->size() + 15) / 16)) << c.name;
    }
    // The rows as the grid shows them: keyed by address, the last one short.
    const THexPreview p = Read(SrecCat(kLarge, "-crop 0 0x10004", "-obs=255"));
    ASSERT_TRUE(p.Sound()) << p.FaultText();
    // 0x10004 bytes are 0x1000 full rows and four bytes more, so the last row has index and key
    // 1000 and its fourth pair is the byte at 0x10003.
    ASSERT_EQ(p.Rows.size(), 0x1001u);
    EXPECT_EQ(p.Rows[0xFFF].Key, "0FFF");
    EXPECT_EQ(p.Rows[0x1000].Key, "1000");
    EXPECT_EQ(p.Rows[0x1000].Pairs.size(), 4u) << "only the last row is short";
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", large_[0x10003]);
    EXPECT_EQ(p.Rows[0x1000].Pairs[3], pair);
}

TEST_F(HexFiles, DataThatCannotGoIntoTheUnitInSequenceAreRefusedNamingTheLine) {
    // The end of a crop range is exclusive, so exactly the sixteen bytes 0100 to 010F are missing.
    const auto gap = SrecCat(kSmall, "-crop 0 0x100 0x110 1024", "-obs=16");
    // Both parts come from the same binary, so the bytes from 0x100 to 0x1FF agree; giving an
    // address twice is refused even then.
    const auto overlap = Joined(SrecCat(kSmall, "-crop 0 0x200", "-obs=16"),
                                SrecCat(kSmall, "-crop 0x100 1024", "-obs=16"));
    const auto shifted = SrecCat(kSmall, "-offset 0x100", "-obs=16");
    // The exclusion covers the whole binary and leaves no data record.
    const auto endOnly = SrecCat(kSmall, "-exclude 0 0x100000", "");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        THexFault fault;
        std::string text;
    };
    // The expected line numbers are looked up in srec_cat's output, so they hold whatever records
    // it puts before the data.
    const std::vector<Case> cases = {
        {"a gap", gap, THexFault::Gap,
         "Строка " + std::to_string(LineOf(gap, 0x110)) +
             ": пропуск в данных, нет байтов с адреса 0100 по 010F."},
        {"an overlap", overlap, THexFault::Overlap,
         "Строка " + std::to_string(LineOf(overlap, 0x100, true)) +
             ": данные по адресу 0100 уже заданы строкой " +
             std::to_string(LineOf(overlap, 0x100)) + "."},
        {"data from 0x100", shifted, THexFault::NotFromZero,
         "Строка " + std::to_string(LineOf(shifted, 0x100)) +
             ": данные начинаются с адреса 0100, а не с 0000."},
        {"the end record only", endOnly, THexFault::NoData,
         "Строка 1: запись конца файла, а данных в файле нет."},
    };
    for (const Case& c : cases) {
        const THexPreview p = Read(c.lines);
        EXPECT_EQ(p.Fault(), c.fault) << c.name;
        EXPECT_EQ(p.FaultText(), c.text) << c.name;
        EXPECT_EQ(p.DataRowCount(), 0) << c.name << ": a refused file shows no rows";
        // Nine is also the count the grid keeps for a file with a single data row.
        EXPECT_EQ(p.GridRowCount(), 9) << c.name;
    }
    // Makes sure the overlap case really has two records for 0100; with one, both numbers in its
    // expected text would be the same.
    ASSERT_GT(LineOf(overlap, 0x100, true), LineOf(overlap, 0x100));
}

TEST_F(HexFiles, ADamagedCutOrOversizedFileIsRefusedNamingTheLine) {
    const auto good = SrecCat(kSmall, "-crop 0 200", "-obs=16");

    auto damaged = good;
    // Character 12 is a data digit of the fifth line. It changes to another valid hex digit, so
    // the record keeps its form and only the sum is wrong.
    damaged[4][12] = damaged[4][12] == '0' ? '1' : '0';
    THexPreview p = Read(damaged);
    EXPECT_EQ(p.Fault(), THexFault::BadChecksum);
    EXPECT_EQ(p.FaultText(), "Строка 5: неверная контрольная сумма записи.");

    auto cut = good;
    cut.pop_back();  // the end-of-file record
    p = Read(cut);
    EXPECT_EQ(p.Fault(), THexFault::NoEndRecord);
    EXPECT_EQ(p.FaultLine(), static_cast<int>(cut.size()));

    auto garbage = good;
    garbage[2] = "hello";
    EXPECT_EQ(Read(garbage).Fault(), THexFault::NotARecord);
    // A zero byte leaves the record's sum unchanged, so only the length check can catch this.
    garbage[2] = good[2] + "00";  // the byte count no longer fits
    EXPECT_EQ(Read(garbage).Fault(), THexFault::NotARecord);
    // 06 and FA add up to 0x100, so the checksum is right and the type alone is at fault.
    garbage[2] = ":00000006FA";  // no such record type
    p = Read(garbage);
    EXPECT_EQ(p.FaultText(), "Строка 3: неизвестный тип записи 06.");

    // A damaged record among the data refuses the file even when the
    // records after it would fill the image.
    auto tail = good;
    // Goes in just before the end record. The bytes 10 and 80 add up to 0x90, which needs the
    // checksum 70, not 01. The address 8000 also lies far beyond the 200 bytes of data, yet the
    // checksum is the fault expected.
    tail.insert(tail.end() - 1, ":10800000" + std::string(32, '0') + "01");
    p = Read(tail);
    EXPECT_EQ(p.Fault(), THexFault::BadChecksum);
    EXPECT_EQ(p.FaultLine(), static_cast<int>(tail.size()) - 1);

    // Past 1FFFF the keys would repeat: the unit has no room there.
    std::ofstream(dir_ + "/huge.bin", std::ios::binary) << std::string(0x20010, 'x');
    // 0x20010 bytes reach sixteen past 1FFFF, so a single row is over the limit.
    const std::string command = std::string(SREC_CAT_PATH) + " '" + dir_ +
                                "/huge.bin' -binary -o '" + dir_ + "/huge.hex' -intel";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadHexPreviewFile(dir_ + "/huge.hex").Fault(), THexFault::PastAddressLimit);
    // A file that cannot be opened has its own fault, distinct from one without data.
    EXPECT_EQ(ReadHexPreviewFile(dir_ + "/missing.hex").Fault(), THexFault::Unreadable);
}

TEST(HexPreviewRules, BlankLinesAreSkippedAndNothingAfterTheEndRecordIsRead) {
    // The byte count 10 and the data 00 to 0F add up to 0x88, hence the checksum 78. The lines end
    // in a bare line feed here, while Read writes CR LF, so both endings are covered. The last
    // line would be refused as no record if it were read.
    std::istringstream in(":10000000000102030405060708090A0B0C0D0E0F78\n\n:00000001FF\nnot hex\n");
    const THexPreview p = ReadHexPreview(in);
    ASSERT_TRUE(p.Sound()) << p.FaultText();
    EXPECT_EQ(p.DataRowCount(), 1);
    EXPECT_EQ(p.Rows[0].Pairs.back(), "0F");
    EXPECT_EQ(p.Rows.size(), 8u) << "the grid keeps its nine rows";
}
