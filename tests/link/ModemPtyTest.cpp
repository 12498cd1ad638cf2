// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The modem engine against a scripted modem on a pseudo-terminal.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "link/ComPortWorker.h"
#include "link/ModemWorker.h"
#include "tests/link/PtyPeer.h"
#include "tests/support/RecordingLog.h"

namespace {

using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

long MsSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Waits until pred holds or 5 s pass; whether it held.
bool WaitUntil(const std::function<bool()>& pred) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TModemException& e) {
        return e.what();
    }
    return "";
}

class ModemTest : public ::testing::Test {
  protected:
    ModemTest() { port.ReopenPort(); }
    // The stand-in answers every line through `reply`.
    void Answer(LinePeer::Reply reply) {
        modem = std::make_unique<LinePeer>(peer, std::move(reply));
    }
    void AnswerTable(std::map<std::string, std::string> table) {
        Answer([table](const std::string& line) {
            auto it = table.find(line);
            return it == table.end() ? std::string() : it->second;
        });
    }

    PtyPeer peer;
    RecordingLog log;
    TComPortWorker port{peer.Path(), true, &log, false};
    TModemWorker engine{&port, false, &log, "5551234", true};
    std::unique_ptr<LinePeer> modem;
};

TEST_F(ModemTest, AtCommandsGoOutAsWrittenAndMatchTheirAnswers) {
    Answer([](const std::string& line) {
        return line.rfind("ATD", 0) == 0 ? "\r\nCONNECT 9600\r\n" : "\r\nOK\r\n";
    });
    EXPECT_TRUE(engine.ResetModem());
    EXPECT_TRUE(engine.CheckModem());
    EXPECT_TRUE(engine.SetDataBearer());
    EXPECT_TRUE(engine.Dial());
    EXPECT_TRUE(engine.HangUp());
    EXPECT_EQ(modem->Lines(), (Strings{"ATZ", "AT", "AT+CBST=7,0,1", "ATD 5551234", "ATH"}));
    EXPECT_EQ(engine.PhoneNumber(), "5551234");
    EXPECT_TRUE(engine.WaitRegistration());
}

TEST_F(ModemTest, SecondAttemptSucceedsAndOnlyItsAnswerIsKept) {
    int seen = 0;
    Answer([&](const std::string&) { return ++seen == 1 ? "" : "\r\nOK\r\n"; });
    std::string answer;
    EXPECT_TRUE(engine.SendCommand("AT", answer, "OK", 2, 300, true));
    EXPECT_EQ(answer, "\r\nOK\r\n");
    EXPECT_EQ(log.Lines(), (Strings{"#Modem<-: AT\r\n", "@Modem->: ", "#Modem<-: AT\r\n",
                                    "@Modem->: \r\nOK\r\n"}));
}

TEST_F(ModemTest, ErrorAnswerEndsTheAttemptAtOnce) {
    int seen = 0;
    Answer([&](const std::string&) { return ++seen == 1 ? "\r\nERROR\r\n" : "\r\nOK\r\n"; });
    auto t0 = Clock::now();
    EXPECT_TRUE(engine.CheckModem());  // 4500 ms per attempt: the first must not wait them out
    EXPECT_LT(MsSince(t0), 3000);
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(engine.ErrorCount(), 0);
}

TEST_F(ModemTest, AnswerMatchingRules) {
    struct Case {
        std::string reply;
        std::string expected;
        bool matched;
    };
    const Case cases[] = {
        // "OK" ends an answer as a line of its own or last on its line; any
        // other word anywhere.
        {"\r\nOKAY\r\n", "OK", false},
        {"\r\nok\r\n", "OK", true},
        {"\r\nconnect\r\n", "CONNECT", true},
        {"\r\nCONNECT 9600/RLP\r\n", "CONNECT", true},
        {"\r\nREADY", "OK", false},
        {"+object>17\r\n", "", true},  // empty: up to a CR LF
        {"+object>17", "", false},
    };
    for (const Case& c : cases) {
        Answer([&](const std::string&) { return c.reply; });
        std::string answer;
        EXPECT_EQ(engine.SendCommand("+object", answer, c.expected, 1, 300, false), c.matched)
            << c.reply;
        EXPECT_EQ(answer, c.reply);
        modem.reset();
    }
    EXPECT_TRUE(log.Lines().empty());  // logging off
}

