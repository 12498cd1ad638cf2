// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded sessions read back (the window's saved log, a transcript), the files refused with
// the line that does not read, and the unit a replay makes of them, loose and strict.
#include "sim/Replay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "sim/Unit.h"
#include "tests/support/TempFolder.h"

namespace {

using t3sim::Recording;
using t3sim::RecordingError;
using t3sim::Replay;
using t3sim::Unit;
using t3sim::UnitConfig;

// A log as the window saves it: the memo's lines, the answers' CR LF as line breaks.
const char* const kLog =
    "21.12.2026 10:00:00 ClrRTS\n"
    "21.12.2026 10:00:06 #Modem<-: CABLE CONNECT\n"
    "21.12.2026 10:00:06 @Modem->: CABLE>ON\n"
    "OK\n"
    "21.12.2026 10:00:06 #Modem<-: +v\n"
    "21.12.2026 10:00:06 @Modem->: v>REV 07.600.061\n"
    "OK\n"
    "21.12.2026 10:00:07 #Modem<-: +object\n"
    "21.12.2026 10:00:11 @Modem->: \n"
    "21.12.2026 10:00:11 #Modem<-: +object\n"
    "21.12.2026 10:00:13 @Modem->: object>0050\n"
    "OK\n"
    "21.12.2026 10:00:13 #Modem<-: +latit00E7\n"
    "21.12.2026 10:00:13 @Modem->: OK\n"
    "21.12.2026 10:00:13 #Modem<-: +timefix\n"
    "21.12.2026 10:00:13 @Modem->: timefix>5\n"
    "OK\n"
    "21.12.2026 10:00:14 #Modem<-: +newcmd\n"
    "21.12.2026 10:00:14 @Modem->: newcmd>42\n"
    "OK\n"
    "21.12.2026 10:00:14 #Modem<-: +point\n"
    "21.12.2026 10:00:14 @Modem->: object>0050\n"
    "OK\n"
    "21.12.2026 10:00:14 @Modem->: point>0002\n"
    "OK\n"
    "21.12.2026 10:00:14 #Modem<-: +read00000001\n"
    "21.12.2026 10:00:15 @Modem->: "
    "0000>0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F2021222324\n"
    "0001>FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\n"
    "OK\n"
    "21.12.2026 10:00:15 Чтение настроек завершено\n"
    "21.12.2026 10:00:16 #Modem<-: GPSACCESS_ON\n"
    "21.12.2026 10:00:16 @Modem->: OK\n"
    "21.12.2026 10:00:16 #Modem<-: A0 A2 00 02 90 00 00 90 B0 B3 \n"
    "21.12.2026 10:00:19 @Modem->: A0 A2 00 02 0B 90 00 9B B0 B3 \n"
    "21.12.2026 10:00:19 #Modem<-: GPSACCESS_OFF\n"
    "21.12.2026 10:00:19 @Modem->: OK\n";

// A failed parse is recorded with the refusal's own text, yet the function still returns, so the
// caller goes on with whatever ParseRecording left in r. The tests that index into exchanges
// assert the count first for that reason.
Recording Parse(const std::string& text) {
    Recording r;
    RecordingError e;
    EXPECT_TRUE(t3sim::ParseRecording(text, r, e)) << e.Text();
    return r;
}

// A log turned into a unit that can be questioned: the text is parsed, the recording goes into a
// Replay, and that Replay first shapes the unit's configuration and then fills the finished unit.
// With the default settings the replay is loose; the strict test passes its own.
struct TReplayedUnit {
    explicit TReplayedUnit(const std::string& log, t3sim::ReplaySettings settings = {})
        : replay(Parse(log), settings) {
        // The order matters: Configure has to change the configuration before the Unit is built
        // from it, and Seed needs a unit that already exists.
        UnitConfig config;
        replay.Configure(config);
        unit = std::make_unique<Unit>(config);
        std::string error;
        EXPECT_TRUE(replay.Seed(*unit, error)) << error;
    }
    // The answer's text, or "(none)" for silence.
    std::string Ask(const std::string& line) {
        // Cleared for each line, so that an empty note after Ask means this very line drew no
        // remark, not that an earlier one was left standing.
        note.clear();
        const auto a = replay.HandleLine(*unit, line, note);
        lastDelayMs = a ? a->delayMs : -1;
        return a ? a->text : "(none)";
    }
    Replay replay;
    std::unique_ptr<Unit> unit;
    std::string note;
    // Milliseconds the last answer is to be held back; -1 stands for silence, or for nothing asked
    // yet.
    int lastDelayMs = -1;
};

}  // namespace

