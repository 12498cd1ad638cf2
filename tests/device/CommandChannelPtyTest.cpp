// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command channel over a real pseudo-terminal: the lines that go out,
// what is logged, and the attempts and time-outs of each send variant. The
// far end is a small scripted unit that answers by line.
#include "tests/support/RecordingLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "device/DevTarvik.h"
#include "tests/device/UnitPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes of the system time. The cast drops the fraction, so a
// lower bound of 2400 is met only after 2400 full milliseconds.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The "OK" stands on a line of its own, so the extraction ends there even when the value itself
// holds '>' or "OK".
std::string Answer(const std::string& value) {
    return "\r\n>" + value + "\r\nOK\r\n";
}

// The program's port, engine and device object on one end of the line, a
// scripted unit on the other; everything the engine logs is recorded.
class ChannelTest : public ::testing::Test {
  protected:
    // The unit does not answer until a test calls Start() with its script. The two raw pointers
    // are borrowed from link_ and are valid only until TearDown() resets it.
    void SetUp() override {
        link_ = std::make_unique<DeviceOnPty>(unit_.Path(), &log_);
        modem_ = link_->modem.get();
        device_ = link_->device.get();
    }
    void TearDown() override {
        // The script is stopped first, while the program's end of the line still exists; only then
        // does the link go.
        unit_.Stop();
        link_.reset();
    }

    // Answers every line from a table of line -> value; other lines stay silent.
    void AnswerFrom(std::map<std::string, std::string> answers) {
        // The script outlives this call, so it takes the table over by move instead of referring
        // to the parameter. An empty string stands for silence, whereas a value of "" still
        // produces a full answer with its "OK".
        unit_.Start([answers = std::move(answers)](const std::string& line, bool, int) {
            const auto it = answers.find(line);
            return it == answers.end() ? std::string() : Answer(it->second);
        });
    }
    // Every line the unit has received so far: a marker line sent now
    // arrives behind all of them. The markers themselves are left out.
    std::vector<std::string> ReceivedSoFar() {
        // The unit's list keeps the earlier markers, so the wait is for the total sent in this
        // test and not for one more.
        ++markers_;
        // The marker goes straight to the port, past the device object, so it gets no '+' and has
        // no answer to wait for.
        link_->port->SendText(std::string(Marker) + "\r\n");
        auto markers = [](const std::vector<std::string>& lines) {
            return std::count(lines.begin(), lines.end(), Marker);
        };
        // The wait is bounded, so a broken line ends in a failed check and not in a hanging test.
        const auto end = Clock::now() + std::chrono::seconds(5);
        std::vector<std::string> got = unit_.Received();
        while (markers(got) < markers_ && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            got = unit_.Received();
        }
        EXPECT_EQ(markers(got), markers_) << "the marker never arrived";
        // Only this copy is cleaned; the unit's own list still holds the markers for the next
        // count.
        got.erase(std::remove(got.begin(), got.end(), Marker), got.end());
        return got;
    }
    // Waits until the unit has received `line` (a command is out, the
    // engine waits for its answer).
    void AwaitReceived(const std::string& line) {
        // Polls instead of sleeping a fixed time, so that a caller on another thread can act while
        // the engine's wait is still running. After five seconds it reports a failure and returns,
        // which lets that caller carry on and end the wait.
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            const auto got = unit_.Received();
            if (std::find(got.begin(), got.end(), line) != got.end())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << line << " never arrived";
    }
    // Acknowledges every line with "OK".
    void AcknowledgeAll() {
        // The answer has no '>' and nothing before the "OK", so it extracts to an empty value;
        // that is enough for a write, which needs only the acknowledgement.
        unit_.Start([](const std::string&, bool, int) { return std::string("\r\nOK\r\n"); });
    }

    // A framed command starts with '+' or is one of the two cable commands, so none can be
    // mistaken for this text.
    static constexpr const char* Marker = "#marker";
    long markers_ = 0;
    // log_ and unit_ are declared before link_, which was given the address of the log and the
    // path of the unit; members are destroyed in reverse order, so both outlive it.
    RecordingLog log_;
    UnitPeer unit_;
    std::unique_ptr<DeviceOnPty> link_;
    TModemWorker* modem_ = nullptr;
    TDevTarvik* device_ = nullptr;
};