TEST_F(ModemTest, AnAnswerInPiecesIsCollectedWhole) {
    // The wait wakes at every piece; what it returns is what a wait that
    // looked only now and then would have returned.
    struct Case {
        std::vector<std::string> pieces;
        bool matched;
    };
    const Case cases[] = {
        {{"\r\nO", "K\r\n"}, true},                        // the word split
        {{"+object>17\r\n", "OK\r\n"}, true},              // a value line before it
        {{"\r\n", "+obj", "ect>17\r\n", "OK\r\n"}, true},  // many small pieces
        {{"\r\nER", "ROR\r\n"}, false},                    // the error word split
    };
    for (const Case& c : cases) {
        std::thread unit([&] {
            peer.ReadUntil("\r\n", 2000);
            for (const std::string& piece : c.pieces) {
                // The line kept silent between pieces is what cuts the answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                peer.Write(piece);
            }
        });
        std::string expected;
        for (const std::string& piece : c.pieces)
            expected += piece;
        std::string answer;
        const auto t0 = Clock::now();
        EXPECT_EQ(engine.SendCommand("+object", answer, "OK", 1, 3000, true), c.matched)
            << expected;
        unit.join();
        EXPECT_EQ(answer, expected);
        EXPECT_LT(MsSince(t0), 2000) << expected;  // ended by the answer, not the time-out
    }
    EXPECT_EQ(engine.ErrorCount(), 1);
}

