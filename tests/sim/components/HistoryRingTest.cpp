// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/HistoryRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using t3sim::HistoryRing;

std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    // Testing i + 1 leaves out a lone last digit and copes with an empty string, where size() - 1
    // would wrap round.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The reader's rule, written out here on its own: address bytes plus record bytes sum to 0.
bool ChecksumHolds(int address, const std::string& hex) {
    unsigned sum = static_cast<unsigned>(address >> 8) + static_cast<unsigned>(address & 0xFF);
    for (uint8_t b : Bytes(hex))
        sum += b;
    return (sum & 0xFF) == 0;
}

struct Record {
    uint32_t lat, lon, date, time;
    int32_t speed;
    int16_t alt;
    int sats, fix, inputs, type;
};

Record Decode(const std::string& hex) {
    const auto b = Bytes(hex);
    // Joins n bytes, high byte first; the record must hold at least 26. In
    // KnownRecordBytesAtKnownAddress be(8, 3) would take 02 4C 56, which is 150614, so 15 June
    // 2014.
    auto be = [&](int at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[static_cast<size_t>(at + i)];
        return v;
    };
    // The casts give speed and height their sign: FF F6 becomes -10. Bytes 22 and 23 are not
    // decoded, and byte 26 is the checksum.
    return {be(0, 4),
            be(4, 4),
            be(8, 3),
            be(11, 3),
            static_cast<int32_t>(be(14, 4)),
            static_cast<int16_t>(be(18, 2)),
            b[20],
            b[21],
            b[24],
            b[25]};
}

// Seconds since an arbitrary origin, from the DDMMYY / HHMMSS integers (years 2000-2099).
long long Stamp(const Record& r) {
    const int d = static_cast<int>(r.date / 10000), m = static_cast<int>(r.date / 100 % 100),
              y = static_cast<int>(r.date % 100);
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // (y + 3) / 4 counts the leap years before y, 2000 among them, and the last term adds the
    // current one once February is over. 150614 gives 14 * 365 + 4 + 151 + 15 = 5280. The month
    // must be 1 to 12, or before is read outside its bounds.
    long long days = y * 365LL + (y + 3) / 4 + before[m - 1] + d + ((y % 4 == 0 && m > 2) ? 1 : 0);
    return days * 86400 + r.time / 10000 * 3600 + r.time / 100 % 100 * 60 + r.time % 100;
}

struct Line {
    int address;
    std::string record;
};

// Splits a range answer, insisting on the exact "AAAA>54 hex digits" CR LF form and a final OK.
std::vector<Line> ParseRead(const std::string& answer) {
    static const std::regex form("([0-9A-F]{4})>([0-9A-F]{54})");
    std::vector<Line> lines;
    EXPECT_GE(answer.size(), 4u);
    EXPECT_EQ(answer.substr(answer.size() - 4), "OK\r\n");
    size_t pos = 0;
    while (pos < answer.size() - 4) {
        const size_t end = answer.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos);
        const std::string text = answer.substr(pos, end - pos);
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, form)) << text;
        lines.push_back({std::stoi(m[1].str(), nullptr, 16), m[2].str()});
        pos = end + 2;
    }
    return lines;
}

std::string Cmd(HistoryRing& ring, const std::string& line) {
    auto a = ring.Handle(line);
    // No value means the ring does not take the line as its own, which is a failure here, unlike
    // an ERROR answer; the test for foreign lines calls Handle directly.
    EXPECT_TRUE(a.has_value()) << line;
    return a.value_or("");
}

const std::string kEmpty(54, 'F');

TEST(HistoryRing, FreshRingIsErasedWithPointerZero) {
    HistoryRing ring;
    EXPECT_EQ(Cmd(ring, "point"), "point>0000\r\nOK\r\n");
    // FFDF is 65503, the last slot, and both ends of a range are included. A line is 4 + 1 + 54 +
    // 2 = 61 characters; the extra 4 are the closing OK with its CR LF.
    EXPECT_EQ(Cmd(ring, "read0000FFDF").size(), 65504u * 61 + 4);
    EXPECT_EQ(ring.RecordHex(0), kEmpty);
    EXPECT_EQ(ring.RecordHex(65503), kEmpty);
}

