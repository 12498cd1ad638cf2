// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli flash as a process against the t3sim executable: the stand-in
// refused for a unit that could be real, the refusal without --yes, files
// that cannot go into a unit, a hex file over the cable, a lost call
// redialled and resumed, the built-in image stopped by Ctrl+C.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "sim/Transcript.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/TempFolder.h"

using namespace t3proc;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class FlashCommand : public ::testing::Test {
  protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works with an empty
    // dir_.
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }

    // A hex file of `size` bytes that srec_cat wrote in 16-byte records.
    std::string HexFile(std::size_t size) {
        std::vector<char> bytes(size);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::mt19937 random(7);
        for (char& b : bytes)
            b = static_cast<char>(random());
        const std::string bin = dir_ + "/image.bin";
        const std::string hex = dir_ + "/image.hex";
        // The stream is a temporary that is closed at the end of this statement. The bytes must be
        // on disk before srec_cat opens the file.
        std::ofstream(bin, std::ios::binary).write(bytes.data(), static_cast<long>(size));
        const std::string command = std::string(SREC_CAT_PATH) + " '" + bin + "' -binary -o '" +
                                    hex + "' -intel -Output_Block_Size=16";
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The file names are fixed, so a second call in the same test overwrites
        // the first file.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return hex;
    }

    std::string Transcript() const { return dir_ + "/transcript.txt"; }

    // The lines the stand-in received, from its transcript.
    std::vector<std::string> Received() const {
        std::ifstream in(Transcript());
        // The received bytes are joined over all entries before they are split into lines, since
        // one command may be spread over several entries. A missing transcript gives an empty
        // list.
        std::string bytes;
        for (std::string line; std::getline(in, line);) {
            const auto entry = t3sim::ParseTranscriptLine(line);
            if (entry && entry->kind == 'R')
                bytes += entry->bytes;
        }
        std::vector<std::string> lines;
        std::string current;
        for (const char c : bytes) {
            if (c == '\r' || c == '\n') {
                // Empty pieces, such as the one between CR and LF, are dropped, and a last line
                // without its end is not reported. Block writes are cut to "+W" and the address,
                // which lets the tests compare the sequence without the payload.
                if (!current.empty())
                    lines.push_back(current.rfind("+W", 0) == 0 ? current.substr(0, 6) : current);
                current.clear();
            } else {
                current += c;
            }
        }
        return lines;
    }

    TTempFolder folder_{"t3-flash"};
    std::string dir_;
};

// The lines from the last one that begins with `marker` on.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& marker) {
    // Starting at the size makes the result empty when no line has the marker. The loop does not
    // stop at the first match, so after a redial it yields the second session.
    std::size_t from = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(marker, 0) == 0)
            from = i;
    return {lines.begin() + static_cast<long>(from), lines.end()};
}

const Args kQuickUnit = {"--latency", "2", "--erase-delay", "10", "--dial-delay", "200"};

// `a` is a copy, so kQuickUnit stays as it is for the other tests.
Args With(Args a, const Args& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

}  // namespace

// A build without a real image carries pseudo-random blocks: written into a
// real unit of build 81, they would leave it without firmware.
TEST_F(FlashCommand, TheStandInIsRefusedBeforeThePortOpensUnlessTheUnitIsSimulated) {
    if (!BUILTIN_IS_STAND_IN)
        GTEST_SKIP() << "the build carries a real image";
    TCliResult r{};
    {
        // The simulator lives in an inner scope so that it is gone before the transcript is read.
        TSimProcess sim(With(
            kQuickUnit, {"--build", "81", "--typepan", "010000", "--transcript", Transcript()}));
        // With --yes given, the missing confirmation cannot be what causes the refusal.
        r = Cli({"--port", sim.path, "flash", "--yes"});
    }
    // These tests tell the exit codes apart: 2 when a needed option was not given, 1 when the file
    // or the unit does not suit, 130 after Ctrl+C.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Has(r.err,
                    "the built-in image is a stand-in, not firmware; give --image FILE.hex, or "
                    "--allow-stand-in to write it into a simulated unit"))
        << r.err;
    EXPECT_TRUE(Received().empty()) << "the port was not opened";
    EXPECT_FALSE(Has(r.err, "writing"));
}