TEST_F(ChannelTest, QueryValueFramesSendsAndExtracts) {
    AnswerFrom({{"+imei", "353451234567890"}, {"CABLE CONNECT", ""}});
    std::string value = "stale";
    ASSERT_TRUE(device_->QueryValue("imei", value));
    EXPECT_EQ(value, "353451234567890");
    EXPECT_TRUE(device_->CableConnect());
    // An exact comparison: one line for each call shows that an answered command is not repeated,
    // and the cable command has no '+'.
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+imei", "CABLE CONNECT"}));
    const std::string log = log_.All();
    // The log shows the line as framed, and the answer unextracted with its line breaks.
    EXPECT_NE(log.find("#Modem<-: +imei\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("@Modem->: \r\n>353451234567890\r\nOK\r\n"), std::string::npos) << log;
}

TEST_F(ChannelTest, QueryValueRetriesThreeTimesAfterEachTimeOut) {
    // Silent twice, then answers: three identical lines about 4.5 s apart.
    unit_.Start([](const std::string&, bool, int repeat) {
        // The count starts at 1 for the first arrival of a line, so attempts one and two stay
        // silent and the third is answered.
        return repeat < 3 ? std::string() : Answer("0050");
    });
    int number = 0;
    ASSERT_TRUE(device_->ReadObject(number));
    EXPECT_EQ(number, 50);
    const auto lines = unit_.Received();
    ASSERT_EQ(lines, (std::vector<std::string>(3, "+object")));
    const auto at = unit_.Arrivals();
    // Gaps between arrivals are checked, not the total time. 4400 leaves a little slack under the
    // 4.5 s time-out, and 9000 is two time-outs, so a longer gap would mean that an attempt was
    // lost.
    for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 4400) << "attempt " << i + 1;
        EXPECT_LT(at[i] - at[i - 1], 9000) << "attempt " << i + 1;
    }
}

TEST_F(ChannelTest, FailedQueryLeavesAnEmptyValue) {
    unit_.Start([](const std::string&, bool, int) { return std::string(); });
    // QueryValue blocks this thread, so the abort has to come from another. It waits for the
    // command to arrive, which makes sure that the abort meets an exchange already under way.
    std::thread aborter([this] {
        AwaitReceived("+GAPN");
        modem_->Abort();
    });
    std::string value = "held text";
    const auto start = Clock::now();
    // This must stay an EXPECT: an ASSERT would leave the function before join(), and destroying a
    // joinable std::thread ends the program.
    EXPECT_FALSE(device_->QueryValue("GAPN", value));
    aborter.join();
    EXPECT_EQ(value, "");
    // Three full attempts would take about 13.5 s, so staying under 3 s shows that the abort also
    // prevents the remaining attempts.
    EXPECT_LT(MsSince(start), 3000);  // the abort cut the wait short
}

// 230 is 0xE6, padded to four digits. The first line meets silence and the second is acknowledged,
// so the write succeeds after exactly two identical lines.
TEST_F(ChannelTest, SendSettingRetriesUntilOk) {
    unit_.Start([](const std::string&, bool, int repeat) {
        return repeat < 2 ? std::string() : Answer("");
    });
    ASSERT_TRUE(device_->WriteLatit(230));
    // The size is asserted because at[0] and at[1] are read next.
    ASSERT_EQ(unit_.Received(), (std::vector<std::string>(2, "+latit00E6")));
    const auto at = unit_.Arrivals();
    EXPECT_GE(at[1] - at[0], 4400);
}

