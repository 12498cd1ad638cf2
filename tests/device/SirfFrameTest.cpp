// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/SirfFrame.h"

#include <gtest/gtest.h>

#include "tests/device/SirfFixtures.h"

namespace {

// Checks the text form of the GPS receiver's binary frames: hex pairs parted by blanks, wrapped in
// A0 A2, a length, a checksum and B0 B3. Fixture frames go through the whole path, from an answer
// holding several frames, through the lines kept for a file, to the frames that load them back.
// Answer joins frames as received, Bytes turns text into numbers for comparison. The extractors
// append good frames to the caller's list even when they return false, while the clock parser and
// the frame builders empty their output on failure.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    std::vector<std::uint8_t> b;
    EXPECT_TRUE(ParseHexPairs(text, b)) << text;
    return b;
}

std::string Answer(const std::vector<std::string>& frames) {
    // As the engine hands answers back: pairs, each followed by one blank.
    std::string a;
    for (const auto& f : frames) {
        a += f + " ";
    }
    return a;
}

TEST(SirfFrame, ChecksumsAndTheFixedFrames) {
    const std::vector<std::uint8_t> nmea =
        Bytes("81 02 01 01 00 01 05 01 05 01 01 01 01 01 00 01 00 01 00 01 00 01 25 80");
    // The checksum is the plain sum of the payload bytes: these 24 add up to 319, or 0x013F.
    EXPECT_EQ(SirfChecksum(nmea), 0x013F);
    EXPECT_EQ(SirfChecksum({0x90, 0x00}), 0x0090);
    // The constants are whole frames written out by hand; building them from their payloads proves
    // the length, checksum and end bytes in them.
    EXPECT_EQ(SirfFrame(nmea), sirf::kSwitchToNmea);
    EXPECT_EQ(SirfFrame({0x90, 0x00}), sirf::kPollClock);
    EXPECT_EQ(SirfFrame({0x92, 0x00}), sirf::kPollAlmanac);
    EXPECT_EQ(SirfFrame({0x93, 0x00, 0x00}), sirf::kPollEphemeris);
    // The sum wraps at 32768: 0x82 + 896 x 0xFF = 228610 = 6 x 32768 + 32002.
    std::vector<std::uint8_t> big(897, 0xFF);
    big[0] = 0x82;
    EXPECT_EQ(SirfChecksum(big), 32002);
}

TEST(SirfFrame, HexPairs) {
    std::vector<std::uint8_t> b;
    // Lower case and repeated or outer blanks are accepted on input. Output has one form, upper
    // case with single blanks, so frames can be compared as text.
    EXPECT_TRUE(ParseHexPairs(" a0 A2  0e ", b));
    EXPECT_EQ(b, (std::vector<std::uint8_t>{0xA0, 0xA2, 0x0E}));
    EXPECT_EQ(HexPairs(b), "A0 A2 0E");
    EXPECT_TRUE(ParseHexPairs("", b));
    EXPECT_TRUE(b.empty());
    // Pairs must be whole and parted by blanks, so "A0A2" fails. The last text holds bytes above
    // 0x7F, which are negative where char is signed and must not upset the digit test.
    for (const char* bad : {"A", "A0A2", "A0 A", "G0", "A0 A2 0", "A0,A2", "A0 \xC0\xC1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseHexPairs(bad, b));
        // Pairs read before the bad one are dropped too: "A0 A2 0" leaves nothing behind.
        EXPECT_TRUE(b.empty());
    }
}

TEST(SirfFrame, ClockStatus) {
    std::string timeText, drift;
    // Bytes before and after the frame must be skipped, as the receiver may send other output
    // around its answer.
    const std::string answer = "00 FF " + Answer({fixtures::ClockFrame()}) + "24 47 50 ";
    ASSERT_TRUE(ParseClockStatus(answer, timeText, drift));
    // Week 08 F8 followed by the time of week 00 00 0B B8, in the order of the frame; the file
    // line puts the week last.
    EXPECT_EQ(timeText, "08 F8 00 00 0B B8");
    EXPECT_EQ(drift, "00 01 23 45");
    EXPECT_EQ(ClockFileLine(timeText), "00 00 0B B8 08 F8");

    const std::string frame = fixtures::ClockFrame();
    // In order: no frame at all, the end pair cut off, a cut after the week, a wrong last byte,
    // and a header that promises 0x14 = 20 bytes with only one present.
    for (const std::string& bad :
         {std::string(" "), frame.substr(0, frame.size() - 6), frame.substr(0, 20),
          frame.substr(0, frame.size() - 2) + "B4", std::string("A0 A2 00 14 07")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseClockStatus(bad, timeText, drift));
        // The good answer above filled both texts, so this also shows that old values do not
        // survive a failure.
        EXPECT_TRUE(timeText.empty());
        EXPECT_TRUE(drift.empty());
    }
}

TEST(SirfFrame, AlmanacWithOneSatelliteMissing) {
    std::vector<std::string> frames;
    for (int s = 32; s >= 1; --s) {  // the receiver's order does not matter
        if (s != 17) {
            frames.push_back(fixtures::AlmanacFrame(s));
        }
    }
    // Extraction appends: an entry already in the list must stay in front. The result is false for
    // a missing satellite, yet the 31 good frames are kept, which makes 32 lines here.
    std::vector<std::string> lines = {"already there"};
    EXPECT_FALSE(ExtractAlmanacLines(Answer(frames), lines));
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "already there");
    for (int s = 1, i = 1; s <= 32; ++s) {
        if (s == 17) {
            continue;
        }
        EXPECT_EQ(lines[static_cast<std::size_t>(i++)], fixtures::AlmanacFrame(s)) << s;
    }

    // Added at the end, out of order, to show that the full set is accepted however it arrives.
    frames.push_back(fixtures::AlmanacFrame(17));
    lines.clear();
    EXPECT_TRUE(ExtractAlmanacLines(Answer(frames), lines));
    EXPECT_EQ(lines.size(), 32u);
}