TEST_F(ModemTest, AnOkOrErrorInsideAValueDoesNotEndTheWait) {
    // Each answer comes in pieces cut where the old wait stopped: right
    // after an "OK" (or "ERROR") inside the value, or after a value line
    // that ends in "OK". The wait returns the whole answer, as a match.
    struct Case {
        std::string sent;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"+GAPN", {"GAPN>NET.OK", "TEL\r\nOK\r\n"}},
        {"+gprspswd", {"gprspswd>abOK", "cd\r\nOK\r\n"}},
        {"+gprspswd", {"gprspswd>abOK\r\n", "OK\r\n"}},
        {"+gprspswd", {"gprspswd>OK\r\n", "O", "K\r\n"}},
        {"+gprsname", {"gprsname>myERROR", "\r\nOK\r\n"}},
        {"+IPadr", {"IPadr>a>OK", ".b>ERROR\r\n", "OK\r\n"}},
        {"+GAPN", {"GAPN>NET.OK", "TEL OK\r\n"}},  // one line: its last "OK"
        // The echo of a write holds the value.
        {"+gprspswdabOK", {"+gprspswdabOK\r\n", "OK\r\n"}},
        {"+gprsnamemyERROR", {"+gprsnamemyERR", "OR\r\n", "OK\r\n"}},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (const std::string& piece : c.pieces)
            expected += piece;
        SCOPED_TRACE(expected);
        std::thread unit([&] {
            peer.ReadUntil("\r\n", 2000);
            for (const std::string& piece : c.pieces) {
                peer.Write(piece);
                // The line kept silent between pieces is what cuts the answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        });
        std::string answer;
        const auto t0 = Clock::now();
        EXPECT_TRUE(engine.SendCommand(c.sent, answer, "OK", 1, 3000, false));
        unit.join();
        EXPECT_EQ(answer, expected);
        EXPECT_LT(MsSince(t0), 2000);  // ended by the answer, not the time-out
        EXPECT_EQ(engine.ErrorCount(), 0);
    }
}

TEST_F(ModemTest, NoAttemptsSendsNothing) {
    Answer([](const std::string&) { return "OK\r\n"; });
    std::string answer = "old";
    EXPECT_FALSE(engine.SendCommand("AT", answer, "OK", 0, 300, true));
    EXPECT_EQ(answer, "");
    // A later exchange follows anything the first had sent on the line.
    EXPECT_TRUE(engine.SendCommand("AT", answer, "OK", 1, 2000, false));
    // Up to the CR it answered: its LF may still be on the way.
    EXPECT_EQ(modem->Received().substr(0, 3), "AT\r");
}

TEST_F(ModemTest, ThirdErrorInARowRaises) {
    // The modem answers as soon as a command starts, so even the first poll
    // of every attempt holds the error.
    std::atomic<bool> stop{false};
    std::thread fast([&] {
        bool inLine = false;
        while (!stop) {
            pollfd p{peer.Fd(), POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            char c;
            if (read(peer.Fd(), &c, 1) != 1)
                continue;
            if (!inLine && c == 'A')
                peer.Write("ERROR\r\n");
            inLine = c != '\n';
        }
    });
    std::string answer;
    EXPECT_EQ(MessageOf([&] { engine.SendCommand("AT+CBST=7,0,1", answer, "OK", 3, 2000, true); }),
              "ОШИБКА! Слишком много ошибока от модема!");
    EXPECT_EQ(engine.ErrorCount(), 3);
    stop = true;
    fast.join();
}

TEST_F(ModemTest, LineFailureWordsRaiseTheirMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"\r\nBUSY\r\n", "ОШИБКА! Линия занята(BUSY)!"},
        {"\r\nNo Carrier\r\n",
         "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!"},
        {"\r\nNO DIALTONE\r\n", "ОШИБКА! Нет сигнала в линии(NO DIALTONE)!"},
        {"+vin>DisConnect\r\nOK\r\n", "ОШИБКА! Обрыв Соединения(DISCONNECT)!"},
        {"\r\nNO ANSWER\r\n", "ОШИБКА! Нет ответа(NO ANSWER)!"},
    };
    for (const auto& [reply, message] : cases) {
        Answer([&](const std::string&) { return reply; });
        EXPECT_EQ(MessageOf([&] { engine.Dial(); }), message) << reply;
        modem.reset();
    }
}

TEST_F(ModemTest, FailureWordInTheEchoCounts) {
    Answer([](const std::string& line) { return line + "\r\nOK\r\n"; });
    std::string answer;
    EXPECT_EQ(MessageOf([&] { engine.SendCommand("+disconnect", answer, "OK", 1, 1000, false); }),
              "ОШИБКА! Обрыв Соединения(DISCONNECT)!");
}

TEST_F(ModemTest, NoCarrierBetweenTwoExchangesRaisesOnTheNext) {
    AnswerTable({{"v", "v>REV 07.600.082\r\nOK\r\n"}});
    std::string answer;
    EXPECT_TRUE(engine.SendCommand("v", answer, "OK", 1, 2000, true));
    peer.Write("\r\nNO CARRIER\r\n");
    port.WaitForData(2000);  // on the program's side of the line, not yet drained
    EXPECT_EQ(MessageOf([&] { engine.SendCommand("v", answer, "OK", 1, 2000, true); }),
              "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!");
    // The drain found it: the second command never went out.
    EXPECT_EQ(modem->Lines(), Strings{"v"});
}

TEST_F(ModemTest, RegistrationForms) {
    const std::pair<std::string, bool> cases[] = {
        {"\r\n+CREG: 0,1\r\n\r\nOK\r\n", true},  {"\r\n+CREG: 0,5\r\n\r\nOK\r\n", true},
        {"\r\n+creg:0,  5\r\nOK\r\n", true},     {"\r\n+CREG: 0,2\r\n\r\nOK\r\n", false},
        {"\r\n+CREG: 1,1\r\n\r\nOK\r\n", false},
    };
    for (const auto& [reply, registered] : cases) {
        Answer([&](const std::string&) { return reply; });
        EXPECT_EQ(engine.IsRegistered(), registered) << reply;
        modem.reset();
    }
}

TEST_F(ModemTest, HexCommandCollectsForTheWholeWindow) {
    Answer([](const std::string&) { return ""; });
    std::string answer;
    auto t0 = Clock::now();
    EXPECT_TRUE(engine.SendHexCommand(" A0 A2 00 02 ", answer, "", 1, 500));
    EXPECT_GE(MsSince(t0), 500);
    EXPECT_EQ(answer, " ");
    EXPECT_EQ(modem->Received(), std::string("\xA0\xA2\x00\x02", 4));
    modem.reset();

    std::thread reply([&] {
        peer.ReadFor(150);
        peer.Write(std::string("\xA0\xA2\x00\x01\xB0\xB3", 6));
    });
    EXPECT_TRUE(engine.SendHexCommand("A0 A2", answer, "b0 b3", 1, 2000));
    reply.join();
    EXPECT_EQ(answer, "A0 A2 00 01 B0 B3 ");
    const Strings lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);  // always logged
    EXPECT_EQ(lines[0], "#Modem<-: A0 A2 00 02 ");
    EXPECT_EQ(lines[1], "@Modem->:  ");
    EXPECT_EQ(lines[3], "@Modem->: A0 A2 00 01 B0 B3 ");
}

