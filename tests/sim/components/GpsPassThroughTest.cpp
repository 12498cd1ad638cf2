// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/GpsPassThrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using t3sim::GpsPassThrough;

std::vector<uint8_t> FromHexText(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

std::string ToHexText(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// The sender's side of a frame, computed here on its own: 15-bit sum of the payload.
std::vector<uint8_t> MakeFrame(const std::vector<uint8_t>& payload, int checksumDelta = 0) {
    std::vector<uint8_t> f{0xA0, 0xA2, static_cast<uint8_t>(payload.size() >> 8),
                           static_cast<uint8_t>(payload.size())};
    unsigned sum = 0;
    for (uint8_t b : payload)
        sum += b;
    sum = (sum + static_cast<unsigned>(checksumDelta)) % 32768;
    f.insert(f.end(), payload.begin(), payload.end());
    f.insert(f.end(), {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum), 0xB0, 0xB3});
    return f;
}

// Splits what the receiver sent into frames, checking each one's framing and checksum.
std::vector<std::vector<uint8_t>> Frames(const std::string& out) {
    std::vector<std::vector<uint8_t>> frames;
    size_t i = 0;
    auto at = [&](size_t k) { return static_cast<uint8_t>(out[k]); };
    while (i + 1 < out.size()) {
        if (at(i) != 0xA0 || at(i + 1) != 0xA2) {
            ADD_FAILURE() << "stray byte " << int(at(i)) << " at " << i;
            return frames;
        }
        const size_t len = static_cast<size_t>(at(i + 2)) << 8 | at(i + 3);
        if (i + 8 + len > out.size()) {
            ADD_FAILURE() << "short frame";
            return frames;
        }
        std::vector<uint8_t> payload(out.begin() + static_cast<long>(i + 4),
                                     out.begin() + static_cast<long>(i + 4 + len));
        unsigned sum = 0;
        for (uint8_t b : payload)
            sum += b;
        const unsigned given = static_cast<unsigned>(at(i + 4 + len)) << 8 | at(i + 5 + len);
        EXPECT_EQ(given, sum % 32768) << "checksum of frame " << frames.size();
        EXPECT_EQ(at(i + 6 + len), 0xB0);
        EXPECT_EQ(at(i + 7 + len), 0xB3);
        frames.push_back(payload);
        i += 8 + len;
    }
    return frames;
}

uint32_t Be(const std::vector<uint8_t>& p, size_t at, int n) {
    uint32_t v = 0;
    for (int k = 0; k < n; ++k)
        v = v << 8 | p[at + static_cast<size_t>(k)];
    return v;
}

// Feeds the way the program sends: one byte at a time.
std::string FeedBytes(GpsPassThrough& gps, const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes)
        gps.Feed(&b, 1, out);
    return out;
}
std::string FeedText(GpsPassThrough& gps, const std::string& text) {
    return FeedBytes(gps, std::vector<uint8_t>(text.begin(), text.end()));
}

const char* const kPollClock = "A0 A2 00 02 90 00 00 90 B0 B3";
const char* const kPollAlmanac = "A0 A2 00 02 92 00 00 92 B0 B3";
const char* const kPollEphemeris = "A0 A2 00 03 93 00 00 00 93 B0 B3";
const char* const kToNmea =
    "A0 A2 00 18 81 02 01 01 00 01 05 01 05 01 01 01 01 01 00 01 00 01 00 01 00 01 25 80 01 3F B0 "
    "B3";

class GpsSession : public ::testing::Test {
  protected:
    void SetUp() override {
        gps.Options().periodic = false;
        gps.Begin();
        ASSERT_EQ(FeedText(gps, "$PSRF100,0,9600,8,0,0*0D\r\n"), "OK\r\n");
        ASSERT_TRUE(gps.BinaryMode());
    }
    GpsPassThrough gps{5};
};

TEST_F(GpsSession, ClockStatusAnswersThePollWithTimeAndDrift) {
    gps.Options().week = 2300;
    gps.Options().timeOfWeek = 0x0BB8;
    gps.Options().clockDrift = 0x00017066;
    const std::string out = FeedBytes(gps, FromHexText(kPollClock));
    const auto frames = Frames(out);
    ASSERT_EQ(frames.size(), 1u);
    const auto& p = frames[0];
    ASSERT_EQ(p.size(), 20u);
    EXPECT_EQ(p[0], 0x07);
    EXPECT_EQ(Be(p, 1, 2), 2300u);
    EXPECT_EQ(Be(p, 3, 4), 0x0BB8u);
    EXPECT_EQ(Be(p, 8, 4), 0x00017066u);  // after the satellite count
    // What the reader looks for in the hex text of the answer.
    EXPECT_EQ(ToHexText(out).rfind("A0 A2 00 14 07 08 FC 00 00 0B B8 ", 0), 0u);
}

