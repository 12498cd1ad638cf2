// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port over a real pseudo-terminal: line settings as the far end
// sees them, exclusive open, reads and writes, events, and a lost line.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>

#include <atomic>
#include <chrono>

#include "link/XComDrv.h"
#include "tests/link/PtyPeer.h"
#include "tests/link/PtySpeed.h"

namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Returns 0 when f raises nothing, so the tests can tell "no error" from a device code. Other
// exception types pass through to the test.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDeviceError& e) {
        return e.ErrorCode();
    }
    return 0;
}

// The port is set up but left closed, so each test picks the moment of opening and can change
// settings first. peer is declared before port: its path exists when SetUp needs it, and port is
// destroyed while the far end is still there.
class PortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port.SetDeviceName(peer.Path());
        port.SetBaudRate(br19200);
    }
    // Both ends of a Linux pseudo-terminal share one set of line settings, so asking through the
    // peer's descriptor shows what the port really applied, independent of the values the port
    // object stores.
    termios PeerView() {
        termios t{};
        tcgetattr(peer.Fd(), &t);
        return t;
    }
    PtyPeer peer;
    TXComm port;
};

TEST_F(PortTest, LineSettingsReachTheDeviceAndReadBack) {
    port.OpenDevice();
    termios t = PeerView();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_cflag & CRTSCTS);

    // Changes while open are pushed at once.
    port.SetBaudRate(br115200);
    port.DataControl().SetDataBits(db7);
    port.DataControl().SetParity(paEven);
    port.DataControl().SetStopBits(sb2);
    port.SetFlowControl(fcSoftware);
    // 0x12 instead of the usual XON 0x11, so the check on VSTART below can only pass if the new
    // character reached the device.
    port.EventChars().SetXonChar(0x11 + 1);
    t = PeerView();
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_iflag & IXOFF);
    EXPECT_EQ(t.c_cc[VSTART], 0x12);

    EXPECT_EQ(port.BaudRate(), br115200);
    EXPECT_EQ(port.BaudValue(), 115200u);
    EXPECT_EQ(port.DataControl().StopBits(), sb2);
    // A pseudo-terminal always carries 8 bits without parity, and what is read
    // back while open is what the device holds.
    EXPECT_EQ(port.DataControl().DataBits(), db8);
    EXPECT_EQ(port.DataControl().Parity(), paNone);
    port.CloseDevice();
    // Closed, the port answers from its stored settings again: the 7 bits and even parity asked
    // for above were kept although the device could not hold them.
    EXPECT_EQ(port.DataControl().DataBits(), db7);
    EXPECT_EQ(port.DataControl().Parity(), paEven);
    port.OpenDevice();
    // Software flow control was set as one choice and reads back after reopening as both
    // directions, input and output.
    EXPECT_EQ(port.XOnXOffSettings(), (TXOnXOffSettings{fsInX, fsOutX}));
    EXPECT_EQ(port.EventChars().XonChar(), 0x12);

    // 1.5 stop bits go out as 2 and are kept as asked.
    port.DataControl().SetStopBits(sb1p5);
    EXPECT_TRUE(PeerView().c_cflag & CSTOPB);
    EXPECT_EQ(port.DataControl().StopBits(), sb1p5);
    port.SetFlowControl(fcRtsCts);
    EXPECT_TRUE(PeerView().c_cflag & CRTSCTS);
}

TEST_F(PortTest, SpeedOutsideTheTableReadsBackAsCustom) {
    port.OpenDevice();
    // The speed is changed from the far end, behind the port's back, so the two reads below can
    // only get 31250 from the device itself.
    ASSERT_TRUE(SetPtySpeed(peer.Fd(), 31250));
    EXPECT_EQ(port.BaudRate(), brCustom);
    EXPECT_EQ(port.BaudValue(), 31250u);
    port.CloseDevice();
    EXPECT_EQ(port.BaudRate(), brCustom);  // the stored value followed
}

TEST_F(PortTest, SecondOpenOfAnOpenPortGivesCode2AndKeepsItWorking) {
    port.OpenDevice();
    try {
        port.OpenDevice();
        FAIL();
    } catch (const EDeviceError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_STREQ(e.what(), "Device is allready opened.");
    }
    // The refused second open must leave the first one intact, so the port still has to send a
    // byte the peer can read.
    ASSERT_TRUE(port.Opened());
    EXPECT_TRUE(port.SendByte('x'));
    EXPECT_EQ(peer.ReadUntil("x", 2000), "x");
}

