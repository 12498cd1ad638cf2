// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/BootLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using t3sim::BootLoader;

// A 43-character image line: ':' count, address, type, sixteen data bytes, line checksum.
std::string ImageLine(int n) {
    char buf[64];
    // Nine characters of head, thirty-two data digits and two check digits make the 43, well
    // inside buf. len is the offset where the next piece goes. For n = 1 the line starts :10001000
    // and its data 25 30 3B.
    int len = std::snprintf(buf, sizeof buf, ":10%04X00", (n * 16) & 0xFFFF);
    for (int i = 0; i < 16; ++i)
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "%02X",
                             (n * 37 + i * 11) & 0xFF);
    std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "%02X", n & 0xFF);
    return buf;
}

struct Block {
    std::string command;
    unsigned checksum;
};

// The sender's side, on its own: data lines r..r+7, address r-1, XOR of the payload bytes.
Block MakeBlock(const std::vector<std::string>& lines, size_t r) {
    // From a 43-character line substr(9, 32) takes the data alone. The second loop limit ends the
    // last block early: r = 17 with twenty lines gives three lines, 96 digits.
    std::string payload;
    for (size_t k = r; k < r + 8 && k < lines.size(); ++k)
        payload += lines[k].substr(9, lines[k].size() - 11);
    unsigned x = 0;
    for (size_t i = 0; i < payload.size(); i += 2)
        x ^= std::stoul(payload.substr(i, 2), nullptr, 16);
    char head[8], tail[4];
    // lines[0] is the version, so r must be at least 1 and the address is the count of image lines
    // before the block: 0000, 0008, 0010 for r = 1, 9, 17.
    std::snprintf(head, sizeof head, "W%04zX:", r - 1);
    std::snprintf(tail, sizeof tail, "%02X", x);
    return {head + payload + ":" + tail, x};
}

std::string End(const unsigned (&banks)[4]) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "EE%02X%02X%02X%02X", banks[0], banks[1], banks[2], banks[3]);
    return buf;
}

bool Acknowledged(const std::string& answer, const std::string& address) {
    return answer.rfind(address, 0) == 0 && answer.find("OK") != std::string::npos;
}

class BootRun : public ::testing::Test {
  protected:
    void SetUp() override {
        lines.push_back("REV 07.600.090");
        for (int n = 0; n < 19; ++n)
            lines.push_back(ImageLine(n));  // blocks of 8, 8 and 3 lines
        boot.Enter();
    }
    std::vector<std::string> lines;
    BootLoader boot{"REV 07.600.090"};
};

TEST_F(BootRun, FullRunWithARefusedBlockThenGoodEnd) {
    const auto v = boot.Handle("v");
    EXPECT_NE(v.text.find("BootLdr v1.0"), std::string::npos);
    const auto erase = boot.Handle("BE");
    EXPECT_EQ(erase.text, "OK\r\n");
    EXPECT_GT(erase.delayMs, 0);

    // The sender folds the XOR of block k, counted from 0, into bank k % 4 and sends all four at
    // the end, so the loader must fold in the same order. Three blocks leave bank 3 at 0.
    unsigned banks[4] = {0, 0, 0, 0};
    int bank = 0;
    for (size_t r = 1; r < lines.size(); r += 8) {
        const Block b = MakeBlock(lines, r);
        char address[5];
        std::snprintf(address, sizeof address, "%04zX", r - 1);
        if (r == 9) {
            // Damaged on the way: checksum digits that do not match the data.
            std::string bad = b.command;
            bad[bad.size() - 1] = bad.back() == '0' ? '1' : '0';
            const auto refused = boot.Handle(bad);
            EXPECT_EQ(refused.text, "ERROR\r\n");
            EXPECT_FALSE(Acknowledged(refused.text, address));
            EXPECT_EQ(boot.LastRefusal(), "block checksum");
        }
        // The refused block goes again at the same address, so a refusal must not move the
        // expected address on.
        const auto ack = boot.Handle(b.command);
        EXPECT_TRUE(Acknowledged(ack.text, address)) << ack.text;
        banks[bank] ^= b.checksum;
        bank = (bank + 1) % 4;
    }
    EXPECT_EQ(boot.BlocksAccepted(), 3);
    EXPECT_EQ(boot.Blocks()[2].size(), 3u * 32);  // the short last block

    // One flipped bit in bank 0 is enough for a refusal. The loader stays active with no version
    // set, which is what lets the correct end follow.
    const unsigned wrong[4] = {banks[0] ^ 1, banks[1], banks[2], banks[3]};
    EXPECT_EQ(boot.Handle(End(wrong)).text, "ERROR\r\n");
    EXPECT_FALSE(boot.FlashedVersion().has_value());
    EXPECT_TRUE(boot.Active());

    EXPECT_EQ(banks[3], 0u);
    EXPECT_EQ(boot.Handle(End(banks)).text, "OK\r\n");
    EXPECT_EQ(boot.FlashedVersion(), std::optional<std::string>("REV 07.600.090"));
    EXPECT_FALSE(boot.Active());
}