TEST_F(ModemTest, AnAbortedHexCollectionIsNoResult) {
    Answer([](const std::string&) { return ""; });
    // Without an end marker the collection would count as delivered once it
    // ran its whole time-out; cut short it is not.
    std::thread aborter([&] {
        // Once the bytes are out the engine is collecting.
        WaitUntil([&] { return modem->Received().size() == 4; });
        engine.Abort();
    });
    std::string answer;
    EXPECT_FALSE(engine.SendHexCommand("A0 A2 00 02", answer, "", 1, 5000));
    aborter.join();
}

TEST_F(ModemTest, AbortEndsALongDialWithinAPoll) {
    Answer([](const std::string&) { return ""; });
    std::atomic<Clock::time_point> abortedAt{Clock::time_point::max()};
    std::thread aborter([&] {
        // Once the dial is out the engine waits for its answer.
        WaitUntil([&] { return !modem->Lines().empty(); });
        abortedAt = Clock::now();
        engine.Abort();
    });
    EXPECT_FALSE(engine.Dial());
    const auto returned = Clock::now();
    aborter.join();
    EXPECT_LT(returned - abortedAt.load(), std::chrono::milliseconds(1000));
    // While aborted nothing is sent and nothing waits.
    std::string answer;
    EXPECT_FALSE(engine.SendCommand("AT", answer, "OK", 3, 4500, true));
    EXPECT_FALSE(engine.EscapeOnline());
    engine.ClearAbort();
    EXPECT_FALSE(engine.Aborted());
    EXPECT_EQ(modem->Lines(), Strings{"ATD 5551234"});
}

TEST_F(ModemTest, EscapeSendsThePlusesAlone) {
    Answer([](const std::string&) { return "\r\nOK\r\n"; });
    EXPECT_TRUE(engine.EscapeOnline());
    EXPECT_TRUE(log.Lines().empty());
    // A later, unlogged exchange follows anything the escape had sent.
    std::string answer;
    EXPECT_TRUE(engine.SendCommand("AT", answer, "OK", 1, 2000, false));
    EXPECT_EQ(modem->Received().substr(0, 6), "+++AT\r");  // its LF may still be on the way
}

TEST_F(ModemTest, PulseRtsStopsOnAbort) {
    // Aborted in the first pause: RTS is not raised again.
    std::thread a([&] {
        WaitUntil([&] { return log.Lines().size() == 1; });  // lowered, pausing
        engine.Abort();
    });
    auto t0 = Clock::now();
    engine.PulseRTS();
    a.join();
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_EQ(log.Lines(), Strings{"ClrRTS"});

    // Aborted in the long pause after raising it: ends without waiting it out.
    engine.ClearAbort();
    std::thread b([&] {
        WaitUntil([&] { return log.Lines().size() == 3; });  // raised again, pausing
        engine.Abort();
    });
    t0 = Clock::now();
    engine.PulseRTS();
    b.join();
    EXPECT_GE(MsSince(t0), 1000);
    EXPECT_LT(MsSince(t0), 3000);
    engine.DropRTS();
    EXPECT_EQ(log.Lines(), (Strings{"ClrRTS", "ClrRTS", "SetRTS", "ClrRTS"}));
}

TEST_F(ModemTest, LostLineDuringAWaitRaisesTheDeviceError) {
    std::thread hangup([&] {
        peer.ReadUntil("\n", 2000);  // the line is out: the engine waits for its answer
        peer.Close();
    });
    auto t0 = Clock::now();
    try {
        std::string answer;
        engine.SendCommand("v", answer, "OK", 3, 4500, true);
        ADD_FAILURE() << "no error";
    } catch (const EDeviceError& e) {
        EXPECT_EQ(e.ErrorCode(), 10);
    }
    hangup.join();
    EXPECT_LT(MsSince(t0), 1500);  // well before one 4500 ms attempt ends
}

TEST(ModemOwnership, WithoutLogWriterNothingIsLoggedAndNothingFails) {
    PtyPeer peer;
    auto* port = new TComPortWorker(peer.Path(), true, nullptr, false);
    port->ReopenPort();
    TModemWorker engine(port, true, nullptr, "", false);  // owns and frees the port
    LinePeer modem(peer, [](const std::string&) { return "\r\nOK\r\n"; });
    EXPECT_TRUE(engine.CheckModem());
    engine.DropRTS();
}

}  // namespace
