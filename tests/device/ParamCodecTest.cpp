// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Encodings of the settings pages, the firmware gate and the decoders of the
// identification answers.
#include <gtest/gtest.h>

#include <string>

#include "device/FirmwareGate.h"
#include "device/ParamCodecs.h"
#include "device/VersionCodec.h"

namespace {

// Checks the conversions between the unit's text and the values the program works with, without a
// unit or a port. ParseVersion yields a shell and a build, BuildNewerThan compares such a pair
// with a gate, and the build also picks the layout in which DecodeHardwareType reads its answer.
// The server name modes 0, 1 and 2 found there are the ones ServerAddressRule is then tried with.
// The decoders share one contract, tested with sentinel values: a refused answer returns false and
// leaves the output as it was.
TEST(BuildNewerThan, ShellAbove600OrBuildAboveGate) {
    struct Case {
        int shell, build, gate;
        bool newer;
    } cases[] = {
        {600, 42, 42, false}, {600, 43, 42, true},   {600, 26, 26, false},
        {600, 27, 26, true},  {600, 58, 57, true},   {600, 57, 57, false},
        {601, 0, 80, true},   {599, 255, 23, false}, {700, 10, 80, true},
    };
    // The build counts only while the shell is exactly 600, and the comparison is strict: 600.42
    // does not pass gate 42. Any build of shell 601 passes (0 against 80), and no build of shell
    // 599 does (255 against 23).
    for (const auto& c : cases) {
        EXPECT_EQ(BuildNewerThan(c.shell, c.build, c.gate), c.newer)
            << c.shell << "." << c.build << " > " << c.gate;
    }
}

TEST(ParseVersion, ShellAfterFirstDotBuildFromTheEnd) {
    int shell = -1;
    int build = -1;
    ASSERT_TRUE(ParseVersion("REV 07.600.082", shell, build));
    EXPECT_EQ(shell, 600);
    EXPECT_EQ(build, 82);
    ASSERT_TRUE(ParseVersion("REV 07.700.010", shell, build));
    EXPECT_EQ(shell, 700);
    EXPECT_EQ(build, 10);

    // Both numbers must be plain decimal and both dots present. A trailing blank is refused too,
    // because the build is taken from the end of the text.
    const char* bad[] = {"REV 07.600.0x2", "REV 07.6a0.082", "REV 07", "REV 07.60", "", ".",
                         "REV 07.600.82 "};
    for (const char* text : bad) {
        // Reset for each text, so that a half-finished parse shows: "REV 07.600.0x2" has a good
        // shell, yet 600 must not be stored once the build fails.
        shell = build = -1;
        EXPECT_FALSE(ParseVersion(text, shell, build)) << text;
        EXPECT_EQ(shell, -1) << text;
        EXPECT_EQ(build, -1) << text;
    }
}

TEST(DecodeHardwareType, Build70To80ServerNameModeAndFlashFromTheRest) {
    THardwareType type;
    ASSERT_TRUE(DecodeHardwareType(75, "0138", type));
    EXPECT_TRUE(type.hasServerNameMode);
    EXPECT_EQ(type.serverNameMode, 1);
    EXPECT_TRUE(type.hasFlash);
    EXPECT_EQ(type.flashType, 0);
    EXPECT_STREQ(type.FlashName(), "AT45DB161D");
    EXPECT_FALSE(type.hasHardwareVariant);

    // The same object is decoded into again, so values left from the first answer must be
    // overwritten. For builds 70 to 80 only a high byte of 01 gives mode 1; 02 gives 0.
    ASSERT_TRUE(DecodeHardwareType(75, "0230", type));
    EXPECT_EQ(type.serverNameMode, 0);
    EXPECT_EQ(type.flashType, 1);
    EXPECT_STREQ(type.FlashName(), "M45PE16");
}

// Up to build 62 and from 256 on, the call succeeds but reports no field. Builds 63 to 69 give the
// flash only, 70 to 80 add the mode, 81 to 255 add the variant. In these rows flash 0 goes with
// bits 3 to 5 of the low byte all set (0x38, 0x3F, 0xF8), and variant 1 with its low three bits
// clear (0x38, 0xF8). From 81 on an odd first byte gives mode 1, an even one mode 2.
TEST(DecodeHardwareType, ByBuildRange) {
    struct Case {
        int build;
        const char* answer;
        bool hasMode;
        int mode;
        bool hasVariant;
        int variant;
        bool hasFlash;
        int flash;
    } cases[] = {
        {62, "FFFFFF", false, 0, false, 0, false, 0}, {63, "38", false, 0, false, 0, true, 0},
        {69, "1F30", false, 0, false, 0, true, 1},  // low 8 bits: 0x30
        {69, "1F3F", false, 0, false, 0, true, 0},    {80, "0130", true, 1, false, 0, true, 1},
        {70, "FF38", true, 0, false, 0, true, 0},  // only 1 means names
        {81, "010038", true, 1, true, 1, true, 0},    {81, "FF003F", true, 1, true, 0, true, 0},
        {255, "020007", true, 2, true, 0, true, 1},   {100, "00000F", true, 2, true, 0, true, 1},
        {100, "0000F8", true, 2, true, 1, true, 0},   {256, "010038", false, 0, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh object for each row: fields the build does not report are compared as well and
        // must still hold their default of 0.
        THardwareType type;
        ASSERT_TRUE(DecodeHardwareType(c.build, c.answer, type)) << c.build << " " << c.answer;
        EXPECT_EQ(type.hasServerNameMode, c.hasMode) << c.build << " " << c.answer;
        EXPECT_EQ(type.hasHardwareVariant, c.hasVariant) << c.build << " " << c.answer;
        EXPECT_EQ(type.hasFlash, c.hasFlash) << c.build << " " << c.answer;
        EXPECT_EQ(type.serverNameMode, c.mode) << c.build << " " << c.answer;
        EXPECT_EQ(type.hardwareVariant, c.variant) << c.build << " " << c.answer;
        EXPECT_EQ(type.flashType, c.flash) << c.build << " " << c.answer;
    }
    // The range 81 to 255 is the one in which the answer has three bytes and carries a hardware
    // variant.
    EXPECT_FALSE(HardwareTypeReadsImei(80));
    EXPECT_TRUE(HardwareTypeReadsImei(81));
    EXPECT_TRUE(HardwareTypeReadsImei(255));
    EXPECT_FALSE(HardwareTypeReadsImei(256));
}

// The digits needed grow with the build: "01" is too short at 70, where two bytes are read, and
// "01003" is one digit short of the three bytes read at 81.
TEST(DecodeHardwareType, ShortOrGarbledAnswersFailAndChangeNothing) {
    struct Case {
        int build;
        const char* answer;
    } cases[] = {
        {63, ""},      {63, "XYZ"},  {70, "01"},   {70, "0"}, {75, "01G8"},
        {81, "01003"}, {81, "0100"}, {81, "01 0"}, {81, ""},
    };
    for (const auto& c : cases) {
        THardwareType type;
        type.serverNameMode = 9;
        EXPECT_FALSE(DecodeHardwareType(c.build, c.answer, type)) << c.build << " " << c.answer;
        EXPECT_EQ(type.serverNameMode, 9);
        EXPECT_FALSE(type.hasFlash);
    }
}

// Mode 0 takes digits and dots only, so a port suffix or a blank is refused, while an empty
// address may be sent to clear the setting. Mode 1 lets names through. Mode 2 skips the write
// whatever the text is, even a valid numeric address.
TEST(ServerAddressRule, NumericOnlyNamesOrNotWritten) {
    using A = TServerAddressAction;
    struct Case {
        int mode;
        const char* text;
        A action;
    } cases[] = {
        {0, "192.168.0.1", A::Send},
        {0, "", A::Send},
        {0, "host.example", A::Refuse},
        {0, "10.0.0.1:80", A::Refuse},
        {0, "1 2", A::Refuse},
        {1, "host.example", A::Send},
        {1, "", A::Send},
        {2, "192.168.0.1", A::Skip},
        {2, "host", A::Skip},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerAddressRule(c.mode, c.text), c.action) << c.mode << " " << c.text;
    }
    EXPECT_EQ(
        ServerAddressWarning("srv.local"),
        "Ваш модем не поддерживает имя сервера в виде srv.local\r\nЗначение не было записано!!!");
}

// The value on the wire is the list index plus ten, in hexadecimal: index 10 becomes 20, sent as
// "14".
TEST(Timegpres, ItemIndexPlusTen) {
    EXPECT_EQ(EncodeTimegpres(0), "0A");
    EXPECT_EQ(EncodeTimegpres(10), "14");
    int item = -99;
    ASSERT_TRUE(DecodeTimegpres("14", item));
    EXPECT_EQ(item, 10);
    ASSERT_TRUE(DecodeTimegpres("0A", item));
    EXPECT_EQ(item, 0);
    item = -99;
    EXPECT_FALSE(DecodeTimegpres("1Z", item));
    EXPECT_EQ(item, -99);
    // Read as a signed 32-bit number this is -2147483639, and taking ten away would pass the
    // lowest int. One more, 8000000A, lands exactly on that lowest value.
    EXPECT_FALSE(DecodeTimegpres("80000009", item));  // would wrap round
    EXPECT_EQ(item, -99);
    ASSERT_TRUE(DecodeTimegpres("8000000A", item));
    EXPECT_EQ(item, -2147483647 - 1);
}

// Minutes matter only for OnTime, where 30 is sent as 1E. The other two states have the fixed
// codes 00 and FF, so the 30 given with them is dropped and decodes as 0.
TEST(Disp, AlwaysOnOffOrMinutes) {
    EXPECT_EQ(EncodeDisp({TDispatcher::AlwaysOn, 30}), "00");
    EXPECT_EQ(EncodeDisp({TDispatcher::Off, 30}), "FF");
    EXPECT_EQ(EncodeDisp({TDispatcher::OnTime, 30}), "1E");
    struct Case {
        const char* answer;
        TDispatcher disp;
    } cases[] = {{"0", {TDispatcher::AlwaysOn, 0}},
                 {"00", {TDispatcher::AlwaysOn, 0}},
                 {"FF", {TDispatcher::Off, 0}},
                 {"1E", {TDispatcher::OnTime, 30}},
                 {"01", {TDispatcher::OnTime, 1}}};
    for (const auto& c : cases) {
        TDispatcher disp;
        ASSERT_TRUE(DecodeDisp(c.answer, disp)) << c.answer;
        EXPECT_EQ(disp, c.disp) << c.answer;
    }
    TDispatcher disp{TDispatcher::OnTime, 7};
    EXPECT_FALSE(DecodeDisp("on", disp));
    EXPECT_EQ(disp, (TDispatcher{TDispatcher::OnTime, 7}));
}

// A line break inside a value would end the command early, and the rest, here "+erase", would
// reach the unit as a command of its own. Other control characters are refused as well, while
// non-ASCII letters pass.
TEST(TextValues, EmptyPhoneIsOneSpaceAndLineBreaksAreRefused) {
    EXPECT_EQ(EncodeEngineeringPhone(""), " ");
    EXPECT_EQ(EncodeEngineeringPhone("+79001234567"), "+79001234567");
    EXPECT_TRUE(IsSafeTextValue("internet.mts.ru"));
    EXPECT_TRUE(IsSafeTextValue(""));
    EXPECT_TRUE(IsSafeTextValue("пароль 1"));
    EXPECT_FALSE(IsSafeTextValue("apn\r\n+erase"));
    EXPECT_FALSE(IsSafeTextValue("a\nb"));
    // The length is given because a plain literal would end at the zero byte and test only "a".
    EXPECT_FALSE(IsSafeTextValue(std::string("a\0b", 3)));
    EXPECT_FALSE(IsSafeTextValue("tab\there"));
}

}  // namespace
