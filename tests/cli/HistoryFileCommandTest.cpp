// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3cli history --all and --out as a process against the in-process
// stand-in: track files with the progress on standard error, a lost GSM
// call dialled again without any record sent twice, a redial that does not
// get through, a stopped download beside a complete export, a silent unit,
// a bad checksum in the CSV, the empty ring, the page's spreadsheet read
// back by xlrd, and the command-line mistakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/HistoryRing.h"
#include "sim/Simulator.h"
#include "sim/Unit.h"
#include "tests/cli/ProcessRig.h"
#include "tests/support/TempFolder.h"

using namespace t3proc;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Command(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// How often the unit sent each slot's record line.
std::map<int, int> RecordsSent(const t3sim::Simulator& sim) {
    std::string sent;
    for (const auto& e : sim.TranscriptEntries())
        if (e.kind == 'S')
            sent += e.bytes;
    auto hex = [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); };
    std::map<int, int> count;
    for (std::size_t at = sent.find('>'); at != std::string::npos; at = sent.find('>', at + 1)) {
        if (at < 4 || at + 57 > sent.size() || sent.compare(at + 55, 2, "\r\n") != 0 ||
            !std::all_of(sent.begin() + static_cast<long>(at - 4),
                         sent.begin() + static_cast<long>(at + 55),
                         [&](char c) { return c == '>' || hex(c); }))
            continue;
        ++count[std::stoi(sent.substr(at - 4, 4), nullptr, 16)];
    }
    return count;
}

class HistoryFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }

    // The stand-in in this process, so its ring and transcript are at hand.
    std::unique_ptr<t3sim::Simulator> Sim(int records, bool modem = false, int latencyMs = 1) {
        t3sim::Options o;
        o.latencyMs = latencyMs;
        o.history = records;
        o.modem = modem;
        o.dialDelayMs = 20;
        auto sim = std::make_unique<t3sim::Simulator>(o);
        EXPECT_TRUE(sim->Start());
        return sim;
    }
    TCliResult History(const t3sim::Simulator& sim, Args args, bool modem = false) {
        Args a{"--port", sim.DevicePath()};
        if (modem)
            a.insert(a.end(), {"--phone", "+79001234567", "--no-wait-reg"});
        a.push_back("history");
        a.insert(a.end(), args.begin(), args.end());
        return Cli(a);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    TTempFolder folder_{"t3cli-history"};
    std::string dir_;
};

}  // namespace