TEST(SirfFrame, AlmanacFrameCutShortCountsAsMissing) {
    std::vector<std::string> frames;
    for (int s = 1; s <= 32; ++s) {
        frames.push_back(fixtures::AlmanacFrame(s));
    }
    const std::string last = frames.back();
    // Nine characters are three pairs with their blanks: the low checksum byte, B0 and B3. The
    // frame is the last one, so no later bytes can stand in for its lost end.
    frames.back() = last.substr(0, last.size() - 9);  // checksum and end lost
    std::vector<std::string> lines;
    EXPECT_FALSE(ExtractAlmanacLines(Answer(frames), lines));
    EXPECT_EQ(lines.size(), 31u);
}

TEST(SirfFrame, AFrameDamagedOnTheLineIsNotTaken) {
    // One data byte changed, the checksum as the receiver sent it.
    auto damaged = [](std::string frame) {
        // Counted from the end, the end pair and the checksum with their blanks take 12
        // characters, so this is the second digit of the last data byte.
        const std::size_t at = frame.size() - 13;
        // The digit always changes and stays a hex digit, so only the checksum can reveal the
        // damage.
        frame[at] = frame[at] == '0' ? '1' : '0';
        return frame;
    };
    std::vector<std::string> frames;
    for (int s = 1; s <= 32; ++s) {
        frames.push_back(s == 5 ? damaged(fixtures::AlmanacFrame(s)) : fixtures::AlmanacFrame(s));
    }
    std::vector<std::string> lines;
    EXPECT_FALSE(ExtractAlmanacLines(Answer(frames), lines));
    EXPECT_EQ(lines.size(), 31u);
    lines.clear();
    // One damaged frame makes the result false but does not cost the good frame of satellite 2.
    EXPECT_FALSE(ExtractEphemerisLines(
        Answer({fixtures::EphemerisFrame(2), damaged(fixtures::EphemerisFrame(9))}), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{fixtures::EphemerisFrame(2)}));
    std::string timeText, drift;
    EXPECT_FALSE(ParseClockStatus(Answer({damaged(fixtures::ClockFrame())}), timeText, drift));
}

