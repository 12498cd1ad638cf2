// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Track files of a downloaded history, read back by gpsbabel, xmllint (the
// GPX 1.1 schema too), Python's csv module and LibreOffice: the points,
// their coordinates to 1e-5 degrees and their times, the segments,
// altitudes, the event records as waypoints and placemarks, and the
// flagged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "export/TrackFile.h"
#include "sim/HistoryRing.h"
#include "tests/export/Readers.h"

using namespace t3readers;

namespace {

// The test's own reading of a record (not the program's decoder).
struct TExpected {
    int address;
    double lat, lon;
    // Byte 21 of the record. The values 2 and 3 count as a fix, and the tests expect an altitude
    // only for 3.
    int fix;
    // Byte 25 of the record. Value 3 marks the event records that must come back as waypoints and
    // placemarks.
    int type;
    bool checksumOk;
    std::string time;  // UTC as gpsbabel's unicsv writes it: 2024/01/08 07:00:23
};

// `i` counts bytes, not hex digits: index 21 reads the digits at offsets 42 and 43.
unsigned Byte(const std::string& hex, std::size_t i) {
    return static_cast<unsigned>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
}

// `at` counts hex digits, unlike the index of Byte(). The top bit is the sign. Example: 210D2FD4
// is 554512340, so 55 degrees and 45.1234 minutes, which gives 55.752057.
double Degrees(const std::string& hex, std::size_t at) {
    const unsigned long raw = std::stoul(hex.substr(at, 8), nullptr, 16);
    const double v = static_cast<double>(raw & 0x7FFFFFFFul);  // ddmm.mmmmm x 100000
    const double d = std::floor(v / 1e7);
    const double deg = d + (v - d * 1e7) / 1e5 / 60.0;
    return (raw & 0x80000000ul) ? -deg : deg;
}

// Digits 17-22 and 23-28 read in hexadecimal give DDMMYY and HHMMSS in decimal.
std::string Time(const std::string& hex) {
    // Six digits and the terminating zero fit in 8 bytes. Example: 024C56 is 150614 and 0399B7 is
    // 235959, which gives 2014/06/15 23:59:59.
    char date[8], time[8];
    // The zero padding matters because the slices below go by position: 8 January 2024 must stay
    // 080124, not 80124.
    std::snprintf(date, sizeof date, "%06lu", std::stoul(hex.substr(16, 6), nullptr, 16));
    std::snprintf(time, sizeof time, "%06lu", std::stoul(hex.substr(22, 6), nullptr, 16));
    const std::string d = date, t = time;
    return "20" + d.substr(4, 2) + "/" + d.substr(2, 2) + "/" + d.substr(0, 2) + " " +
           t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
}

// The checksum holds when the two address bytes and all 27 record bytes add up to a multiple of
// 256, so the same record can fail in another slot. Example: record bytes adding up to 1791 at
// address 0x0100 give 1791 + 1 + 0 = 1792, which is 7 times 256.
TExpected Expect(const THistorySlot& s) {
    unsigned sum = static_cast<unsigned>((s.address >> 8) + (s.address & 0xFF));
    for (std::size_t i = 0; i < 27; ++i)
        sum += Byte(s.record, i);
    return {s.address,
            Degrees(s.record, 0),
            Degrees(s.record, 8),
            static_cast<int>(Byte(s.record, 21)),
            static_cast<int>(Byte(s.record, 25)),
            (sum & 0xFF) == 0,
            Time(s.record)};
}

// A record with a broken checksum is no fix whatever its fix byte says, so it also ends a run of
// fixes.
bool IsFix(const TExpected& e) {
    return e.checksumOk && (e.fix == 2 || e.fix == 3);
}

// 400 records of the stand-in's track, a record with a broken checksum in
// a run of fixes (0x40), and a gap in the slots (0x80 missing).
std::vector<THistorySlot> Track() {
    t3sim::HistoryRing ring;
    ring.Fill(400, false, 7);
    std::vector<THistorySlot> slots;
    for (int a = 0; a < 400; ++a) {
        // From here on a slot's index in the vector is one less than its address: slots[0x80]
        // holds address 0x81. Code that needs the address must take it from the slot.
        if (a == 0x80)
            continue;
        THistorySlot s{a, ring.RecordHex(a), true};
        if (a == 0x40) {
            // Changing one digit of the last byte shifts the sum by 1 to 15, so it can no longer
            // be a multiple of 256.
            char& last = s.record.back();
            last = last == '0' ? '1' : '0';
            // The slot carries its own flag beside the record, so it is cleared to agree with what
            // Expect() works out from the bytes.
            s.checksumOk = false;
        }
        slots.push_back(s);
    }
    return slots;
}

struct TPoint {
    double lat, lon;
    std::string time;  // empty when the reader found none
};

// One line of gpsbabel's CSV: fields in double quotes may hold commas.
std::vector<std::string> CsvCells(const std::string& line) {
    // Starts with one empty cell so that back() is valid at once; a comma at the end of the line
    // then leaves an empty last cell.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside quotes stands for one quote character. This must be tested before
        // the plain quote below, which would otherwise close the field. Example: "a ""b"", c",5
        // gives the cells a "b", c and 5.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
            cells.back() += line[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// Points of a file as gpsbabel's unicsv writes them: the columns named in
// its header line.
std::vector<TPoint> Babel(const std::string& format, const std::string& path, const char* kind) {
    // `kind` is -t for track points or -w for waypoints. The output file "-" sends the CSV to
    // standard output, where Shell() collects it.
    const TOutput r = Shell("gpsbabel " + std::string(kind) + " -i " + format + " -f " +
                            Quote(path) + " -o unicsv -F -");
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<TPoint> points;
    const auto lines = Lines(r.out);
    if (lines.empty())
        return points;
    const auto header = CsvCells(lines[0]);
    auto column = [&](const char* name) {
        // A column that is not in the header gets the index header.size(), one past the last cell.
        return std::find(header.begin(), header.end(), name) - header.begin();
    };
    const auto lat = column("Latitude"), lon = column("Longitude");
    const auto date = column("Date"), time = column("Time");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = CsvCells(lines[i]);
        EXPECT_EQ(cells.size(), header.size()) << lines[i];
        // The expectation above only records the failure; skipping the line keeps the indexing
        // below within the cells.
        if (cells.size() != header.size())
            continue;
        TPoint p{std::stod(cells[lat]), std::stod(cells[lon]), {}};
        // An absent date or time column has an index equal to the cell count, so the time stays
        // empty instead of being read out of range.
        if (date < static_cast<long>(cells.size()) && time < static_cast<long>(cells.size()))
            p.time = cells[date] + " " + cells[time];
        points.push_back(p);
    }
    return points;
}

// Compares by position, so order counts as well as content. The size is asserted first because the
// loop indexes both lists by the same `i`.
void ExpectSamePoints(const std::vector<TPoint>& got, const std::vector<TExpected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].lat, want[i].lat, 1e-5) << "point " << i;
        EXPECT_NEAR(got[i].lon, want[i].lon, 1e-5) << "point " << i;
        EXPECT_EQ(got[i].time, want[i].time) << "point " << i;
    }
}