TEST(Recording, TheWindowsLogBecomesItsExchanges) {
    const Recording r = Parse(kLog);
    ASSERT_EQ(r.kind, Recording::Kind::WindowLog);
    // One exchange for each "#Modem<-" line, twelve in all. The ClrRTS line and the closing
    // message in Russian carry no command and add none.
    ASSERT_EQ(r.exchanges.size(), 12u);
    const auto& connect = r.exchanges[0];
    EXPECT_EQ(connect.line, 2);
    EXPECT_EQ(connect.request, "CABLE CONNECT");
    EXPECT_EQ(connect.answer, "CABLE>ON\r\nOK") << "the memo's line breaks are the CR LF";
    EXPECT_EQ(r.exchanges[2].answer, "") << "an attempt that got nothing";
    // Sent at 10:00:11 and answered at 10:00:13; the stamps hold whole seconds, the fields
    // microseconds, so the difference is 2000000.
    EXPECT_EQ(r.exchanges[3].answerUs - r.exchanges[3].sentUs, 2000000);
    // Two answers follow this command in the log, "object>0050" and then "point>0002". The one
    // that names the command's own parameter has to be picked, not the first to arrive.
    EXPECT_EQ(r.exchanges[7].request, "+point");
    EXPECT_EQ(r.exchanges[7].answer, "point>0002\r\nOK")
        << "a late reply logged first is not the line's own answer";
    // Between GPSACCESS_ON and GPSACCESS_OFF the traffic is marked as pass-through. The ON line
    // itself, exchange 9, is still the unit's, while the OFF line, exchange 11, already counts as
    // pass-through.
    const auto& poll = r.exchanges[10];
    EXPECT_TRUE(poll.binary);
    EXPECT_TRUE(poll.passThrough);
    // The hexadecimal pairs are compared as raw bytes. The length of 10 must be given because the
    // third byte is zero, and without it the string would end after A0 A2.
    EXPECT_EQ(poll.request, std::string("\xA0\xA2\x00\x02\x90\x00\x00\x90\xB0\xB3", 10));
    EXPECT_EQ(poll.answer, std::string("\xA0\xA2\x00\x02\x0B\x90\x00\x9B\xB0\xB3", 10));
    EXPECT_TRUE(r.exchanges[11].passThrough) << "GPSACCESS_OFF goes to the receiver";
    EXPECT_FALSE(r.exchanges[9].passThrough);

    // A log from a machine that writes CR LF reads the same.
    std::string crlf;
    for (const char* p = kLog; *p; ++p)
        crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    EXPECT_EQ(Parse(crlf).exchanges.size(), 12u);
}