TEST_F(HistoryFiles, WholeRingIntoGpxWithProgress) {
    auto sim = Sim(500);
    const auto r = History(*sim, {"--all", "--out", Path("track.gpx")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "500 records written to " + Path("track.gpx") + "\n");
    // Not a terminal: a line each tenth, the last one full.
    EXPECT_TRUE(Has(r.err, "] 0/500 records")) << r.err;
    EXPECT_TRUE(Has(r.err, "[##############################] 500/500 records")) << r.err;
    const std::string points =
        Command("gpsbabel -t -i gpx -f '" + Path("track.gpx") + "' -o unicsv -F - | wc -l");
    const std::string trkpt =
        Command("xmllint --xpath 'count(//*[local-name()=\"trkpt\"])' '" + Path("track.gpx") + "'");
    EXPECT_GT(std::stoi(trkpt), 450);
    EXPECT_EQ(std::stoi(points), std::stoi(trkpt) + 1);  // and gpsbabel's header
}

TEST_F(HistoryFiles, WholeRingAsAPictureWithTheScaleBarAndTheNorth) {
    auto sim = Sim(300);
    for (const char* name : {"track.svg", "track.png"}) {
        const auto r = History(*sim, {"--all", "--out", Path(name)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "300 records written to " + Path(name) + "\n");
    }
    EXPECT_EQ(ReadFile(Path("track.png")).substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(Command("file -b '" + Path("track.png") + "' | cut -d, -f2"), " 1200 x 900\n");
    const std::string svg = Path("track.svg");
    const std::string text =
        Command("xmllint --xpath '//*[local-name()=\"text\"]/text()' '" + svg + "'");
    for (const char* caption : {"Tarvik-3 356938035643809: ", "Начало", "Конец", "С", " км"})
        EXPECT_TRUE(Has(text, caption)) << caption << " in " << text;
    EXPECT_EQ(Command("rsvg-convert '" + svg + "' | file -b - | cut -d, -f2"), " 1200 x 900\n");
}

TEST_F(HistoryFiles, LostCallIsDialledAgainAndNoRecordIsSentTwice) {
    auto sim = Sim(2000, true);
    // The fourth read of 100 records (slots 1600..1699) loses the call.
    ASSERT_TRUE(sim->AddFault("drop@cmd:read064006A3"));
    const auto r = History(*sim, {"--all", "--chunk", "100", "--out", Path("track.csv")}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "line lost at 300 of 2000, connecting again")) << r.err;
    EXPECT_EQ(sim->Modem().calls, 2);
    EXPECT_FALSE(std::filesystem::exists(Path("track.partial.csv")));
    const auto lines = SplitLines(ReadFile(Path("track.csv")));
    ASSERT_EQ(lines.size(), 2001u);
    EXPECT_EQ(lines[1].substr(0, 12), "\"=\"\"0000\"\"\",");
    EXPECT_EQ(lines[2000].substr(0, 12), "\"=\"\"07CF\"\"\",");
    const auto sent = RecordsSent(*sim);
    EXPECT_EQ(sent.size(), 2001u);  // and the empty last slot, probed once
    for (const auto& [address, times] : sent)
        EXPECT_EQ(times, 1) << std::hex << address;
}

TEST_F(HistoryFiles, RedialThatDoesNotGetThroughCountsAsOneAndTheNextGoesOn) {
    auto sim = Sim(2000, true);
    // The call is lost at the fourth read; the first dial goes through (the
    // slow:0 fault only uses itself up), the second is refused, the third
    // gets through.
    for (const char* fault : {"drop@cmd:read064006A3", "slow:0@cmd:ATD", "error@cmd:ATD"})
        ASSERT_TRUE(sim->AddFault(fault));
    const auto r = History(*sim, {"--all", "--chunk", "100", "--out", Path("track.csv")}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "line lost at 300 of 2000, connecting again (redial 1 of 3)")) << r.err;
    EXPECT_TRUE(Has(r.err, "redial 1 of 3 did not connect")) << r.err;
    EXPECT_EQ(SplitLines(ReadFile(Path("track.csv"))).size(), 2001u);
    for (const auto& [address, times] : RecordsSent(*sim))
        EXPECT_EQ(times, 1) << std::hex << address;
}

TEST_F(HistoryFiles, StoppedDownloadGoesBesideACompleteExportNeverOverIt) {
    auto sim = Sim(500);
    ASSERT_EQ(History(*sim, {"--all", "--chunk", "100", "--out", Path("track.csv")}).code, 0);
    const std::string complete = ReadFile(Path("track.csv"));
    ASSERT_EQ(SplitLines(complete).size(), 501u);
    // The next download loses the line at its fourth read, with no redial.
    ASSERT_TRUE(sim->AddFault("close@cmd:read00C8012B"));
    const auto r =
        History(*sim, {"--all", "--chunk", "100", "--redial", "0", "--out", Path("track.csv")});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_TRUE(Has(r.err, "stopped at 200 of 500; the 200 records taken are written to " +
                               Path("track.partial.csv") + "; " + Path("track.csv") +
                               " is left as it was"))
        << r.err;
    EXPECT_EQ(ReadFile(Path("track.csv")), complete);
    const auto partial = SplitLines(ReadFile(Path("track.partial.csv")));
    ASSERT_EQ(partial.size(), 201u);
    // The oldest record taken first, its identifier written as text.
    EXPECT_EQ(partial[1].substr(0, 12), R"("=""012C""",)");
}

TEST_F(HistoryFiles, SilentUnitEndsTheDownloadAndWhatWasReadIsKept) {
    auto sim = Sim(300);
    // The third read of 100 gets no answer, nor do the two after it.
    ASSERT_TRUE(sim->AddFault("silence@cmd:read00000063*"));
    const auto r =
        History(*sim, {"--all", "--chunk", "100", "--redial", "0", "--out", Path("track.gpx")});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "the unit does not answer (Блок не отвечает) after 200 of 300"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "the 200 records taken are written to " + Path("track.partial.gpx")))
        << r.err;
    const auto lines = sim->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+read00000063"), 9);
}

TEST_F(HistoryFiles, SegmentGapOptionBreaksTheTrackAtShorterPauses) {
    auto sim = Sim(500);
    ASSERT_EQ(History(*sim, {"--all", "--out", Path("a.gpx")}).code, 0);
    ASSERT_EQ(History(*sim, {"--all", "--segment-gap", "1", "--out", Path("b.gpx")}).code, 0);
    auto segments = [&](const std::string& name) {
        return std::stoi(
            Command("xmllint --xpath 'count(//*[local-name()=\"trkseg\"])' '" + Path(name) + "'"));
    };
    // The track parks with a record every 5 minutes: more than one minute apart.
    EXPECT_GT(segments("b.gpx"), segments("a.gpx") + 5);

    // The picture breaks its line by the same gap: a segment begins with a
    // move of the track's path. (Segments of one parked point draw nothing.)
    ASSERT_EQ(History(*sim, {"--all", "--out", Path("a.svg")}).code, 0);
    ASSERT_EQ(History(*sim, {"--all", "--segment-gap", "1", "--out", Path("b.svg")}).code, 0);
    auto moves = [&](const std::string& name) {
        const std::string d =
            Command("xmllint --xpath '//*[local-name()=\"path\"]/@d' '" + Path(name) + "'");
        return std::count(d.begin(), d.end(), 'M');
    };
    EXPECT_GT(moves("b.svg"), moves("a.svg"));
}

TEST_F(HistoryFiles, BadChecksumIsMarkedInTheCsv) {
    auto sim = Sim(40);
    sim->WithUnit([](t3sim::Unit& u) {
        std::string text = u.History()->Save();
        const auto at = text.find("\n0007 ");
        char& digit = text[at + 6 + 53];
        digit = digit == '0' ? '1' : '0';
        ASSERT_TRUE(u.History()->Load(text));
    });
    const auto r = History(*sim, {"--all", "--out", Path("t.csv")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "1 records with a bad checksum")) << r.err;
    const auto lines = SplitLines(ReadFile(Path("t.csv")));
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_TRUE(Has(lines[8], ",НЕТ,")) << lines[8];
    EXPECT_TRUE(Has(lines[7], ",ДА,")) << lines[7];
}

TEST_F(HistoryFiles, UnitThatKeepsRefusingStopsTheDownloadWithWhatWasTaken) {
    // Answers 50 ms after each line, so every attempt's first look finds no
    // answer yet: the refusals fail the read, never the line (whether three
    // in a row end the line depends on when the first look comes).
    auto sim = Sim(100, false, 50);
    // Walking back 30 a read: 0046..0063, 0028..0045, then 000A..0027 is
    // refused on every attempt.
    ASSERT_TRUE(sim->AddFault("error@cmd:read000A0027*"));
    const auto r = History(*sim, {"--all", "--chunk", "30", "--out", Path("t.csv")});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_FALSE(Has(r.err, "connecting again")) << r.err;
    EXPECT_TRUE(Has(r.err, "stopped at 60 of 100; the 60 records taken are written to " +
                               Path("t.partial.csv")))
        << r.err;
    const auto lines = SplitLines(ReadFile(Path("t.partial.csv")));
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[1].substr(0, 12), "\"=\"\"0028\"\"\",");
    EXPECT_EQ(r.out, "");
}

TEST_F(HistoryFiles, EmptyRingSaysSoAndWritesAnEmptyTrack) {
    auto sim = Sim(0);
    const auto r = History(*sim, {"--all", "--out", Path("e.kml")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "history is empty")) << r.err;
    EXPECT_TRUE(Has(ReadFile(Path("e.kml")), "<Document>"));
}

TEST_F(HistoryFiles, PageShownLastIntoTheSpreadsheet) {
    auto sim = Sim(100);
    const auto r = History(*sim, {"--back", "1", "--out", Path("page.xls")});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string dump = Command(
        "/usr/bin/python3 -c 'import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows): print(\"|\".join(str(v) for v in s.row_values(r)))' '" +
        Path("page.xls") + "'");
    const auto rows = SplitLines(dump);
    ASSERT_EQ(rows.size(), 33u) << dump;
    EXPECT_EQ(rows[0].rfind("RID|Тип|Дата|Широта|Долгота|Скорость|Вх1|Вх2|Высота", 0), 0u);
    EXPECT_EQ(rows[1].substr(0, 5), "0043|");  // the page before the first, newest first
    EXPECT_EQ(rows[32].substr(0, 5), "0024|");

    const auto csv = History(*sim, {"--out", Path("page.csv")});
    ASSERT_EQ(csv.code, 0) << csv.err;
    const auto lines = SplitLines(ReadFile(Path("page.csv")));
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[1].substr(0, 12), "\"=\"\"0063\"\"\",");
    EXPECT_EQ(lines[1].substr(lines[1].rfind(',')), ",99");
}

TEST_F(HistoryFiles, MistakesInTheCommandLineConnectNowhere) {
    for (const Args& args :
         {Args{"--all"}, Args{"--all", "--out", "x.txt"},
          Args{"--all", "--from", "10", "--out", "x.gpx"},
          Args{"--all", "--from", "FFE0", "--to", "0", "--out", "x.gpx"},
          Args{"--from", "0", "--to", "1", "--out", "x.gpx"},
          Args{"--all", "--chunk", "0", "--out", "x.gpx"},
          Args{"--all", "--redial", "-1", "--out", "x.gpx"},
          Args{"--all", "--segment-gap", "0", "--out", "x.gpx"}, Args{"--out", "page.gpx"}}) {
        Args a{"--port", "/nonexistent/tty", "history"};
        a.insert(a.end(), args.begin(), args.end());
        const auto r = Cli(a);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_FALSE(Has(r.err, "/nonexistent/tty")) << r.err;
    }
    // A folder that cannot take the file is known before the download.
    const auto r =
        Cli({"--port", "/nonexistent/tty", "history", "--all", "--out", "/nonexistent/dir/x.gpx"});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_TRUE(Has(r.err, "/nonexistent/dir/x.gpx")) << r.err;
}
