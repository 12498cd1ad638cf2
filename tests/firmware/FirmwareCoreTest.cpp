// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware core's rules without a line: the built-in images, the
// version and offer rule, the blocks and their checksums, the resume rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "firmware/BootBlock.h"
#include "firmware/BootProtocol.h"
#include "firmware/FirmwareImages.h"
#include "firmware/FlashProgress.h"
#include "firmware/FlashResume.h"
#include "firmware/HexPreview.h"
#include "firmware/ImageVersion.h"
#include "firmware/Sha256.h"

namespace {

// std::stoul throws when the pair does not begin with a hex digit, so a malformed record fails the
// test instead of counting as zero. The caller checks the line length first, which keeps `at`
// inside the string.
unsigned HexPair(const std::string& s, std::size_t at) {
    return std::stoul(s.substr(at, 2), nullptr, 16);
}

// A data line of the built-in image's form for address `a` and one repeated byte.
std::string DataLine(unsigned a, unsigned byte) {
    char buf[8];
    std::string line = ":10";
    std::snprintf(buf, sizeof buf, "%04X", a);
    line += buf;
    line += "00";
    // The sum starts with the bytes in front of the data: the count 0x10, both halves of the
    // address, and the type 00, which adds nothing.
    unsigned sum = 0x10 + (a >> 8) + (a & 0xFF);
    for (int i = 0; i < 16; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", byte);
        line += buf;
        sum += byte;
    }
    // The checksum is the two's complement that brings the byte sum of the whole record to 0
    // modulo 256. For address 0 and byte 01 the sum is 0x10 + 16 = 0x20, so the line ends in E0.
    // The outer mask matters when the low byte of the sum is already 0: 0x100 would print as three
    // digits and make the line too long.
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

}  // namespace

TEST(BuiltinImages, ImageThreeIsHeaderAndIntelHexRecordsOfSixteenBytesFromZero) {
    const TFirmwareImages images = TFirmwareImages::Builtin();
    EXPECT_EQ(images.Lines(1), std::vector<std::string>{"empty"});
    EXPECT_EQ(images.Lines(2), std::vector<std::string>{"empty"});
    const auto& lines = images.Lines(3);
    // One header and 3792 data lines, which are 474 blocks of eight. Other tests rely on this
    // count for the last block and for the progress parts.
    ASSERT_EQ(lines.size(), 3793u);
    EXPECT_EQ(lines[0], "REV 07.600.082");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // 43 characters are the colon, 2 for the count, 4 for the address, 2 for the type, 32 for
        // the data and 2 for the checksum. The length is asserted first because the substr calls
        // below depend on it.
        ASSERT_EQ(l.size(), 43u) << i;
        ASSERT_EQ(l.substr(0, 3), ":10") << i;
        ASSERT_EQ(std::stoul(l.substr(3, 4), nullptr, 16), (i - 1) * 16) << i;
        ASSERT_EQ(l.substr(7, 2), "00") << i;
        unsigned sum = 0;
        // Starts behind the colon and steps by whole bytes, the record's checksum included, so a
        // correct record adds up to 0 in the low byte.
        for (std::size_t k = 1; k < l.size(); k += 2)
            sum += HexPair(l, k);
        ASSERT_EQ(sum & 0xFF, 0u) << "record checksum of line " << i;
    }
}

// The stand-in, whatever image the build carries, is also a hex file that
// the service procedure writes block for block as the built-in image.
TEST(BuiltinImages, TheStandInIsWrittenOutAsAHexFileOfTheSameBlocks) {
    std::ifstream file(STAND_IN_HEX_PATH);
    const THexPreview preview = ReadHexPreview(file);
    ASSERT_TRUE(preview.Sound()) << preview.FaultText();
    ASSERT_EQ(preview.DataRowCount(), 3792);
    if (!TFirmwareImages::BuiltinIsStandIn())
        GTEST_SKIP() << "the build carries a real image";
    const TFirmwareImages images = TFirmwareImages::Builtin();
    const auto& lines = images.Lines(3);
    // The first block, the second and the last: 3785 = 1 + 473 * 8. Comparing the commands covers
    // address, payload and checksum at once.
    for (int row : {1, 9, 3785})
        EXPECT_EQ(GridBlock(preview.Rows, row).Command(), ImageBlock(lines, row).Command()) << row;
}