TEST(Recording, ADamagedOrForeignFileIsRefusedWithItsLine) {
    const std::string a = "21.12.2026 10:00:00 #Modem<-: +v\n";
    const std::string b = "21.12.2026 10:00:00 @Modem->: v>REV 07.600.082\nOK\n";
    struct Case {
        const char* what;
        std::string text;
        // Counted from 1; 0 means that the file as a whole is at fault, and then no line number or
        // quoted line is looked for in the message.
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", 0, "empty"},
        {"a settings file", "[formCommon]\netObjNum=50\n", 1, "no time stamp"},
        {"a NUL byte", a + b + std::string("a\0b\n", 4), 4, "NUL"},
        {"month 13", a + b + "21.13.2026 10:00:01 #Modem<-: +object\n", 4, "no date and time"},
        {"a broken stamp", a + b + "2l.12.2026 10:00:01 #Modem<-: +object\n", 4,
         "without its time stamp"},
        {"an answer first", b + a, 1, "without a command"},
        {"a frame answered with text",
         "21.12.2026 10:00:00 #Modem<-: A0 A2 00 02 90 00 00 90 B0 B3 \n"
         "21.12.2026 10:00:03 @Modem->: A0 A2 0\n",
         2, "not hexadecimal pairs"},
        {"messages only", "21.12.2026 10:00:00 Чтение настроек завершено\n", 0, "no exchange"},
        {"modem lines only",
         "21.12.2026 10:00:00 #Modem<-: ATZ\n21.12.2026 10:00:00 @Modem->: OK\n", 0,
         "no exchange with the unit"},
        {"a broken transcript", "# t3sim transcript\nR 10 2B\nR 11 XY\n", 3,
         "not a line of a t3sim transcript"},
        {"a time stamp no clock holds", "# t3sim transcript\nE 1999999999999999999999 connected\n",
         2, "not a line of a t3sim transcript"},
    };
    const TTempFolder folder("t3sim-replay");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    const std::string path = dir + "/log.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so the file is flushed and closed at the semicolon, before
        // LoadReplay opens it. Truncation clears the previous case, and binary mode writes the
        // bytes as they are.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        RecordingError why;
        EXPECT_EQ(t3sim::LoadReplay(path, {}, why), nullptr);
        const std::string error = why.Text();
        EXPECT_EQ(why.line, c.line);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (c.line > 0) {
            EXPECT_NE(error.find("line " + std::to_string(c.line) + ":"), std::string::npos)
                << error;
            const std::string lineText = [&] {
                size_t start = 0;
                for (int i = 1; i < c.line; ++i)
                    start = c.text.find('\n', start) + 1;
                return c.text.substr(start, c.text.find('\n', start) - start);
            }();
            // The quoted line is not compared when it holds a NUL; that case is checked by its
            // line number and reason alone.
            if (lineText.find('\0') == std::string::npos) {
                EXPECT_NE(error.find("'" + lineText + "'"), std::string::npos) << error;
            }
        }
    }
    std::remove(path.c_str());
}