// The upper bound of 4400 is below the 5000 that two attempts of 2500 would take, so the time
// alone rules out a retry.
TEST_F(ChannelTest, SendRawMakesOneAttemptOf2500Ms) {
    unit_.Start([](const std::string&, bool, int) { return std::string(); });
    std::string answer = "old";
    const auto start = Clock::now();
    EXPECT_FALSE(device_->SendRaw("boot", answer, true));
    const auto elapsed = MsSince(start);
    EXPECT_GE(elapsed, 2400);
    EXPECT_LT(elapsed, 4400);
    // The marker is sent after the call has returned, so a second "+boot" written before that
    // would be in the list ahead of it.
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{"+boot"}));
    EXPECT_EQ(answer, "");
}

// The unit never answers, so this test really takes about 15 s. Two attempts would need 30 s, well
// over the bound of 20 s.
TEST_F(ChannelTest, SendRawLongMakesOneAttemptOf15000Ms) {
    unit_.Start([](const std::string&, bool, int) { return std::string(); });
    std::string answer;
    const auto start = Clock::now();
    EXPECT_FALSE(device_->SendRawLong("boot", answer, false));
    const auto elapsed = MsSince(start);
    EXPECT_GE(elapsed, 14900);
    EXPECT_LT(elapsed, 20000);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{"+boot"}));
}

// The raw calls hand back everything received, line breaks and "OK" included, without extraction.
// The unlogged call has to come first, because the log collects over the whole test and must still
// be empty after it.
TEST_F(ChannelTest, RawVariantsReturnTheWholeAnswerAndLogOnlyWhenAsked) {
    AnswerFrom({{"+ping", "pong"}});
    std::string answer;
    ASSERT_TRUE(device_->SendRaw("ping", answer, false));
    EXPECT_EQ(answer, Answer("pong"));
    EXPECT_TRUE(log_.Lines().empty()) << log_.All();
    ASSERT_TRUE(device_->SendRawLong("ping", answer, true));
    EXPECT_EQ(answer, Answer("pong"));
    EXPECT_NE(log_.All().find("#Modem<-: +ping\r\n"), std::string::npos);
}

// The third argument asks for extraction and the fourth is the time-out of one attempt, not of the
// whole call.
TEST_F(ChannelTest, QueryValueTimedUsesTheCallersTimeOutAndExtractsOnRequest) {
    unit_.Start([](const std::string& line, bool, int) {
        return line == "+read00E000FF" ? Answer("00E0>ABCD") : std::string();
    });
    std::string answer;
    ASSERT_TRUE(device_->QueryValueTimed("read00E000FF", answer, false, 2000));
    EXPECT_EQ(answer, Answer("00E0>ABCD"));
    ASSERT_TRUE(device_->QueryValueTimed("read00E000FF", answer, true, 2000));
    // Only the first '>' separates, so the second stays and the record keeps its address in front
    // of the data.
    EXPECT_EQ(answer, "00E0>ABCD");

    answer = "stale";
    const auto start = Clock::now();
    EXPECT_FALSE(device_->QueryValueTimed("erase", answer, true, 300));
    // Three attempts of 300 ms each have to pass, so the call fails after 900 ms at the earliest.
    EXPECT_GE(MsSince(start), 3 * 300);
    EXPECT_EQ(answer, "");
    const auto lines = ReceivedSoFar();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "erase"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+erase"), 3);
}

