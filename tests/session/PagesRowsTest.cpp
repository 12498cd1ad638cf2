// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// History rows as the list shows them, built from known records without a
// line: columns by build, both coordinate formats, local time, blank rows
// and the cache drops that go with them, and the reverse posting order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "PagesRig.h"
#include "device/HistoryRow.h"
#include "session/Pages.h"
#include "session/SessionLink.h"

namespace {

// 55°45'07.40"N, 37°37'00.00"E, 15.06.2014 23:59:59 UTC, 18.52 km/h,
// -1 m, 8 satellites, 3D fix, 42 dBHz, input 1 on, by time; checksum for 0100.
const std::string Record0100 = "210D2FD4164635A0024C560399B700002710FFF608032A00000144";
// As long as a real record, 54 digits, so it is told from one by its content and not by its
// length.
const std::string Empty(54, 'F');

// A controller on a port that is never opened: rows need no exchange.
struct TRows {
    // The constructor sets the version and build itself, since no exchange takes place to supply
    // them. In a POSIX TZ value the sign is reversed: UTC-3 lies three hours east of Greenwich.
    // The variable belongs to the whole process, so the destructor removes it.
    explicit TRows(int build)
        : bridge(queue, shown),
          link(queue, bridge, TLinkSettings::NoLine()),
          controller(link.Controller()) {
        controller.ShellVersion = 600;
        controller.BuildNumber = build;
        setenv("TZ", "UTC-3", 1);  // local time three hours ahead, no daylight time
    }
    ~TRows() { unsetenv("TZ"); }

    // Ticked means degrees, minutes and seconds; unticked means the plain decimal form. It can be
    // switched between rows, as each row is built with the values adopted last.
    void Format(bool dms) {
        TPageSnapshot v;
        v.Set("formHistory", "cbFormat", CheckState(dms));
        controller.SetSnapshot(v);
        controller.AdoptSnapshot();
    }
    // Swapping empties the list, so each call returns what came since the last one. Nothing is
    // filtered out, so an exact comparison also shows that no other element was posted.
    Texts Rows() {
        bridge.Drain();
        Texts out;
        out.swap(shown);
        return out;
    }
    bool Cached(int address) {
        int index = 0;
        return controller.Device().CachedIndex(address, index);
    }

    // The order matters: the bridge keeps references to the list and the queue, the link is built
    // on both, and the controller belongs to the link. Destruction runs the other way and takes
    // the link down first.
    Texts shown;
    TOutArray queue;
    TPageBridge bridge;
    TSessionLink link;
    TController& controller;
};

// Gives the same text as the rig makes of a list row, with the caption as the first cell. There
// must be at least one cell.
std::string Row(const Texts& cells) {
    std::string s = "row formHistory.lv1 " + cells[0];
    for (std::size_t i = 1; i < cells.size(); ++i)
        s += "|" + cells[i];
    return s;
}

}  // namespace

// The two rows differ in the coordinates alone: 0.1234 minutes times 60 is 7.404 seconds, shown as
// 07.40. Three hours added to 23:59:59 also move the date on to the 16th.
TEST(HistoryRows, WideListWithDecimalAndDmsCoordinates) {
    TRows r(82);
    EXPECT_EQ(r.controller.HistoryColumnCount(), 14);
    r.Format(false);
    r.controller.PostHistoryRow("0100", Record0100);
    r.Format(true);
    r.controller.PostHistoryRow("0100", Record0100);
    EXPECT_EQ(
        r.Rows(),
        (Texts{Row({"0100", "По времени", "16.06.2014 02:59:59", "5545.1234", "3737", "18.5", "ON",
                    "OFF", "-1", "8", "3D fix", "42", "ДА", Record0100}),
               Row({"0100", "По времени", "16.06.2014 02:59:59", "55°45'07.40\"N", "37°37'00.00\"E",
                    "18.5", "ON", "OFF", "-1", "8", "3D fix", "42", "ДА", Record0100})}));
}

TEST(HistoryRows, BaseListOfOlderUnitsAndAFailedChecksum) {
    TRows r(23);
    EXPECT_EQ(r.controller.HistoryColumnCount(), 10);
    r.Format(false);
    std::string damaged = Record0100;
    // Changing the last digit spoils the checksum and no other field. The row is still decoded and
    // shown, with the failure noted in its own column.
    damaged.back() = '5';
    r.controller.PostHistoryRow("0100", damaged);
    EXPECT_EQ(r.Rows(), (Texts{Row({"0100", "По времени", "16.06.2014 02:59:59", "5545.1234",
                                    "3737", "18.5", "ON", "OFF", "НЕТ", damaged})}));
}

