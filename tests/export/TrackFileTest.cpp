// Track files of a downloaded history, read back by gpsbabel, xmllint and
// Python's csv module: the points, their coordinates to 1e-5 degrees, the
// segments, altitudes, event placemarks and the flagged records.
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
    int fix;
    int type;
    bool checksumOk;
};

unsigned Byte(const std::string& hex, std::size_t i) {
    return static_cast<unsigned>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
}

double Degrees(const std::string& hex, std::size_t at) {
    const unsigned long raw = std::stoul(hex.substr(at, 8), nullptr, 16);
    const double v = static_cast<double>(raw & 0x7FFFFFFFul);  // ddmm.mmmmm x 100000
    const double d = std::floor(v / 1e7);
    const double deg = d + (v - d * 1e7) / 1e5 / 60.0;
    return (raw & 0x80000000ul) ? -deg : deg;
}

TExpected Expect(const THistorySlot& s) {
    unsigned sum = static_cast<unsigned>((s.address >> 8) + (s.address & 0xFF));
    for (std::size_t i = 0; i < 27; ++i)
        sum += Byte(s.record, i);
    return {s.address,
            Degrees(s.record, 0),
            Degrees(s.record, 8),
            static_cast<int>(Byte(s.record, 21)),
            static_cast<int>(Byte(s.record, 25)),
            (sum & 0xFF) == 0};
}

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
        if (a == 0x80)
            continue;
        THistorySlot s{a, ring.RecordHex(a), true};
        if (a == 0x40) {
            char& last = s.record.back();
            last = last == '0' ? '1' : '0';
            s.checksumOk = false;
        }
        slots.push_back(s);
    }
    return slots;
}

struct TPoint {
    double lat, lon;
};

// Points of a file as gpsbabel's unicsv writes them (its first columns are
// No, Latitude, Longitude).
std::vector<TPoint> Babel(const std::string& format, const std::string& path, const char* kind) {
    const TOutput r = Shell("gpsbabel " + std::string(kind) + " -i " + format + " -f " +
                            Quote(path) + " -o unicsv -F -");
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<TPoint> points;
    const auto lines = Lines(r.out);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = Split(lines[i], ',');
        if (cells.size() >= 3)
            points.push_back({std::stod(cells[1]), std::stod(cells[2])});
    }
    return points;
}

void ExpectSamePoints(const std::vector<TPoint>& got, const std::vector<TExpected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].lat, want[i].lat, 1e-5) << "point " << i;
        EXPECT_NEAR(got[i].lon, want[i].lon, 1e-5) << "point " << i;
    }
}

std::string XPathCount(const std::string& path, const std::string& name) {
    TOutput r = Shell("xmllint --xpath " + Quote("count(//*[local-name()=\"" + name + "\"])") +
                      " " + Quote(path));
    while (!r.out.empty() && r.out.back() == '\n')
        r.out.pop_back();
    return r.out;
}

class TrackFiles : public TFolderTest {
  protected:
    void SetUp() override {
        TFolderTest::SetUp();
        ASSERT_TRUE(Have("gpsbabel")) << "scripts/setup installs gpsbabel";
        slots_ = Track();
        for (const auto& s : slots_)
            expected_.push_back(Expect(s));
        options_.name = "Tarvik-3 <test & \"run\">";
        options_.displayMoment = 0;
    }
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
        int runs = 0;
        bool in = false;
        int previous = -2;
        for (const auto& e : expected_) {
            const bool fix = IsFix(e);
            if (fix && (!in || e.address != previous + 1))
                ++runs;
            in = fix;
            previous = e.address;
        }
        return runs;
    }

    std::vector<THistorySlot> slots_;
    std::vector<TExpected> expected_;
    TTrackExportOptions options_;
};

}  // namespace

TEST_F(TrackFiles, GpxReadsBackPointForPointWithSegmentsAndAltitudes) {
    const std::string path = Write("track.gpx");
    const auto fixes = Fixes();
    ASSERT_GT(fixes.size(), 300u);
    ASSERT_LT(fixes.size(), expected_.size());  // the track has slots without a fix
    ExpectSamePoints(Babel("gpx", path, "-t"), fixes);
    const int runs = Runs();
    EXPECT_GT(runs, 3);
    EXPECT_EQ(XPathCount(path, "trkseg"), std::to_string(runs));
    EXPECT_EQ(XPathCount(path, "time"), std::to_string(fixes.size()));
    const auto threeD =
        std::count_if(fixes.begin(), fixes.end(), [](const TExpected& e) { return e.fix == 3; });
    EXPECT_EQ(XPathCount(path, "ele"), std::to_string(threeD));
    TOutput name = Shell("xmllint --xpath " + Quote("string(//*[local-name()=\"trk\"]/*[1])") +
                         " " + Quote(path));
    EXPECT_EQ(name.out.substr(0, name.out.find('\n')), options_.name);
}

