// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/AlmanacFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/device/SirfFixtures.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Exercises writing, reading and parsing of almanac files, which hold a time line, a drift line,
// almanac frames in satellite order and then ephemeris frames. Sample builds such a file in
// memory, WriteAlmanacFile or Text turns it into CRLF text, and ReadAlmanacFile or
// ParseAlmanacText brings it back for comparison through Lines(). Other tests damage single lines,
// or check file modes and refused paths. SetUp must get a temporary folder first, since the tests
// that touch the disk build their paths on dir_.
class AlmanacFileTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on with an empty
    // dir_.
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }

    // The default 0 matches no satellite, so nothing is left out. Ephemeris frames take satellites
    // 3, 6, 9 and so on; a count above 10 would pass 32. With no satellite missing, satellite s
    // lies at index s + 1 of Lines() and the first ephemeris at index 34.
    static TAlmanacFile Sample(int ephemerisCount, int missingSatellite = 0) {
        TAlmanacFile f;
        f.timeLine = "00 00 0B B8 08 F8";
        f.driftLine = "00 01 23 45";
        for (int s = 1; s <= 32; ++s) {
            if (s != missingSatellite) {
                f.almanac.push_back(fixtures::AlmanacFrame(s));
            }
        }
        for (int s = 1; s <= ephemerisCount; ++s) {
            f.ephemeris.push_back(fixtures::EphemerisFrame(s * 3));
        }
        return f;
    }

    // Binary mode keeps CR and LF as they lie on disk. A file that cannot be opened gives an empty
    // string, which then shows up as a mismatch.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The last line gets its CRLF too, so the result can be compared byte for byte with a written
    // file.
    static std::string Text(const std::vector<std::string>& lines) {
        std::string t;
        for (const auto& l : lines) {
            t += l + "\r\n";
        }
        return t;
    }

    TTempFolder folder_{"t3almanac"};
    std::string dir_;
};

TEST_F(AlmanacFileTest, WritesCrLfLinesAndReadsThemBack) {
    const TAlmanacFile f = Sample(5);
    const std::string path = dir_ + "/alm.txt";
    std::string error;
    ASSERT_TRUE(WriteAlmanacFile(path, f, error)) << error;

    const std::string text = Slurp(path);
    EXPECT_EQ(text, Text(f.Lines()));
    // rfind from position 0 can match only at the start, so this is a prefix test, and one that
    // does not lean on Lines().
    EXPECT_EQ(text.rfind("00 00 0B B8 08 F8\r\n00 01 23 45\r\nA0 A2 00 1E 0E 01 ", 0), 0u);

    TAlmanacFile back;
    ASSERT_TRUE(ReadAlmanacFile(path, back, error)) << error;
    EXPECT_EQ(back.Lines(), f.Lines());
    EXPECT_EQ(back.almanac.size(), 32u);
    EXPECT_EQ(back.ephemeris.size(), 5u);
    EXPECT_TRUE(back.AlmanacComplete());
    EXPECT_EQ(back.Drift(), "00 01 23 45");
}

TEST_F(AlmanacFileTest, ReplacesTheOldFileAndLeavesNoTemporary) {
    const std::string path = dir_ + "/alm.txt";
    { std::ofstream(path) << "old contents\n"; }
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the check below
    // shows the old mode carried over.
    chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteAlmanacFile(path, Sample(1), error)) << error;
    EXPECT_EQ(Slurp(path), Text(Sample(1).Lines()));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Counts the folder's entries: one means that only alm.txt is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    EXPECT_FALSE(WriteAlmanacFile(dir_ + "/no/such/folder/alm.txt", Sample(1), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(path), Text(Sample(1).Lines()));
}

TEST_F(AlmanacFileTest, MissingSatelliteMovesTheFollowingLinesUp) {
    // The file of a receiver that did not report satellite 17: 31 almanac
    // lines, and the first ephemeris line is line 34.
    const TAlmanacFile f = Sample(3, 17);
    const std::vector<std::string> lines = f.Lines();
    ASSERT_EQ(lines.size(), 2u + 31u + 3u);
    // Two head lines and 31 almanac lines fill indices 0 to 32, so index 33 is the first
    // ephemeris, satellite 1 * 3.
    EXPECT_EQ(lines[33], fixtures::EphemerisFrame(3));

    TAlmanacFile back;
    std::string error;
    ASSERT_TRUE(ParseAlmanacText(Text(lines), back, error)) << error;
    EXPECT_EQ(back.almanac.size(), 31u);
    // A gap in the satellites does not fail the parse; it shows only here and in the size.
    EXPECT_FALSE(back.AlmanacComplete());
    EXPECT_EQ(back.ephemeris, f.ephemeris);
}

TEST_F(AlmanacFileTest, LineEndsAndLineTwo) {
    TAlmanacFile f;
    std::string error;
    const auto lines = Sample(2).Lines();
    std::string lf, cr;
    for (const auto& l : lines) {
        // The space before the line end must be dropped by the parser, or Lines() would not
        // compare equal.
        lf += l + " \n";
        cr += l + "\r";
    }
    ASSERT_TRUE(ParseAlmanacText(lf + "\n\n", f, error)) << error;
    EXPECT_EQ(f.Lines(), lines);
    // f still holds the first result, so equality here also shows that a parse replaces the lists
    // and does not append to them.
    ASSERT_TRUE(ParseAlmanacText(cr, f, error)) << error;
    EXPECT_EQ(f.Lines(), lines);

    // Only the almanac: three lines are enough to be a file.
    ASSERT_TRUE(ParseAlmanacText("x\r\n00 01 23\r\n" + fixtures::AlmanacFrame(1), f, error));
    EXPECT_EQ(f.Drift(), "");  // not 11 characters: no drift, nothing loaded
    EXPECT_EQ(f.timeLine, "x");
}

