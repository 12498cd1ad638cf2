// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// History exchanges over a real pseudo-terminal: the read lines that go
// out, their time-outs, and the record cache between them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/HistoryDownload.h"
#include "tests/device/UnitPeer.h"

namespace {

// A record for `address` with a valid checksum and the address in it, so a
// row can be told from its neighbours.
std::string RecordFor(int address) {
    char body[64];
    std::snprintf(body, sizeof body, "210D2FD4164635A0024C560399B700002710FFF608032A%04X01",
                  address & 0xFFFF);
    unsigned sum = static_cast<unsigned>((address >> 8) + (address & 0xFF));
    for (int i = 0; i < 52; i += 2) {
        unsigned b;
        std::sscanf(body + i, "%2x", &b);
        sum += b;
    }
    char check[4];
    std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return std::string(body) + check;
}

std::string Line(int address, const std::string& record) {
    char a[8];
    std::snprintf(a, sizeof a, "%04X", address);
    return std::string(a) + ">" + record;
}

std::vector<std::string> Expected(int first, int last) {
    std::vector<std::string> v;
    for (int a = first; a <= last; ++a) {
        v.push_back(Line(a, RecordFor(a)));
    }
    return v;
}

// A unit with a history ring: `written` addresses hold records, the others
// are empty slots.
class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        link_ = std::make_unique<DeviceOnPty>(unit_.Path());
        dev_ = link_->device.get();
    }
    void TearDown() override {
        unit_.Stop();
        link_.reset();
    }

    void Start(std::set<int> written, std::string point = "0100", int delayMs = 0) {
        unit_.Start([this, written = std::move(written), point, delayMs](
                        const std::string& line, bool, int repeat) -> std::string {
            unsigned first, last;
            if (std::sscanf(line.c_str(), "+read%4x%4x", &first, &last) == 2 && line.size() == 13) {
                if (delayMs > 0 && repeat == 1) {
                    // A unit slow to answer its first read is the case itself.
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                }
                std::string answer = "\r\n" + echo_;
                for (unsigned a = first; a <= last; ++a) {
                    const int addr = static_cast<int>(a);
                    answer +=
                        Line(addr, written.count(addr) ? RecordFor(addr) : std::string(54, 'F')) +
                        "\r\n";
                }
                return answer + "OK\r\n";
            }
            if (line == "+point") {
                return "\r\n>" + point + "\r\nOK\r\n";
            }
            if (line == "+erase" || line.rfind("+nspoint", 0) == 0) {
                return line == "+nspoint" ? "\r\n>01A0\r\nOK\r\n" : "\r\nOK\r\n";
            }
            return {};
        });
    }

    std::set<int> Range(int first, int last) {
        std::set<int> s;
        for (int a = first; a <= last; ++a) {
            s.insert(a);
        }
        return s;
    }

    UnitPeer unit_;
    std::unique_ptr<DeviceOnPty> link_;
    TDevTarvik* dev_ = nullptr;
    std::string echo_;
};

TEST_F(HistoryTest, FirstPageIsOneReadAndTheSecondComesFromTheCache) {
    Start(Range(0, 0x0200));
    int p = -1;
    ASSERT_TRUE(dev_->ReadPoint(p));
    EXPECT_EQ(p, 0x0100);
    std::vector<std::string> lines;
    ASSERT_TRUE(dev_->GetRecords(p - 32, 32, lines));
    EXPECT_EQ(lines, Expected(0xE0, 0xFF));
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+point", "+read00E000FF"}));
    EXPECT_EQ(dev_->RecordCache(), Expected(0xE0, 0xFF));

    std::vector<std::string> again;
    ASSERT_TRUE(dev_->GetRecords(0xE0, 32, again));
    EXPECT_EQ(again, lines);
    EXPECT_EQ(unit_.Received().size(), 2u);
}

TEST_F(HistoryTest, OneReadForEachRunOfMissingRecords) {
    Start(Range(0, 0x40));
    std::vector<std::string> lines;
    ASSERT_TRUE(dev_->GetRecords(0, 16, lines));
    ASSERT_TRUE(dev_->GetRecords(0x25, 1, lines));
    ASSERT_TRUE(dev_->GetRecords(0, 0x30, lines));
    EXPECT_EQ(lines, Expected(0, 0x2F));
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+read0000000F", "+read00250025",
                                                          "+read00100024", "+read0026002F"}));
}

