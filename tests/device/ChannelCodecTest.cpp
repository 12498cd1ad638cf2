// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Framing, answer extraction, version acceptance, record checksums and the
// shared conversions: pure rules, no line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <string>

#include "device/Convert.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

// The match is on the whole text and on letter case, so one trailing space already makes an
// ordinary command that gets the '+'. The empty command gets it too, which means framing never
// yields an empty line.
TEST(FrameCommand, OnlyTheExactCableCommandsGoOutBare) {
    EXPECT_EQ(TDevTarvik::FrameCommand("CABLE CONNECT"), "CABLE CONNECT");
    EXPECT_EQ(TDevTarvik::FrameCommand("CABLE DISCONNECT"), "CABLE DISCONNECT");
    EXPECT_EQ(TDevTarvik::FrameCommand("cable connect"), "+cable connect");
    EXPECT_EQ(TDevTarvik::FrameCommand("CABLE CONNECT "), "+CABLE CONNECT ");
    EXPECT_EQ(TDevTarvik::FrameCommand("latit00E6"), "+latit00E6");
    EXPECT_EQ(TDevTarvik::FrameCommand(""), "+");
}

// Both ">OK" and ">12 34" give "", so the result alone does not tell an empty value from an answer
// that lacks its "OK". In "gprspswd>abOKcd\r\nOK\r\n" the value starts after the first '>' and
// runs to the line that is just "OK", which keeps the inner "OK" in "abOKcd".
TEST(ExtractValue, TakesTheTrimmedTextBetweenSeparatorAndTheOkThatEndsTheAnswer) {
    struct Case {
        std::string answer;
        std::string value;
    } cases[] = {
        {">1234 OK", "1234"},
        {"abc>  56\r\nOK\r\n", "56"},
        {"  78 \r\nOK", "78"},  // no '>': the text before "OK"
        {">OK", ""},
        {"+object\r\n>0050\r\nOK\r\n", "0050"},
        {">12 ok", ""},  // only upper-case "OK" ends the value
        {">12 34", ""},  // no "OK" at all
        {"", ""},
        {">", ""},
        {"a>b>c OK", "b>c"},                  // the first '>' separates
        {"OK>5 OK", "5"},                     // an "OK" before '>' does not count
        {">\t\x01 x y \x7f OK", "x y \x7f"},  // DEL is not blank
        {">\xD0\x9F\xD1\x80\xD0\xB8 OK", "\xD0\x9F\xD1\x80\xD0\xB8"},  // UTF-8 kept whole
        // Values that hold "OK", "ERROR" or '>' end at the "OK" that ends the
        // answer: the line "OK", or the last "OK" of a one-line answer.
        {"gprspswd>abOKcd\r\nOK\r\n", "abOKcd"},
        {"GAPN>NET.OKTEL\r\nOK\r\n", "NET.OKTEL"},
        {"gprspswd>abOK\r\nOK\r\n", "abOK"},
        {"gprspswd>OK\r\nOK\r\n", "OK"},
        {"gprsname> OK OK \r\n  OK  \r\n", "OK OK"},
        {"gprsname>myERROR\r\nOK\r\n", "myERROR"},
        {"gprspswd>a>b OK>c\r\nOK\r\n", "a>b OK>c"},
        {"\r\nOKTEL\r\nOK\r\n", "OKTEL"},  // no '>': a value that starts with "OK"
        {">abOK OK", "abOK"},
        {"GAPN>NET.OKTEL OK\r\n", "NET.OKTEL"},
        {">a OK b>OK OK\r\n", "a OK b>OK"},
        {">5 OK\r\nlatit>00E6 OK\r\n", "5"},  // the value's own line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDevTarvik::ExtractValue(c.answer), c.value) << "answer: " << c.answer;
    }
}

// Two separate conditions: the text holds "REV 07", and the number after the first '.' is above
// 499. "REV 07.600.082" gives 600 and passes; 499 fails. In the last row 700 stands ahead of "REV
// 07" and is still the number that counts.
TEST(IsSupportedVersion, NeedsRev07AndShellAbove499) {
    struct Case {
        const char* text;
        bool supported;
    } cases[] = {
        {"REV 07.600.082", true},  {"REV 07.500.000", true},
        {"REV 07.499.100", false}, {"REV 06.600.082", false},
        {"REV 07.6x0.082", false}, {"REV 07.60", false},
        {"REV 07.", false},        {"REV 07", false},
        {"rev 07.600.082", false}, {"", false},
        {"x.700 REV 07", true},  // the first '.' of the whole text counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDevTarvik::IsSupportedVersion(c.text), c.supported) << c.text;
    }
}

