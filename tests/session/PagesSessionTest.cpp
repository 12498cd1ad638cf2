// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Page commands posted to a running worker thread: read all and write all
// over every page in window order, and a call lost in the middle of a page
// read, which ends the session and hangs the modem up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SessionFixture.h"
#include "sim/Unit.h"
#include "tests/support/TempFolder.h"

namespace {

using Lines = std::vector<std::string>;

bool Running(TSession& s) {
    return s.DrainUntil([&] {
        const auto calls = s.bridge.Calls();
        return !calls.empty() && calls.back() == "OfferUpdate";
    });
}

long Find(const Lines& lines, const std::string& line, long from = 0) {
    const auto it = std::find(lines.begin() + from, lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

bool Messaged(TSession& s, const std::string& text) {
    return std::find(s.shown.messages.begin(), s.shown.messages.end(), text) !=
           s.shown.messages.end();
}

}  // namespace

TEST(PageCommands, ReadAllAndWriteAllVisitThePagesInWindowOrder) {
    TSessionSetup setup;
    setup.sim.history = 64;
    setup.sim.latencyMs = 2;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    const long start = static_cast<long>(s.Lines().size());

    s.thread->PostCommand(cmdReadAll);
    ASSERT_TRUE(s.DrainUntil([&] { return Messaged(s, "Чтение настроек завершено"); }));
    Lines lines = s.Lines();
    // The first line of each page's reader, in window order.
    long at = start;
    for (const char* first : {"+object", "+gprsena", "+gprsena", "+MFLAG", "+point", "+enaing"}) {
        const long found = Find(lines, first, at);
        EXPECT_GT(found, at - 1) << first;
        at = found + 1;
    }
    EXPECT_TRUE(s.shown.HasControl("formHistory/=Show"));
    EXPECT_TRUE(s.shown.HasControl("formGPS/=Show"));

    // The numbers every writer converts, as a window would copy them.
    TPageSnapshot v;
    auto text = [&](const char* page, const char* control, const char* value) {
        v.Edit(page, control).Text = value;
    };
    for (const char* c : {"etObjNum", "etLat", "etLon", "etPI"})
        text("formCommon", c, "0");
    text("formGPRS", "etPort", "3055");
    for (const char* c : {"etPeriodgsmS", "etPeriodgsmH", "etPeriodgpsS", "etPeriodgpsH"})
        text("formEvents", c, "00");
    text("formEvents", "etPeriodgsmM", "10");
    text("formEvents", "etPeriodgpsM", "10");
    text("formEvents", "meGPRSTime", "0002");
    v.Edit("formEvents", "RadioButton1").Checked = true;
    v.Edit("formPhones", "rbDispOff").Checked = true;
    s.controller->SetSnapshot(v);

    const long written = static_cast<long>(lines.size());
    s.thread->PostCommand(cmdWriteAll);
    ASSERT_TRUE(s.DrainUntil([&] { return Messaged(s, "Запись настроек завершена"); }));
    lines = s.Lines();
    at = written;
    for (const char* first : {"+object0000", "+gprsenaFF", "+zact00", "+enaingFF"}) {
        const long found = Find(lines, first, at);
        EXPECT_GT(found, at - 1) << first;
        at = found + 1;
    }
    // Flags and history have no writer.
    EXPECT_EQ(Find(lines, "+MFLAG", written), -1);
    EXPECT_EQ(Find(lines, "+point", written), -1);
    EXPECT_FALSE(s.thread->Finished());
}

TEST(PageCommands, ACallLostDuringAPageReadEndsTheSessionAndHangsUp) {
    TSessionSetup setup;
    setup.sim.modem = true;
    setup.sim.dialDelayMs = 200;
    setup.sim.latencyMs = 2;
    setup.phone = "+79001234567";
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    ASSERT_TRUE(s.sim.AddFault("drop@cmd:latit"));

    s.controller->SetCurrentPage("formCommon");
    s.thread->PostCommand(cmdReadPage);
    ASSERT_TRUE(s.DrainUntil([&] { return s.thread->Finished(); }));
    s.Drain();
    EXPECT_TRUE(s.thread->LineFailure());
    EXPECT_TRUE(s.shown.Logged("NO CARRIER"));
    EXPECT_TRUE(s.shown.disconnectPressed);
    // The busy marks are cleared again.
    EXPECT_EQ(s.shown.controls.back(), "formMain/tbtnDisconnect=CLICK");
    EXPECT_TRUE(s.shown.HasControl("formMain/tbtnRead=true"));

    const Lines lines = s.Lines();
    const long latit = Find(lines, "+latit");
    ASSERT_GE(latit, 0);
    EXPECT_EQ(Find(lines, "+longit", latit), -1);  // the page read ended there
    const long ath = std::max(Find(lines, "ATH", latit), Find(lines, "+++ATH", latit));
    EXPECT_GT(ath, latit);
    EXPECT_GT(Find(lines, "ATZ", ath), ath);
}

TEST(PageCommands, StoppedInsideTheGpsPassThroughItIsClosedBeforeTheCable) {
    TSessionSetup setup;
    setup.sim.latencyMs = 2;
    TSession s(setup);
    ASSERT_TRUE(s.ConnectAndWait());
    ASSERT_TRUE(Running(s));
    const TTempFolder folder("t3session-gps");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    const std::string file = dir + "/almanac.txt";
    const std::string old = "an earlier save\r\n";
    { std::ofstream(file, std::ios::binary) << old; }

    TPageSnapshot v;
    v.Edit("formGPS", "etSave").Text = file;
    s.controller->SetSnapshot(v);
    s.thread->PostCommand(cmdReadAlmanac);
    // Stopped (Ctrl+C, Disconnect) while the receiver is being read.
    auto inPassThrough = [&] {
        bool on = false;
        s.sim.WithUnit([&](t3sim::Unit& u) { on = u.PassThrough(); });
        return on;
    };
    ASSERT_TRUE(s.DrainUntil(inPassThrough));
    s.Close();

    // Inside the pass-through the unit takes no lines: what it received.
    std::string wire;
    for (const auto& e : s.sim.TranscriptEntries())
        if (e.kind == 'R')
            wire += e.bytes;
    const auto off = wire.rfind("GPSACCESS_OFF\r\n");
    ASSERT_NE(off, std::string::npos) << wire;
    EXPECT_EQ(wire.substr(off), "GPSACCESS_OFF\r\nCABLE DISCONNECT\r\n");
    EXPECT_EQ(s.Lines().back(), "CABLE DISCONNECT");
    EXPECT_FALSE(inPassThrough());
    EXPECT_FALSE(s.sim.CableSession());  // the unit took the cable's end as such
    std::ifstream in(file, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), old);
}