TEST_F(PortTest, SecondOpenerIsRefusedUntilTheFirstCloses) {
    port.OpenDevice();
    TXComm other;
    other.SetDeviceName(peer.Path());
    try {
        other.OpenDevice();
        FAIL();
    } catch (const EDeviceError& e) {
        EXPECT_EQ(e.ErrorCode(), 65535);
        EXPECT_EQ(e.SystemError(), EBUSY);
        // rfind with position 0 tests for a prefix; the system's own error text after it is not
        // compared.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot open device " + peer.Path() + " (system error", 0),
            0u);
    }
    // Another program holding the advisory lock keeps us out as well.
    port.CloseDevice();
    // A flock lock belongs to the open file description, so this separate open conflicts with the
    // one in OpenDevice even though both are in one process. Closing fd drops the lock, and the
    // same object that was refused twice can then open.
    int fd = open(peer.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(CodeOf([&] { other.OpenDevice(); }), 65535);
    close(fd);
    other.OpenDevice();
    EXPECT_TRUE(other.Opened());
}

TEST_F(PortTest, DeviceNameChangesOnlyWhileClosed) {
    port.OpenDevice();
    // While open, the new name is dropped without an error; the same call after closing takes
    // effect, which the failed open then shows.
    port.SetDeviceName("/nonexistent/tty");
    EXPECT_EQ(port.DeviceName(), peer.Path());
    port.CloseDevice();
    port.SetDeviceName("/nonexistent/tty");
    EXPECT_EQ(CodeOf([&] { port.OpenDevice(); }), 65535);
}

