// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading the GPS receiver's almanac and ephemeris through the
// stand-in's pass-through: what crosses the line, what the receiver got,
// the file written, the busy marks, the buttons and the result labels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PagesRig.h"
#include "device/AlmanacFile.h"
#include "device/GpsTime.h"
#include "device/SirfFrame.h"
#include "sim/GpsPassThrough.h"
#include "sim/Unit.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and a fresh rig on build 82. A test names the files
// through Files, runs one operation on the controller, then checks three sides: what the page
// showed (ExpectFrame), what crossed the line (Received, FrameIds) and what is on disk
// (ReadFileLines).
class GpsPage : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body but TearDown still runs; rig_ is then null, and
        // resetting a null pointer does nothing.
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        rig_ = std::make_unique<TPageRig>(Build(82));
        rig_->sim.WithUnit([](t3sim::Unit& u) { u.Gps()->Options().periodic = false; });
    }
    // The rig goes first, while the folder its files live in still exists.
    void TearDown() override { rig_.reset(); }

    std::string Path(const char* name) const { return dir_ + "/" + name; }

    // Both fields go into one new snapshot, so a second call replaces the names given by the
    // first. The file has to be written before the run, not before this call.
    void Files(const std::string& save, const std::string& load) {
        TPageSnapshot v;
        v.Set("formGPS", "etSave", TextState(save));
        v.Set("formGPS", "etLoad", TextState(load));
        rig_->Use(v);
    }

    // Everything the stand-in received, as text.
    std::string Received() const {
        std::string all;
        // The pieces are joined without a separator, so a command split over several transcript
        // entries is still found by a text search.
        for (const auto& e : rig_->sim.TranscriptEntries())
            if (e.kind == 'R')
                all += e.bytes;
        return all;
    }
    // The search resumes one character after the start of a match, so overlapping matches would
    // count too: "aa" is found twice in "aaa". The commands looked for here cannot overlap
    // themselves.
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
            ++n;
        return n;
    }
    // The message IDs of the set, initialize and switch frames the receiver took.
    Texts FrameIds() const {
        Texts ids;
        for (const auto& f : rig_->sim.GpsFrames()) {
            char buf[4];
            // The first payload byte is the message ID. An empty frame appears as 00 instead of
            // reading past its end, and four characters hold the two digits and the terminator.
            std::snprintf(buf, sizeof buf, "%02X", f.empty() ? 0 : f[0]);
            ids.push_back(buf);
        }
        return ids;
    }
    // The unit understands its command language again.
    void ExpectCommandLanguageBack() {
        // This talks to the unit itself, so tests fetch Received or Lines before calling it, to
        // keep its traffic out of their checks.
        int number = 0;
        EXPECT_TRUE(rig_->controller->Device().ReadObject(number));
    }

    // The order of the names matters, because ExpectFrame compares the result as an exact
    // sequence.
    static Texts ButtonsSetTo(const char* state) {
        Texts out;
        for (const char* b : {"btnSaveAlEp", "btnLoadAlEp", "RzBitBtn1", "RzBitBtn2"})
            out.push_back(std::string("set formGPS.") + b + "=" + state);
        return out;
    }
    // The busy mark and the disabled buttons first, the enabled buttons last,
    // with the label's mark between.
    void ExpectFrame(const Texts& shown, const std::string& mark) {
        // Filtering by prefix and comparing the whole list means that any further change to a
        // control of this page fails the test, as does a button switched twice or in another
        // order.
        const Texts gps = TPageRig::Only(shown, "set formGPS.");
        Texts expected = ButtonsSetTo("false");
        const Texts on = ButtonsSetTo("true");
        expected.insert(expected.end(), on.begin(), on.end());
        EXPECT_EQ(gps, expected);
        // front and back need a non-empty list. The assertion leaves this helper only; the calling
        // test goes on.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "set Application.Cursor=crHourGlass");
        EXPECT_EQ(shown.back(), "set formGPS.RzBitBtn2=true");
        // Exactly one mark may appear, so a run that coloured both labels, or one label twice,
        // would fail.
        EXPECT_EQ(TPageRig::Only(shown, "mark "), (Texts{mark}));
        const long markAt = TPageRig::IndexOf(shown, mark);
        EXPECT_GT(markAt, TPageRig::IndexOf(shown, "set formGPS.RzBitBtn2=false"));
        EXPECT_LT(markAt, TPageRig::IndexOf(shown, "set formGPS.btnSaveAlEp=true"));
        // The normal cursor must be back before the first button is enabled.
        EXPECT_LT(TPageRig::IndexOf(shown, "set Application.Cursor=crDefault"),
                  TPageRig::IndexOf(shown, "set formGPS.btnSaveAlEp=true"));
    }

    // Splits on CR LF only, so a lone LF stays inside its line. "a\r\n" gives one line and
    // "a\r\nb" gives two: a closing line end adds no empty line, and an unfinished last line is
    // kept. A file that cannot be opened gives an empty list.
    static Texts ReadFileLines(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        Texts lines;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const auto end = text.find("\r\n", pos);
            if (end == std::string::npos) {
                lines.push_back(text.substr(pos));
                break;
            }
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return lines;
    }
    // The last line gets its line end too, so ReadFileLines returns the same list that was written
    // here. The stream is closed on return, before the controller opens the file.
    static void WriteLines(const std::string& path, const Texts& lines) {
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : lines)
            out << l << "\r\n";
    }

    // A file of the receiver's kind: time, drift, 32 almanac frames, then
    // the ephemeris frames of the satellites given.
    static Texts SampleFile(const std::vector<int>& ephemerisSatellites) {
        // Satellite s has its almanac at index s + 1, so satellite 17 is at index 18, and the
        // first ephemeris frame is at index 34. Tests that remove or damage a line count on this
        // layout.
        Texts lines = {"00 00 0B B8 08 F8", "00 01 23 45"};
        for (int s = 1; s <= 32; ++s) {
            // The payload is 30 bytes, ID and satellite number included. The filler differs
            // between satellites and stays within a byte: the largest value is 32 * 7 + 27 = 251.
            std::vector<std::uint8_t> payload = {0x0E, static_cast<std::uint8_t>(s)};
            for (int i = 0; i < 28; ++i)
                payload.push_back(static_cast<std::uint8_t>(s * 7 + i));
            lines.push_back(SirfFrame(payload));
        }
        for (int s : ephemerisSatellites) {
            // 92 bytes: the ID, the satellite number and 90 data bytes, the first of which equals
            // the satellite number. A test uses that byte to tell the loaded frames apart.
            std::vector<std::uint8_t> payload = {0x0F, static_cast<std::uint8_t>(s)};
            for (int i = 0; i < 90; ++i)
                payload.push_back(static_cast<std::uint8_t>(s + i));
            lines.push_back(SirfFrame(payload));
        }
        return lines;
    }

    // Declared before rig_, so it is destroyed after it.
    TTempFolder folder_{"t3pages-gps"};
    std::string dir_;
    std::unique_ptr<TPageRig> rig_;
};

}  // namespace

