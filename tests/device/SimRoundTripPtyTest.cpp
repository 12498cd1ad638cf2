// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// History and GPS exchanges against the stand-in unit, which is written
// from the wire description alone: records that decode and check, and an
// almanac and ephemeris copied out of its receiver and loaded back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "device/AlmanacFile.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/GpsTime.h"
#include "device/HistoryRecord.h"
#include "device/SirfFrame.h"
#include "sim/Simulator.h"
#include "tests/device/UnitPeer.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs the device code against a simulated unit on a pseudo-terminal and checks both ends: what
// the calls return, and what the unit recorded as lines, receiver frames and held parameters.
// SimLink starts the unit, then opens the device on its path, so the options must be complete
// before it is built. Each test connects the cable before any other exchange. The GPS test also
// needs a fixed order: access on, binary mode, the transfers, NMEA mode, access off.
struct SimLink {
    explicit SimLink(t3sim::Options options) : sim(std::move(options)) {
        std::string error;
        if (!sim.Start(&error)) {
            // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed
            // start is thrown and fails the test.
            throw std::runtime_error("t3sim: " + error);
        }
        link = std::make_unique<DeviceOnPty>(sim.DevicePath());
    }
    ~SimLink() {
        // The device lets go of the terminal before the unit that serves it stops. The member
        // order below, sim before link, gives the same order of release.
        link.reset();
        sim.Stop();
    }
    TDevTarvik& Dev() { return *link->device; }

    t3sim::Simulator sim;
    std::unique_ptr<DeviceOnPty> link;
};

// A ring already written round once: count is the point where the next record goes, and the places
// after it hold older records instead of being empty.
t3sim::Options Wrapped(int count) {
    t3sim::Options o;
    o.history = count;
    o.wrapped = true;
    return o;
}

TEST(SimRoundTrip, WrappedRingPageDecodesAndChecks) {
    SimLink s(Wrapped(16));
    TDevTarvik& dev = s.Dev();
    ASSERT_TRUE(dev.CableConnect());
    int p = -1;
    ASSERT_TRUE(dev.ReadPoint(p));
    ASSERT_EQ(p, 16);
    std::vector<std::string> lines;
    // Probes the last place of the ring. A record there shows that the ring has wrapped; substr(5)
    // drops the address and '>' in front of it.
    ASSERT_TRUE(dev.GetRecords(DevConst::LastRecordIndex, 1, lines));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_FALSE(IsEmptyRecord(lines[0].substr(5)));
    // The 32 records before the write point. Adding 65472, which is the ring size 65504 less 32,
    // steps back without going negative: 16 + 65472 = 65488 = 0xFFD0. The page therefore runs from
    // FFD0 to FFDF and goes on at 0000 to 000F.
    ASSERT_TRUE(dev.GetRecords(p + 65472, 32, lines));
    ASSERT_EQ(lines.size(), 32u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int address = static_cast<int>((0xFFD0 + i) % DevConst::RecordCount);
        char name[8];
        std::snprintf(name, sizeof name, "%04X>", address);
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(lines[i].substr(0, 5), name);
        const std::string record = lines[i].substr(5);
        EXPECT_TRUE(TDevTarvik::RecordChecksumOk(address, record));
        THistoryRecord r;
        ASSERT_TRUE(DecodeRecord(record, r));
        EXPECT_TRUE(r.dateTimeValid);
        EXPECT_GE(r.dateTime, 1704672000);  // the stand-in's track starts 8 January 2024
        EXPECT_GE(r.recordType, 1);
        EXPECT_LE(r.recordType, 3);
        EXPECT_EQ(r.latitudeSign, 1);  // Moscow
    }
    // The page took two reads, split where the ring wraps. The first stops at FFDE because the
    // probe had already fetched FFDF, which comes from the cache.
    const auto sent = s.sim.Lines();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
              (std::vector<std::string>{"+readFFDFFFDF", "+readFFD0FFDE", "+read0000000F"}));

    ASSERT_TRUE(dev.EraseHistory());
    // Records kept from before the erase would otherwise answer later reads of the same addresses.
    EXPECT_TRUE(dev.RecordCache().empty());
    ASSERT_TRUE(dev.ReadPoint(p));
    EXPECT_EQ(p, 0);
}