TEST(BuiltinImages, LabelsAndCaptionNameOnlyImagesThatExistAndNeverTheStandIn) {
    const TFirmwareImages images = TFirmwareImages::Builtin();
    EXPECT_EQ(images.Label(3), "Tarvik3P with M memory: REV 07.600.082");
    EXPECT_EQ(images.StandIn(), TFirmwareImages::BuiltinIsStandIn());
    EXPECT_EQ(images.CaptionSuffix(),
              images.StandIn() ? "" : " (Update: Tarvik3P with M memory: REV 07.600.082)");
    const TFirmwareImages real({images.Lines(1), images.Lines(2), images.Lines(3)});
    EXPECT_EQ(real.CaptionSuffix(), " (Update: Tarvik3P with M memory: REV 07.600.082)");

    // A slot whose first line is "empty" is left out of the caption, and so is a slot with no
    // lines at all, as the last case shows. The names that remain are joined by a comma.
    const TFirmwareImages two({{{"REV 07.600.090", "x"}, {"empty"}, {"REV 07.601.001", "y"}}});
    EXPECT_EQ(two.CaptionSuffix(),
              " (Update: Tarvik3 with AT memory: REV 07.600.090, Tarvik3P with M memory: REV "
              "07.601.001)");
    EXPECT_EQ(TFirmwareImages({{{"empty"}, {}, {"empty"}}}).CaptionSuffix(), "");
}

TEST(BuiltinImages, ChoiceByHardwareKind) {
    struct Case {
        int variant, flash, start, offer;
    };
    // 0 is the number of no image. The two choices part at variant 0 with flash 7: the start
    // accepts just 0 and 1 there, while the offer treats 7 like 1 and picks image 2.
    for (const Case c : {Case{0, 0, 1, 1}, Case{0, 1, 2, 2}, Case{1, 1, 3, 3}, Case{1, 0, 0, 0},
                         Case{0, 7, 0, 2}, Case{2, 1, 0, 0}}) {
        EXPECT_EQ(TFirmwareImages::ChooseForStart(c.variant, c.flash), c.start)
            << c.variant << "," << c.flash;
        EXPECT_EQ(TFirmwareImages::ChooseForOffer(c.variant, c.flash), c.offer)
            << c.variant << "," << c.flash;
    }
}

TEST(ImageVersionRule, HeaderAndOffer) {
    struct Case {
        std::string header;
        int shell, build;
    };
    // The two numbers are parsed independently: a bad character in one gives -1 for that one and
    // leaves the other usable. A trailing space counts as a bad character, so "08 " is not build
    // 8.
    for (const Case& c : {Case{"REV 07.600.082", 600, 82}, Case{"REV 07.601.000", 601, 0},
                          Case{"empty", -1, -1}, Case{"", -1, -1}, Case{"REV 07.6x0.082", -1, 82},
                          Case{"REV 07.600.08 ", 600, -1}, Case{"REV 07.600", 600, -1}}) {
        const TImageVersion v = ParseImageVersion(c.header);
        EXPECT_EQ(v.Shell, c.shell) << c.header;
        EXPECT_EQ(v.Build, c.build) << c.header;
    }

    struct Offer {
        std::string header;
        int unitShell, unitBuild;
        bool offered;
    };
    // The shell is compared before the build: 601.001 is offered to 600.90 although build 1 is
    // below 90. An equal or older build is not offered, and a number that is unknown on either
    // side rules the offer out.
    for (const Offer& o :
         {Offer{"REV 07.600.082", 600, 81, true}, Offer{"REV 07.600.082", 600, 82, false},
          Offer{"REV 07.600.082", 600, 90, false}, Offer{"REV 07.601.001", 600, 90, true},
          Offer{"REV 07.600.082", -1, -1, false}, Offer{"empty", 600, 10, false},
          Offer{"REV 07.600.0x2", 600, 10, false}})
        EXPECT_EQ(OffersUpdate(o.header, o.unitShell, o.unitBuild), o.offered)
            << o.header << " for " << o.unitShell << "." << o.unitBuild;
}