TEST_F(GpsSession, AlmanacPollGivesOneFramePerSatelliteInOrder) {
    gps.Options().almanacSatellites = ~(1u << 16);  // satellite 17 missing
    const std::string out = FeedBytes(gps, FromHexText(kPollAlmanac));
    const auto frames = Frames(out);
    ASSERT_EQ(frames.size(), 31u);
    int expected = 1;
    for (const auto& p : frames) {
        if (expected == 17)
            ++expected;
        ASSERT_EQ(p.size(), 30u);
        EXPECT_EQ(p[0], 0x0E);
        EXPECT_EQ(p[1], expected);
        ++expected;
    }
    const std::string hex = ToHexText(out);
    EXPECT_NE(hex.find("A0 A2 00 1E 0E 10 "), std::string::npos);
    EXPECT_EQ(hex.find("A0 A2 00 1E 0E 11 "), std::string::npos);
}

TEST_F(GpsSession, EphemerisPollGivesFramesOnlyForSatellitesThatHaveOne) {
    gps.Options().ephemerisSatellites = (1u << 1) | (1u << 6) | (1u << 31);
    const auto frames = Frames(FeedBytes(gps, FromHexText(kPollEphemeris)));
    ASSERT_EQ(frames.size(), 3u);
    const int sats[] = {2, 7, 32};
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(frames[k].size(), 92u);
        EXPECT_EQ(frames[k][0], 0x0F);
        EXPECT_EQ(frames[k][1], sats[k]);
    }
}

TEST_F(GpsSession, SetFramesAreRecordedAcknowledgedAndUsed) {
    // Almanac load built from the receiver's own almanac frames, as a saved file would be.
    std::vector<uint8_t> almanac{0x82};
    for (const auto& p : Frames(FeedBytes(gps, FromHexText(kPollAlmanac))))
        almanac.insert(almanac.end(), p.begin() + 2, p.end());
    ASSERT_EQ(almanac.size(), 897u);
    almanac[1 + 28 * 4 + 5] ^= 0x5A;  // satellite 5 gets changed data
    // Let the byte sum have bit 15 set, where a 16-bit checksum would differ from the 15-bit one.
    auto sum = [&] {
        unsigned v = 0;
        for (uint8_t b : almanac)
            v += b;
        return v;
    };
    for (size_t i = 1; (sum() & 0x8000) == 0; ++i)
        almanac[i] = 0xFF;
    auto acks = Frames(FeedBytes(gps, MakeFrame(almanac)));
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0], (std::vector<uint8_t>{0x0B, 0x82}));
    EXPECT_EQ(gps.Almanac(5)[5], almanac[1 + 28 * 4 + 5]);

    std::vector<uint8_t> ephemeris{0x95, 0x00, 0x0C};
    for (int i = 0; i < 88; ++i)
        ephemeris.push_back(static_cast<uint8_t>(i));
    FeedBytes(gps, MakeFrame(ephemeris));
    EXPECT_TRUE(gps.Options().ephemerisSatellites >> 11 & 1u);

    const auto init =
        FromHexText("80 00 2A 1E 65 00 18 BD CB 00 53 E4 E4 00 01 70 66 03 9A D9 9C 08 FC 0C 03");
    FeedBytes(gps, MakeFrame(init));
    const auto clock = Frames(FeedBytes(gps, FromHexText(kPollClock)));
    ASSERT_EQ(clock.size(), 1u);
    EXPECT_EQ(Be(clock[0], 1, 2), 0x08FCu);
    EXPECT_EQ(Be(clock[0], 3, 4), 0x039AD99Cu);
    EXPECT_EQ(Be(clock[0], 8, 4), 0x00017066u);

    EXPECT_EQ(FeedBytes(gps, FromHexText(kToNmea)), "");
    EXPECT_FALSE(gps.BinaryMode());

    const auto& got = gps.ReceivedFrames();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], almanac);
    EXPECT_EQ(got[1], ephemeris);
    EXPECT_EQ(got[2], init);
    const auto toNmea = FromHexText(kToNmea);
    EXPECT_EQ(got[3], std::vector<uint8_t>(toNmea.begin() + 4, toNmea.end() - 4));
    EXPECT_EQ(gps.ChecksumErrors(), 0);
}