TEST(SimRoundTrip, AlmanacAndEphemerisCopiedOutAndLoadedBack) {
    SimLink s(t3sim::Options{});
    TDevTarvik& dev = s.Dev();
    ASSERT_TRUE(dev.CableConnect());

    TAlmanacFile file;
    ASSERT_TRUE(dev.GpsAccessOn());
    EXPECT_TRUE(dev.GpsToSirfBinary());
    std::string timeText, drift;
    ASSERT_TRUE(dev.GpsReadClock(timeText, drift));
    // The receiver gives the week first, the file wants the time of week first; ClockFileLine
    // swaps them.
    file.timeLine = ClockFileLine(timeText);
    file.driftLine = drift;
    EXPECT_TRUE(dev.GpsReadAlmanac(file.almanac));
    EXPECT_TRUE(dev.GpsReadEphemeris(file.ephemeris));
    EXPECT_TRUE(dev.GpsToNmea());
    EXPECT_TRUE(dev.GpsAccessOff());
    ASSERT_EQ(file.almanac.size(), 32u);
    ASSERT_FALSE(file.ephemeris.empty());

    // Through a real file and back.
    const TTempFolder folder("t3simgps");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    const std::string path = dir + "/alm.txt";
    std::string error;
    ASSERT_TRUE(WriteAlmanacFile(path, file, error)) << error;
    TAlmanacFile loaded;
    ASSERT_TRUE(ReadAlmanacFile(path, loaded, error)) << error;
    ASSERT_EQ(loaded.Lines(), file.Lines());

    TGpsTime now;
    // The receiver is started with the present time and only the clock drift from the file, since
    // the saved time is out of date by the time it is loaded.
    ASSERT_TRUE(GpsTimeOf(std::time(nullptr), now));
    ASSERT_TRUE(dev.GpsAccessOn());
    dev.GpsToSirfBinary();
    EXPECT_TRUE(dev.GpsWriteAlmanac(loaded.almanac));
    EXPECT_TRUE(dev.GpsWriteEphemeris(loaded.ephemeris));
    EXPECT_TRUE(dev.GpsInitDataSource(loaded.Drift(), GpsTowText(now), GpsWeekText(now)));
    EXPECT_TRUE(dev.GpsToNmea());
    EXPECT_TRUE(dev.GpsAccessOff());

    EXPECT_EQ(s.sim.GpsChecksumErrors(), 0);
    // The expected Set Almanac payload: the id 0x82, then the data of each line without its first
    // 6 bytes (start pair, length, id, satellite) and last 4 (checksum and end pair).
    std::vector<std::uint8_t> almanacData = {0x82};
    for (const auto& line : loaded.almanac) {
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ParseHexPairs(line, b));
        almanacData.insert(almanacData.end(), b.begin() + 6, b.end() - 4);
    }
    const auto frames = s.sim.GpsFrames();
    int set82 = 0, set95 = 0, init80 = 0, nmea81 = 0;
    for (const auto& f : frames) {
        // Recorded frames are bare payloads, so the first byte is the message id; an empty one
        // would make f[0] invalid.
        ASSERT_FALSE(f.empty());
        switch (f[0]) {
            case 0x82:
                ++set82;
                EXPECT_EQ(f, almanacData);
                break;
            case 0x95:
                ++set95;
                EXPECT_EQ(f.size(), 91u);
                break;
            case 0x80:
                ++init80;
                EXPECT_EQ(f.size(), 25u);
                break;
            case 0x81:
                ++nmea81;
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(set82, 1);
    // The almanac goes out as one frame for all satellites, the ephemeris as one frame for each
    // saved line.
    EXPECT_EQ(set95, static_cast<int>(loaded.ephemeris.size()));
    EXPECT_EQ(init80, 1);
    // Both sessions, the copy out and the load back, end with a switch to NMEA.
    EXPECT_EQ(nmea81, 2);
}

}  // namespace

// The texts that end or fail an answer, and the '>' after its name, also occur inside values here.
// The reader must tell the two apart by position, or a password such as "abOKcd" would be cut
// short.
TEST(SimRoundTrip, ValuesHoldingOkErrorAndTheSeparatorReadAndWriteWholeInEveryAnswerForm) {
    struct Value {
        const char* name;
        const char* held;     // what the unit holds, read back whole
        const char* written;  // then written, echo and all, and held
        // Holds "ERROR" or '>', or is "OK" alone: an answer without '>' cannot
        // carry it.
        bool needsSeparator;
    };
    const Value values[] = {
        {"gprspswd", "abOKcd", "OKab", false},
        {"GAPN", "NET.OKTEL", "net.ok", false},
        {"servpswd", "OK", "x OK", true},
        {"gprsname", "myERROR", "ERROR", true},
        {"IPadr", "srv>OK.ERROR.net", "a>b OK>c", true},
    };
    const struct {
        t3sim::ReplyForm form;
        bool echo;
    } forms[] = {
        {t3sim::ReplyForm::Lines, false},
        {t3sim::ReplyForm::Lines, true},
        {t3sim::ReplyForm::OneLine, false},
        {t3sim::ReplyForm::OneLine, true},
        {t3sim::ReplyForm::Unnamed, false},
        {t3sim::ReplyForm::Unnamed, true},
        // Without '>' an echo would read as part of the value.
        {t3sim::ReplyForm::Bare, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE("form " + std::to_string(static_cast<int>(f.form)) +
                     (f.echo ? " with echo" : ""));
        // Bare answers carry no '>', so only the two values without needsSeparator are tried in
        // that form.
        const bool bare = f.form == t3sim::ReplyForm::Bare;
        t3sim::Options o;
        o.latencyMs = 2;
        o.replyForm = f.form;
        o.echo = f.echo;
        for (const Value& v : values)
            if (!bare || !v.needsSeparator)
                o.presets.emplace_back(v.name, v.held);
        SimLink s(o);
        TDevTarvik& dev = s.Dev();
        ASSERT_TRUE(dev.CableConnect());
        for (const Value& v : values) {
            if (bare && v.needsSeparator)
                continue;
            std::string read;
            EXPECT_TRUE(dev.QueryValue(v.name, read)) << v.name;
            EXPECT_EQ(read, v.held) << v.name;
            // Name and value are joined without a separator, for example "gprspswdOKab".
            EXPECT_TRUE(dev.SendSetting(std::string(v.name) + v.written)) << v.name;
            // Asks the unit directly, so that a wrong write cannot be hidden by a matching error
            // in reading back.
            EXPECT_EQ(s.sim.Param(v.name), v.written) << v.name;
            EXPECT_TRUE(dev.QueryValue(v.name, read)) << v.name;
            EXPECT_EQ(read, v.written) << v.name;
        }
        // A value that contains ERROR must not be counted as a failed command.
        EXPECT_EQ(s.link->modem->ErrorCount(), 0);
    }
}