TEST(BootBlocks, ImageBlockSendsCharactersTenToFortyOneOfTheLinesThatExist) {
    std::vector<std::string> lines{"REV 07.600.082"};
    // Eleven data lines make one full block of eight lines and a short one of three.
    for (unsigned i = 0; i < 11; ++i)
        lines.push_back(DataLine(i * 16, i + 1));

    const TBootBlock first = ImageBlock(lines, 1);
    EXPECT_EQ(first.Address, "0000");
    ASSERT_EQ(first.Payload.size(), 256u);
    EXPECT_EQ(first.Payload.substr(0, 32), lines[1].substr(9, 32));
    EXPECT_EQ(first.Payload.substr(224, 32), lines[8].substr(9, 32));
    // A line of sixteen equal bytes XORs to 0.
    EXPECT_EQ(first.Checksum, 0);

    // The short last block carries only the three lines that exist.
    const TBootBlock last = ImageBlock(lines, 9);
    EXPECT_EQ(last.Address, "0008");
    EXPECT_EQ(last.Payload,
              lines[9].substr(9, 32) + lines[10].substr(9, 32) + lines[11].substr(9, 32));
    EXPECT_EQ(last.Command(), "W0008:" + last.Payload + ":00");

    // Fifteen zero bytes and one A5, so the XOR over the data is A5 itself and shows up both as
    // the number and as the last two digits of the command.
    std::vector<std::string> odd{"REV 07.600.082",
                                 ":10000000" + std::string(30, '0') + "A5" + "00"};
    EXPECT_EQ(ImageBlock(odd, 1).Checksum, 0xA5);
    EXPECT_EQ(ImageBlock(odd, 1).Command(), "W0000:" + std::string(30, '0') + "A5:A5");
}

TEST(BootBlocks, GridBlockPadsMissingCellsAndRowsWithFF) {
    std::vector<THexRow> rows(8);
    // A grid has no header, so row 1 is rows[0] here, unlike in ImageBlock. Callers can pass the
    // same row numbers to both.
    rows[0] = {"0000", std::vector<std::string>(16, "01")};
    rows[1] = {"0001", {"a0", "0b"}};
    const TBootBlock b = GridBlock(rows, 1);
    EXPECT_EQ(b.Address, "0000");
    ASSERT_EQ(b.Payload.size(), 256u);
    std::string ones;
    for (int i = 0; i < 16; ++i)
        ones += "01";
    EXPECT_EQ(b.Payload.substr(0, 32), ones);
    // Lower-case cells are sent in upper case. From here on the 14 missing cells and the six empty
    // rows are filled up: 32 + 4 + 220 characters make the full 256.
    EXPECT_EQ(b.Payload.substr(32, 4), "A00B");
    EXPECT_EQ(b.Payload.substr(36), std::string(220, 'F'));
    // 16 x 01 cancel; A0 ^ 0B; 110 x FF (an even count) cancel.
    EXPECT_EQ(b.Checksum, 0xA0 ^ 0x0B);

    // A block past the rows of the grid: every row is FF.
    rows.resize(9);
    rows[8] = {"0008", {"12"}};
    // Only rows[8] exists, so the block gets 15 + 7 * 16 = 127 filler bytes. The count is odd,
    // which leaves one FF in the XOR. Where ImageBlock sends a short last block, GridBlock pads it
    // to full size.
    const TBootBlock tail = GridBlock(rows, 9);
    EXPECT_EQ(tail.Address, "0008");
    EXPECT_EQ(tail.Payload, "12" + std::string(254, 'F'));
    EXPECT_EQ(tail.Checksum, 0x12 ^ 0xFF);  // 127 bytes FF
}

TEST(BootBlocks, BankSumsRotateAndCloseTheEndCommand) {
    TBankSums one;
    one.Add(0x5A);
    EXPECT_EQ(one.EndCommand(), "EE5A000000");

    TBankSums six;
    // Each Add goes to the next of four banks and wraps round: 01 and 10 meet in the first, 02 and
    // 20 in the second, 04 and 08 stay alone. Bank is the 1-based bank that comes next, so six
    // additions leave 3. Leaving out or repeating a block would shift all later checksums into
    // other banks.
    for (std::uint8_t c : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20})
        six.Add(c);
    EXPECT_EQ(six.EndCommand(), "EE11220408");
    EXPECT_EQ(six.Bank, 3);
}