// The address counts as two bytes, high and low, and the total is taken modulo 256. For address
// 0001 with "01FE" that is 00 + 01 + 01 + FE = 0x100, whose low byte is 0.
TEST(RecordChecksumOk, SumsAddressAndRecordBytesToZero) {
    EXPECT_TRUE(TDevTarvik::RecordChecksumOk(0x0001, "01FE"));
    // With address 0 and no bytes the sum is 0, so a true result does not show that the record
    // holds any data.
    EXPECT_TRUE(TDevTarvik::RecordChecksumOk(0x0000, ""));
    // 54 digits are 27 bytes of FF: 27 * 255 = 6885 = 0x1AE5, and the low byte E5 is not zero.
    EXPECT_FALSE(TDevTarvik::RecordChecksumOk(0x0000, std::string(54, 'F')));
    EXPECT_TRUE(TDevTarvik::RecordChecksumOk(0x0102, "FD"));   // 01 + 02 + FD = 0x100
    EXPECT_TRUE(TDevTarvik::RecordChecksumOk(0x0102, "FD7"));  // odd trailing digit ignored
    EXPECT_TRUE(TDevTarvik::RecordChecksumOk(0x0102, "fd"));   // either letter case
    EXPECT_FALSE(TDevTarvik::RecordChecksumOk(0x0102, "FE"));
    // All the readable digits here are zeros, so a bad digit taken as 0 would let the sum pass; it
    // has to fail the whole record.
    EXPECT_FALSE(TDevTarvik::RecordChecksumOk(0x0000, "00G0"));  // does not convert
    EXPECT_FALSE(TDevTarvik::RecordChecksumOk(0x0000, "0 00"));
}

// A write is the command name followed directly by the new value, so the match is on the start of
// the text. The name is given without its '+', that is, before framing.
TEST(IsSecretCommand, CoversReadsAndWritesOfBothSecrets) {
    EXPECT_TRUE(TDevTarvik::IsSecretCommand("gprspswd"));
    EXPECT_TRUE(TDevTarvik::IsSecretCommand("gprspswdqwerty"));
    EXPECT_TRUE(TDevTarvik::IsSecretCommand("servpswd"));
    EXPECT_TRUE(TDevTarvik::IsSecretCommand("servpswd1234"));
    EXPECT_FALSE(TDevTarvik::IsSecretCommand("gprsname"));
    EXPECT_FALSE(TDevTarvik::IsSecretCommand("GAPN"));
}

// The width is a minimum: 65536 needs five digits and gets them although four were asked for. A
// negative int shows as its 32-bit two's complement, eight digits, while a 64-bit value keeps all
// its digits.
TEST(HexText, PadsToWidthAndNeverClips) {
    EXPECT_EQ(HexText(230, 4), "00E6");
    EXPECT_EQ(HexText(0, 2), "00");
    EXPECT_EQ(HexText(10, 2), "0A");
    EXPECT_EQ(HexText(65536, 4), "10000");
    EXPECT_EQ(HexText(1, 1), "1");
    EXPECT_EQ(HexText(-1, 2), "FFFFFFFF");
    EXPECT_EQ(HexText(0x123456789LL, 4), "123456789");
}