// Unlike the almanac there is no fixed number of satellites, so three frames, or none in a blank
// answer, count as success. Lines come out in satellite order, not in order of arrival.
TEST(SirfFrame, EphemerisOfTheSatellitesThatHaveOne) {
    const std::string answer = Answer(
        {fixtures::EphemerisFrame(9), fixtures::EphemerisFrame(2), fixtures::EphemerisFrame(30)});
    std::vector<std::string> lines;
    EXPECT_TRUE(ExtractEphemerisLines(answer, lines));
    EXPECT_EQ(lines,
              (std::vector<std::string>{fixtures::EphemerisFrame(2), fixtures::EphemerisFrame(9),
                                        fixtures::EphemerisFrame(30)}));
    lines.clear();
    EXPECT_TRUE(ExtractEphemerisLines(" ", lines));
    EXPECT_TRUE(lines.empty());

    // The last 12 characters are four pairs with their blanks: the checksum and end pair of
    // satellite 30. A frame that was begun but not finished is a failure, unlike one that never
    // came.
    const std::string cut = answer.substr(0, answer.size() - 12);
    lines.clear();
    EXPECT_FALSE(ExtractEphemerisLines(cut, lines));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(SirfFrame, SetAlmanacFromThirtyTwoLines) {
    std::vector<std::string> lines;
    std::vector<std::uint8_t> expected = {0x82};
    for (int s = 1; s <= 32; ++s) {
        lines.push_back(fixtures::AlmanacFrame(s));
        const auto d = fixtures::AlmanacData(s);
        expected.insert(expected.end(), d.begin(), d.end());
    }
    std::string frame;
    ASSERT_TRUE(BuildSetAlmanac(lines, frame));
    // The length 0x0381 is 897: the id 0x82 and 32 satellites with 28 data bytes each.
    EXPECT_EQ(frame.rfind("A0 A2 03 81 82 ", 0), 0u);
    const auto bytes = Bytes(frame);
    ASSERT_EQ(bytes.size(), 4u + 897u + 4u);
    // The payload starts after the start pair and the two length bytes and ends before index 901,
    // where the checksum follows with its high byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 4, bytes.begin() + 901), expected);
    const unsigned sum = SirfChecksum(expected);
    EXPECT_EQ(bytes[901], sum >> 8);
    EXPECT_EQ(bytes[902], sum & 0xFF);
    EXPECT_EQ(frame.substr(frame.size() - 5), "B0 B3");
}

TEST(SirfFrame, SetAlmanacRefusesDamagedOrMisplacedLines) {
    std::vector<std::string> good;
    for (int s = 1; s <= 32; ++s) {
        good.push_back(fixtures::AlmanacFrame(s));
    }
    // Works on a copy of the good set, so each case has exactly one fault.
    auto damaged = [&](int index, const std::string& line) {
        auto l = good;
        l[static_cast<std::size_t>(index)] = line;
        return l;
    };
    const std::string five = fixtures::AlmanacFrame(5);
    // A frame can be sound in itself and still be refused: satellite 5 on the fourth line, an
    // ephemeris frame, or extra bytes around a good one. The satellites are not numbered in the
    // Set Almanac payload, so a line in the wrong place would load data for the wrong satellite.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"satellite 5 where 4 belongs", damaged(3, five)},
        {"31 lines", std::vector<std::string>(good.begin(), good.end() - 1)},
        {"no end bytes", damaged(0, good[0].substr(0, good[0].size() - 6))},
        {"pair not hex", damaged(10, good[10].substr(0, 30) + "ZZ" + good[10].substr(32))},
        {"ephemeris line", damaged(2, fixtures::EphemerisFrame(3))},
        {"text after the frame", damaged(31, good[31] + " 00")},
        {"text before the frame", damaged(31, "00 " + good[31])},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        std::string frame = "stale";
        EXPECT_FALSE(BuildSetAlmanac(lines, frame));
        EXPECT_TRUE(frame.empty());
    }
}

TEST(SirfFrame, SetEphemerisAndInitDataSource) {
    std::string frame;
    ASSERT_TRUE(BuildSetEphemeris(fixtures::EphemerisFrame(12), frame));
    // The data moves over unchanged; the id 0x0F and the satellite byte give way to 0x95. With 90
    // data bytes that makes 91, the 0x5B in the header.
    std::vector<std::uint8_t> payload = {0x95};
    const auto d = fixtures::EphemerisData(12);
    payload.insert(payload.end(), d.begin(), d.end());
    EXPECT_EQ(frame, SirfFrame(payload));
    EXPECT_EQ(frame.rfind("A0 A2 00 5B 95 ", 0), 0u);
    EXPECT_FALSE(BuildSetEphemeris(fixtures::AlmanacFrame(12), frame));
    EXPECT_TRUE(frame.empty());

    // Drift, time of week and week are set into an otherwise fixed payload of 0x19 = 25 bytes, in
    // that order.
    ASSERT_TRUE(BuildInitDataSource("00 01 23 45", "00 00 0B B8", "08 F8", frame));
    const std::string body =
        "80 00 2A 1E 65 00 18 BD CB 00 53 E4 E4 00 01 23 45 00 00 0B B8 08 F8 0C 03";
    const unsigned sum = SirfChecksum(Bytes(body));
    char tail[16];
    std::snprintf(tail, sizeof tail, " %02X %02X B0 B3", sum >> 8, sum & 0xFF);
    EXPECT_EQ(frame, "A0 A2 00 19 " + body + tail);
    // The three texts must give exactly 4, 4 and 2 bytes; a shorter field would shift all that
    // follows it in the payload.
    for (const auto& [drift, tow, week] :
         {std::tuple{"", "00 00 0B B8", "08 F8"}, std::tuple{"00 01 23", "00 00 0B B8", "08 F8"},
          std::tuple{"00 01 23 45", "00 00 0B B8", "08"},
          std::tuple{"00 01 23 4G", "00", "08 F8"}}) {
        EXPECT_FALSE(BuildInitDataSource(drift, tow, week, frame));
    }
}

}  // namespace