TEST_F(AlmanacFileTest, DamagedLinesFailTheLoadWithTheirLineNumber) {
    const auto good = Sample(3).Lines();  // 37 lines
    auto with = [&](std::size_t index, const std::string& line) {
        auto l = good;
        l[index] = line;
        return Text(l);
    };
    auto swapped = good;
    std::swap(swapped[5], swapped[6]);  // satellites 5 and 4
    auto almanacAfterEphemeris = good;
    almanacAfterEphemeris.push_back(fixtures::AlmanacFrame(32));
    const std::string alm9 = good[10];
    // The field line is text the error must contain; nullptr asks only for an error that is not
    // empty.
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"two lines", Text({good[0], good[1]}), nullptr},
        {"empty", "", nullptr},
        {"satellite 5 where 4 belongs", Text(swapped), "строка 7"},
        {"satellite repeated", with(6, good[5]), "строка 7"},
        {"pair not hex", with(10, alm9.substr(0, 40) + "QQ" + alm9.substr(42)), "строка 11"},
        {"missing end", with(34, good[34].substr(0, good[34].size() - 6)), "строка 35"},
        {"wrong header", with(20, "A0 A2 00 1E 0F" + alm9.substr(14)), "строка 21"},
        {"blank line inside", with(3, ""), nullptr},
        {"almanac after ephemeris", Text(almanacAfterEphemeris), "строка 38"},
        {"Windows-1251 text", with(36, "\xC0\xEB\xFC\xEC\xE0\xED\xE0\xF5"), "строка 37"},
        {"satellite 33", with(2, fixtures::AlmanacFrame(33)), "строка 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts filled, so the empty lists checked at the end show that a failed parse keeps
        // neither the old frames nor part of the new ones.
        TAlmanacFile f = Sample(1);
        std::string error;
        EXPECT_FALSE(ParseAlmanacText(c.text, f, error));
        EXPECT_FALSE(error.empty());
        if (c.line) {
            EXPECT_NE(error.find(c.line), std::string::npos) << error;
        }
        EXPECT_TRUE(f.almanac.empty());
        EXPECT_TRUE(f.ephemeris.empty());
    }
}

TEST_F(AlmanacFileTest, AFrameWhoseChecksumIsWrongIsRefusedWithItsLine) {
    const auto good = Sample(3).Lines();
    // The last data byte of a frame changed, its checksum left as it was.
    auto damage = [](std::string line) {
        const std::size_t at = line.size() - 13;  // just before " CC CC B0 B3"
        // Either branch gives another digit that is still valid hex, so the line stays well formed
        // and only its sum is off.
        line[at] = line[at] == '0' ? '1' : '0';
        return line;
    };
    for (const std::size_t index : {std::size_t{12}, std::size_t{35}}) {
        auto lines = good;
        lines[index] = damage(lines[index]);
        TAlmanacFile f;
        std::string error;
        EXPECT_FALSE(ParseAlmanacText(Text(lines), f, error));
        EXPECT_NE(
            error.find("строка " + std::to_string(index + 1) + ": неверная контрольная сумма"),
            std::string::npos)
            << error;
        // Nor is such a line loaded under a checksum made afresh.
        std::string frame;
        std::vector<std::uint8_t> data;
        // Indices below 34 are almanac lines, whose satellite is the index less one: 12 gives the
        // 11 passed here.
        EXPECT_FALSE(index < 34 ? AlmanacLineData(lines[index], 11, data)
                                : BuildSetEphemeris(lines[index], frame));
    }
}

TEST_F(AlmanacFileTest, ANewFileGetsTheUsersUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        // A name for each mask keeps every write a new file; an existing one would keep its mode,
        // as the replacement test expects.
        const std::string path = dir_ + "/new" + std::to_string(mask) + ".txt";
        // The umask belongs to the whole process, so it is put back before an assertion can leave
        // the test early.
        const mode_t before = umask(mask);
        std::string error;
        const bool written = WriteAlmanacFile(path, Sample(1), error);
        umask(before);
        ASSERT_TRUE(written) << error;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The masks 022, 077 and 0 give 0644, 0600 and 0666.
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
}

TEST_F(AlmanacFileTest, AFolderOrADeviceIsNoFile) {
    TAlmanacFile f;
    std::string error;
    EXPECT_FALSE(ReadAlmanacFile(dir_, f, error));
    EXPECT_NE(error.find("папка"), std::string::npos) << error;
    // /dev/null reads as empty and empty text fails anyway, so it is the message that shows the
    // kind of file was checked.
    EXPECT_FALSE(ReadAlmanacFile("/dev/null", f, error));
    EXPECT_NE(error.find("не обычный файл"), std::string::npos) << error;
}

TEST_F(AlmanacFileTest, MissingFileFails) {
    TAlmanacFile f;
    std::string error;
    EXPECT_FALSE(ReadAlmanacFile(dir_ + "/none.txt", f, error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
}

}  // namespace