// The whole text has to convert, with no blank, sign or prefix. The limit is on the value, not on
// the length: "000000001" has nine digits and reads as 1, while "100000000" needs 33 bits and
// fails. Eight F digits fill all 32 bits and read as -1.
TEST(ParseHex, ReadsSigned32BitHexOrFails) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"00E6", true, 230},     {"00e6", true, 230},
        {"0", true, 0},          {"7FFFFFFF", true, 0x7FFFFFFF},
        {"FFFFFFFF", true, -1},  {"000000001", true, 1},
        {"100000000", false, 0}, {"", false, 0},
        {"$10", false, 0},       {"0x10", false, 0},
        {"-1", false, 0},        {" 1", false, 0},
        {"1 ", false, 0},        {"G", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so finding it afterwards proves that a failed parse leaves the
        // caller's variable alone.
        int value = 12345;
        EXPECT_EQ(ParseHex(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
    }
}

// Unlike the hex parser this one takes a sign. Leading zeros do not switch to octal, so "0050" is
// 50 and not 40, and a value one past either the int maximum or far beyond it fails instead of
// wrapping.
TEST(ParseDecimal, ReadsSigned32BitDecimalOrFails) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0050", true, 50},
        {"50", true, 50},
        {"-7", true, -7},
        {"+7", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12a", false, 0},
        {" 12", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        int value = 12345;
        EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
    }
}

// The encoding is inverted against the usual sense: zero means on. The text must be two characters
// long, so "0" and "000" are refused although their value is zero.
TEST(OnOff, ExactlyZeroZeroIsOnAndFfInAnyCaseIsOff) {
    EXPECT_EQ(OnOffText(true), "00");
    EXPECT_EQ(OnOffText(false), "FF");
    struct Case {
        const char* text;
        bool ok;
        bool on;
    } cases[] = {{"00", true, true},   {"FF", true, false}, {"ff", true, false},
                 {"fF", true, false},  {"0", false, false}, {"000", false, false},
                 {"FE", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        bool on = false;
        EXPECT_EQ(ParseOnOff(c.text, on), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(on, c.on) << c.text;
        }
    }
}

// Looser than ParseOnOff: any text that converts as a number is accepted, and "01", which
// ParseOnOff has no meaning for, reads as off.
TEST(ZeroIsOn, ZeroIsOnAnyOtherValueOff) {
    bool on = false;
    EXPECT_TRUE(ParseZeroIsOn("00", on));
    EXPECT_TRUE(on);
    EXPECT_TRUE(ParseZeroIsOn("01", on));
    EXPECT_FALSE(on);
    // The flag is already false from the step before; setting it to true makes the parse of "FF"
    // show that it really writes the result.
    on = true;
    EXPECT_TRUE(ParseZeroIsOn("FF", on));
    EXPECT_FALSE(on);
    EXPECT_FALSE(ParseZeroIsOn("on", on));
}

// The width counts digits and not the sign, so -5 at width 4 takes five characters.
TEST(DecimalText, FourDigitsWithLeadingZeros) {
    EXPECT_EQ(DecimalText(50, 4), "0050");
    EXPECT_EQ(DecimalText(12345, 4), "12345");
    EXPECT_EQ(DecimalText(-5, 4), "-0005");
}

// Text that is not one upper-case hex digit gives the single character "0", which differs from the
// "0000" of a real zero. In the other direction bad input also gives "0", the same as for "0000",
// so the caller cannot tell the two apart.
TEST(BinaryText, BytesAndHexDigits) {
    EXPECT_EQ(ByteToBinary(56), "00111000");
    EXPECT_EQ(ByteToBinary(0x1FF), "11111111");  // low 8 bits only
    EXPECT_EQ(ByteToBinary(0), "00000000");
    EXPECT_EQ(HexDigitToBinary("A"), "1010");
    EXPECT_EQ(HexDigitToBinary("0"), "0000");
    EXPECT_EQ(HexDigitToBinary("F"), "1111");
    EXPECT_EQ(HexDigitToBinary("a"), "0");
    EXPECT_EQ(HexDigitToBinary("AB"), "0");
    EXPECT_EQ(HexDigitToBinary(""), "0");
    EXPECT_EQ(BinaryToHexDigit("1010"), "A");
    EXPECT_EQ(BinaryToHexDigit("0000"), "0");
    EXPECT_EQ(BinaryToHexDigit("0111"), "7");
    EXPECT_EQ(BinaryToHexDigit("101"), "0");
    EXPECT_EQ(BinaryToHexDigit("1012"), "0");
    // Each of the sixteen digits has to survive the way to binary and back.
    for (int d = 0; d < 16; ++d) {
        const std::string digit(1, "0123456789ABCDEF"[d]);
        EXPECT_EQ(BinaryToHexDigit(HexDigitToBinary(digit)), digit);
    }
}

// Units above the largest non-zero one are left out, but every unit below it is written even at
// zero, as 3600 shows. 3725 is 3600 + 2 * 60 + 5. Each unit ends with a space, the last one too,
// and a negative count reads as zero.
TEST(SecondsToText, WordsFromTheLargestWholeUnit) {
    EXPECT_EQ(SecondsToText(3725), "1 ч 2 мин 5 сек ");
    EXPECT_EQ(SecondsToText(59), "59 сек ");
    EXPECT_EQ(SecondsToText(90061), "1 сут 1 ч 1 мин 1 сек ");
    EXPECT_EQ(SecondsToText(3600), "1 ч 0 мин 0 сек ");
    EXPECT_EQ(SecondsToText(60), "1 мин 0 сек ");
    EXPECT_EQ(SecondsToText(0), "0 сек ");
    EXPECT_EQ(SecondsToText(-5), "0 сек ");
}

TEST(ExeDirectory, IsTheFolderOfThisTestBinary) {
    const std::string dir = ExeDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
    // readlink() writes no terminating zero; the zeroed buffer and the size less one guarantee it.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(std::string(self).rfind(dir, 0), 0u);
    // No further '/' may follow the directory, which rules out a parent folder that would also
    // pass the prefix check above.
    EXPECT_EQ(std::string(self).find('/', dir.size()), std::string::npos);
}

}  // namespace