TEST_F(PortTest, ReadDataTimesOutWithoutErrorAndReadsWhatArrives) {
    port.OpenDevice();
    unsigned char buf[8] = {};
    auto t0 = Clock::now();
    // Running out of time is an ordinary result of 0 bytes; only a broken line raises, as
    // LostLineRaisesInsteadOfSilence shows.
    EXPECT_EQ(port.ReadData(buf, 1, 100), 0u);
    EXPECT_GE(MsSince(t0), 100);
    EXPECT_LT(MsSince(t0), 2000);

    const std::uint32_t before = port.LastReadTime();
    peer.Write("abc");
    EXPECT_EQ(port.ReadData(buf, 3, 2000), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    EXPECT_GE(port.LastReadTime() - before, 0u);
    EXPECT_EQ(port.InQueCount(), 0u);
}

TEST_F(PortTest, ReentrantSendAndReadAreRefused) {
    port.OpenDevice();
    int sendCode = 0;
    int readCode = 0;
    // The handlers run inside SendByte and ReadData, so their own calls are nested ones. CodeOf
    // catches the error there, which lets the outer call finish normally: 4 for a send within a
    // send, 5 for a read within a read.
    port.OnSend = [&](TCustomComm& c) { sendCode = CodeOf([&] { c.SendByte('y'); }); };
    port.OnRead = [&](TCustomComm& c) {
        std::uint8_t b;
        readCode = CodeOf([&] { c.ReadByte(b); });
    };
    EXPECT_TRUE(port.SendByte('x'));
    peer.Write("z");
    std::uint8_t b = 0;
    EXPECT_TRUE(port.ReadData(&b, 1, 2000) == 1);
    EXPECT_EQ(sendCode, 4);
    EXPECT_EQ(readCode, 5);
    EXPECT_TRUE(port.DeviceLocks().Empty());

    // A handler that raises leaves the direction free again.
    port.OnSend = [](TCustomComm&) { throw std::runtime_error("send handler"); };
    port.OnRead = [](TCustomComm&) { throw std::runtime_error("read handler"); };
    // The handler's exception comes out through SendByte and ReadData to the caller, and the lock
    // for that direction must be released on the way.
    EXPECT_THROW(port.SendByte('x'), std::runtime_error);
    peer.Write("z");
    EXPECT_THROW(port.ReadData(&b, 1, 2000), std::runtime_error);
    EXPECT_TRUE(port.DeviceLocks().Empty());
}

// Runs every call on a thread of its own and counts them, as the window would.
class CountingDispatcher : public TCommDispatcher {
  public:
    // Joining makes the call synchronous: Run returns only when the handler is done. An exception
    // leaving call would end the program, as it would escape a thread.
    void Run(const std::function<void()>& call) override {
        ++runs;
        std::thread t(call);
        t.join();
    }
    std::atomic<int> runs{0};
};

TEST_F(PortTest, EventThreadReportsReceivedBytes) {
    CountingDispatcher dispatcher;
    port.SetDispatcher(&dispatcher);
    std::atomic<std::uint32_t> received{0};
    std::atomic<int> charEvents{0};
    std::atomic<int> outEmpty{0};
    // received holds the latest count, not a sum. Nothing is read in this test, so it reaches 5
    // once all of "hello" is waiting in the queue.
    port.OnData = [&](TCustomComm&, std::uint32_t n) { received = n; };
    port.OnCommEvent = [&](TCustomComm&, TDeviceEvents e) {
        if (e.Contains(deChar))
            ++charEvents;
        if (e.Contains(deOutEmpty))
            ++outEmpty;
    };
    port.OpenDevice();
    peer.Write("hello");
    for (int i = 0; i < 200 && received < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(received.load(), 5u);
    EXPECT_GE(charEvents.load(), 1);
    EXPECT_GE(dispatcher.runs.load(), 1);
    // The send-side notice runs on the sending thread, not through the UI.
    const int runsBefore = dispatcher.runs;
    port.SendByte('x');
    // Checked without waiting: the notice has to be delivered before SendByte returns.
    EXPECT_EQ(outEmpty.load(), 1);
    EXPECT_EQ(dispatcher.runs.load(), runsBefore);
    // The handlers and the dispatcher refer to locals of this test, while port belongs to the
    // fixture and outlives them, so events must end here.
    port.CloseDevice();
}

TEST_F(PortTest, BytesArrivingRightAfterAReadAreReported) {
    // The owner empties the queue and new bytes come at once, fewer than or
    // as many as were there before: each time they are news.
    std::atomic<std::uint32_t> received{0};
    std::atomic<int> notices{0};
    port.SetSynchronize(false);
    // The count is stored before notices goes up, so whoever sees the new notice also sees its
    // count.
    port.OnData = [&](TCustomComm&, std::uint32_t n) {
        received = n;
        ++notices;
    };
    port.OpenDevice();
    // Polls for up to about 2 s (400 times 5 ms); the last call to done decides the result.
    auto await = [](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    std::string waiting = "hello";
    peer.Write(waiting);
    // The rounds go from 5 bytes to 3, from 3 to 3 and from 3 to 1. The equal round matters most:
    // a check that only compared the queue's size with the last one would see 3 both times and
    // report nothing.
    for (const std::string next : {"abc", "xyz", "q"}) {
        const std::uint32_t size = static_cast<std::uint32_t>(waiting.size());
        // Both conditions are needed: the notice for the old bytes must be in, and all of them
        // must be queued, so that the read below empties the queue.
        ASSERT_TRUE(await([&] { return received == size && port.InQueCount() == size; }))
            << waiting;
        // Taken before the read and the write, so a notice that comes at once is still counted as
        // new.
        const int before = notices;
        unsigned char buf[8];
        ASSERT_EQ(port.ReadData(buf, size, 1000), size);
        peer.Write(next);
        EXPECT_TRUE(await([&] { return notices > before; })) << next;
        waiting = next;
    }
    port.CloseDevice();
}

TEST_F(PortTest, LostLineRaisesInsteadOfSilence) {
    port.OpenDevice();
    unsigned char buf[4];
    peer.Write("ab");
    // A good read first shows that the line worked before it was lost.
    EXPECT_EQ(port.ReadData(buf, 2, 2000), 2u);
    peer.Close();
    auto t0 = Clock::now();
    try {
        port.ReadData(buf, 1, 5000);
        FAIL();
    } catch (const EDeviceError& e) {
        EXPECT_EQ(e.ErrorCode(), 10);
        EXPECT_EQ(std::string(e.what()),
                  "Unable to read from port. (system error 5: Input/output error)");
    }
    // The error must come from the hangup itself, far sooner than the 5000 ms the read was
    // allowed.
    EXPECT_LT(MsSince(t0), 1000);
    // The loss lasts: asking for the queue gives the read error code 10 again, and sending gives
    // its own code 11. CloseDevice must then still return without raising.
    EXPECT_EQ(CodeOf([&] { port.InQueCount(); }), 10);
    EXPECT_EQ(CodeOf([&] { port.SendByte('x'); }), 11);
    port.CloseDevice();
}

}  // namespace