// What xmllint makes of an XPath expression over the file.
std::string XPath(const std::string& path, const std::string& expression) {
    TOutput r = Shell("xmllint --xpath " + Quote(expression) + " " + Quote(path));
    while (!r.out.empty() && r.out.back() == '\n')
        r.out.pop_back();
    return r.out;
}

// Elements of that local name, the namespace aside.
std::string XPathCount(const std::string& path, const std::string& name) {
    // A plain name in XPath matches only elements without a namespace, so the files' elements are
    // found by local name. This way "Track" also finds gx:Track.
    return XPath(path, "count(//*[local-name()=\"" + name + "\"])");
}

// SetUp() builds expected_ in step with slots_, one entry per slot. Tests change options_ or
// slots_ before calling Write(), which uses them as they are at that moment.
class TrackFiles : public TFolderTest {
  protected:
    void SetUp() override {
        TFolderTest::SetUp();
        ASSERT_TRUE(Have("gpsbabel")) << "scripts/setup installs gpsbabel";
        slots_ = Track();
        for (const auto& s : slots_)
            expected_.push_back(Expect(s));
        // Markup characters in the name check that it is escaped in the file and read back
        // unchanged.
        options_.name = "Tarvik-3 <test & \"run\">";
        options_.displayMoment = 0;
    }
    // The file format follows from the extension in `name`. The path is returned even after a
    // failed write, which is recorded as a test failure.
    std::string Write(const std::string& name) {
        std::string error;
        EXPECT_TRUE(WriteTrackFile(Path(name), slots_, options_, error)) << error;
        return Path(name);
    }
    std::vector<TExpected> Fixes(bool eventsOnly = false) const {
        std::vector<TExpected> v;
        for (const auto& e : expected_)
            if (IsFix(e) && (!eventsOnly || e.type == 3))
                v.push_back(e);
        return v;
    }
    // Runs of fixes in consecutive slots.
    int Runs() const {
        // Example: fixes at 10 and 11, a broken record at 12 and a fix at 13 make two runs. The
        // address test adds the break at the missing slot 0x80, where no record stands between its
        // neighbours.
        int runs = 0;
        bool in = false;
        int previous = -2;
        for (const auto& e : expected_) {
            const bool fix = IsFix(e);
            if (fix && (!in || e.address != previous + 1))
                ++runs;
            in = fix;
            // Updated for records without a fix too, so it is the address of the entry before, not
            // of the last fix.
            previous = e.address;
        }
        return runs;
    }

