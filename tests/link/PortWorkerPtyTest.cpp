// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The port worker over a pseudo-terminal: the drains, paced sending in
// Windows-1251, hex frames, RTS requests and reopening.

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <stdexcept>

#include "link/ComPortWorker.h"
#include "tests/link/PtyPeer.h"
#include "tests/support/RecordingLog.h"

namespace {

using Clock = std::chrono::steady_clock;
using Strings = std::vector<std::string>;

class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { worker.ReopenPort(); }
    // Waits until the driver holds `n` bytes, so a drain sees them all.
    void AwaitInput(std::uint32_t n) {
        for (int i = 0; i < 200 && worker.Port()->InQueCount() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PtyPeer peer;
    RecordingLog log;
    TComPortWorker worker{peer.Path(), true, &log, false};
};

TEST_F(WorkerTest, OpensWithTheSystemLineSettings) {
    TXComm& p = *worker.Port();
    EXPECT_EQ(p.BaudRate(), br19200);
    EXPECT_EQ(p.DataControl().DataBits(), db8);
    EXPECT_EQ(p.DataControl().Parity(), paNone);
    EXPECT_EQ(p.DataControl().StopBits(), sb1);
    EXPECT_EQ(p.FlowControl(), fcNone);
    EXPECT_EQ(p.EventChars().EventChar(), 13);
    termios t{};
    tcgetattr(peer.Fd(), &t);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    TComPortWorker fast(peer.Path(), true, nullptr, true);
    EXPECT_EQ(fast.Port()->BaudValue(), 115200u);
}

TEST_F(WorkerTest, TextDrainDropsZeroAnd255AndDecodesCp1251) {
    peer.Write(std::string("\x41\x00\x42\xFF\x43", 5));
    AwaitInput(5);
    std::string text;
    worker.ReadText(text);
    EXPECT_EQ(text, "ABC");

    peer.Write("\xCF\xF0\xE8\xE2\xE5\xF2 OK");
    AwaitInput(9);
    worker.ReadText(text);
    EXPECT_EQ(text, "Привет OK");
    worker.ReadText(text);  // nothing waiting: returns at once, empty
    EXPECT_EQ(text, "");
}

TEST_F(WorkerTest, HexDrainKeepsEveryByte) {
    peer.Write(std::string("\x41\x00\x42\xFF\x43", 5));
    AwaitInput(5);
    std::string text;
    worker.ReadHex(text);
    EXPECT_EQ(text, "41 00 42 FF 43 ");
}

TEST_F(WorkerTest, SendHexSendsEachCompletePair) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"A0 A2", "\xA0\xA2"},
        {"A0 A", "\xA0"},
        {"a0 0f 00 ", std::string("\xA0\x0F\x00", 3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        worker.SendHex(c.text);
        EXPECT_EQ(peer.ReadFor(c.bytes.empty() ? 50 : 100), c.bytes) << c.text;
    }
    // Not hex: fails there, what went before stays sent.
    EXPECT_THROW(worker.SendHex("A0 ZZ 01"), std::invalid_argument);
    EXPECT_EQ(peer.ReadFor(100), "\xA0");
}

TEST_F(WorkerTest, SendTextGoesOutAsCp1251WithUnknownCharactersAsQuestionMarks) {
    worker.SendText("AT Привет ✓\r\n");
    EXPECT_EQ(peer.ReadUntil("\n", 2000), "AT \xCF\xF0\xE8\xE2\xE5\xF2 ?\r\n");
}

// Time stamps of single bytes as the peer receives them.
std::vector<Clock::time_point> Arrivals(PtyPeer& peer, size_t count) {
    std::vector<Clock::time_point> at;
    while (at.size() < count) {
        pollfd p{peer.Fd(), POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        char buf[64];
        ssize_t r = read(peer.Fd(), buf, sizeof buf);
        for (ssize_t i = 0; i < r; ++i)
            at.push_back(Clock::now());
    }
    return at;
}

TEST_F(WorkerTest, SendTextPacesBytesAtLeast2MsApart) {
    // Every write is stamped as it leaves the port; the peer stamps every
    // arrival. A busy machine can only delay arrivals, so at the peer the
    // load-proof form is: byte i never arrives sooner than 2 ms * i after the
    // sending began.
    const std::string line = "AT+CBST=7,0,1\r\n";
    std::vector<Clock::time_point> written;
    worker.Port()->OnSend = [&](TCustomComm&) { written.push_back(Clock::now()); };
    std::vector<Clock::time_point> arrived;
    std::thread reader([&] { arrived = Arrivals(peer, line.size()); });
    const auto start = Clock::now();
    worker.SendText(line);
    reader.join();
    worker.Port()->OnSend = nullptr;

    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    ASSERT_EQ(written.size(), line.size());
    ASSERT_EQ(arrived.size(), line.size());
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_GE(ms(written[i] - written[i - 1]), 2.0) << "write " << i;
        EXPECT_GE(ms(arrived[i] - start), 2.0 * static_cast<double>(i)) << "arrival " << i;
    }
}

TEST_F(WorkerTest, RtsRequestsLogAndNeverFail) {
    worker.SetRTS();  // a pty refuses modem-control requests
    worker.ClrRTS();
    worker.ClosePort();
    worker.ClrRTS();
    EXPECT_EQ(log.Lines(), (Strings{"SetRTS", "ClrRTS", "ClrRTS"}));
    TComPortWorker silent(peer.Path(), true, nullptr, false);
    silent.SetRTS();
}

TEST_F(WorkerTest, ReopenPushesTheLineSettingsAgain) {
    termios t{};
    tcgetattr(peer.Fd(), &t);
    cfsetspeed(&t, B9600);
    t.c_lflag |= ICANON;
    tcsetattr(peer.Fd(), TCSANOW, &t);
    worker.ReopenPort();
    EXPECT_TRUE(worker.Port()->Opened());
    tcgetattr(peer.Fd(), &t);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_FALSE(t.c_lflag & ICANON);
}

TEST_F(WorkerTest, ClosedPortDrainsNothingAndRefusesToSend) {
    worker.ClosePort();
    worker.ClosePort();  // no error when already closed
    std::string text = "x";
    worker.ReadText(text);
    EXPECT_EQ(text, "");
    try {
        worker.SendText("AT");
        FAIL();
    } catch (const EDeviceError& e) {
        EXPECT_EQ(e.ErrorCode(), 1);
    }
}

}  // namespace
