// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// GPS pass-through exchanges over a real pseudo-terminal: the text commands
// around the binary part, the polls and their answers, the upload frames.
#include <gtest/gtest.h>

#include <cstdio>

#include "device/DevTarvik.h"
#include "device/SirfFrame.h"
#include "tests/device/SirfFixtures.h"
#include "tests/device/UnitPeer.h"

namespace {

// Each test drives the device object through its GPS calls over a pseudo-terminal while a scripted
// peer plays the unit and records what arrives. That record is then compared entry by entry or
// whole, which pins the exact lines and their order and shows that nothing extra went out. A
// normal session is access on, this text command to go binary, polls or uploads, then access off.
// The last test skips the opening steps and shows that bad input is refused before anything is
// sent.
const char* const kPsrf = "$PSRF100,0,9600,8,0,0*0D";

// A unit with a receiver that has no almanac for satellite 17.
class GpsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unit_.Start([](const std::string& what, bool isFrame, int) -> std::string {
            // Text lines and binary frames share this handler. Frames arrive as spaced hex text,
            // so they can be compared with the poll constants as strings.
            if (!isFrame) {
                return what == "GPSACCESS_ON" || what == "GPSACCESS_OFF" || what == kPsrf
                           ? "\r\nOK\r\n"
                           : "";
            }
            if (what == sirf::kPollClock) {
                return FrameBytes(fixtures::ClockFrame());
            }
            if (what == sirf::kPollAlmanac) {
                std::string all;
                for (int s = 1; s <= 32; ++s) {
                    if (s != 17) {
                        all += FrameBytes(fixtures::AlmanacFrame(s));
                    }
                }
                return all;
            }
            return {};  // set, initialize and switch frames get no answer
        });
        link_ = std::make_unique<DeviceOnPty>(unit_.Path());
        dev_ = link_->device.get();
    }
    void TearDown() override {
        unit_.Stop();
        link_.reset();
    }

    UnitPeer unit_;
    std::unique_ptr<DeviceOnPty> link_;
    // Points into link_, so it dangles once TearDown resets that.
    TDevTarvik* dev_ = nullptr;
};

TEST_F(GpsTest, ClockAndAlmanacReadWithOneSatelliteMissing) {
    ASSERT_TRUE(dev_->GpsAccessOn());
    EXPECT_TRUE(dev_->GpsToSirfBinary());
    std::string timeText, drift;
    ASSERT_TRUE(dev_->GpsReadClock(timeText, drift));
    // Week first, then time of week: 08 F8 is week 2296 and 0B B8 is 3000 hundredths, or 30 s.
    EXPECT_EQ(timeText, "08 F8 00 00 0B B8");
    EXPECT_EQ(drift, "00 01 23 45");
    std::vector<std::string> lines;
    // One absent satellite makes the read return false, yet the 31 frames that came are still
    // handed over without a gap: index 16 holds satellite 18.
    EXPECT_FALSE(dev_->GpsReadAlmanac(lines));
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[15], fixtures::AlmanacFrame(16));
    EXPECT_EQ(lines[16], fixtures::AlmanacFrame(18));
    EXPECT_TRUE(dev_->GpsAccessOff());
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"GPSACCESS_ON", kPsrf, sirf::kPollClock,
                                                          sirf::kPollAlmanac, "GPSACCESS_OFF"}));
}

TEST_F(GpsTest, UploadFramesOnTheLine) {
    std::vector<std::string> almanac, ephemeris;
    std::vector<std::uint8_t> almanacPayload = {0x82};
    for (int s = 1; s <= 32; ++s) {
        almanac.push_back(fixtures::AlmanacFrame(s));
        const auto d = fixtures::AlmanacData(s);
        almanacPayload.insert(almanacPayload.end(), d.begin(), d.end());
    }
    std::vector<std::string> expectedEphemeris;
    // Unlike the almanac, each ephemeris goes out in a frame of its own.
    for (int s : {3, 14, 27}) {
        ephemeris.push_back(fixtures::EphemerisFrame(s));
        std::vector<std::uint8_t> p = {0x95};
        const auto d = fixtures::EphemerisData(s);
        p.insert(p.end(), d.begin(), d.end());
        expectedEphemeris.push_back(SirfFrame(p));
    }

    ASSERT_TRUE(dev_->GpsAccessOn());
    dev_->GpsToSirfBinary();
    EXPECT_TRUE(dev_->GpsWriteAlmanac(almanac));
    EXPECT_TRUE(dev_->GpsWriteEphemeris(ephemeris));
    // The time of week comes before the week here, the reverse of the text GpsReadClock gives.
    EXPECT_TRUE(dev_->GpsInitDataSource("00 01 23 45", "00 00 0B B8", "08 F8"));
    EXPECT_TRUE(dev_->GpsToNmea());
    EXPECT_TRUE(dev_->GpsAccessOff());

    const auto got = unit_.Received();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0], "GPSACCESS_ON");
    EXPECT_EQ(got[1], kPsrf);
    // The length field 03 81 is 897: the leading 82 byte plus 32 times 28 data bytes.
    EXPECT_EQ(got[2].rfind("A0 A2 03 81 82 ", 0), 0u);
    EXPECT_EQ(got[2], SirfFrame(almanacPayload));
    EXPECT_EQ(std::vector<std::string>(got.begin() + 3, got.begin() + 6), expectedEphemeris);
    const std::string initPayload =
        "80 00 2A 1E 65 00 18 BD CB 00 53 E4 E4 00 01 23 45 00 00 0B B8 08 F8 0C 03";
    std::vector<std::uint8_t> initBytes;
    ASSERT_TRUE(ParseHexPairs(initPayload, initBytes));
    // The checksum covers the 25 payload bytes (00 19), not the header, and is written high byte
    // first.
    const unsigned sum = SirfChecksum(initBytes);
    char tail[16];
    std::snprintf(tail, sizeof tail, " %02X %02X B0 B3", sum >> 8, sum & 0xFF);
    EXPECT_EQ(got[6], "A0 A2 00 19 " + initPayload + tail);
    EXPECT_EQ(got[7], sirf::kSwitchToNmea);
    EXPECT_EQ(got[8], "GPSACCESS_OFF");
}

TEST_F(GpsTest, DamagedLinesSendNothing) {
    std::vector<std::string> almanac;
    for (int s = 1; s <= 32; ++s) {
        // Still 32 lines, but satellite 5 appears twice and 4 is missing, so a count alone would
        // not catch it.
        almanac.push_back(fixtures::AlmanacFrame(s == 4 ? 5 : s));
    }
    EXPECT_FALSE(dev_->GpsWriteAlmanac(almanac));
    std::vector<std::string> ephemeris = {fixtures::EphemerisFrame(1), fixtures::EphemerisFrame(2)};
    // Only the second line is damaged. The good first one must not go out either, so the list has
    // to be checked before sending starts.
    ephemeris[1].replace(30, 2, "X0");
    EXPECT_FALSE(dev_->GpsWriteEphemeris(ephemeris));
    EXPECT_FALSE(dev_->GpsWriteEphemeris({}));
    EXPECT_FALSE(dev_->GpsInitDataSource("", "00 00 0B B8", "08 F8"));
    EXPECT_TRUE(dev_->GpsAccessOff());
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"GPSACCESS_OFF"}));
}

}  // namespace