TEST(Replay, TheUnitAnswersWhatTheLogHeldAndTheStandInsDefaultBeyond) {
    TReplayedUnit r(kLog);
    EXPECT_FALSE(r.replay.Modem());
    EXPECT_EQ(r.Ask("+v"), "(none)") << "on the cable nothing before CABLE CONNECT";
    // The recorded answer stops at OK, while this one ends in CR LF: here the unit composes the
    // answer from its seeded state. The answers below without that ending are the recorded text
    // itself.
    EXPECT_EQ(r.Ask("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_EQ(r.Ask("+v"), "v>REV 07.600.061\r\nOK\r\n");
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(r.Ask("+object"), "object>0050\r\nOK\r\n");
    // The log holds no read of latit, just the write "+latit00E7" answered with OK, and that is
    // enough to seed the value.
    EXPECT_EQ(r.Ask("+latit"), "latit>00E7\r\nOK\r\n") << "a write the unit took is its value";
    EXPECT_EQ(r.Ask("+timefix"), "timefix>5\r\nOK") << "a value the store cannot hold";
    EXPECT_EQ(r.Ask("+newcmd"), "newcmd>42\r\nOK") << "a command the stand-in does not know";
    EXPECT_EQ(r.Ask("+point"), "point>0002\r\nOK\r\n");
    // The log asked for records 0 and 1 in one command, "+read00000001". Asking for record 0 alone
    // matches no recorded line, so the answer shows that the records themselves were put into the
    // unit's history.
    EXPECT_EQ(r.Ask("+read00000000"),
              "0000>0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F2021222324\r\nOK\r\n");
    EXPECT_EQ(r.note, "");

    EXPECT_EQ(r.Ask("+GAPN"), "GAPN>internet\r\nOK\r\n");
    EXPECT_EQ(r.note, "not in the recording, the stand-in's answer: +GAPN");
    // Record 2 lies beyond the two in the log. It reads as 54 times F, which is 27 bytes of FF,
    // and the note says that the recording did not supply it.
    EXPECT_EQ(r.Ask("+read00020002"), "0002>" + std::string(54, 'F') + "\r\nOK\r\n");
    EXPECT_NE(r.note, "");
    EXPECT_EQ(r.Ask("+other"), "ERROR\r\n");
    EXPECT_NE(r.note, "");

    // It is a unit: what is written is read back.
    EXPECT_EQ(r.Ask("+object0077"), "OK\r\n");
    EXPECT_EQ(r.Ask("+object"), "object>0077\r\nOK\r\n");
    EXPECT_EQ(r.note, "");
}

TEST(Replay, StrictAnswersOnlyWhatTheLogHeldInTurnAndAtItsPace) {
    // The settings are strict mode and a time factor of 0.5 applied to the recorded delays.
    TReplayedUnit r(kLog, {true, 0.5});
    EXPECT_EQ(r.Ask("CABLE CONNECT"), "CABLE>ON\r\nOK");
    // The log has "+v" between CABLE CONNECT and this command, and it is not asked here. Each
    // command therefore keeps its own place in the recording: "+object" gives its first answer,
    // then its second, then repeats the second.
    EXPECT_EQ(r.Ask("+object"), "(none)") << "the first attempt got nothing";
    EXPECT_EQ(r.Ask("+object"), "object>0050\r\nOK");
    EXPECT_EQ(r.lastDelayMs, 1000) << "2 s in the log, at half the time";
    EXPECT_EQ(r.Ask("+object"), "object>0050\r\nOK") << "the last answer again";
    EXPECT_EQ(r.Ask("+GAPN"), "(none)");
    EXPECT_EQ(r.note, "not in the recording, no answer: +GAPN");
    EXPECT_EQ(r.Ask("+point"), "point>0002\r\nOK");

    // The receiver behind the pass-through answers its recorded frames.
    EXPECT_EQ(r.Ask("GPSACCESS_ON"), "OK");
    // The recorded answer to GPSACCESS_ON must also switch the unit itself over, or the frame
    // below would not be taken as receiver traffic.
    ASSERT_TRUE(r.unit->PassThrough());
    const std::string poll("\xA0\xA2\x00\x02\x90\x00\x00\x90\xB0\xB3", 10);
    std::string got;
    // The frame goes in one byte at a time, as from a serial line, first to the unit and then to
    // the replay. Since every answer is added to got, the comparison also fails if the frame is
    // answered early in part or more than once.
    for (char c : poll) {
        std::string answer;
        int delay = 0;
        r.unit->FeedPassThrough(reinterpret_cast<const uint8_t*>(&c), 1, answer);
        r.replay.PassThroughByte(static_cast<uint8_t>(c), answer, delay);
        got += answer;
    }
    EXPECT_EQ(got, std::string("\xA0\xA2\x00\x02\x0B\x90\x00\x9B\xB0\xB3", 10));
}

TEST(Replay, ALogDialledThroughAModemReplaysBehindOne) {
    // The modem's answers begin with the echo of the command, as command mode sends it. The ATZ
    // and ATD lines are what mark the recording as a dialled one and give the number.
    const std::string log =
        "21.12.2026 10:00:00 #Modem<-: ATZ\n"
        "21.12.2026 10:00:00 @Modem->: ATZ\n"
        "OK\n"
        "21.12.2026 10:00:01 #Modem<-: ATD +79001234567\n"
        "21.12.2026 10:00:03 @Modem->: ATD +79001234567\n"
        "CONNECT 9600\n"
        "21.12.2026 10:00:03 #Modem<-: +v\n"
        "21.12.2026 10:00:03 @Modem->: v>REV 07.600.082\n"
        "OK\n";
    TReplayedUnit r(log);
    EXPECT_TRUE(r.replay.Modem());
    EXPECT_EQ(r.replay.DialledNumber(), "+79001234567");
    EXPECT_EQ(r.Ask("+v"), "v>REV 07.600.082\r\nOK\r\n") << "no cable session behind a modem";
}