TEST_F(GpsPage, SaveCopiesTheReceiversDataIntoTheFile) {
    const std::string file = Path("almanac.txt");
    Files(file, "");
    rig_->Take();
    rig_->Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdReadAlmanac)); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label1=clBlue");
    const std::string wire = Received();
    EXPECT_EQ(Count(wire, "GPSACCESS_ON\r\n"), 1);
    EXPECT_EQ(Count(wire, "$PSRF100,0,9600,8,0,0*0D\r\n"), 1);
    EXPECT_EQ(Count(wire, "GPSACCESS_OFF\r\n"), 1);
    // The pass-through has to be open before the receiver can be told to change its protocol; sent
    // earlier, that line would go to the unit's command language.
    EXPECT_LT(wire.find("GPSACCESS_ON"), wire.find("$PSRF100"));
    EXPECT_EQ(FrameIds(), (Texts{"81"}));  // back to NMEA
    ExpectCommandLanguageBack();

    const Texts lines = ReadFileLines(file);
    int ephemeris = 0;
    rig_->sim.WithUnit([&](t3sim::Unit& u) {
        ephemeris = __builtin_popcount(u.Gps()->Options().ephemerisSatellites);
    });
    ASSERT_EQ(lines.size(), 2u + 32u + static_cast<std::size_t>(ephemeris));
    // Six bytes as hex pairs with spaces take 6 * 3 - 1 = 17 characters, and the four bytes of the
    // next line take 11.
    EXPECT_EQ(lines[0].size(), 17u);
    EXPECT_EQ(lines[1].size(), 11u);
    TAlmanacFile parsed;
    std::string error;
    EXPECT_TRUE(ReadAlmanacFile(file, parsed, error)) << error;
    EXPECT_TRUE(parsed.AlmanacComplete());
}