TEST(BootProtocolChecks, AnswersThatPassAndThatDoNot) {
    EXPECT_TRUE(IsBootLoaderAnswer("BootLdr v1.0\r\n"));  // no OK needed
    EXPECT_FALSE(IsBootLoaderAnswer("REV 07.600.082\r\nOK\r\n"));
    EXPECT_FALSE(IsBootLoaderAnswer("BootLdr v1.0\r\nNO CARRIER\r\n"));
    // Blanks and line ends around the echoed address are tolerated, but the address must be that
    // of the block just sent. A failure word such as BUSY spoils the answer even when both the
    // address and the OK are present.
    EXPECT_TRUE(IsBlockAcknowledged(true, " \r\n0140\r\nOK\r\n", "0140"));
    EXPECT_FALSE(IsBlockAcknowledged(true, "0138\r\nOK\r\n", "0140"));
    EXPECT_FALSE(IsBlockAcknowledged(false, "0140\r\n", "0140"));
    EXPECT_FALSE(IsBlockAcknowledged(true, "0140\r\nBUSY\r\nOK\r\n", "0140"));
    EXPECT_FALSE(HasLineFailure("no carrier"));  // exact letter case only
    EXPECT_TRUE(IsConfirmed(true, "OK\r\n"));
    EXPECT_FALSE(IsConfirmed(true, "DISCONNECT OK"));
}

// An answer up to its "OK" that an earlier step is owed: the wait of the
// erase, a block or the end command passes over it.
TEST(BootProtocolChecks, AnswersOfEarlierStepsAreLateAndNeverConfirmTheEnd) {
    struct Case {
        const char* reply;
        const char* own;  // the block's address, "" for the erase and the end command
        bool late;
    };
    // An address on a line of its own marks a block's answer, which is late unless it is the
    // address being waited for. Five digits, or an address in the middle of a line, do not count
    // as one. The loader's greeting is late for these steps too.
    for (const Case& c : {Case{"0028\r\nOK", "", true}, Case{" 0028 \r\nOK", "", true},
                          Case{"OK", "", false}, Case{"0028\r\nOK", "0028", false},
                          Case{"0020\r\nOK", "0028", true}, Case{"BootLdr v1.0\r\nOK", "", true},
                          Case{"00280\r\nOK", "", false}, Case{"ERROR 0028 OK", "", false}})
        EXPECT_EQ(IsLateBootReply(c.reply, c.own), c.late) << c.reply << " for '" << c.own << "'";
    // The end command's answer is a bare OK. A block's delayed answer also ends in OK, and taking
    // it for this one would report a finished write too early.
    EXPECT_TRUE(IsEndConfirmed(true, "\r\nOK\r\n"));
    EXPECT_FALSE(IsEndConfirmed(true, "0028\r\nOK\r\n"));
    EXPECT_FALSE(IsEndConfirmed(false, "OK"));
}

TEST(ResumeRules, StoreOnlyWhenAllowedAndRestartKeepsThePermission) {
    TFlashResume r;
    TBankSums sums;
    sums.Add(0x11);
    StoreResume(r, 9, sums, "image", "356938035643809");
    EXPECT_EQ(r.NextRow, 1) << "not allowed: nothing stored";
    r.Allowed = true;
    StoreResume(r, 9, sums, "image", "356938035643809");
    EXPECT_EQ(r.NextRow, 9);
    EXPECT_EQ(r.Bank, 2);
    EXPECT_EQ(r.Checksums[0], 0x11);
    EXPECT_EQ(r.Image, "image");
    EXPECT_EQ(r.Imei, "356938035643809");
    // From row 9 on the first block is already in the unit, and an erase would remove it.
    EXPECT_FALSE(ResumeNeedsErase(r));
    // The restored sums must carry on in bank 2, so that the end command still covers the blocks
    // sent before the break.
    const TBankSums back = ResumeSums(r);
    EXPECT_EQ(back.EndCommand(), "EE11000000");
    EXPECT_EQ(back.Bank, 2);

    RestartResume(r);
    EXPECT_EQ(r.NextRow, 1);
    EXPECT_EQ(r.Bank, 1);
    EXPECT_EQ(r.Checksums[0], 0);
    EXPECT_EQ(r.Image, "");
    EXPECT_TRUE(r.Allowed);
    EXPECT_TRUE(ResumeNeedsErase(r));
}