    std::vector<THistorySlot> slots_;
    std::vector<TExpected> expected_;
    TTrackExportOptions options_;
};

}  // namespace

TEST_F(TrackFiles, GpxReadsBackPointForPointWithSegmentsAltitudesAndWaypoints) {
    const std::string path = Write("track.gpx");
    const auto fixes = Fixes();
    // These bounds keep the comparison meaningful: there are many points, and some records that
    // the file must leave out.
    ASSERT_GT(fixes.size(), 300u);
    ASSERT_LT(fixes.size(), expected_.size());  // the track has slots without a fix
    ExpectSamePoints(Babel("gpx", path, "-t"), fixes);
    const int runs = Runs();
    // The broken record and the missing slot can split the track into three runs at most, so more
    // than three means the generated track has breaks of its own.
    EXPECT_GT(runs, 3);
    EXPECT_EQ(XPathCount(path, "trkseg"), std::to_string(runs));
    EXPECT_EQ(XPathCount(path, "trkpt"), std::to_string(fixes.size()));
    const auto threeD =
        std::count_if(fixes.begin(), fixes.end(), [](const TExpected& e) { return e.fix == 3; });
    EXPECT_EQ(XPath(path, "count(//*[local-name()=\"trkpt\"]/*[local-name()=\"ele\"])"),
              std::to_string(threeD));
    // The first child of trk is taken as its name. xmllint's line end is cut off before comparing.
    TOutput name = Shell("xmllint --xpath " + Quote("string(//*[local-name()=\"trk\"]/*[1])") +
                         " " + Quote(path));
    EXPECT_EQ(name.out.substr(0, name.out.find('\n')), options_.name);

    // The event records with a fix are waypoints, with their time and kind.
    const auto events = Fixes(true);
    ASSERT_GT(events.size(), 5u);
    ExpectSamePoints(Babel("gpx", path, "-w"), events);
    const std::string wpt = "//*[local-name()=\"wpt\"]";
    EXPECT_EQ(XPath(path, "count(" + wpt + "/*[local-name()=\"type\"][.=\"По событию\"])"),
              std::to_string(events.size()));
    // A waypoint is named by its record's address as four hex digits, the same form as the list's
    // identifier.
    char first[8];
    std::snprintf(first, sizeof first, "%04X", static_cast<unsigned>(events[0].address));
    EXPECT_EQ(XPath(path, "string(" + wpt + "[1]/*[local-name()=\"name\"])"), first);
}

