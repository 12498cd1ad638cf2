// The hex preview read from files that a real tool wrote (srec_cat of the
// srecord package) and from damaged copies of them.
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

#include "firmware/HexPreview.h"

namespace {

class HexFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/t3-hex-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // `size` pseudo-random bytes, written by srec_cat as 16-byte Intel HEX
    // records from `offset`.
    std::vector<std::string> SrecCat(std::size_t size, unsigned offset = 0) {
        bytes_.resize(size);
        std::mt19937 random(static_cast<unsigned>(size));
        for (auto& b : bytes_)
            b = static_cast<unsigned char>(random());
        const std::string bin = dir_ + "/image.bin";
        const std::string hex = dir_ + "/image.hex";
        std::ofstream(bin, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes_.data()), static_cast<long>(size));
        std::string command = std::string(SREC_CAT_PATH) + " '" + bin + "' -binary";
        if (offset)
            command += " -offset " + std::to_string(offset);
        command += " -o '" + hex + "' -intel -Output_Block_Size=16";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> lines;
        std::ifstream in(hex);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    static THexPreview Read(const std::vector<std::string>& lines) {
        std::ostringstream text;
        for (const auto& l : lines)
            text << l << "\r\n";
        std::istringstream in(text.str());
        return ReadHexPreview(in);
    }

    // The pairs the grid should show for the 16 bytes at `address`.
    std::vector<std::string> PairsAt(std::size_t address, std::size_t count = 16) const {
        std::vector<std::string> pairs;
        char buf[4];
        for (std::size_t i = address; i < address + count && i < bytes_.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%02X", bytes_[i]);
            pairs.emplace_back(buf);
        }
        return pairs;
    }

    std::string dir_;
    std::vector<unsigned char> bytes_;
};

}  // namespace

TEST_F(HexFiles, RecordsOfARealToolFillOneRowEachWithTheShortLastRecordShort) {
    const auto lines = SrecCat(100);
    for (std::size_t i = 1; i + 2 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 43u) << lines[i];
    const THexPreview p = Read(lines);
    ASSERT_TRUE(p.Sound()) << p.FaultText();
    EXPECT_EQ(p.StopLine, 0);
    ASSERT_EQ(p.Rows.size(), 8u) << "the grid keeps its nine rows";
    EXPECT_EQ(p.GridRowCount(), 9);
    EXPECT_EQ(p.DataRowCount(), 7);
    for (std::size_t r = 0; r < 7; ++r) {
        EXPECT_EQ(p.Rows[r].Key, "000" + std::to_string(r));
        EXPECT_EQ(p.Rows[r].Pairs, PairsAt(r * 16)) << "row " << r + 1;
    }
    EXPECT_EQ(p.Rows[6].Pairs.size(), 4u);
    EXPECT_EQ(p.Rows[7].Key, "") << "the end-of-file record adds no row";
}

TEST_F(HexFiles, PastFFFFTheKeysGoOnFrom1000) {
    const auto lines = SrecCat(70000);
    const THexPreview p = Read(lines);
    ASSERT_TRUE(p.Sound()) << p.FaultText();
    ASSERT_EQ(p.Rows.size(), 70000u / 16);
    EXPECT_EQ(p.Rows[4095].Key, "0FFF");
    EXPECT_EQ(p.Rows[4095].Pairs, PairsAt(0xFFF0));
    // The extended address record lands on row 1000 and the data after it
    // writes over it from cell 1.
    EXPECT_EQ(p.Rows[4096].Key, "1000");
    EXPECT_EQ(p.Rows[4096].Pairs, PairsAt(0x10000));
    EXPECT_EQ(p.Rows.back().Key, "1116");
    EXPECT_EQ(p.Rows.back().Pairs, PairsAt(0x11160));
}

TEST_F(HexFiles, FirstRecordNotAtZeroLeavesRowOneKeyedWithoutData) {
    const auto lines = SrecCat(64, 0x100);
    const THexPreview p = Read(lines);
    EXPECT_TRUE(p.Sound()) << p.FaultText();
    EXPECT_EQ(p.Rows[0].Key, "0000");
    EXPECT_TRUE(p.Rows[0].Pairs.empty());
    EXPECT_EQ(p.DataRowCount(), 0);
    EXPECT_GT(p.StopLine, 0);
}

TEST_F(HexFiles, ADamagedOrCutFileIsRefusedNamingTheLine) {
    const auto good = SrecCat(200);

    auto damaged = good;
    damaged[4][12] = damaged[4][12] == '0' ? '1' : '0';
    THexPreview p = Read(damaged);
    EXPECT_EQ(p.Fault, THexFault::BadChecksum);
    EXPECT_EQ(p.FaultLine, 5);
    EXPECT_EQ(p.FaultText(), "Строка 5: неверная контрольная сумма записи.");

    auto cut = good;
    cut.pop_back();  // the end-of-file record
    p = Read(cut);
    EXPECT_EQ(p.Fault, THexFault::NoEndRecord);
    EXPECT_EQ(p.FaultLine, static_cast<int>(cut.size()));

    auto garbage = good;
    garbage[2] = "hello";
    EXPECT_EQ(Read(garbage).Fault, THexFault::NotARecord);
    garbage[2] = good[2] + "00";  // the byte count no longer fits
    EXPECT_EQ(Read(garbage).Fault, THexFault::NotARecord);

    // A damaged record after the rows broke off still refuses the file.
    auto tail = good;
    tail.insert(tail.end() - 1, ":10800000" + std::string(32, '0') + "01");
    p = Read(tail);
    EXPECT_EQ(p.Fault, THexFault::BadChecksum);
    EXPECT_EQ(p.FaultLine, static_cast<int>(tail.size()) - 1);

    EXPECT_EQ(ReadHexPreviewFile(dir_ + "/missing.hex").Fault, THexFault::Unreadable);
}

TEST_F(HexFiles, PastTheSecondSegmentTheKeysWouldRepeatAndTheFileIsRefused) {
    const THexPreview p = Read(SrecCat(0x20010));
    EXPECT_EQ(p.Fault, THexFault::PastAddressLimit);
}

// One Intel HEX record with its checksum.
std::string Record(unsigned address, unsigned type, const std::vector<unsigned>& data) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address,
                  type);
    std::string line = buf;
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    for (const unsigned b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

TEST(HexPreviewRules, ALineRepeatingTheRowsAddressWritesOverIt) {
    std::istringstream in(Record(0x0000, 0, std::vector<unsigned>(16, 0x00)) + "\n" +
                          Record(0x0010, 0, std::vector<unsigned>(16, 0x11)) + "\n" +
                          Record(0x0010, 0, {0x22, 0xAA}) + "\n" + "\n" + ":00000001FF\n" +
                          Record(0x0020, 0, std::vector<unsigned>(16, 0xFF)) + "\n");
    const THexPreview p = ReadHexPreview(in);
    ASSERT_TRUE(p.Sound()) << p.FaultText();
    EXPECT_EQ(p.Rows[1].Key, "0001");
    ASSERT_EQ(p.Rows[1].Pairs.size(), 16u);
    EXPECT_EQ(p.Rows[1].Pairs[0], "22");
    EXPECT_EQ(p.Rows[1].Pairs[1], "AA");
    EXPECT_EQ(p.Rows[1].Pairs[2], "11");
    EXPECT_EQ(p.DataRowCount(), 2)
        << "a blank line is skipped; nothing after the end-of-file record";
}