TEST_F(BootRun, RepeatedBlockAndResumeAfterReentry) {
    boot.Handle("BE");
    const Block b0 = MakeBlock(lines, 1), b1 = MakeBlock(lines, 9), b2 = MakeBlock(lines, 17);
    EXPECT_TRUE(Acknowledged(boot.Handle(b0.command).text, "0000"));
    EXPECT_TRUE(Acknowledged(boot.Handle(b0.command).text, "0000"));  // its answer was lost
    // A repeat is answered but not counted. Folding its checksum in twice would cancel it, and the
    // end command below carries it once.
    EXPECT_EQ(boot.BlocksAccepted(), 1);

    // The call drops; the program comes back, enters again and goes on without erasing.
    boot.Leave();
    boot.Enter();
    EXPECT_TRUE(Acknowledged(boot.Handle(b1.command).text, "0008"));
    EXPECT_TRUE(Acknowledged(boot.Handle(b2.command).text, "0010"));
    const unsigned banks[4] = {b0.checksum, b1.checksum, b2.checksum, 0};
    EXPECT_EQ(boot.Handle(End(banks)).text, "OK\r\n");

    // A new run needs a new erase.
    boot.Enter();
    EXPECT_EQ(boot.Handle(b0.command).text, "ERROR\r\n");
    EXPECT_EQ(boot.LastRefusal(), "flash not erased");
}

TEST_F(BootRun, MalformedOrMisplacedCommandsAreRefused) {
    const Block b0 = MakeBlock(lines, 1);
    EXPECT_EQ(boot.Handle(b0.command).text, "ERROR\r\n");  // before any erase
    boot.Handle("BE");
    // The bytes XOR to 00, so :00 is the right checksum and a row fails for the reason it names:
    // 33 digits are an odd number, and 258 digits are 129 bytes where eight lines carry 128.
    const std::string data32 = "00112233445566778899AABBCCDDEEFF";  // XOR 00
    const struct {
        std::string line, why;
    } cases[] = {
        {"W0008:" + data32 + ":00", "block address out of order"},
        {"W0001:" + data32 + ":00", "block address out of order"},
        {"W0000:" + std::string("00112233445566778899aabbccddeeff") + ":00", "malformed block"},
        {"W0000:" + data32 + "0:00", "block length"},
        {"W0000:" + std::string(258, '0') + ":00", "block length"},
        {"W0000" + data32 + ":00", "malformed block"},
        {"W0000:" + data32 + "00", "malformed block"},
        {"W0000:" + data32 + ":00 ", "malformed block"},
        {"W0000::00", "malformed block"},
        {"EE00000000", "nothing written"},
        {"EE000000", "malformed end"},
        {"ee00000000", "unknown command"},
        {"object", "unknown command"},
    };
    // The rows share one loader, so the expected address stays 0000 and EE00000000 finds nothing
    // written because no earlier row was stored.
    for (const auto& c : cases) {
        EXPECT_EQ(boot.Handle(c.line).text, "ERROR\r\n") << c.line;
        EXPECT_EQ(boot.LastRefusal(), c.why) << c.line;
    }
    EXPECT_EQ(boot.BlocksAccepted(), 0);

    // After a short block the image is complete.
    EXPECT_TRUE(Acknowledged(boot.Handle("W0000:" + data32 + ":00").text, "0000"));
    // One line of 16 bytes is less than the full eight, so the block before was taken as the last
    // and address 0008 is refused.
    EXPECT_EQ(boot.Handle("W0008:" + data32 + ":00").text, "ERROR\r\n");
    EXPECT_EQ(boot.LastRefusal(), "block after the image's last");
    // The same address with other data is not a repeat.
    EXPECT_EQ(boot.Handle("W0000:" + std::string(32, '0') + ":00").text, "ERROR\r\n");
    // The accepted block has XOR 00, so four zero banks are the right end; the two refused blocks
    // left the run able to finish.
    EXPECT_EQ(boot.Handle("EE00000000").text, "OK\r\n");
}

}  // namespace