TEST_F(FlashCommand, WithoutYesSaysWhatItWouldWriteAndOpensNoPort) {
    // The port does not exist, so an attempt to open it would show up as a different error. This
    // proves the order of the checks without a simulator.
    const auto builtin = Cli({"--port", dir_ + "/no-such-port", "flash", "--allow-stand-in"});
    EXPECT_EQ(builtin.code, 2);
    EXPECT_TRUE(Has(builtin.err, "Tarvik3P with M memory: REV 07.600.082, 474 blocks"))
        << builtin.err;
    EXPECT_TRUE(Has(builtin.err, "give --yes"));
    EXPECT_FALSE(Has(builtin.err, "Com")) << "the port was not opened";

    const auto file = Cli({"--port", dir_ + "/no-such-port", "flash", "--image", HexFile(300)});
    EXPECT_EQ(file.code, 2);
    // 300 bytes fill 18 rows and part of a 19th, and 19 rows need three blocks of eight.
    EXPECT_TRUE(Has(file.err, "19 rows of data from address 0000, 3 blocks")) << file.err;

    // The stand-in as a file, for writing it through the service procedure.
    const auto standIn =
        Cli({"--port", dir_ + "/no-such-port", "flash", "--image", STAND_IN_HEX_PATH});
    EXPECT_EQ(standIn.code, 2);
    EXPECT_TRUE(Has(standIn.err, "3792 rows of data from address 0000, 474 blocks")) << standIn.err;
}

TEST_F(FlashCommand, AFileThatCannotGoIntoTheUnitIsRefusedWithItsLineBeforeThePort) {
    const std::string good = HexFile(300);
    std::vector<std::string> lines;
    {
        std::ifstream in(good);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    auto write = [&](const std::string& name, const std::vector<std::string>& content) {
        std::ofstream out(dir_ + "/" + name);
        for (const auto& l : content)
            out << l << '\n';
        return dir_ + "/" + name;
    };
    auto damaged = lines;
    damaged[3][10] = damaged[3][10] == 'A' ? 'B' : 'A';
    auto gap = lines;            // line 1 is the extended address record, 2 the data at 0000
    gap.erase(gap.begin() + 4);  // the record at 0030: the one at 0040 is now line 5
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {write("damaged.hex", damaged), "line 4: the record's checksum is wrong"},
        {write("gap.hex", gap),
         "line 5: a gap in the data: no bytes from address 0030 to 003F (the unit takes its "
         "blocks in sequence)"},
    };
    for (const auto& c : cases) {
        // --yes and a port that does not exist together show that the file is judged before the
        // port is touched.
        const auto r = Cli({"--port", dir_ + "/no-such-port", "flash", "--image", c.path, "--yes"});
        EXPECT_EQ(r.code, 1) << c.path;
        EXPECT_TRUE(Has(r.err, c.says)) << r.err;
        EXPECT_TRUE(Has(r.err, "nothing written")) << r.err;
    }
}

TEST_F(FlashCommand, WritesAHexFileOverTheCableWithProgress) {
    const std::string hex = HexFile(300);
    TCliResult r{};
    {
        TSimProcess sim(With(kQuickUnit, {"--transcript", Transcript()}));
        r = Cli({"--port", sim.path, "flash", "--image", hex, "--yes"});
    }
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "100%  elapsed ")) << r.err;
    EXPECT_TRUE(Has(r.err, " remaining "));
    const auto lines = From(Received(), "+BL");
    // The whole session in order: three opening commands with the erase last, three blocks, the
    // end command and the disconnect. The exact count also catches a block sent twice.
    ASSERT_EQ(lines.size(), 8u) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"+BL", "+v", "+BE", "+W0000", "+W0008", "+W0010"}));
    // The digits behind +EE are checksums of the random content, so only the prefix is compared.
    EXPECT_EQ(lines[6].substr(0, 3), "+EE");
    EXPECT_EQ(lines[7], "CABLE DISCONNECT");
}