TEST_F(GpsPage, ASatelliteWithoutAlmanacLeavesItsLineOutAndTurnsTheLabelRed) {
    // Bit 0 is satellite 1, so clearing bit 16 removes satellite 17.
    rig_->sim.WithUnit([](t3sim::Unit& u) { u.Gps()->Options().almanacSatellites &= ~(1u << 16); });
    const std::string file = Path("almanac.txt");
    Files(file, "");
    rig_->Take();
    rig_->Run([](TController& c) { c.SaveAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label1=clRed");
    const Texts lines = ReadFileLines(file);
    // Two header lines and 31 almanac lines fill indices 0 to 32, so index 33 exists only if an
    // ephemeris line follows.
    ASSERT_GT(lines.size(), 33u);
    EXPECT_EQ(lines[17].substr(0, 17), "A0 A2 00 1E 0E 10");  // satellite 16
    EXPECT_EQ(lines[18].substr(0, 17), "A0 A2 00 1E 0E 12");  // then 18
    EXPECT_EQ(lines[33].substr(0, 14), "A0 A2 00 5C 0F");     // ephemeris moved up
    EXPECT_EQ(Count(Received(), "GPSACCESS_OFF\r\n"), 1);
}

TEST_F(GpsPage, AnIncompleteSaveLeavesTheOldFileAsItWas) {
    const std::string file = Path("almanac.txt");
    // Unlike in the test before, a complete file already stands under the name to save to, and it
    // must survive.
    const Texts good = SampleFile({3, 14, 27});
    WriteLines(file, good);
    Files(file, "");
    rig_->sim.WithUnit(
        [](t3sim::Unit& u) { u.Gps()->Options().almanacSatellites &= ~(1u << 16 | 1u << 19); });
    rig_->Take();
    rig_->Run([](TController& c) { c.SaveAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label1=clRed");
    EXPECT_EQ(ReadFileLines(file), good);
    const std::string& failure = rig_->controller->GpsFailure;
    // The message counts satellites from 1, so the cleared bits 16 and 19 appear as 17 and 20.
    EXPECT_NE(failure.find("альманах спутников 17, 20"), std::string::npos) << failure;
    EXPECT_NE(failure.find("оставлен без изменений"), std::string::npos) << failure;
    EXPECT_EQ(Count(Received(), "GPSACCESS_OFF\r\n"), 1);
}

TEST_F(GpsPage, LoadSendsAlmanacEphemerisTimeAndSwitchesBack) {
    const std::string file = Path("load.txt");
    WriteLines(file, SampleFile({3, 14, 27}));
    Files("", file);
    rig_->Take();
    rig_->Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdLoadAlmanac)); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clBlue");
    // One almanac frame for the whole set, one frame for each of the three ephemerides, then the
    // initialisation, and last the switch back to NMEA.
    EXPECT_EQ(FrameIds(), (Texts{"82", "95", "95", "95", "80", "81"}));
    EXPECT_EQ(rig_->sim.GpsChecksumErrors(), 0);
    const auto frames = rig_->sim.GpsFrames();
    ASSERT_EQ(frames.size(), 6u);
    // The 32 almanac lines are merged: 1 ID byte + 32 * 28 data bytes = 897. The ID and satellite
    // number of the file's lines are dropped.
    EXPECT_EQ(frames[0].size(), 897u);
    // The ID and 90 data bytes; the satellite number from the file's line is not sent separately.
    EXPECT_EQ(frames[1].size(), 91u);
    // Initialize Data Source: the file's drift, then this computer's time.
    const auto& init = frames[4];
    ASSERT_EQ(init.size(), 25u);
    EXPECT_EQ(std::vector<std::uint8_t>(init.begin() + 13, init.begin() + 17),
              (std::vector<std::uint8_t>{0x00, 0x01, 0x23, 0x45}));
    TGpsTime now;
    ASSERT_TRUE(GpsTimeOf(std::time(nullptr), now));
    // The week is sent high byte first. A difference of one is allowed because the week may change
    // between the load and this check.
    EXPECT_NEAR((init[21] << 8) | init[22], now.week, 1);
    EXPECT_EQ(init[23], 0x0C);
    EXPECT_EQ(init[24], 0x03);
    const std::string wire = Received();
    EXPECT_EQ(Count(wire, "GPSACCESS_ON\r\n"), 1);
    EXPECT_EQ(Count(wire, "GPSACCESS_OFF\r\n"), 1);
    ExpectCommandLanguageBack();
}

TEST_F(GpsPage, LoadTakesLinesByTheirFrameNotTheirPlace) {
    // Saved from a receiver without satellite 17: the first ephemeris line
    // is line 34, where the almanac of satellite 32 would be.
    Texts lines = SampleFile({3, 9, 20});
    // Past the two header lines, offset 16 is satellite 17. The ephemeris frames move up by one,
    // to index 33.
    lines.erase(lines.begin() + 2 + 16);
    lines.push_back("");  // an editor's blank lines at the end
    lines.push_back("  ");
    const std::string file = Path("load.txt");
    WriteLines(file, lines);
    Files("", file);
    rig_->Take();
    rig_->Run([](TController& c) { c.LoadAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clRed");
    // No almanac, which needs all 32, and all three ephemeris frames.
    EXPECT_EQ(FrameIds(), (Texts{"95", "95", "95", "80", "81"}));
    const auto frames = rig_->sim.GpsFrames();
    ASSERT_EQ(frames.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i][1], std::vector<int>({3, 9, 20})[i]);  // first data byte: satellite + 0
    EXPECT_NE(rig_->controller->GpsFailure.find("нет 17"), std::string::npos)
        << rig_->controller->GpsFailure;
}

TEST_F(GpsPage, ADamagedFrameRefusesTheFileBeforeAnythingIsSent) {
    Texts lines = SampleFile({3, 14});
    std::string& frame = lines[35];  // the second ephemeris frame
    // Its last data byte changed, the checksum left as it was.
    frame[frame.size() - 13] = frame[frame.size() - 13] == '0' ? '1' : '0';
    const std::string file = Path("load.txt");
    WriteLines(file, lines);
    Files("", file);
    rig_->Take();
    rig_->sim.ClearTranscript();
    rig_->Run([](TController& c) { c.LoadAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clRed");
    // Not even GPSACCESS_ON went out, so the check of the frames comes before the pass-through is
    // opened.
    EXPECT_TRUE(Received().empty());
    const std::string& failure = rig_->controller->GpsFailure;
    EXPECT_NE(failure.find("строка 36"), std::string::npos) << failure;
    EXPECT_NE(failure.find(file), std::string::npos) << failure;
}

TEST_F(GpsPage, AFileWithTheAlmanacOnlyLoadsItButShowsRed) {
    const std::string file = Path("load.txt");
    WriteLines(file, SampleFile({}));  // 34 lines
    Files("", file);
    rig_->Take();
    rig_->Run([](TController& c) { c.LoadAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clRed");
    // The missing ephemeris does not hold back the almanac, the initialisation or the switch back.
    EXPECT_EQ(FrameIds(), (Texts{"82", "80", "81"}));
}

TEST_F(GpsPage, ABadSecondLineSendsNothingToTheReceiver) {
    const std::string file = Path("load.txt");
    Texts lines = SampleFile({3});
    // One digit short of four bytes. In contrast to a damaged frame, this shows up only after the
    // pass-through is open, so the opening, the protocol line and the closing are all expected on
    // the wire.
    lines[1] = "00 01 23 4";
    WriteLines(file, lines);
    Files("", file);
    rig_->Take();
    rig_->Run([](TController& c) { c.LoadAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clRed");
    EXPECT_TRUE(FrameIds().empty());
    const std::string wire = Received();
    EXPECT_EQ(Count(wire, "GPSACCESS_ON\r\n"), 1);
    EXPECT_EQ(Count(wire, "$PSRF100,0,9600,8,0,0*0D\r\n"), 1);
    EXPECT_EQ(Count(wire, "GPSACCESS_OFF\r\n"), 1);
    EXPECT_EQ(Count(wire, "\xA0\xA2"), 0);  // no binary frame at all
    ExpectCommandLanguageBack();
}

TEST_F(GpsPage, AMissingOrShortFileSendsNothing) {
    const std::string shortFile = Path("short.txt");
    WriteLines(shortFile, {"00 00 0B B8 08 F8", "00 01 23 45"});
    for (const std::string& file : {Path("missing.txt"), shortFile}) {
        Files("", file);
        rig_->Take();
        // Cleared for each file, so traffic from one pass cannot be blamed on the next.
        rig_->sim.ClearTranscript();
        rig_->Run([](TController& c) { c.LoadAlmanacEphemeris(); });
        ExpectFrame(rig_->Shown(), "mark formGPS.Label2=clRed");
        EXPECT_TRUE(Received().empty()) << file;
    }
}

TEST_F(GpsPage, APassThroughTheUnitRefusesIsStillClosedAndShownRed) {
    // Asserted, because without the fault in place the save would run normally and the checks
    // below would mean nothing.
    ASSERT_TRUE(rig_->sim.AddFault("error@cmd:GPSACCESS_ON"));
    Files(Path("almanac.txt"), "");
    rig_->Take();
    rig_->Run([](TController& c) { c.SaveAlmanacEphemeris(); });
    ExpectFrame(rig_->Shown(), "mark formGPS.Label1=clRed");
    // The refused opening is still followed by the closing command, with no protocol line for the
    // receiver between them.
    EXPECT_EQ(rig_->Lines(), (Texts{"GPSACCESS_ON", "GPSACCESS_OFF"}));
    EXPECT_FALSE(fs::exists(Path("almanac.txt")));
    ExpectCommandLanguageBack();
}