TEST(TrackSegments, GpxAndKmlSegmentsEndWhereTimeRunsBackOrJumpsPastTheGap) {
    // Three fixes in consecutive slots from 12:00:00 on, the second and
    // third `first` and `second` seconds after the one before.
    t3sim::HistoryRing ring;
    ring.Fill(60, false, 7);
    std::string fix;
    // Takes the first record with fix value 3 as a template; only its time and checksum are
    // changed below.
    for (int a = 0; a < 60 && fix.empty(); ++a)
        if (Byte(ring.RecordHex(a), 21) == 3)
            fix = ring.RecordHex(a);
    ASSERT_FALSE(fix.empty());
    auto at = [&](int address, int secondsOfDay) {
        std::string r = fix;
        char hex[8];
        // Packs the time as decimal HHMMSS, which the record stores in hexadecimal. Example: 43260
        // seconds is 12:01:00, so 120100, written as 01D524.
        const int hhmmss =
            secondsOfDay / 3600 * 10000 + secondsOfDay / 60 % 60 * 100 + secondsOfDay % 60;
        std::snprintf(hex, sizeof hex, "%06X", hhmmss);
        r.replace(22, 6, hex);
        // Adds up the address and the first 26 bytes; the last byte is then chosen to bring the
        // total to a multiple of 256.
        unsigned sum = static_cast<unsigned>((address >> 8) + (address & 0xFF));
        for (std::size_t i = 0; i < 26; ++i)
            sum += Byte(r, i);
        // The outer mask handles a sum that is already a multiple of 256: 0x100 becomes 00 instead
        // of three digits.
        std::snprintf(hex, sizeof hex, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        r.replace(52, 2, hex);
        return THistorySlot{address, r, true};
    };
    struct TCase {
        int first, second, gapSeconds, segments;
    };
    // The edges of the rule: a step equal to the gap stays in the segment and one second more ends
    // it. Any step back ends it, while equal times do not.
    for (const TCase c : {TCase{60, 60, 1800, 1}, TCase{60, -60, 1800, 2}, TCase{60, 1801, 1800, 2},
                          TCase{60, 1800, 1800, 1}, TCase{601, 60, 600, 2}, TCase{0, 0, 1800, 1}}) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second) + " with a gap of " +
                     std::to_string(c.gapSeconds));
        // Noon keeps all cases within one day; at() writes only the time and leaves the template's
        // date.
        const int t0 = 12 * 3600;
        // Consecutive addresses leave time as the only possible cause of a break.
        const std::vector<THistorySlot> slots{at(10, t0), at(11, t0 + c.first),
                                              at(12, t0 + c.first + c.second)};
        TTrackExportOptions options;
        options.segmentGapSeconds = c.gapSeconds;
        auto count = [](const std::string& text, const std::string& element) {
            std::size_t n = 0;
            for (auto i = text.find(element); i != std::string::npos; i = text.find(element, i + 1))
                ++n;
            return static_cast<int>(n);
        };
        EXPECT_EQ(count(TrackGpxText(slots, options), "<trkseg>"), c.segments);
        // The KML's track breaks where the GPX's does.
        EXPECT_EQ(count(TrackKmlText(slots, options), "<gx:Track>"), c.segments);
    }
}