TEST_F(GpsSession, DamagedFramesAreCountedAndDropped) {
    std::vector<uint8_t> ephemeris{0x95, 0x00, 0x03};
    ephemeris.resize(91, 0x11);
    EXPECT_EQ(FeedBytes(gps, MakeFrame(ephemeris, 1)), "");
    EXPECT_EQ(gps.ChecksumErrors(), 1);
    EXPECT_TRUE(gps.ReceivedFrames().empty());

    auto noEnd = MakeFrame(ephemeris);
    noEnd.back() = 0x00;
    FeedBytes(gps, noEnd);
    EXPECT_EQ(gps.FramingErrors(), 1);
    EXPECT_TRUE(gps.ReceivedFrames().empty());

    // The receiver keeps listening: the next good poll is answered, here arriving in one chunk.
    const auto poll = FromHexText(kPollClock);
    std::string out;
    gps.Feed(poll.data(), poll.size(), out);
    EXPECT_EQ(Frames(out).size(), 1u);
}

TEST_F(GpsSession, AccessOffEndsThePassThroughInEitherProtocol) {
    // Left in binary, with half a frame pending: the text still ends it, answered at its LF.
    FeedBytes(gps, {0xA0, 0xA2, 0x00, 0x40, 0x95, 0x01});
    EXPECT_EQ(FeedText(gps, "GPSACCESS_OFF\r"), "");
    EXPECT_TRUE(gps.Active());
    EXPECT_EQ(FeedText(gps, "\n"), "OK\r\n");
    EXPECT_FALSE(gps.Active());

    // After the switch back to NMEA, and with the unit's next command in the same chunk.
    gps.Begin();
    const std::string chunk = "GPSACCESS_OFF\r\n+v\r\n";
    std::string out;
    gps.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), out);
    EXPECT_EQ(out, "OK\r\n");
    EXPECT_FALSE(gps.Active());
    EXPECT_EQ(gps.TakeLeftover(), "+v\r\n");
    EXPECT_EQ(gps.TakeLeftover(), "");
}

TEST(GpsPassThrough, NmeaReceiverIgnoresBinaryAndBadSentences) {
    GpsPassThrough gps;
    gps.Options().periodic = false;
    gps.Begin();
    EXPECT_EQ(FeedBytes(gps, FromHexText(kPollClock)), "");
    EXPECT_EQ(gps.IgnoredFrames(), 1);
    EXPECT_EQ(FeedText(gps, "$PSRF100,0,9600,8,0,0*0E\r\n"), "");  // wrong sentence checksum
    EXPECT_EQ(FeedText(gps, "$PSRF100,0,4800,8,1,0*0F\r\n"), "");  // a line rate we do not offer
    EXPECT_EQ(gps.BadSentences(), 2);
    EXPECT_FALSE(gps.BinaryMode());
}

// The program drains stray bytes as text and treats these words as a broken line or an
// error, so nothing the receiver sends may spell them, in any letter case.
// Unsolicited traffic may also reach a text exchange, where "ok" or "error" would end it.
bool HasLineWords(std::string s, bool alsoAnswerWords = true) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* w : {"busy", "no carrier", "no dialtone", "disconnect", "no answer"})
        if (s.find(w) != std::string::npos)
            return true;
    return alsoAnswerWords &&
           (s.find("ok") != std::string::npos || s.find("error") != std::string::npos);
}

TEST(GpsPassThrough, PeriodicTrafficIsWellFormedAndCanBeSwitchedOff) {
    GpsPassThrough gps(3);
    gps.Begin();
    auto t = std::chrono::steady_clock::time_point{};
    std::string nmea;
    for (int i = 0; i < 9; ++i, t += std::chrono::milliseconds(100))
        gps.Tick(t, nmea);
    // Eight sentences after the first tick set the clock, each with a valid NMEA checksum.
    std::istringstream lines(nmea);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        unsigned x = 0;
        for (char c : line.substr(1, line.size() - 4))
            x ^= static_cast<unsigned char>(c);
        EXPECT_EQ(std::stoul(line.substr(line.size() - 2), nullptr, 16), x) << line;
        ++count;
    }
    EXPECT_EQ(count, 8);
    EXPECT_FALSE(HasLineWords(nmea));

    FeedText(gps, "$PSRF100,0,9600,8,0,0*0D\r\n");
    std::string binary;
    for (int i = 0; i < 20; ++i, t += std::chrono::milliseconds(100))
        gps.Tick(t, binary);
    const auto frames = Frames(binary);
    EXPECT_EQ(frames.size(), 20u);
    EXPECT_FALSE(HasLineWords(binary));
    std::string answers = FeedBytes(gps, FromHexText(kPollClock));
    answers += FeedBytes(gps, FromHexText(kPollAlmanac));
    answers += FeedBytes(gps, FromHexText(kPollEphemeris));
    EXPECT_FALSE(HasLineWords(answers, false));

    std::string none;
    gps.Tick(t - std::chrono::milliseconds(90), none);  // 10 ms after the last one: too soon
    gps.Options().periodic = false;
    gps.Tick(t + std::chrono::seconds(5), none);
    EXPECT_EQ(none, "");
}

}  // namespace