TEST_F(ChannelTest, AWatchedCommandTakesASilentUnitAsLostAndStopsBetweenExchangesOnCancel) {
    // "+quiet" never gets an answer; "+talk" always; "+refuse" an ERROR on
    // its first attempt and silence after.
    unit_.Start([](const std::string& line, bool, int repeat) {
        if (line == "+talk")
            return Answer("1");
        // An ERROR is a sign of life as well: the exchange fails, but the unit has been heard, so
        // the run of silent exchanges ends.
        if (line == "+refuse" && repeat == 1)
            return std::string("\r\nERROR\r\n");
        return std::string();
    });
    bool cancel = false;
    // Three silent exchanges in a row raise EUnitLost. The predicate refers to the local flag, so
    // Unwatch() has to come before this function ends.
    device_->Watch(3, [&] { return cancel; });
    std::string value;
    // Each exchange may make several attempts of 100 ms; the watch counts the exchange once, not
    // its attempts.
    auto query = [&](const char* name) { return device_->QueryValueTimed(name, value, true, 100); };
    // Two silent in a row, then an answer, a refusal: the run starts again each time.
    for (const char* name :
         {"quiet", "quiet", "talk", "quiet", "quiet", "refuse", "quiet", "quiet"})
        EXPECT_NO_THROW(query(name)) << name;
    // The count so far runs 1, 2, 0 after "talk", then 1, 2, 0 after "refuse", then 1, 2; this
    // call makes it 3.
    EXPECT_THROW(query("quiet"), EUnitLost);
    // The count starts again after the raise; what is raised is a line
    // failure, as the modem engine's are.
    EXPECT_NO_THROW(query("quiet"));
    EXPECT_NO_THROW(query("quiet"));
    // EXPECT_THROW checks only the type. The explicit catch also reaches the message, and it
    // catches by the base class, as a caller that handles any modem failure would.
    try {
        query("quiet");
        ADD_FAILURE() << "the third silent exchange raised nothing";
    } catch (const TModemException& e) {
        EXPECT_STREQ(e.what(), "Блок не отвечает");
    }

    cancel = true;
    // Both counts leave the markers out, so equal sizes mean that no command went out between
    // them. "talk" would have been answered, so the exception can come only from the cancel.
    const std::size_t before = ReceivedSoFar().size();
    EXPECT_THROW(query("talk"), ECommandCancelled);
    EXPECT_EQ(ReceivedSoFar().size(), before) << "nothing sent once cancelled";

    // The flag is still true here, yet the queries below run: Unwatch() removes the cancel check
    // together with the count.
    device_->Unwatch();
    // Four silent exchanges are one more than the limit that was set, so a watch left in place
    // would have raised.
    for (int i = 0; i < 4; ++i)
        EXPECT_NO_THROW(query("quiet")) << "unwatched, silence only fails the exchange";
    EXPECT_TRUE(query("talk"));
}

// All four secrets share the prefix "s3cr3t", so one search covers reads and writes alike. The
// search for "pswd" goes further: not even the command name may appear, so the exchange is left
// out of the log as a whole.
TEST_F(ChannelTest, SecretsNeverReachTheLog) {
    AnswerFrom({{"+gprspswd", "s3cr3tA"},
                {"+servpswd", "s3cr3tB"},
                {"+gprspswds3cr3tC", ""},
                {"+servpswds3cr3tD", ""},
                {"+gprsname", "user"}});
    std::string value;
    ASSERT_TRUE(device_->ReadGprspswd(value));
    EXPECT_EQ(value, "s3cr3tA");
    ASSERT_TRUE(device_->ReadServpswd(value));
    EXPECT_EQ(value, "s3cr3tB");
    ASSERT_TRUE(device_->WriteGprspswd("s3cr3tC"));
    ASSERT_TRUE(device_->WriteServpswd("s3cr3tD"));
    std::string raw;
    // Logging is asked for explicitly here, and the rule for secret commands still overrides it.
    ASSERT_TRUE(device_->SendRaw("servpswds3cr3tD", raw, true));
    const std::string log = log_.All();
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos) << log;
    EXPECT_EQ(log.find("pswd"), std::string::npos) << log;
    // Everything else is logged as usual.
    ASSERT_TRUE(device_->ReadGprsname(value));
    // Shows that the log was recording all along; without it the two searches above would also
    // pass on a log that is never written.
    EXPECT_NE(log_.All().find("#Modem<-: +gprsname\r\n"), std::string::npos);
}

