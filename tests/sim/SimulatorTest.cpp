// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in over its pseudo-terminal, driven by a plain termios client.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "sim/Simulator.h"
#include "tests/sim/PtyClient.h"
#include "tests/sim/SimTestKit.h"
#include "tests/support/TempFolder.h"

namespace {

using t3sim::Options;
using t3sim::Simulator;

// Quick timings with the modem in front of the unit: a program has to dial before it reaches the
// unit.
Options Modem() {
    Options o = Fast();
    o.modem = true;
    return o;
}

// Starts the stand-in and opens the cable session.
struct CableFixture {
    explicit CableFixture(Options o = Fast()) : sim(std::move(o)) {
        std::string error;
        started = sim.Start(&error);
        EXPECT_TRUE(started) << error;
        client = std::make_unique<PtyClient>(sim.DevicePath());
        EXPECT_EQ(client->Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    }
    Simulator sim;
    bool started = false;
    std::unique_ptr<PtyClient> client;
};

// Looks for ASCII letters alone; digits, signs and bytes above 127 do not count. The garbage fault
// is checked with it, since a real answer such as "v>REV" or "OK" has letters.
bool HasLetter(const std::string& s) {
    for (unsigned char ch : s)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            return true;
    return false;
}

TEST(Cable, UnitAnswersOnlyInsideACableSession) {
    Simulator sim(Fast());
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    ASSERT_TRUE(c.IsOpen());
    c.Send("+v\r\n");
    // Silence can only be shown by waiting. 200 ms is long against the 5 ms latency set by Fast,
    // so an answer would have turned up by then.
    EXPECT_EQ(c.ReadFor(200), "");
    EXPECT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
    EXPECT_TRUE(sim.CableSession());
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+object0050"), "OK\r\n");
    EXPECT_EQ(c.Exchange("+object"), "object>0050\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+nosuch"), "ERROR\r\n");
    EXPECT_EQ(*sim.Param("object"), "0050");
    EXPECT_EQ(c.Exchange("CABLE DISCONNECT"), "CABLE>OFF\r\nOK\r\n");
    c.Send("+v\r\n");
    EXPECT_EQ(c.ReadFor(200), "");
}

TEST(Cable, ServesEveryNewConnectionAndDropsStaleAnswers) {
    Simulator sim(Fast());
    ASSERT_TRUE(sim.Start());
    {
        PtyClient c(sim.DevicePath());
        EXPECT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
        EXPECT_EQ(c.Exchange("+latit0100"), "OK\r\n");
        c.Send("+v\r\n");  // gone before its answer is read
    }
    // Each round's client is destroyed at the end of the loop body, so before round 0 there has
    // been one disconnect, before round 1 two, and so on. Opening the next client too early could
    // let two programs run into one connection.
    for (int round = 0; round < 3; ++round) {
        // The next program comes once the stand-in has seen the last one go.
        ASSERT_TRUE(WaitUntil([&] { return Disconnects(sim) == round + 1; })) << round;
        PtyClient c(sim.DevicePath());
        ASSERT_TRUE(c.IsOpen());
        EXPECT_EQ(c.ReadFor(100), "") << "round " << round;
        c.Send("+latit\r\n");  // a new connection has no cable session
        EXPECT_EQ(c.ReadFor(150), "") << "round " << round;
        EXPECT_EQ(c.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n");
        // The cable session ends with its connection, but the value written by the first client
        // belongs to the unit and is still there for the later ones.
        EXPECT_EQ(c.Exchange("+latit"), "latit>0100\r\nOK\r\n");
    }
    // The client in the block above and one for each of the three rounds.
    EXPECT_EQ(sim.Connections(), 4);
}

TEST(Cable, EchoOptionEchoesEveryByte) {
    Options o = Fast();
    o.echo = true;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    // Exact comparison: the echo includes the line's CR LF and comes ahead of the whole answer.
    EXPECT_EQ(c.Exchange("CABLE CONNECT"), "CABLE CONNECT\r\nCABLE>ON\r\nOK\r\n");
    EXPECT_EQ(c.Exchange("+v"), "+v\r\nv>REV 07.600.082\r\nOK\r\n");
}

TEST(Cable, PresetsAndBuildReachTheWire) {
    Options o = Fast();
    // The build is printed with three digits, so 58 shows up on the wire as 058.
    o.build = 58;
    o.presets = {{"flagact", "0004"}, {"MFLAG", "1005"}};
    CableFixture f(o);
    EXPECT_EQ(f.client->Exchange("+v"), "v>REV 07.600.058\r\nOK\r\n");
    EXPECT_EQ(f.client->Exchange("+MFLAG"), "MFLAG>1005\r\nOK\r\n");
    EXPECT_NE(f.client->Exchange("+PGPS").find("PGPS>"), std::string::npos);
    EXPECT_EQ(f.client->Exchange("+imei"), "ERROR\r\n");  // build 58 has no "imei"
    EXPECT_EQ(f.sim.PgpsCount(), 1);

    // A preset the unit does not accept, here 0009 for flagact where 0004 passed, stops the start,
    // and the message has to name the parameter.
    Options bad = Fast();
    bad.presets = {{"flagact", "0009"}};
    Simulator sim(bad);
    std::string error;
    EXPECT_FALSE(sim.Start(&error));
    EXPECT_NE(error.find("flagact"), std::string::npos);
}

TEST(Modem, HandshakeDataCallEscapeAndHangUp) {
    Simulator sim(Modem());
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    std::string got = c.Exchange("ATZ");
    // rfind with position 0 looks at the start of the string alone, so 0 means that the answer
    // begins with the echo.
    EXPECT_EQ(got.rfind("ATZ\r", 0), 0u) << got;  // command mode echoes
    EXPECT_NE(got.find("\r\nOK\r\n"), std::string::npos);
    EXPECT_NE(c.Exchange("AT").find("\r\nOK\r\n"), std::string::npos);
    EXPECT_NE(c.Exchange("AT+CREG?").find("\r\n+CREG: 0,1\r\n\r\nOK\r\n"), std::string::npos);
    c.ReadFor(30);  // the echo of the LF
    Dial(c);
    // Dial has returned after CONNECT, and the modem state must agree: the number without the
    // blank after ATD, and the bearer as the text given to AT+CBST.
    EXPECT_TRUE(sim.Modem().dataMode);
    EXPECT_EQ(sim.Modem().lastNumber, "5551234");
    EXPECT_EQ(sim.Modem().bearer, "7,0,1");
    // In data mode the unit answers without a cable session and nothing is echoed.
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    // The escape is sent without a line end and is not echoed. It takes the modem back to command
    // mode but keeps the call, which is why dataMode is false while offHook stays true until ATH.
    c.Send("+++");
    EXPECT_EQ(c.ReadUntil("OK\r\n"), "\r\nOK\r\n");
    EXPECT_FALSE(sim.Modem().dataMode);
    EXPECT_TRUE(sim.Modem().offHook);
    c.Send("+v\r\n");  // now the modem's: echoed, not answered
    EXPECT_EQ(c.ReadFor(150), "+v\r\n");
    EXPECT_NE(c.Exchange("ATH").find("\r\nOK\r\n"), std::string::npos);
    EXPECT_FALSE(sim.Modem().offHook);
}

TEST(Modem, RegistrationStatesAndDialOutcomes) {
    // Registration comes before the dial outcome: searching and denied end in NO CARRIER although
    // the outcome asked for is Connect. The home, roaming and report-mode rows let the outcome
    // through.
    const struct {
        t3sim::Registration registration;
        t3sim::DialOutcome dial;
        const char* creg;
        const char* result;
    } cases[] = {
        {t3sim::Registration::Home, t3sim::DialOutcome::Connect, "+CREG: 0,1", "CONNECT 9600"},
        {t3sim::Registration::Roaming, t3sim::DialOutcome::Connect, "+CREG: 0,5", "CONNECT 9600"},
        {t3sim::Registration::ReportMode, t3sim::DialOutcome::Connect, "+CREG: 1,1",
         "CONNECT 9600"},
        {t3sim::Registration::Searching, t3sim::DialOutcome::Connect, "+CREG: 0,2", "NO CARRIER"},
        {t3sim::Registration::Denied, t3sim::DialOutcome::Connect, "+CREG: 0,3", "NO CARRIER"},
        {t3sim::Registration::Home, t3sim::DialOutcome::Busy, "+CREG: 0,1", "BUSY"},
        {t3sim::Registration::Home, t3sim::DialOutcome::NoAnswer, "+CREG: 0,1", "NO ANSWER"},
        {t3sim::Registration::Home, t3sim::DialOutcome::NoCarrier, "+CREG: 0,1", "NO CARRIER"},
    };
    for (const auto& k : cases) {
        Options o = Modem();
        o.registration = k.registration;
        o.dial = k.dial;
        Simulator sim(o);
        ASSERT_TRUE(sim.Start());
        PtyClient c(sim.DevicePath());
        EXPECT_NE(c.Exchange("AT+CREG?").find(k.creg), std::string::npos) << k.creg;
        // Drains what trails the answer, such as the echoed LF, so that it does not end up in
        // front of the next answer.
        c.ReadFor(30);
        // Without this bearer a call ends in NO CARRIER whatever the outcome set, which would hide
        // BUSY and NO ANSWER.
        EXPECT_NE(c.Exchange("AT+CBST=7,0,1").find("OK"), std::string::npos);
        c.ReadFor(30);
        c.Send("ATD 1\r\n");
        const std::string got = c.ReadUntil(std::string(k.result) + "\r\n");
        // The leading CR LF makes sure that the result stands on a line of its own.
        EXPECT_NE(got.find(std::string("\r\n") + k.result + "\r\n"), std::string::npos)
            << k.result << ": " << got;
        EXPECT_EQ(sim.Modem().dataMode, std::string(k.result) == "CONNECT 9600");
    }
}

TEST(Modem, ANumberOfThePoolEndsItsOwnWay) {
    Options o = Modem();
    // Outcomes for single numbers; they take precedence over the general one, which stays at its
    // default here and connects.
    o.dialTo = {{"5550002", t3sim::DialOutcome::Busy}, {"5550003", t3sim::DialOutcome::NoAnswer}};
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    EXPECT_NE(c.Exchange("AT+CBST=7,0,1").find("OK"), std::string::npos);
    c.ReadFor(30);
    // The first pair is spelled out so that the list has an element type to deduce; the second can
    // then be a plain braced pair.
    for (const auto& [number, result] : {std::pair{"5550002", "BUSY"}, {"5550003", "NO ANSWER"}}) {
        c.Send(std::string("ATD ") + number + "\r\n");
        EXPECT_NE(c.ReadUntil(std::string(result) + "\r\n").find(result), std::string::npos)
            << number;
        c.ReadFor(30);
    }
    c.Send("ATD 5550001\r\n");  // not listed: as --dial says
    EXPECT_NE(c.ReadUntil("CONNECT 9600\r\n").find("CONNECT 9600"), std::string::npos);
    // The dialled numbers are kept in order, including those whose calls failed.
    EXPECT_EQ(sim.Modem().numbers, (std::vector<std::string>{"5550002", "5550003", "5550001"}));
}

TEST(Modem, RegistersAfterSearchingAndNeedsTheDataBearer) {
    Options o = Modem();
    // Two queries are answered with 0,2 (searching) and the third with 0,1 (registered).
    o.registerAfter = 2;
    Simulator sim(o);
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    for (const char* expected : {"+CREG: 0,2", "+CREG: 0,2", "+CREG: 0,1"}) {
        EXPECT_NE(c.Exchange("AT+CREG?").find(expected), std::string::npos) << expected;
        c.ReadFor(20);
    }
    c.Send("ATD 1\r\n");  // bearer still the default
    EXPECT_NE(c.ReadUntil("NO CARRIER\r\n").find("NO CARRIER\r\n"), std::string::npos);
    c.ReadFor(20);
    Dial(c);
}

TEST(Modem, DroppedCallOnCueAndByFault) {
    Simulator sim(Modem());
    ASSERT_TRUE(sim.Start());
    PtyClient c(sim.DevicePath());
    Dial(c);
    // Tied to the command named object, so the "+v" in between is answered normally and does not
    // use the fault up.
    ASSERT_TRUE(sim.AddFault("drop@cmd:object"));
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    c.Send("+object\r\n");
    // The LF after the line already reaches the modem in command mode, which echoes it.
    EXPECT_EQ(c.ReadUntil("NO CARRIER\r\n"), "\n\r\nNO CARRIER\r\n");
    EXPECT_FALSE(sim.Modem().offHook);
    EXPECT_NE(c.Exchange("AT").find("\r\nOK\r\n"), std::string::npos);  // back in command mode
    c.ReadFor(20);

    Dial(c);
    c.Send("+obj");  // the call goes in the middle of a line
    // The drop has to come after all four bytes were read; any that arrived later would meet the
    // modem in command mode and be echoed. The size check comes first because size() - 4 would
    // wrap round on a shorter string.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string bytes = BytesReceived(sim);
        return bytes.size() >= 4 && bytes.compare(bytes.size() - 4, 4, "+obj") == 0;
    }));
    sim.DropCall();
    // No LF in front this time: the line was not finished, so nothing was left to be echoed in
    // command mode.
    EXPECT_EQ(c.ReadUntil("NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(sim.Modem().offHook);
    Dial(c);  // a new call starts with a fresh line
    // Had the "+obj" of the dropped call been kept, it would join this line and the unit would not
    // see a plain "+v".
    EXPECT_EQ(c.Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
}

TEST(Faults, EachKindOnTheCable) {
    {
        CableFixture f;
        // The command is swallowed whole: no answer and no write, so object keeps its initial
        // 0001. The fault serves once, and the next command is answered again.
        ASSERT_TRUE(f.sim.AddFault("silence@cmd:object"));
        f.client->Send("+object0077\r\n");
        EXPECT_EQ(f.client->ReadFor(200), "");
        EXPECT_EQ(*f.sim.Param("object"), "0001");                          // not carried out
        EXPECT_EQ(f.client->Exchange("+object"), "object>0001\r\nOK\r\n");  // used up
    }
    {
        CableFixture f;
        // One line passes and the next one fails. CABLE CONNECT was sent before the fault was
        // added and does not count, so "+v" is the line that passes. The failed write leaves the
        // value alone, and the repeat succeeds.
        ASSERT_TRUE(f.sim.AddFault("error@after:1"));
        EXPECT_EQ(f.client->Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
        EXPECT_EQ(f.client->Exchange("+object0077"), "ERROR\r\n");
        EXPECT_EQ(*f.sim.Param("object"), "0001");
        EXPECT_EQ(f.client->Exchange("+object0077"), "OK\r\n");
    }
    {
        CableFixture f;
        ASSERT_TRUE(f.sim.AddFault("garbage@cmd:v"));
        f.client->Send("+v\r\n");
        const std::string junk = f.client->ReadUntil("\r\n");
        // Fatal, because substr(size() - 2) on a shorter string would be out of range and throw.
        ASSERT_GE(junk.size(), 10u);
        EXPECT_EQ(junk.substr(junk.size() - 2), "\r\n");
        EXPECT_FALSE(HasLetter(junk)) << junk;
    }
    {
        CableFixture f;
        // 400 ms on top of normal handling: nothing within the first 150 ms, then the full and
        // correct answer within the longer limit.
        ASSERT_TRUE(f.sim.AddFault("slow:400@cmd:v"));
        f.client->Send("+v\r\n");
        EXPECT_EQ(f.client->ReadFor(150), "");
        EXPECT_EQ(f.client->ReadUntil("OK\r\n", 3000), "v>REV 07.600.082\r\nOK\r\n");
    }
    {
        CableFixture f;
        // The star keeps the fault in place: it hits the second "+imei" as well and stays until
        // ClearFaults, unlike the faults above that are used up after one command.
        ASSERT_TRUE(f.sim.AddFault("error@cmd:imei*"));
        EXPECT_EQ(f.client->Exchange("+imei"), "ERROR\r\n");
        EXPECT_EQ(f.client->Exchange("+imei"), "ERROR\r\n");
        f.sim.ClearFaults();
        EXPECT_EQ(f.client->Exchange("+imei"), "imei>356938035643809\r\nOK\r\n");
    }
}

TEST(Faults, AnswerCutShortWithAndWithoutTheLineLost) {
    // "+read00000009" answers 10 lines of 61 bytes and OK; 100 bytes go out.
    const std::string full = [] {
        CableFixture f([] {
            Options o = Fast();
            o.history = 10;
            return o;
        }());
        return f.client->Exchange("+read00000009");
    }();
    // A line is the record number and ">" (5), 54 hexadecimal digits and CR LF (2), 61 bytes in
    // all; ten of them and "OK" with CR LF make 614.
    ASSERT_EQ(full.size(), 10u * 61 + 4);
    {  // cut: the rest never comes, the line stays
        Options o = Fast();
        o.history = 10;
        CableFixture f(o);
        ASSERT_TRUE(f.sim.AddFault("cut:100@cmd:read"));
        f.client->Send("+read00000009\r\n");
        // 100 bytes are the first line of 61 and 39 of the second, so the cut falls inside a
        // record. The connection stays up, and the next command gets a clean answer without the
        // lost remainder.
        EXPECT_EQ(f.client->ReadFor(300), full.substr(0, 100));
        EXPECT_EQ(f.client->Exchange("+point"), "point>000A\r\nOK\r\n");
    }
    {  // drop on the cable: the bytes can still be read, then the line is gone
        Options o = Fast();
        o.history = 10;
        CableFixture f(o);
        ASSERT_TRUE(f.sim.AddFault("drop:100@cmd:read"));
        f.client->Send("+read00000009\r\n");
        // The bytes have to be collected before HungUp is checked, as the client must still get
        // what was sent before the line went.
        EXPECT_EQ(f.client->ReadUntil(full.substr(0, 100), 2000), full.substr(0, 100));
        EXPECT_TRUE(f.client->HungUp());
    }
    {  // drop through the modem: NO CARRIER right after them
        Options o = Modem();
        o.history = 10;
        Simulator sim(o);
        ASSERT_TRUE(sim.Start());
        PtyClient c(sim.DevicePath());
        Dial(c);
        ASSERT_TRUE(sim.AddFault("drop:100@cmd:read"));
        c.Send("+read00000009\r\n");
        // The call is dropped in the middle of a record, so the modem's message follows directly
        // on the 100th byte.
        EXPECT_EQ(c.ReadUntil("NO CARRIER\r\n"), full.substr(0, 100) + "\r\nNO CARRIER\r\n");
        EXPECT_FALSE(sim.Modem().offHook);
    }
}

TEST(History, UnitWritesARecordEveryNLinesItTakesAndItsTrackGoesOn) {
    Options o = Fast();
    o.history = 10;
    o.recordEvery = 3;
    CableFixture f(o);  // CABLE CONNECT is the first line
    EXPECT_EQ(f.client->Exchange("+point"), "point>000A\r\nOK\r\n");
    EXPECT_EQ(f.client->Exchange("+point"), "point>000A\r\nOK\r\n");  // written after line 3
    EXPECT_EQ(f.client->Exchange("+point"), "point>000B\r\nOK\r\n");
    for (int i = 0; i < 3; ++i)
        f.client->Exchange("+v");
    EXPECT_EQ(f.client->Exchange("+point"), "point>000C\r\nOK\r\n");
    // The new records carry on from the track: a checksum that holds and a
    // later time than the record before.
    const std::string answer = f.client->Exchange("+read0009000B");
    std::istringstream in(answer);
    std::string line;
    std::vector<std::string> records;
    // Keeps the lines with ">" after a four-digit number and takes the 54 digits behind it, which
    // drops the CR that getline leaves and skips the OK line.
    while (std::getline(in, line))
        if (line.size() > 5 && line[4] == '>')
            records.push_back(line.substr(5, 54));
    ASSERT_EQ(records.size(), 3u) << answer;
    // Turns the date round so that plain comparison orders the records: 211226 gives 26 * 10000 +
    // 12 * 100 + 21 = 261221, which is then moved up six digits to make room for HHMMSS.
    auto time = [](const std::string& r) {  // DDMMYY, HHMMSS as decimal integers
        const long date = std::stol(r.substr(16, 6), nullptr, 16);
        const long t = std::stol(r.substr(22, 6), nullptr, 16);
        return (date % 100 * 10000 + date / 100 % 100 * 100 + date / 10000) * 1000000 + t;
    };
    for (int i = 0; i < 3; ++i) {
        // The sum starts from the record's own number, then adds its 27 bytes; the low byte of the
        // total must be 0. A record stored under another number would therefore fail.
        unsigned sum = static_cast<unsigned>(9 + i);
        for (std::size_t k = 0; k < 54; k += 2)
            sum += static_cast<unsigned>(std::stoul(records[i].substr(k, 2), nullptr, 16));
        EXPECT_EQ(sum & 0xFF, 0u) << i;
        if (i > 0) {
            EXPECT_GT(time(records[i]), time(records[i - 1])) << i;
        }
    }
}

TEST(Faults, ClosedLineThenAFreshPty) {
    for (const char* kind : {"close", "drop"}) {  // a cable has no call: drop closes it too
        const TTempFolder folder("t3sim-test");
        ASSERT_TRUE(folder.Made());
        const std::string dir = folder.Path();
        Options o = Fast();
        o.linkPath = dir + "/unit";
        CableFixture f(o);
        // Printed on failure only; the test does not demand that the new path differ from it.
        const std::string before = f.sim.DevicePath();
        ASSERT_TRUE(f.sim.AddFault(std::string(kind) + "@cmd:object"));
        f.client->Send("+object\r\n");
        EXPECT_TRUE(f.client->HungUp()) << kind;
        // The old client is let go before the new one is opened through the link.
        f.client.reset();
        const std::string after = f.sim.DevicePath();
        ASSERT_FALSE(after.empty());
        // readlink does not end its result with a zero byte. The zeroed array and the size less
        // one make sure that there is one.
        char target[256] = {};
        ASSERT_GT(::readlink(o.linkPath.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), after);
        PtyClient again(o.linkPath);
        ASSERT_TRUE(again.IsOpen());
        EXPECT_EQ(again.Exchange("CABLE CONNECT"), "CABLE>ON\r\nOK\r\n")
            << kind << " " << before << " " << after;
        // The fault was used up by the first client, so the same command is now answered.
        EXPECT_EQ(again.Exchange("+object"), "object>0001\r\nOK\r\n");
        f.sim.Stop();
        EXPECT_NE(::access(o.linkPath.c_str(), F_OK), 0);  // the link goes with the stand-in
        ::rmdir(dir.c_str());
    }
}

TEST(Transcript, EveryByteWithItsOwnTimeAndEveryChunk) {
    const TTempFolder folder("t3sim-test");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    Options o = Fast();
    o.transcriptPath = dir + "/transcript.txt";
    {
        Simulator sim(o);
        ASSERT_TRUE(sim.Start());
        PtyClient c(sim.DevicePath());
        c.Send("CABLE ", 2);
        // A pause inside the line: its two halves must keep their own times.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.Send("CONNECT\r\n", 2);
        EXPECT_EQ(c.ReadUntil("OK\r\n"), "CABLE>ON\r\nOK\r\n");
        EXPECT_FALSE(sim.TranscriptEntries().empty());  // the line was read before the answer
    }
    struct stat st {};
    ASSERT_EQ(::stat(o.transcriptPath.c_str(), &st), 0);
    // Readable and writable by the owner alone, as the transcript holds everything that went over
    // the line.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::ifstream in(o.transcriptPath);
    std::string line, received, sent, events;
    std::vector<int64_t> stamps;
    int64_t lastReceived = 0, firstSent = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto e = t3sim::ParseTranscriptLine(line);
        ASSERT_TRUE(e) << line;
        // Parsing a line and formatting it again must give the same text, so neither step may lose
        // anything.
        EXPECT_EQ(t3sim::FormatTranscriptLine(*e), line);
        if (e->kind == 'R') {
            received += e->bytes;
            stamps.push_back(e->usec);
            lastReceived = e->usec;
        } else if (e->kind == 'S') {
            sent += e->bytes;
            if (firstSent < 0)
                firstSent = e->usec;
        } else {
            events += e->bytes + ";";
        }
    }
    EXPECT_EQ(received, "CABLE CONNECT\r\n");
    EXPECT_EQ(sent, "CABLE>ON\r\nOK\r\n");
    EXPECT_NE(events.find("opened /dev/pts/"), std::string::npos);
    EXPECT_NE(events.find("connected;"), std::string::npos);
    EXPECT_GE(firstSent, lastReceived);
    // The 13 characters of "CABLE CONNECT" and CR LF.
    ASSERT_EQ(stamps.size(), 15u);  // one entry a byte
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GE(stamps[i], stamps[i - 1]) << i;
    // Entry 5 is the blank and entry 6 the C of CONNECT. The pause was 100 ms; asking for half of
    // it leaves room for timing jitter, while a common stamp for the whole line would still fail.
    EXPECT_GE(stamps[6] - stamps[5], 50000);  // the pause after "CABLE " shows in the stamps
    ::unlink(o.transcriptPath.c_str());
    ::rmdir(dir.c_str());
}

TEST(Transcript, LineRatePacesTheAnswer) {
    Options o = Fast();
    o.lineRate = 9600;  // about 1 ms a byte
    CableFixture f(o);
    // Drops the entries of CABLE CONNECT and its answer, so that what remains belongs to "+v".
    f.sim.ClearTranscript();
    EXPECT_EQ(f.client->Exchange("+v"), "v>REV 07.600.082\r\nOK\r\n");
    std::vector<t3sim::TranscriptEntry> sent;
    for (const auto& e : f.sim.TranscriptEntries())
        if (e.kind == 'S')
            sent.push_back(e);
    // At least two chunks are needed for a time span between the first and the last.
    ASSERT_GE(sent.size(), 2u);
    size_t bytes = 0;
    for (const auto& e : sent)
        bytes += e.bytes.size();
    // "v>REV 07.600.082" is 16 bytes, its CR LF 2, and OK with CR LF 4.
    EXPECT_EQ(bytes, 22u);
    // At about 1 ms a byte the answer takes some 22 ms. The limit is lower because the span starts
    // at the first chunk's stamp, not before it.
    EXPECT_GE(sent.back().usec - sent.front().usec, 15000);  // 22 bytes cannot go in under 15 ms
}

TEST(State, StoreSurvivesARestartInAPrivateFile) {
    const TTempFolder folder("t3sim-test");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    Options o = Fast();
    o.statePath = dir + "/unit.state";
    {
        CableFixture f(o);
        EXPECT_EQ(f.client->Exchange("+object0077"), "OK\r\n");
        // A byte beyond ASCII, to show that the state file gives it back unchanged. The escape
        // ends before the t, which is not a hexadecimal digit.
        EXPECT_EQ(f.client->Exchange("+gprspswds3cr\xE9t"), "OK\r\n");
    }
    struct stat st {};
    ASSERT_EQ(::stat(o.statePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        CableFixture f(o);
        EXPECT_EQ(f.client->Exchange("+object"), "object>0077\r\nOK\r\n");
        // Taken from the store directly and compared byte for byte.
        EXPECT_EQ(*f.sim.Param("gprspswd"), "s3cr\xE9t");
    }
    {
        // The temporary stream is closed at the semicolon, so the damaged text is on disk before
        // Start reads it.
        std::ofstream(o.statePath) << "not a state file\n";
        Simulator sim(o);
        std::string error;
        EXPECT_FALSE(sim.Start(&error));
        EXPECT_NE(error.find(o.statePath), std::string::npos) << error;
    }
    std::ifstream in(o.statePath);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "not a state file");  // a damaged file is left alone
    ::unlink(o.statePath.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