TEST(HistoryRing, FilledTrackReadsBackWithValidChecksumsAndPlausibleFields) {
    HistoryRing ring;
    ring.Fill(1000, false, 7);
    EXPECT_EQ(Cmd(ring, "point"), "point>03E8\r\nOK\r\n");

    // Asks for one slot more than was filled: 0 to 3E8 is 1001 lines, and the last is the slot the
    // pointer stands on, still erased.
    const auto lines = ParseRead(Cmd(ring, "read000003E8"));
    ASSERT_EQ(lines.size(), 1001u);
    std::set<int> types;
    std::set<int> inputs;
    std::set<uint32_t> lats;
    long long previous = -1;
    for (size_t i = 0; i < 1000; ++i) {
        const auto& l = lines[i];
        ASSERT_EQ(l.address, static_cast<int>(i));
        ASSERT_TRUE(ChecksumHolds(l.address, l.record)) << l.address;
        const Record r = Decode(l.record);
        types.insert(r.type);
        inputs.insert(r.inputs);
        lats.insert(r.lat);
        EXPECT_TRUE(r.fix >= 1 && r.fix <= 3);
        EXPECT_TRUE(r.type >= 1 && r.type <= 3);
        EXPECT_LE(r.inputs, 3);
        EXPECT_GE(r.speed, 0);
        // One knot is 1.852 km/h, so speed counts thousandths of a knot and the limit is about
        // 64795.
        EXPECT_LT(r.speed, 120 * 1000 / 1.852);  // no car track beyond 120 km/h
        EXPECT_TRUE(r.alt > -300 && r.alt < 30000);
        EXPECT_LE(r.sats, 12);
        // ddmm.mmmmm: minutes below 60, latitude below 90 degrees
        const uint32_t lat = r.lat & 0x7FFFFFFF, lon = r.lon & 0x7FFFFFFF;
        // The last seven digits are minutes with five decimals: 554512340 is 55 degrees 45.12340
        // minutes, and the remainder 4512340 stays below 6000000. The top bit is masked off first,
        // since it is not part of the number.
        EXPECT_LT(lat % 10000000, 6000000u);
        EXPECT_LT(lat, 900000000u);
        EXPECT_LT(lon % 10000000, 6000000u);
        EXPECT_LT(lon, 1800000000u);
        const int day = static_cast<int>(r.date / 10000),
                  month = static_cast<int>(r.date / 100 % 100);
        EXPECT_TRUE(day >= 1 && day <= 31 && month >= 1 && month <= 12) << r.date;
        EXPECT_TRUE(r.time / 10000 < 24 && r.time / 100 % 100 < 60 && r.time % 100 < 60) << r.time;
        const long long now = Stamp(r);
        EXPECT_GT(now, previous) << "time must run forward at " << l.address;
        previous = now;
    }
    EXPECT_EQ(lines[1000].record, kEmpty);
    EXPECT_EQ(types, (std::set<int>{1, 2, 3}));
    EXPECT_GE(inputs.size(), 2u);
    EXPECT_GT(lats.size(), 100u);  // the unit moves
}

TEST(HistoryRing, KnownRecordBytesAtKnownAddress) {
    // A record appended at a known slot must carry its data unchanged and the checksum that
    // makes address plus bytes sum to zero.
    HistoryRing ring;
    ring.Fill(0x1233, false, 1);
    const uint8_t data[26] = {0x21, 0x0D, 0x2F, 0xD4, 0x03, 0x8A, 0xD4, 0xE0, 0x02,
                              0x4C, 0x56, 0x03, 0x99, 0xB7, 0x00, 0x00, 0x27, 0x10,
                              0xFF, 0xF6, 0x07, 0x03, 0x2A, 0x00, 0x00, 0x02};
    ring.Append(data);
    // The 26 bytes sum to 7CB and the address adds 12 + 33 = 45, giving 810 (all hex). The last
    // byte F0 brings that to 900, whose low byte is 0. The same data in slot 1234 would need EF.
    EXPECT_EQ(ring.RecordHex(0x1233), "210D2FD4038AD4E0024C560399B700002710FFF607032A000002F0");
    EXPECT_EQ(Cmd(ring, "point"), "point>1234\r\nOK\r\n");
}

TEST(HistoryRing, WrappedRingHoldsEverySlotAndContinuesOverTheEnd) {
    HistoryRing ring;
    // With the flag set the whole ring is full and the pointer stands at 100, hex 64, on the
    // oldest record.
    ring.Fill(100, true, 3);
    EXPECT_EQ(Cmd(ring, "point"), "point>0064\r\nOK\r\n");

    const auto tail = ParseRead(Cmd(ring, "readFFD0FFDF"));
    const auto head = ParseRead(Cmd(ring, "read00000070"));
    ASSERT_EQ(tail.size(), 16u);
    ASSERT_EQ(head.size(), 0x71u);
    for (const auto* part : {&tail, &head})
        for (const auto& l : *part) {
            EXPECT_NE(l.record, kEmpty) << l.address;
            EXPECT_TRUE(ChecksumHolds(l.address, l.record)) << l.address;
        }
    // Newest at pointer-1, oldest at the pointer; the track runs on from FFDF to 0000.
    EXPECT_LT(Stamp(Decode(tail.back().record)), Stamp(Decode(head.front().record)));
    EXPECT_LT(Stamp(Decode(head[0x62].record)), Stamp(Decode(head[0x63].record)));
    EXPECT_GT(Stamp(Decode(head[0x63].record)), Stamp(Decode(head[0x64].record)));

    // Writing past the end without the flag wraps the same way.
    HistoryRing natural;
    // 65509 records are five more than there are slots, so the pointer ends at 5 and the last slot
    // is filled.
    natural.Fill(65504 + 5, false, 3);
    EXPECT_EQ(Cmd(natural, "point"), "point>0005\r\nOK\r\n");
    EXPECT_NE(natural.RecordHex(65503), kEmpty);
}