TEST(TrackSegments, GpxSegmentEndsWhereTimeRunsBackOrJumpsPastTheGap) {
    // Three fixes in consecutive slots from 12:00:00 on, the second and
    // third `first` and `second` seconds after the one before.
    t3sim::HistoryRing ring;
    ring.Fill(60, false, 7);
    std::string fix;
    for (int a = 0; a < 60 && fix.empty(); ++a)
        if (Byte(ring.RecordHex(a), 21) == 3)
            fix = ring.RecordHex(a);
    ASSERT_FALSE(fix.empty());
    auto at = [&](int address, int secondsOfDay) {
        std::string r = fix;
        char hex[8];
        const int hhmmss =
            secondsOfDay / 3600 * 10000 + secondsOfDay / 60 % 60 * 100 + secondsOfDay % 60;
        std::snprintf(hex, sizeof hex, "%06X", hhmmss);
        r.replace(22, 6, hex);
        unsigned sum = static_cast<unsigned>((address >> 8) + (address & 0xFF));
        for (std::size_t i = 0; i < 26; ++i)
            sum += Byte(r, i);
        std::snprintf(hex, sizeof hex, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
        r.replace(52, 2, hex);
        return THistorySlot{address, r, true};
    };
    struct TCase {
        int first, second, gapSeconds, segments;
    };
    for (const TCase c : {TCase{60, 60, 1800, 1}, TCase{60, -60, 1800, 2}, TCase{60, 1801, 1800, 2},
                          TCase{60, 1800, 1800, 1}, TCase{601, 60, 600, 2}, TCase{0, 0, 1800, 1}}) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second) + " with a gap of " +
                     std::to_string(c.gapSeconds));
        const int t0 = 12 * 3600;
        const std::vector<THistorySlot> slots{at(10, t0), at(11, t0 + c.first),
                                              at(12, t0 + c.first + c.second)};
        TTrackExportOptions options;
        options.segmentGapSeconds = c.gapSeconds;
        const std::string gpx = TrackGpxText(slots, options);
        std::size_t n = 0;
        for (auto i = gpx.find("<trkseg>"); i != std::string::npos; i = gpx.find("<trkseg>", i + 1))
            ++n;
        EXPECT_EQ(n, static_cast<std::size_t>(c.segments));
    }
}

TEST_F(TrackFiles, GpxMeetsTheGpx11Schema) {
    // The schema is looked for on this machine only; nothing is fetched.
    std::string schema;
    if (const char* given = std::getenv("T3_GPX_XSD"))
        schema = given;
    for (const char* candidate :
         {"/usr/share/xml/gpx/1.1/gpx.xsd", "/usr/share/xml/gpx/gpx.xsd", "/usr/share/gpx/gpx.xsd"})
        if (schema.empty() && std::filesystem::exists(candidate))
            schema = candidate;
    if (schema.empty() || !std::filesystem::exists(schema))
        GTEST_SKIP() << "no GPX 1.1 schema on this machine (set T3_GPX_XSD to one)";
    const std::string path = Write("track.gpx");
    const TOutput r =
        Shell("xmllint --noout --schema " + Quote(schema) + " " + Quote(path) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(TrackFiles, KmlReadsBackAsOneLineAndTheEventPlacemarks) {
    const std::string path = Write("track.kml");
    EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0);
    ExpectSamePoints(Babel("kml", path, "-t"), Fixes());
    const auto events = Fixes(true);
    ASSERT_FALSE(events.empty());
    ExpectSamePoints(Babel("kml", path, "-w"), events);
    EXPECT_EQ(XPathCount(path, "LineString"), "1");
}

TEST_F(TrackFiles, CsvHasTheListColumnsTheNumbersAndTheFlag) {
    options_.columns = 10;
    const std::string path = Write("track.csv");
    const TOutput r = Shell(std::string(Python()) +
                            " -c 'import csv,sys\n"
                            "for row in csv.reader(open(sys.argv[1], encoding=\"utf-8\", "
                            "newline=\"\")): print(\"|\".join(row))' " +
                            Quote(path));
    ASSERT_EQ(r.code, 0);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), slots_.size() + 1);
    EXPECT_EQ(lines[0],
              "RID|Тип|Дата|Широта|Долгота|Скорость|Вх1|Вх2|КС|Запись|latitude|longitude|speed_kmh|"
              "time_utc");
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto cells = Split(lines[i + 1], '|');
        ASSERT_EQ(cells.size(), 14u) << lines[i + 1];
        EXPECT_EQ(std::stoi(cells[0], nullptr, 16), slots_[i].address);
        EXPECT_EQ(cells[8], expected_[i].checksumOk ? "ДА" : "НЕТ");
        EXPECT_EQ(cells[9], slots_[i].record);
        EXPECT_NEAR(std::stod(cells[10]), expected_[i].lat, 1e-7);
        EXPECT_NEAR(std::stod(cells[11]), expected_[i].lon, 1e-7);
        EXPECT_EQ(cells[13].size(), 20u) << cells[13];  // 2024-01-08T07:00:23Z
        EXPECT_EQ(cells[13].back(), 'Z');
    }
    EXPECT_EQ(Split(lines[0x40 + 1], '|')[8], "НЕТ");
}

TEST_F(TrackFiles, EmptyDownloadGivesEmptyButValidFiles) {
    slots_.clear();
    for (const char* name : {"e.gpx", "e.kml"}) {
        const std::string path = Write(name);
        EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0) << name;
    }
    EXPECT_EQ(Lines(ReadFile(Write("e.csv"))).size(), 1u);
    std::string error;
    EXPECT_FALSE(WriteTrackFile(Path("e.txt"), slots_, options_, error));
    EXPECT_NE(error.find("e.txt"), std::string::npos);
}