TEST_F(ChannelTest, WritesOfTheCatalogueGoOutEncoded) {
    AcknowledgeAll();
    ASSERT_TRUE(device_->WriteObject(50));
    // 70000 is 0x11170. It needs five digits and is not cut to the four that smaller values are
    // padded to.
    ASSERT_TRUE(device_->WriteLongit(70000));
    ASSERT_TRUE(device_->WriteTimefix(30));
    ASSERT_TRUE(device_->WriteTurn(false));
    ASSERT_TRUE(device_->WriteFixtrid(true));
    ASSERT_TRUE(device_->WriteGprsena(true));
    ASSERT_TRUE(device_->WriteGapn("internet"));
    ASSERT_TRUE(device_->WriteIPport(8080));
    // The argument is an offset from ten: 0 goes out as 0A, and the read side turns 0x14 = 20 back
    // into 10.
    ASSERT_TRUE(device_->WriteTimegpres(0));
    ASSERT_TRUE(device_->WriteEnaing(false));
    // An empty number goes out as one blank after the index, so the line differs from the bare
    // "+ing3".
    ASSERT_TRUE(device_->WriteIng(3, ""));
    ASSERT_TRUE(device_->WriteIng(9, "+79001234567"));
    ASSERT_TRUE(device_->WriteDisp({TDispatcher::OnTime, 30}));
    ASSERT_TRUE(device_->WriteZact({true, true}));
    // Input 1 is bit 0 and the battery bit 6, giving 0x41; mode 5 is sent as 5 - 1 = 04.
    ASSERT_TRUE(device_->WriteFlagact({true, false, true, 5}, true));
    ASSERT_TRUE(device_->WriteAlphon(1, "+79007654321"));
    // The top two bits are set for OR, then come three bits for code 7 and three for code 2: 11
    // 111 010 = FA.
    ASSERT_TRUE(device_->WriteAllogic({2, 7, true}));
    ASSERT_TRUE(device_->WritePresstime(3));
    ASSERT_TRUE(device_->WritePeriodgsm(10));
    ASSERT_TRUE(device_->WritePeriodgps(1440));
    ASSERT_TRUE(device_->WriteActivetime(2));
    // No item is chosen, so no value follows and the line is the same text that the read sends.
    ASSERT_TRUE(device_->WriteActivetime(-1));
    // Minutes go out as seconds: 1092 * 60 = 65520 = FFF0.
    ASSERT_TRUE(device_->WriteActivegsm(1092));
    ASSERT_TRUE(device_->WriteGprssms(true));
    // Two buttons are down and the later one decides, hence F0 and not 0F. With none down, as in
    // the next call, the bare command goes out.
    ASSERT_TRUE(device_->WriteSleepMode(false, true, false, true));
    ASSERT_TRUE(device_->WriteSleepMode(false, false, false, false));
    ASSERT_TRUE(device_->ResetFlags());
    ASSERT_TRUE(device_->PollGps());
    // The list is compared as a whole, so it fixes the order too and shows that each write took a
    // single line.
    EXPECT_EQ(unit_.Received(),
              (std::vector<std::string>{
                  "+object0050",     "+longit11170", "+timefix1E",     "+turnFF",
                  "+fixtrid00",      "+gprsena00",   "+GAPNinternet",  "+IPport8080",
                  "+timegpres0A",    "+enaingFF",    "+ing3 ",         "+ing9+79001234567",
                  "+disp1E",         "+zact03",      "+flagact4104",   "+alphon1+79007654321",
                  "+allogicFA",      "+presstime05", "+periodgsm000A", "+periodgps05A0",
                  "+activetime0258", "+activetime",  "+activegsmFFF0", "+gprssms00",
                  "+dontsleepF0",    "+dontsleep",   "+mflag",         "+PGPS"}));
}