TEST_F(HistoryTest, ReadsAcrossTheEndOfTheRing) {
    std::set<int> written = Range(0, 0x20);
    written.merge(Range(0xFF00, DevConst::LastRecordIndex));
    Start(written);
    std::vector<std::string> lines;
    // The probe of the last slot, then the page that runs over the end.
    ASSERT_TRUE(dev_->GetRecords(DevConst::LastRecordIndex, 1, lines));
    EXPECT_EQ(lines, Expected(0xFFDF, 0xFFDF));
    ASSERT_TRUE(dev_->GetRecords(0x10 + 65472, 32, lines));
    auto expected = Expected(0xFFD0, 0xFFDF);
    const auto head = Expected(0, 0x0F);
    expected.insert(expected.end(), head.begin(), head.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(unit_.Received(),
              (std::vector<std::string>{"+readFFDFFFDF", "+readFFD0FFDE", "+read0000000F"}));
    // Out of the ring: refused without a word to the unit.
    EXPECT_FALSE(dev_->GetRecords(DevConst::RecordCount, 1, lines));
    EXPECT_FALSE(dev_->ReadRecordRange(5, 4, lines));
    EXPECT_FALSE(dev_->ReadRecordRange(0, DevConst::RecordCount, lines));
    EXPECT_EQ(unit_.Received().size(), 3u);
}

TEST_F(HistoryTest, EmptySlotDroppedFromTheCacheIsReadAgain) {
    Start(Range(0, 0x0F), "0010");
    std::vector<std::string> lines;
    ASSERT_TRUE(dev_->GetRecords(DevConst::LastRecordIndex, 1, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "FFDF>" + std::string(54, 'F'));
    dev_->DropCached(DevConst::LastRecordIndex);
    ASSERT_TRUE(dev_->GetRecords(DevConst::LastRecordIndex, 1, lines));
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+readFFDFFFDF", "+readFFDFFFDF"}));
    EXPECT_EQ(dev_->RecordCache().size(), 1u);
}

TEST_F(HistoryTest, ReadTimeOutGrowsWithTheNumberOfRecords) {
    // The unit takes 3.5 s to answer the first time it sees a read line.
    Start(Range(0, 0x200), "0100", 3500);
    std::vector<std::string> lines;
    // 32 records: 32 s per attempt, so one line and the late answer.
    ASSERT_TRUE(dev_->ReadRecordRange(0xE0, 0xFF, lines));
    EXPECT_EQ(lines, Expected(0xE0, 0xFF));
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+read00E000FF"}));
    // 2 records: 2.5 s per attempt, so the line goes out again.
    ASSERT_TRUE(dev_->ReadRecordRange(0x10, 0x11, lines));
    const auto got = unit_.Received();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1], "+read00100011");
    EXPECT_EQ(got[2], "+read00100011");
}

TEST_F(HistoryTest, LinesWithoutAnAddressAreNeitherReturnedNorCached) {
    echo_ = "+read00000003\r\n\r\nnoise>\r\n";
    Start(Range(0, 3));
    std::vector<std::string> lines;
    ASSERT_TRUE(dev_->ReadRecordRange(0, 3, lines));
    EXPECT_EQ(lines, Expected(0, 3));
    EXPECT_EQ(dev_->RecordCache(), Expected(0, 3));
}

TEST_F(HistoryTest, EraseEmptiesTheCache) {
    Start(Range(0, 0x20));
    std::vector<std::string> lines;
    ASSERT_TRUE(dev_->GetRecords(0, 4, lines));
    ASSERT_TRUE(dev_->EraseHistory());
    EXPECT_TRUE(dev_->RecordCache().empty());
    ASSERT_TRUE(dev_->GetRecords(0, 4, lines));
    EXPECT_EQ(unit_.Received(),
              (std::vector<std::string>{"+read00000003", "+erase", "+read00000003"}));
}

TEST_F(HistoryTest, Pointers) {
    Start({});
    std::string ns;
    ASSERT_TRUE(dev_->ReadNsPoint(ns));
    EXPECT_EQ(ns, "01A0");
    EXPECT_TRUE(dev_->WriteNsPoint(0xAB));
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+nspoint", "+nspoint00AB"}));
}

TEST(HistoryPointer, MustBeFourHexDigits) {
    for (const std::string answer : {"12345", "010", "01G0", ""}) {
        SCOPED_TRACE(answer);
        UnitPeer unit;
        DeviceOnPty link(unit.Path());
        unit.Start(
            [answer](const std::string&, bool, int) { return "\r\n>" + answer + "\r\nOK\r\n"; });
        int p = 77;
        EXPECT_FALSE(link.device->ReadPoint(p));
        EXPECT_EQ(p, 77);
        unit.Stop();
    }
}

}  // namespace

TEST_F(HistoryTest, DownloadAsksAgainForASlotTheUnitLeftOutAndOnlyForIt) {
    // Records 0..0x3F; the first answer that should hold 0x30 leaves it out.
    bool omitted = false;
    unit_.Start([&](const std::string& line, bool, int) -> std::string {
        unsigned first, last;
        if (line == "+point")
            return "\r\n>0040\r\nOK\r\n";
        if (std::sscanf(line.c_str(), "+read%4x%4x", &first, &last) != 2)
            return {};
        std::string answer = "\r\n";
        for (unsigned a = first; a <= last; ++a) {
            const int addr = static_cast<int>(a);
            if (addr == 0x30 && !omitted) {
                omitted = true;
                continue;
            }
            answer += Line(addr, addr < 0x40 ? RecordFor(addr) : std::string(54, 'F')) + "\r\n";
        }
        return answer + "OK\r\n";
    });
    auto download = THistoryDownload::WholeRing(32);
    ASSERT_TRUE(download.Run(*dev_));
    const auto slots = download.Slots();
    ASSERT_EQ(slots.size(), 0x40u);
    for (int a = 0; a < 0x40; ++a) {
        EXPECT_EQ(slots[static_cast<std::size_t>(a)].address, a);
        EXPECT_TRUE(slots[static_cast<std::size_t>(a)].checksumOk);
    }
    // 0x31..0x3F were taken from the first read; the next chunk, 0x11..0x30,
    // has 0x20..0x2F from it too and asks the unit only for the rest. The
    // pointer is read again at the end of the walk.
    EXPECT_EQ(unit_.Received(),
              (std::vector<std::string>{"+point", "+readFFDFFFDF", "+read0020003F", "+read0011001F",
                                        "+read00300030", "+read00000010", "+point"}));
}