TEST_F(TrackFiles, GpxMeetsTheGpx11Schema) {
    // scripts/setup extracts the schema from Debian's pytrainer package;
    // nothing is fetched here.
    std::string schema = "/usr/local/share/xml/gpx/1.1/gpx.xsd";
    if (const char* given = std::getenv("T3_GPX_XSD"))
        schema = given;
    ASSERT_TRUE(std::filesystem::exists(schema))
        << schema << " is missing: scripts/setup installs it (or set T3_GPX_XSD to one)";
    const std::string path = Write("track.gpx");
    // Makes sure that the schema check covers waypoints as well as the track.
    ASSERT_GT(std::stoi(XPathCount(path, "wpt")), 0);
    const TOutput r =
        Shell("xmllint --noout --schema " + Quote(schema) + " " + Quote(path) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(TrackFiles, KmlReadsBackWithTimesInSegmentsAndTheEventPlacemarks) {
    const std::string path = Write("track.kml");
    EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0);
    ExpectSamePoints(Babel("kml", path, "-t"), Fixes());
    const auto events = Fixes(true);
    ASSERT_FALSE(events.empty());
    std::vector<TPoint> placemarks = Babel("kml", path, "-w");
    // Times are cleared on both sides so that ExpectSamePoints() compares just the positions.
    for (auto& p : placemarks)
        p.time.clear();  // a placemark's time stamp is not in gpsbabel's waypoints
    auto untimed = events;
    for (auto& e : untimed)
        e.time.clear();
    ExpectSamePoints(placemarks, untimed);
    EXPECT_EQ(XPathCount(path, "Track"), std::to_string(Runs()));
    EXPECT_EQ(XPathCount(path, "LineString"), "0");
    // Altitude per point where the fix gives one: lon lat alt, or lon lat.
    const auto fixes = Fixes();
    const auto threeD =
        std::count_if(fixes.begin(), fixes.end(), [](const TExpected& e) { return e.fix == 3; });
    // Counts the spaces in each coord as its length minus its length without spaces: two spaces
    // mean three numbers, so an altitude is present.
    EXPECT_EQ(XPath(path,
                    "count(//*[local-name()=\"coord\"][string-length(normalize-space()) - "
                    "string-length(translate(normalize-space(), \" \", \"\")) = 2])"),
              std::to_string(threeD));
}

TEST_F(TrackFiles, CsvHasTheListColumnsTheNumbersAndTheFlag) {
    options_.columns = 10;
    const std::string path = Write("track.csv");
    EXPECT_EQ(ReadFile(path).substr(0, 6), "\xEF\xBB\xBFRID");
    const TOutput r = Shell(std::string(Python()) +
                            " -c 'import csv,sys\n"
                            "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", "
                            "newline=\"\")): print(\"|\".join(row))' " +
                            Quote(path));
    ASSERT_EQ(r.code, 0);
    const auto lines = Lines(r.out);
    // The CSV has a row for every slot, also those without a fix or with a broken checksum, after
    // one title line.
    ASSERT_EQ(lines.size(), slots_.size() + 1);
    EXPECT_EQ(lines[0],
              "RID|Тип|Дата|Широта|Долгота|Скорость|Вх1|Вх2|КС|Запись|latitude|longitude|speed_kmh|"
              "time_utc|slot");
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto cells = Split(lines[i + 1], '|');
        // The ten list columns and the five added ones: latitude, longitude, speed, time and slot.
        ASSERT_EQ(cells.size(), 15u) << lines[i + 1];
        char rid[16];
        std::snprintf(rid, sizeof rid, "=\"%04X\"", static_cast<unsigned>(slots_[i].address));
        EXPECT_EQ(cells[0], rid);
        EXPECT_EQ(cells[14], std::to_string(slots_[i].address));
        EXPECT_EQ(cells[8], expected_[i].checksumOk ? "ДА" : "НЕТ");
        EXPECT_EQ(cells[9], slots_[i].record);
        // The CSV is read directly, without gpsbabel in between, so the tolerance is tighter than
        // the 1e-5 of ExpectSamePoints().
        EXPECT_NEAR(std::stod(cells[10]), expected_[i].lat, 1e-7);
        EXPECT_NEAR(std::stod(cells[11]), expected_[i].lon, 1e-7);
        EXPECT_EQ(cells[13].size(), 20u) << cells[13];  // 2024-01-08T07:00:23Z
        EXPECT_EQ(cells[13].back(), 'Z');
    }
    // The index still equals the address here because the missing slot comes later, at 0x80.
    EXPECT_EQ(Split(lines[0x40 + 1], '|')[8], "НЕТ");

    // LibreOffice's own import keeps every identifier as written (0000 and
    // 00E0 to 00E9 among them) and reads "slot" as a number.
    const auto office = LibreOfficeCells(path, dir_);
    ASSERT_EQ(office.size(), slots_.size() + 1);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // The prefixes come from LibreOfficeCells(): "t:" for a text cell and "n:" for a number.
        const auto cells = Split(office[i + 1], '|');
        char rid[16];
        std::snprintf(rid, sizeof rid, "t:%04X", static_cast<unsigned>(slots_[i].address));
        EXPECT_EQ(cells.front(), rid);
        EXPECT_EQ(cells.back(), "n:" + std::to_string(slots_[i].address));
    }
}

TEST_F(TrackFiles, EmptyDownloadGivesEmptyButValidFiles) {
    slots_.clear();
    for (const char* name : {"e.gpx", "e.kml"}) {
        const std::string path = Write(name);
        EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0) << name;
    }
    // With no records the CSV still has its title line and nothing more.
    EXPECT_EQ(Lines(ReadFile(Write("e.csv"))).size(), 1u);
    std::string error;
    // An extension of no known format is refused, and the error names the file.
    EXPECT_FALSE(WriteTrackFile(Path("e.txt"), slots_, options_, error));
    EXPECT_NE(error.find("e.txt"), std::string::npos);
}