TEST(HistoryRing, EraseEmptiesEverySlotAndResetsPointers) {
    HistoryRing ring;
    ring.Fill(500, true, 9);
    EXPECT_EQ(Cmd(ring, "erase"), "OK\r\n");
    for (int a = 0; a < HistoryRing::kRecords; ++a)
        ASSERT_EQ(ring.RecordHex(a), kEmpty) << a;
    EXPECT_EQ(Cmd(ring, "point"), "point>0000\r\nOK\r\n");
    EXPECT_EQ(Cmd(ring, "nspoint"), "nspoint>0000\r\nOK\r\n");
}

TEST(HistoryRing, NotSentPointerQueryAndWrite) {
    HistoryRing ring;
    ring.Fill(300, false, 4);
    // Behind the write pointer by the few records not yet sent.
    const int ns = ring.NotSentPointer();
    EXPECT_TRUE(ns < 300 && ns >= 300 - 16) << ns;

    EXPECT_EQ(Cmd(ring, "nspoint0010"), "nspoint>0010\r\nOK\r\n");
    EXPECT_EQ(Cmd(ring, "nspoint"), "nspoint>0010\r\nOK\r\n");
    EXPECT_EQ(Cmd(ring, "nspointFFDF"), "nspoint>FFDF\r\nOK\r\n");
    // Addresses travel in upper case: a lower-case digit is the sender's fault.
    for (const char* bad :
         {"nspoint10", "nspointFFE0", "nspointXYZW", "nspoint00100", "nspoint 010", "nspoint00ab"})
        EXPECT_EQ(Cmd(ring, bad), "ERROR\r\n") << bad;
    // None of the refused writes may move the pointer, so it still holds the last accepted value.
    EXPECT_EQ(Cmd(ring, "nspoint"), "nspoint>FFDF\r\nOK\r\n");
}

TEST(HistoryRing, MalformedCommandsAnswerErrorAndOthersAreNotOurs) {
    HistoryRing ring;
    ring.Fill(64, false, 2);
    // The read rows cover a missing end, an end before the start, a start past the last slot, a
    // digit outside hex, trailing text and a lower-case digit. point and erase take no value.
    for (const char* bad : {"read0000", "read0010000F", "readFFE0FFE0", "read000G0001",
                            "read00000001x", "read", "point0001", "erase1", "read0000001f"})
        EXPECT_EQ(Cmd(ring, bad), "ERROR\r\n") << bad;
    // These get no value rather than ERROR, so the caller can tell a foreign line from a bad one.
    // POINT shows that letter case counts.
    for (const char* other : {"v", "object", "typepan", "imei", "", "POINT"})
        EXPECT_FALSE(ring.Handle(other).has_value()) << other;
    // Nothing was changed by the refused commands.
    EXPECT_EQ(Cmd(ring, "point"), "point>0040\r\nOK\r\n");
    EXPECT_NE(ring.RecordHex(0), kEmpty);
}

TEST(HistoryRing, StateSurvivesSaveAndLoad) {
    HistoryRing ring;
    ring.Fill(200, true, 5);
    Cmd(ring, "nspoint0123");
    const std::string saved = ring.Save();

    HistoryRing restored;
    ASSERT_TRUE(restored.Load(saved));
    EXPECT_EQ(Cmd(restored, "point"), "point>00C8\r\nOK\r\n");
    EXPECT_EQ(Cmd(restored, "nspoint"), "nspoint>0123\r\nOK\r\n");
    EXPECT_EQ(Cmd(restored, "read00000100"), Cmd(ring, "read00000100"));
    EXPECT_EQ(restored.RecordHex(65503), ring.RecordHex(65503));

    // A damaged file changes nothing.
    std::string damaged = saved;
    // Puts a G, no hex digit, seven characters past the first newline found from position 40 on,
    // so the text before it is still as saved when the damage is met.
    damaged.replace(damaged.find('\n', 40) + 7, 1, "G");
    EXPECT_FALSE(restored.Load(damaged));
    EXPECT_FALSE(restored.Load("not a state file"));
    // Both refused loads came after a good one, so an equal read shows that a failed Load leaves
    // the earlier records in place.
    EXPECT_EQ(Cmd(restored, "read00000100"), Cmd(ring, "read00000100"));
}

}  // namespace