// Each answer passes through the extraction and then through the decoder of its command. A read
// returns true only if both work, so the ASSERT covers the line and the format together.
TEST_F(ChannelTest, ReadsDecodeTheirAnswers) {
    AnswerFrom({{"+object", "0050"},
                {"+latit", "00E6"},
                {"+turn", "ff"},
                {"+gprsena", "01"},
                {"+timegpres", "14"},
                {"+enaing", "00"},
                {"+ing0", "+7900"},
                {"+disp", "0"},
                {"+flagact", "4302"},
                {"+allogic", "11"},
                {"+presstime", "0A"},
                {"+periodgsm", "05A0"},
                {"+activetime", "1234"},
                {"+activegsm", "0078"},
                {"+dontsleep", "FFFF"},
                {"+MFLAG", "1005"},
                {"+v", "REV 07.600.082"},
                {"+typepan", "010038"}});
    int number = 0;
    bool on = true;
    std::string text;
    ASSERT_TRUE(device_->ReadObject(number));
    EXPECT_EQ(number, 50);
    ASSERT_TRUE(device_->ReadLatit(number));
    EXPECT_EQ(number, 230);
    ASSERT_TRUE(device_->ReadTurn(on));
    EXPECT_FALSE(on);
    // This setting follows the zero-is-on rule, so "01" counts as off; under the stricter 00/FF
    // rule the same answer would fail the read.
    ASSERT_TRUE(device_->ReadGprsena(on));
    EXPECT_FALSE(on);
    ASSERT_TRUE(device_->ReadTimegpres(number));
    EXPECT_EQ(number, 10);
    ASSERT_TRUE(device_->ReadEnaing(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(device_->ReadIng(0, text));
    EXPECT_EQ(text, "+7900");
    TDispatcher disp{TDispatcher::Off, 0};
    ASSERT_TRUE(device_->ReadDisp(disp));
    // A plain "0" is enough: the value is taken as a number, and zero means that the dispatcher is
    // on all the time.
    EXPECT_EQ(disp.kind, TDispatcher::AlwaysOn);
    TFlagEvents flags;
    ASSERT_TRUE(device_->ReadFlagact(flags));
    // 0x43 has bits 0, 1 and 6 set, for both inputs and the battery; the second byte 02 is mode 3.
    EXPECT_EQ(flags, (TFlagEvents{true, true, true, 3}));
    TAlarmLogic logic;
    ASSERT_TRUE(device_->ReadAllogic(logic));
    EXPECT_EQ(logic, (TAlarmLogic{1, 2, false}));
    ASSERT_TRUE(device_->ReadPresstime(number));
    EXPECT_EQ(number, 8);
    ASSERT_TRUE(device_->ReadPeriodgsm(number));
    EXPECT_EQ(number, 1440);
    // "1234" is none of the known codes, yet the read succeeds; -1 reports that no item matches.
    ASSERT_TRUE(device_->ReadActivetime(number));
    EXPECT_EQ(number, -1);
    ASSERT_TRUE(device_->ReadActivegsm(number));
    EXPECT_EQ(number, 2);
    ASSERT_TRUE(device_->ReadDontsleep(text));
    EXPECT_EQ(SleepButtonOfAnswer(text), 2);
    TRaisedFlags raised;
    ASSERT_TRUE(device_->ReadMflag(raised));
    // 0x1005 has bits 0, 2 and 12 set, which are the first, third and fifth flags.
    EXPECT_EQ(raised, (TRaisedFlags{true, false, true, false, true}));
    ASSERT_TRUE(device_->ReadVersion(text));
    EXPECT_EQ(text, "REV 07.600.082");
    ASSERT_TRUE(device_->ReadTypepan(text));
    EXPECT_EQ(text, "010038");
}

// Each failing read has to leave its output as it was, so one variable can serve several reads and
// still hold 77 at the end. The blank inside "80 80" is not trimmed, a hex value takes no sign as
// in "+1", and "0" is not the exact "00" that this switch needs.
TEST_F(ChannelTest, AnswersThatDoNotConvertFailTheReadOnly) {
    AnswerFrom({{"+object", "00x0"},
                {"+turn", "0"},
                {"+latit", ""},
                {"+disp", "on"},
                {"+IPport", "80 80"},
                {"+zact", "+1"},
                {"+gprssms", "00 "}});
    int number = 77;
    bool on = true;
    EXPECT_FALSE(device_->ReadObject(number));
    EXPECT_FALSE(device_->ReadLatit(number));
    EXPECT_FALSE(device_->ReadIPport(number));
    EXPECT_EQ(number, 77);
    EXPECT_FALSE(device_->ReadTurn(on));
    EXPECT_TRUE(on);
    TDispatcher disp{TDispatcher::Off, 0};
    EXPECT_FALSE(device_->ReadDisp(disp));
    EXPECT_EQ(disp.kind, TDispatcher::Off);
    THistoryEvents events{true, true};
    EXPECT_FALSE(device_->ReadZact(events));
    EXPECT_EQ(events, (THistoryEvents{true, true}));
    // "00 " is trimmed to "00" by the extraction, so it reads as on.
    on = false;
    EXPECT_TRUE(device_->ReadGprssms(on));
    EXPECT_TRUE(on);
}

// The action tells the cases apart where the result cannot: Skip returns true although nothing is
// sent, Refuse returns false. The same host name is refused with first argument 0 but goes out
// with 1.
TEST_F(ChannelTest, RefusedWritesSendNothing) {
    AcknowledgeAll();
    TServerAddressAction action = TServerAddressAction::Send;
    EXPECT_FALSE(device_->WriteIPadr(0, "srv.example", action));
    EXPECT_EQ(action, TServerAddressAction::Refuse);
    EXPECT_TRUE(device_->WriteIPadr(2, "10.0.0.1", action));
    EXPECT_EQ(action, TServerAddressAction::Skip);
    // A line break in a value would end the command early and make the rest a line of its own, so
    // text with one is refused as a whole.
    EXPECT_FALSE(device_->WriteGapn("apn\r\n+erase"));
    EXPECT_FALSE(device_->WriteGprspswd("a\nb"));
    // One past the last index on each of these two lines: phone 9 and alarm phone 1 are still
    // accepted by the writes.
    EXPECT_FALSE(device_->WriteIng(10, "1"));
    EXPECT_FALSE(device_->WriteAlphon(2, "1"));
    // Mode 0 is below the range 1 to 5 and cannot be encoded, so the write stops before the line
    // is touched.
    EXPECT_FALSE(device_->WriteFlagact({true, true, false, 0}, true));
    // What may be sent still goes out.
    EXPECT_TRUE(device_->WriteIPadr(0, "10.0.0.1", action));
    EXPECT_EQ(action, TServerAddressAction::Send);
    EXPECT_TRUE(device_->WriteIPadr(1, "srv.example", action));
    // The unit acknowledges everything, so a refused command that slipped out would show up here
    // as an extra line.
    EXPECT_EQ(unit_.Received(), (std::vector<std::string>{"+IPadr10.0.0.1", "+IPadrsrv.example"}));
}

TEST_F(ChannelTest, RecordCacheFindsAndDropsByAddress) {
    int index = -1;
    EXPECT_FALSE(device_->CachedIndex(0, index));
    device_->AppendCached("0000>" + std::string(54, 'F'));
    device_->AppendCached("00e0>ABCD");
    device_->AppendCached("FFDF>1234");
    device_->AppendCached("00E0>ABCE");
    device_->AppendCached("00E1");  // no separator: no name
    // The name is compared as a hex number, so "00e0" matches, and the first of two records with
    // the same address is the one returned.
    ASSERT_TRUE(device_->CachedIndex(0xE0, index));
    EXPECT_EQ(index, 1);
    // 65503 is 0xFFDF, the top end of the 16-bit range.
    ASSERT_TRUE(device_->CachedIndex(65503, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(device_->CachedIndex(0xE1, index));
    // The address is not cut to 16 bits, otherwise 0x100E0 would find the record of 00E0.
    EXPECT_FALSE(device_->CachedIndex(0x100E0, index));
    // Drops every record of that address and not just the first: five entries become three. The
    // entry without a separator has no address, so it stays until the cache is cleared.
    device_->DropCached(0xE0);
    EXPECT_FALSE(device_->CachedIndex(0xE0, index));
    EXPECT_EQ(device_->RecordCache().size(), 3u);
    device_->DropCached(0x1234);  // absent: nothing happens
    EXPECT_EQ(device_->RecordCache().size(), 3u);
    device_->ClearCache();
    EXPECT_TRUE(device_->RecordCache().empty());
}

}  // namespace
