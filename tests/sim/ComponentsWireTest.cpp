// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history ring, the GPS pass-through and the boot loader reached through the unit's
// command language over the pty, as the program reaches them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "sim/Simulator.h"
#include "tests/sim/PtyClient.h"
#include "tests/sim/SimTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

using t3sim::Options;
using t3sim::Simulator;

// Runs a Simulator inside the test process and drives it through its pty with a PtyClient,
// checking both the answers on the wire and the simulator's own state. Each session is first
// opened by CABLE CONNECT or, with a modem, by Dial; only then do commands reach the unit. The
// helpers turn answers into lines and numbers, and build or find the binary GPS frames and the
// boot-loader block lines. The tests then cover history records, the GPS pass-through, and
// flashing, including a call lost halfway and the state file.
int Hex(const std::string& s, size_t at, size_t n) {
    return static_cast<int>(std::stoul(s.substr(at, n), nullptr, 16));
}

// Splits an answer at its line ends and drops empty lines. The closing OK stays in as a line of
// its own, so one record with its OK gives two entries.
std::vector<std::string> Lines(const std::string& answer) {
    std::vector<std::string> out;
    std::istringstream in(answer);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// The checksum rule: address bytes plus all record bytes sum to 0 modulo 256.
bool ChecksumHolds(const std::string& line) {
    const int address = Hex(line, 0, 4);
    // The address counts as two bytes, so 0x0040 adds 0x00 and 0x40. The record's hex pairs start
    // at index 5, behind the four address digits and the '>'.
    int sum = (address >> 8) + (address & 0xFF);
    for (size_t i = 5; i + 1 < line.size(); i += 2)
        sum += Hex(line, i, 2);
    return (sum & 0xFF) == 0;
}

// Appends byte by byte, so zero bytes inside a frame are kept and do not end the string.
std::string Bytes(const std::vector<int>& v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

// A SiRF frame around `payload`.
std::string Frame(const std::vector<int>& payload) {
    int sum = 0;
    for (int b : payload)
        sum += b;
    // The checksum is the payload sum cut to 15 bits, sent high byte first. For the payload 90 00
    // the whole frame is A0 A2 00 02 90 00 00 90 B0 B3.
    sum &= 0x7FFF;
    std::vector<int> f = {0xA0, 0xA2, static_cast<int>(payload.size() >> 8),
                          static_cast<int>(payload.size() & 0xFF)};
    f.insert(f.end(), payload.begin(), payload.end());
    f.insert(f.end(), {sum >> 8, sum & 0xFF, 0xB0, 0xB3});
    return Bytes(f);
}

// Finds a well-formed frame with message `id` in `stream`; checks its checksum.
bool FindFrame(const std::string& stream, int id, std::vector<int>& payload) {
    // The envelope takes 8 bytes: two each for start, length, checksum and end. The scan moves on
    // one byte at a time, so text or broken frames before the wanted one are passed over.
    for (size_t i = 0; i + 8 <= stream.size(); ++i) {
        // Plain char may be signed, and 0xA0 would then compare as a negative number.
        auto at = [&](size_t k) { return static_cast<unsigned char>(stream[k]); };
        if (at(i) != 0xA0 || at(i + 1) != 0xA2)
            continue;
        const size_t n = at(i + 2) * 256u + at(i + 3);
        // The length comes from the stream itself, so it is checked against the bytes at hand
        // before the payload is read.
        if (i + 8 + n > stream.size() || at(i + 4) != id)
            continue;
        int sum = 0;
        payload.clear();
        for (size_t k = 0; k < n; ++k) {
            payload.push_back(at(i + 4 + k));
            sum += at(i + 4 + k);
        }
        const size_t c = i + 4 + n;
        if (((at(c) << 8) | at(c + 1)) == (sum & 0x7FFF) && at(c + 2) == 0xB0 && at(c + 3) == 0xB3)
            return true;
    }
    return false;
}

TEST(HistoryOverTheWire, RangeReadRecordsPassTheChecksum) {
    Options o = Fast();
    o.history = 100;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+point"), "point>0064\r\nOK\r\n");
    const std::string answer = c.Exchange("+read0040005F");
    ASSERT_EQ(answer.substr(answer.size() - 4), "OK\r\n");
    const auto lines = Lines(answer.substr(0, answer.size() - 4));
    // Both ends of the range are included: 0x40 to 0x5F makes 32 records.
    ASSERT_EQ(lines.size(), 32u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // 59 characters are 4 address digits, the '>' and 54 hex digits, which is 27 bytes.
        ASSERT_EQ(lines[i].size(), 59u) << lines[i];
        EXPECT_EQ(Hex(lines[i], 0, 4), static_cast<int>(0x40 + i));
        EXPECT_EQ(lines[i][4], '>');
        EXPECT_TRUE(ChecksumHolds(lines[i])) << lines[i];
    }
    EXPECT_EQ(c.Exchange("+erase"), "OK\r\n");
    // An erased slot reads as 27 bytes of FF. It would not pass ChecksumHolds: with address 0x0040
    // the low byte of the sum is 0x25.
    EXPECT_EQ(c.Exchange("+read00400040"), "0040>" + std::string(54, 'F') + "\r\nOK\r\n");
}

TEST(HistoryOverTheWire, WrappedRingHasItsLastSlotWritten) {
    Options o = Fast();
    o.history = 10;
    o.wrapped = true;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    // The write position is only 10, so a record at FFDF can come only from the ring having
    // wrapped.
    EXPECT_EQ(c.Exchange("+point"), "point>000A\r\nOK\r\n");
    const auto lines = Lines(c.Exchange("+readFFDFFFDF"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "FFDF>");
    EXPECT_NE(lines[0].substr(5), std::string(54, 'F'));
    EXPECT_TRUE(ChecksumHolds(lines[0]));
}

TEST(GpsOverTheWire, PassThroughAnswersPollsAndHandsBack) {
    Simulator sim(Fast());
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("GPSACCESS_ON"), "OK\r\n");
    EXPECT_NE(c.Exchange("$PSRF100,0,9600,8,0,0*0D").find("OK\r\n"), std::string::npos);
    c.Send(Frame({0x90, 0x00}), 2);  // Poll Clock Status, 2 ms a byte like the program
    std::vector<int> payload;
    // A binary answer has no OK to stop at, so everything within a fixed time is collected and
    // searched.
    const std::string stream = c.ReadFor(600);
    ASSERT_TRUE(FindFrame(stream, 0x07, payload));
    // The 20 bytes include the message id, which is the first payload byte.
    EXPECT_EQ(payload.size(), 20u);
    c.Send("GPSACCESS_OFF\r\n");
    EXPECT_NE(c.ReadUntil("OK\r\n").find("OK\r\n"), std::string::npos);
    c.ReadFor(150);  // periodic traffic that was under way
    // The comparison is exact, so GPS bytes left unread would make it fail.
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
}

TEST(GpsOverTheWire, BinaryPlusesDoNotEscapeButAQuietPlusPlusPlusDoes) {
    Options o = Fast();
    o.modem = true;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    Dial(c);
    EXPECT_EQ(c.Exchange("GPSACCESS_ON"), "OK\r\n");
    EXPECT_NE(c.Exchange("$PSRF100,0,9600,8,0,0*0D").find("OK\r\n"), std::string::npos);
    // Initialize Data Source whose drift bytes are 2B 2B 2B 2B.
    std::vector<int> init = {0x80, 0x00, 0x2A, 0x1E, 0x65, 0x00, 0x18, 0xBD, 0xCB,
                             0x00, 0x53, 0xE4, 0xE4, 0x2B, 0x2B, 0x2B, 0x2B, 0x00,
                             0x00, 0x0B, 0xB8, 0x08, 0xF7, 0x0C, 0x03};
    c.Send(Frame(init), 2);
    // Leaves time for a wrong escape to show before the mode is checked, and puts silence ahead of
    // the real +++.
    c.ReadFor(200);
    EXPECT_TRUE(sim.Modem().dataMode);
    const auto frames = sim.GpsFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(std::vector<int>(frames.back().begin(), frames.back().end()), init);
    EXPECT_EQ(sim.GpsChecksumErrors(), 0);
    c.Send("+++");
    EXPECT_TRUE(WaitUntil([&] { return !sim.Modem().dataMode; }));
}

// One boot-loader block line for `data` at `address`; the XOR of its bytes in `xorOut`.
std::string Block(int address, const std::string& data, int* xorOut = nullptr) {
    // XORs the data two hex digits at a time, so the data needs an even number of digits. "0102A0"
    // at address 8 gives 01 ^ 02 ^ A0 = A3 and the line "+W0008:0102A0:A3".
    int x = 0;
    for (size_t i = 0; i < data.size(); i += 2)
        x ^= std::stoi(data.substr(i, 2), nullptr, 16);
    if (xorOut)
        *xorOut = x;
    char head[16], tail[8];
    std::snprintf(head, sizeof head, "+W%04X:", address);
    std::snprintf(tail, sizeof tail, ":%02X", x);
    return head + data + tail;
}

TEST(BootLoaderOverTheWire, BlocksWithARefusalAndAFault) {
    Options o = Fast();
    o.flashedVersion = "REV 07.600.083";
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+BL"), "OK\r\n");
    EXPECT_NE(c.Exchange("+v").find("BootLdr v1.0"), std::string::npos);
    EXPECT_EQ(c.Exchange("+BE", 5000), "OK\r\n");

    std::string full;
    for (int i = 0; i < 128; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", (i * 7 + 3) & 0xFF);
        full += b;
    }
    int a1 = 0, a2 = 0;
    const std::string first = Block(0, full, &a1);
    std::string bad = first;
    // Changes the last checksum digit to one that surely differs, leaving address and data intact.
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    EXPECT_EQ(c.Exchange(bad), "ERROR\r\n");  // checksum refused
    EXPECT_EQ(c.Exchange(first), "0000\r\nOK\r\n");
    // Added after the first block was accepted, the fault hits the next block sent, here the one
    // at address 8. It works once: the same line is accepted when repeated.
    ASSERT_TRUE(sim.AddFault("error@block:0"));
    const std::string second = Block(8, "0102A0", &a2);
    EXPECT_EQ(c.Exchange(second), "ERROR\r\n");  // the fault
    EXPECT_EQ(c.Exchange(second), "0008\r\nOK\r\n");
    // Four block lines were sent, but the refused one and the faulted one do not count.
    EXPECT_EQ(sim.BootBlocksAccepted(), 2);
    char end[16];
    // The closing command carries the XOR of each block in the order written, with zeros filling
    // up the eight digits.
    std::snprintf(end, sizeof end, "+EE%02X%02X0000", a1, a2);
    EXPECT_EQ(c.Exchange(end), "OK\r\n");
    EXPECT_EQ(sim.FlashedVersion().value_or(""), "REV 07.600.083");
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.083\r\nOK\r\n");
}

// A lost call takes the unit out of the boot loader and the pass-through, so that the
// program's reconnection finds the running firmware; the flash keeps what was written, and
// a resumed run goes on with its next block without a new erase.
TEST(BootLoaderOverTheWire, ALostCallLeavesTheBootLoaderAndTheRunResumes) {
    Options o = Fast();
    o.modem = true;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    Dial(c);
    EXPECT_EQ(c.Exchange("+BL"), "OK\r\n");
    EXPECT_EQ(c.Exchange("+BE", 5000), "OK\r\n");
    // 128 bytes of 0x11; an even number of equal bytes XORs to 00.
    const std::string full(256, '1');
    EXPECT_EQ(c.Exchange(Block(0, full)), "0000\r\nOK\r\n");
    sim.DropCall();
    ASSERT_NE(c.ReadUntil("NO CARRIER\r\n").find("NO CARRIER"), std::string::npos);

    Dial(c);
    // A version in the v> form shows the running firmware, as the boot loader would answer with
    // BootLdr.
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+BL"), "OK\r\n");
    EXPECT_NE(c.Exchange("+v").find("BootLdr v1.0"), std::string::npos);
    // No +BE comes before this block. The count of 2 below spans both calls, so the first block
    // still stands.
    EXPECT_EQ(c.Exchange(Block(8, full)), "0008\r\nOK\r\n");
    EXPECT_EQ(sim.BootBlocksAccepted(), 2);

    // A hang-up ends the call as well; a lost call also ends a pass-through left on.
    c.Send("+++");
    // The escape only returns the modem to command mode; ATH then ends the call.
    EXPECT_NE(c.ReadUntil("OK\r\n").find("OK"), std::string::npos);
    EXPECT_NE(c.Exchange("ATH").find("OK\r\n"), std::string::npos);
    Dial(c);
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("GPSACCESS_ON"), "OK\r\n");
    sim.DropCall();
    ASSERT_NE(c.ReadUntil("NO CARRIER\r\n").find("NO CARRIER"), std::string::npos);
    Dial(c);
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
}

// A flashed version is a change of the unit like a parameter write: the state file gets it
// shortly after, not only when the stand-in stops.
TEST(BootLoaderOverTheWire, TheFlashedVersionReachesTheStateFileSoon) {
    const TTempFolder folder("t3sim-flash");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    Options o = Fast();
    o.statePath = dir + "/unit.state";
    o.flashedVersion = "REV 07.600.083";
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+BL"), "OK\r\n");
    EXPECT_EQ(c.Exchange("+BE", 5000), "OK\r\n");
    int x = 0;
    EXPECT_EQ(c.Exchange(Block(0, "0102A0", &x)), "0000\r\nOK\r\n");
    char end[16];
    std::snprintf(end, sizeof end, "+EE%02X000000", x);
    EXPECT_EQ(c.Exchange(end), "OK\r\n");
    std::string state;
    // Looks up to 50 times, 20 ms apart, so for about a second. A file that is not there yet reads
    // as empty text and the loop goes on.
    for (int i = 0; i < 50 && state.find("flashed REV 07.600.083") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(o.statePath);
        std::ostringstream text;
        text << in.rdbuf();
        state = text.str();
    }
    // Has to be checked before Stop, or a write made on stopping could hide a missing early one.
    EXPECT_NE(state.find("flashed REV 07.600.083"), std::string::npos);
    sim.Stop();
}

}  // namespace