// Speeds are kept in knots to a thousandth: shown in km/h to one decimal.
TEST(HistoryRows, SpeedsShowOneDecimal) {
    // The digits are a signed 32-bit number: FFFFFC18 is -1000, or -1 knot, or -1.852 km/h.
    // 0000001B is 27, or 0.050004 km/h, which rounds up to 0.1. FFFFFFFF comes to -0.001852 and
    // must not show as -0.0.
    const std::pair<const char*, const char*> cases[] = {
        {"00002710", "18.5"},  // 10 knots
        {"0000A8BD", "80.0"},  // 43.197 knots, 80.000844 km/h
        {"FFFFFC18", "-1.9"},  // -1 knot
        {"0000001B", "0.1"},  {"FFFFFFFF", "0.0"}, {"00000000", "0.0"},
    };
    for (auto [speed, shown] : cases) {
        bool blank = false;
        // The speed takes the eight digits from position 28; the rest of the record stays as it
        // was.
        const std::string record = Record0100.substr(0, 28) + speed + Record0100.substr(36);
        const auto cells = HistoryRowItems("0100", record, {}, blank);
        ASSERT_FALSE(blank) << speed;
        // The items leave out the caption, so the speed is at 4 here and at 5 in a full row.
        EXPECT_EQ(cells[4], shown) << speed;
    }
}

TEST(HistoryRows, EmptyAndUndecodableRecordsGiveBlankRowsAndLeaveTheCache) {
    for (int build : {23, 82}) {
        TRows r(build);
        // Caption, blanks and raw record make up the full width: 1 + 12 + 1 = 14, or 1 + 8 + 1 =
        // 10.
        const std::size_t blanks = build > 23 ? 12 : 8;
        TDevTarvik& dev = r.controller.Device();
        dev.AppendCached("0005>" + Empty);
        dev.AppendCached("0006>0123");
        dev.AppendCached("0100>" + Record0100);
        r.controller.PostHistoryRow("0005", Empty);
        r.controller.PostHistoryRow("0006", "0123");
        Texts empty{"0005"}, broken{"0006"};
        for (std::size_t i = 0; i < blanks; ++i) {
            empty.push_back(" ");
            broken.push_back(" ");
        }
        empty.push_back(Empty);
        broken.push_back("0123");
        EXPECT_EQ(r.Rows(), (Texts{Row(empty), Row(broken)}));
        // Posting a blank row drops its record from the cache, so the slot is asked for again next
        // time. The good record was not posted and stays.
        EXPECT_FALSE(r.Cached(5));
        EXPECT_FALSE(r.Cached(6));
        EXPECT_TRUE(r.Cached(0x100));
    }
}

TEST(HistoryRows, AnUndecodableDateShowsTheZeroDateInLocalTime) {
    TRows r(82);
    std::string noDate = Record0100;
    noDate.replace(16, 6, "000000");  // day 0
    r.controller.PostHistoryRow("0100", noDate);
    const Texts rows = r.Rows();
    ASSERT_EQ(rows.size(), 1u);
    // The zero date is midnight UTC, which becomes 03:00:00 here. A bad date does not blank the
    // row: the coordinates are still decoded.
    EXPECT_NE(rows[0].find("|30.12.1899 03:00:00|5545.1234|"), std::string::npos) << rows[0];
}

TEST(HistoryRows, APageIsPostedNewestFirstAndRemembered) {
    TRows r(82);
    // Records are handed over oldest first, and the addresses of the first and last are
    // remembered, blank rows included.
    r.controller.PostHistoryRows({"00FE>" + Empty, "00FF>" + Empty, "0100>" + Record0100});
    EXPECT_EQ(r.controller.FirstShownRecord, 0xFE);
    EXPECT_EQ(r.controller.LastShownRecord, 0x100);
    const Texts rows = r.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 25), "row formHistory.lv1 0100|");
    EXPECT_EQ(rows[2].substr(0, 25), "row formHistory.lv1 00FE|");
    r.controller.PostHistoryRows({});
    EXPECT_EQ(r.controller.FirstShownRecord, 0xFE);  // nothing shown, nothing forgotten
}

TEST(HistoryRows, DateTextDropsTheTimeAtMidnight) {
    // No controller is needed here, so the time zone is set and removed by hand.
    setenv("TZ", "UTC-3", 1);
    // 15.06.2014 21:00:00 UTC is midnight local time.
    EXPECT_EQ(HistoryDateText(1402866000, 1402866000), "16.06.2014");
    EXPECT_EQ(HistoryDateText(1402866001, 1402866000), "16.06.2014 00:00:01");
    unsetenv("TZ");
    EXPECT_EQ(HistoryColumnTitles(14).size(), 14u);
    EXPECT_EQ(HistoryColumnTitles(10).back(), "Запись");
    // Titles are counted with the caption as 0, like the cells of a row: cell 8 of the wide row
    // above holds the -1 m.
    EXPECT_EQ(HistoryColumnTitles(14)[8], "Высота над уровнем моря (м)");
}