TEST_F(FlashCommand, ALostCallIsRedialledAndTheWriteResumesWithoutErase) {
    // 40 rows of 16 bytes, at the addresses 0000, 0008, 0010, 0018 and 0020.
    const std::string hex = HexFile(40 * 16);  // five blocks
    TCliResult r{};
    {
        TSimProcess sim(
            With(kQuickUnit, {"--modem", "--fault", "drop@block:2", "--transcript", Transcript()}));
        r = Cli({"--port", sim.path, "--phone", "+79001234567", "flash", "--image", hex, "--yes",
                 "--redial", "1"});
    }
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "redialling (1 of 1)")) << r.err;
    EXPECT_TRUE(Has(r.err, "resuming at block address 0010")) << r.err;
    const auto all = Received();
    // Two dial commands: the first call and the single redial that the option allows.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("ATD", 0) == 0; }),
              2);
    const auto second = From(all, "+BL");
    ASSERT_GE(second.size(), 6u) << ::testing::PrintToString(second);
    // The second session skips the first two blocks and the erase, which would have wiped them,
    // and goes on at the third.
    EXPECT_EQ(std::vector<std::string>(second.begin(), second.begin() + 5),
              (std::vector<std::string>{"+BL", "+v", "+W0010", "+W0018", "+W0020"}));
    EXPECT_EQ(second[5].substr(0, 3), "+EE");
    EXPECT_EQ(std::count(second.begin(), second.end(), "+BE"), 0);
}

TEST_F(FlashCommand, BuiltinImageForTheHardwareKindAndCtrlCStopsTheWrite) {
    TCliResult r{};
    {
        // Hardware variant 1 with M memory: the image built in as number 3.
        TSimProcess sim(With(kQuickUnit, {"--typepan", "010000", "--transcript", Transcript()}));
        // A TProcess instead of Cli, because the test has to act while the program is still
        // running.
        TProcess cli(T3CLI_PATH, {"--port", sim.path, "flash", "--yes", "--allow-stand-in"});
        // The signal must arrive during the write. Sent sooner, it would stop the program before
        // there is a started image to leave behind.
        ASSERT_TRUE(cli.PumpUntil([&] { return Has(cli.err, "Идет загрузка новой версии"); },
                                  std::chrono::seconds(60)))
            << cli.err;
        cli.Signal(SIGINT);
        r.code = cli.Wait(std::chrono::seconds(10));
        r.err = cli.err;
    }
    // 128 + 2, the usual exit code for a program ended by SIGINT.
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_TRUE(Has(r.err, "flash: writing REV 07.600.082"));
    const auto lines = From(Received(), "+BL");
    // How many blocks get through before the signal takes effect varies from run to run, so just
    // the start of the session is fixed.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"+BL", "+v", "+BE", "+W0000"}));
    // Without the end command the partly written image is not closed as if it were complete. The
    // disconnect is still sent, so the stop goes through the normal closing of the line.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("+EE", 0) == 0; }));
    EXPECT_EQ(lines.back(), "CABLE DISCONNECT");
}

TEST_F(FlashCommand, AHardwareKindWithoutAnImageIsRefused) {
    TCliResult r{};
    {
        TSimProcess sim(kQuickUnit);  // variant 0 with AT memory: image 1 is "empty"
        // Both permissions are given, so the unit's hardware kind is the ground left for refusing.
        r = Cli({"--port", sim.path, "flash", "--yes", "--allow-stand-in"});
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "no built-in image for this unit's hardware kind")) << r.err;
}