TEST(ResumeRules, APositionGoesOnOnlyWithTheSameImageIntoTheSameUnit) {
    // The fields agree with each other: row 81 follows ten blocks, and ten steps through four
    // banks end at bank 3.
    TFlashResume r{81, 3, {1, 2, 3, 4}, true, "aaaa", "111"};
    EXPECT_EQ(ResumeRefusal(r, "aaaa", "111", 3793), "");
    EXPECT_EQ(ResumeRefusal(r, "bbbb", "111", 3793), ResumeText::OtherImage);
    EXPECT_EQ(ResumeRefusal(r, "aaaa", "222", 3793), ResumeText::OtherUnit);
    // 41 lines are a header and 40 rows, so row 81 cannot belong to this image even though the
    // identity matches.
    EXPECT_EQ(ResumeRefusal(r, "aaaa", "111", 41), ResumeText::OtherImage)
        << "a position past the image's end";
    r.NextRow = 1;
    EXPECT_EQ(ResumeRefusal(r, "bbbb", "222", 3793), "") << "nothing to continue";
}

TEST(ImageIdentityRule, Sha256OfKnownTextsAndOfTheBlocks) {
    for (const auto& [text, digest] : std::vector<std::pair<std::string, std::string>>{
             {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
             {std::string(1000, 'a'),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"}}) {
        TSha256 sha;
        // The text goes in as two pieces to show that the digest does not depend on how it is
        // split. The 56-byte text leaves no room for the padding in its 64-byte block and forces
        // another; the 1000 bytes break inside a block, at 333.
        sha.Add(text.substr(0, text.size() / 3));
        sha.Add(text.substr(text.size() / 3));
        EXPECT_EQ(sha.HexDigest(), digest) << text.size() << " bytes";
    }
    TBootBlock one{"0000", "00112233", 0x22};
    // The copy keeps the checksum, so the changed payload digit alone has to change the identity.
    TBootBlock other = one;
    other.Payload = "00112234";
    EXPECT_NE(ImageIdentity({one}), ImageIdentity({other}));
    EXPECT_NE(ImageIdentity({one}), ImageIdentity({one, one}));
    EXPECT_EQ(ImageIdentity({one}).size(), 64u);
}

TEST(ResumeRules, CatchUpCountsEveryEarlierBlockButOne) {
    // The rows before the position divided by eight, less one, and not below 0: row 321 has 40
    // blocks before it and gives 39.
    EXPECT_EQ(CatchUpParts(1), 0);
    EXPECT_EQ(CatchUpParts(9), 0);
    EXPECT_EQ(CatchUpParts(17), 1);
    EXPECT_EQ(CatchUpParts(321), 39);
}

TEST(FlashProgressRule, PartsAndRemainingTime) {
    EXPECT_EQ(FlashThreadParts(3793), 578);  // 474 blocks
    EXPECT_EQ(FlashThreadParts(1 + 5), 104);
    EXPECT_EQ(ServiceParts(9), 104);
    TFlashProgress p{578, 0};
    EXPECT_EQ(p.RemainingSeconds(4), 4) << "before any part: the elapsed time";
    // The rest is estimated as elapsed time * open parts / finished parts: 3 * 577 / 1 here, and
    // 100 * 289 / 289 at the half. With no finished part there is nothing to divide by, so the
    // elapsed time itself is returned.
    p.Step();
    EXPECT_EQ(p.RemainingSeconds(3), 3 * 577);
    p.Complete = 289;
    EXPECT_EQ(p.RemainingSeconds(100), 100);
    p.Full();
    EXPECT_EQ(p.RemainingSeconds(100), 0);
}
