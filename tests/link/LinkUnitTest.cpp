// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Settings rules, error codes of a closed port and the CP1251 boundary: all
// without a device.

#include <gtest/gtest.h>

#include "link/Cp1251.h"
#include "link/LogWriter.h"
#include "link/XComDrv.h"

namespace {

// Gives 0 when the call returns normally, so a test that expects a code also fails when nothing is
// thrown. Other exceptions pass through and fail the test by themselves.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDeviceError& e) {
        return e.ErrorCode();
    }
    return 0;
}

TEST(Cp1251, ConvertsBothWaysAndMarksWhatItCannotCarry) {
    EXPECT_EQ(Utf8ToCp1251("AT Пр ё№"), "AT \xCF\xF0 \xB8\xB9");
    EXPECT_EQ(Cp1251ToUtf8("AT \xCF\xF0 \xB8\xB9"), "AT Пр ё№");
    // Not in the code page, and malformed input: one '?' per character.
    EXPECT_EQ(Utf8ToCp1251("a✓日b"), "a??b");
    // \xC3 opens a two-byte character, but y cannot continue it: only the \xC3 becomes '?' and the
    // y is kept. \xFF cannot occur in UTF-8 at all.
    EXPECT_EQ(Utf8ToCp1251(std::string("x\xC3y\xFF", 4)), "x?y?");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "?");
    // Every defined byte survives the round trip.
    std::string all;
    // 0x98 has no character in the code page and would come back as '?', so it is left out; the
    // other 254 non-zero bytes must return unchanged.
    for (int b = 1; b < 256; ++b)
        if (b != 0x98)
            all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, ExactConversionStopsAtWhatItCannotCarry) {
    std::string out;
    // 99 is a value no check below expects, so a position or character left unset would show.
    std::size_t at = 99;
    std::uint32_t bad = 99;
    ASSERT_TRUE(Utf8ToCp1251Exact("Пр ё№ €", out, at, bad));
    EXPECT_EQ(out, "\xCF\xF0 \xB8\xB9 \x88");
    EXPECT_FALSE(Utf8ToCp1251Exact("ab✓c", out, at, bad));
    EXPECT_EQ(at, 2u);
    // The code point of the tick that stopped the conversion, found after the two letters "ab".
    EXPECT_EQ(bad, 0x2713u);
    EXPECT_FALSE(Utf8ToCp1251Exact(std::string("ok\xC3", 3), out, at, bad));
    EXPECT_EQ(at, 2u);
    // Zero tells malformed input from a sound character that the code page lacks: here \xC3 ends
    // the text without its second byte.
    EXPECT_EQ(bad, 0u);
    EXPECT_TRUE(IsUtf8("Пр ✓"));
    // Windows-1251 Cyrillic is not UTF-8.
    EXPECT_FALSE(IsUtf8("\xCF\xF0\xE8"));
}

// The port is not opened here: these values hold from construction on. Later tests start from
// them, above all from fcNone with its empty line sets.
TEST(CommSettings, DefaultsAtCreation) {
    TXComm c;
    EXPECT_FALSE(c.Opened());
    EXPECT_EQ(c.BaudRate(), br9600);
    EXPECT_EQ(c.BaudValue(), 9600u);
    EXPECT_EQ(c.DeviceName(), "COM2");
    EXPECT_EQ(c.DataControl().DataBits(), db8);
    EXPECT_EQ(c.DataControl().Parity(), paNone);
    EXPECT_EQ(c.DataControl().StopBits(), sb1);
    EXPECT_EQ(c.Buffers().InputSize(), 2048);
    EXPECT_EQ(c.Buffers().OutputSize(), 2048);
    EXPECT_EQ(c.Buffers().InputTimeout(), 500);
    EXPECT_EQ(c.Buffers().OutputTimeout(), 500);
    EXPECT_EQ(c.EventChars().XonChar(), 17);
    EXPECT_EQ(c.EventChars().XoffChar(), 19);
    EXPECT_EQ(c.EventChars().EofChar(), 0);
    EXPECT_EQ(c.EventChars().ErrorChar(), 0);
    EXPECT_EQ(c.EventChars().EventChar(), 10);
    EXPECT_EQ(c.Timeouts().ReadInterval(), 1u);
    EXPECT_EQ(c.Timeouts().ReadMultiplier(), 0u);
    EXPECT_EQ(c.Timeouts().ReadConstant(), 1u);
    EXPECT_EQ(c.Timeouts().WriteMultiplier(), 0u);
    EXPECT_EQ(c.Timeouts().WriteConstant(), 1u);
    EXPECT_EQ(c.MonitorEvents(), (TDeviceEvents{deChar, deFlag, deOutEmpty}));
    EXPECT_EQ(c.FlowControl(), fcNone);
    EXPECT_TRUE(c.Options().Empty());
    EXPECT_TRUE(c.RTSSettings().Empty());
    EXPECT_TRUE(c.DTRSettings().Empty());
    EXPECT_TRUE(c.XOnXOffSettings().Empty());
    EXPECT_TRUE(c.Synchronize());
    EXPECT_EQ(c.DeviceLocks(), (TDeviceLocks{dlSend, dlRead}));
}

// A value set while a table rate is chosen is dropped, not kept for later: after 115200 is
// refused, the switch to brCustom still shows 19200. Only then is 31250 taken.
TEST(CommSettings, BaudValueFollowsTheTableUnlessCustom) {
    TXComm c;
    c.SetBaudRate(br19200);
    EXPECT_EQ(c.BaudValue(), 19200u);
    c.SetBaudValue(115200);
    EXPECT_EQ(c.BaudValue(), 19200u);
    c.SetBaudRate(brCustom);
    EXPECT_EQ(c.BaudValue(), 19200u);
    c.SetBaudValue(31250);
    EXPECT_EQ(c.BaudValue(), 31250u);
    EXPECT_EQ(c.BaudRate(), brCustom);
    // The rate itself is the index into kBaudTable, so the two must keep the same order, with
    // brCustom after the last table rate.
    for (int r = br110; r < brCustom; ++r) {
        c.SetBaudRate(static_cast<TBaudRate>(r));
        EXPECT_EQ(c.BaudValue(), kBaudTable[r]);
    }
}

TEST(CommSettings, FlowControlPresets) {
    struct Case {
        TFlowControl fc;
        TDTRSettings dtr;
        TRTSSettings rts;
        TXOnXOffSettings x;
    };
    const Case cases[] = {
        {fcRtsCts, {fsDTREnabled}, {fsCTSOut, fsRTSHandshake}, {}},
        {fcDtrDsr, {fsDSROut, fsDTREnabled}, {fsRTSEnabled}, {}},
        {fcSoftware, {fsDTREnabled}, {}, {fsInX, fsOutX}},
        {fcNone, {}, {}, {}},
    };
    TXComm c;
    // One port goes through all the presets, so each must replace what the one before it left.
    // fcNone comes after fcSoftware and has to clear both DTR and the X sets.
    for (const Case& k : cases) {
        c.SetFlowControl(k.fc);
        EXPECT_EQ(c.DTRSettings(), k.dtr) << k.fc;
        EXPECT_EQ(c.RTSSettings(), k.rts) << k.fc;
        EXPECT_EQ(c.XOnXOffSettings(), k.x) << k.fc;
    }
    // Choosing custom keeps the sets as they were.
    c.SetFlowControl(fcSoftware);
    c.SetFlowControl(fcCustom);
    EXPECT_EQ(c.XOnXOffSettings(), (TXOnXOffSettings{fsInX, fsOutX}));
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTREnabled});
}

// Under the default fcNone the three setters change nothing and raise no error; a caller has to
// choose fcCustom first.
TEST(CommSettings, LineSetsChangeOnlyUnderCustomFlowControl) {
    TXComm c;
    c.SetRTSSettings({fsRTSEnabled});
    c.SetDTRSettings({fsDTREnabled});
    c.SetXOnXOffSettings({fsInX});
    EXPECT_TRUE(c.RTSSettings().Empty());
    EXPECT_TRUE(c.DTRSettings().Empty());
    EXPECT_TRUE(c.XOnXOffSettings().Empty());

    c.SetFlowControl(fcCustom);
    c.SetRTSSettings({fsRTSEnabled});
    EXPECT_EQ(c.RTSSettings(), TRTSSettings{fsRTSEnabled});
    // DTR enable and DTR handshake exclude each other: the one already set goes.
    c.SetDTRSettings({fsDTREnabled});
    // Enable is stored, so asking for both drops enable and leaves handshake.
    c.SetDTRSettings({fsDTREnabled, fsDTRHandshake});
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTRHandshake});
    // The same request now finds handshake stored and gives enable: the result depends on the
    // state before the call as well as on its argument.
    c.SetDTRSettings({fsDTREnabled, fsDTRHandshake});
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTREnabled});
}

TEST(CommSettings, LeaveDtrOpenForcesDtrEnabled) {
    TXComm c;
    c.SetFlowControl(fcCustom);
    c.SetRTSSettings({fsRTSEnabled});
    // A change of options while closed recomputes the sets; custom holds DTR only.
    c.SetOptions({coLeaveDTROpen, coParityCheck});
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTREnabled});
    // The RTS set chosen above is lost by the change of options, so options have to be set before
    // the custom sets.
    EXPECT_TRUE(c.RTSSettings().Empty());
    c.SetDTRSettings({fsDTRHandshake});
    // While coLeaveDTROpen is set, a request for handshake alone still ends as enable.
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTREnabled});
    c.SetFlowControl(fcNone);
    // Without the option fcNone would leave this set empty, as the presets test shows.
    EXPECT_EQ(c.DTRSettings(), TDTRSettings{fsDTREnabled});
}

// The range is 128 to 4096 with both ends allowed: 100 is raised to 128, 10000 is cut to 4096.
// 1000 stays 1000, so sizes are not rounded to a power of two.
TEST(CommSettings, QueueSizesAreClamped) {
    TXComm c;
    const std::pair<int, int> cases[] = {
        {100, 128}, {10000, 4096}, {128, 128}, {4096, 4096}, {1000, 1000}};
    for (auto [in, stored] : cases) {
        // The setters take 16 bits, so the cases must stay below 65536; that number itself would
        // turn into 0 before the clamp could see it.
        c.Buffers().SetInputSize(static_cast<std::uint16_t>(in));
        c.Buffers().SetOutputSize(static_cast<std::uint16_t>(in));
        EXPECT_EQ(c.Buffers().InputSize(), stored) << in;
        EXPECT_EQ(c.Buffers().OutputSize(), stored) << in;
    }
}

TEST(CommErrors, ClosedPortRefusesWithCode1) {
    TXComm c;
    unsigned char b = 0;
    EXPECT_EQ(CodeOf([&] { c.CloseDevice(); }), 1);
    EXPECT_EQ(CodeOf([&] { c.InQueCount(); }), 1);
    EXPECT_EQ(CodeOf([&] { c.OutQueCount(); }), 1);
    EXPECT_EQ(CodeOf([&] { c.SendData(&b, 1); }), 1);
    EXPECT_EQ(CodeOf([&] { c.ReadData(&b, 1); }), 1);
    // CodeOf keeps only the code, so the message needs a catch of its own. That the call throws at
    // all is checked above.
    try {
        c.CloseDevice();
    } catch (const EDeviceError& e) {
        EXPECT_STREQ(e.what(), "Device not opened.");
    }
}

// One name is a full path, the other a bare name that is looked up under /dev. The message repeats
// the name as it was set, without the folder put before it.
TEST(CommErrors, MissingDeviceGives65535WithItsName) {
    for (const std::string name : {"/nonexistent/ttyX", "t3-no-such-tty"}) {
        TXComm c;
        c.SetDeviceName(name);
        try {
            c.OpenDevice();
            // Reached only when the open succeeds; FAIL ends the whole test, so the second name is
            // then not tried.
            FAIL() << name;
        } catch (const EDeviceError& e) {
            EXPECT_EQ(e.ErrorCode(), 65535);
            EXPECT_EQ(e.SystemError(), ENOENT);
            EXPECT_EQ(std::string(e.what()), "Cannot open device " + name +
                                                 " (system error 2: No such file or directory)");
        }
        EXPECT_FALSE(c.Opened());
    }
    // A bare name gets /dev/ in front, while an absolute path is taken as it is.
    EXPECT_EQ(TCustomComm::DevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(TCustomComm::DevicePath("/dev/pts/3"), "/dev/pts/3");
}

TEST(CommErrors, NonTerminalOpensButCannotBeConfigured) {
    // The line setup fails with code 3 and leaves the device open for the
    // owner to destroy.
    TXComm c;
    c.SetDeviceName("/dev/null");
    // /dev/null can be opened but is no terminal, so the failure comes after the open. Code 3
    // therefore does not mean a closed port, unlike 65535 for a missing device.
    EXPECT_EQ(CodeOf([&] { c.OpenDevice(); }), 3);
    EXPECT_TRUE(c.Opened());
}

}  // namespace

namespace {

// The mask is eight stars whatever the value's length, so the length is hidden too. An OK inside a
// value does not end it, as abOKcd shows, and the names are matched in either case. White space
// around a value stays, and an empty value gets no stars.
TEST(LogWriter, PasswordValuesNeverReachTheWriter) {
    const std::pair<std::string, std::string> cases[] = {
        // Sent lines: the value follows the name.
        {"#Modem<-: +gprspswdGpSecret42\r\n", "#Modem<-: +gprspswd********\r\n"},
        {"#Modem<-: +servpswd\r\n", "#Modem<-: +servpswd\r\n"},  // a query has no value
        // Replies: up to the "OK" that ends them, also on a line of their own.
        {"@Modem->: gprspswd>GpSecret42\r\nOK\r\n", "@Modem->: gprspswd>********\r\nOK\r\n"},
        {"@Modem->: servpswd>  \r\n s3 cret \r\nOK\r\n",
         "@Modem->: servpswd>  \r\n ********"
         " \r\nOK\r\n"},
        {"@Modem->: servpswd>abOKcd\r\nOK\r\n", "@Modem->: servpswd>********\r\nOK\r\n"},
        {"@Modem->: gprspswd>\r\nOK\r\n", "@Modem->: gprspswd>\r\nOK\r\n"},
        // A reply cut short: everything after the name may be value.
        {"@Modem->: GPRSPSWD>Gp\r\nSecr", "@Modem->: GPRSPSWD>********"},
        // Both in one entry, and what follows them stays.
        {"@Modem->: gprspswd>a\r\nOK\r\nservpswd>b\r\nOK\r\nIPport>5000\r\nOK\r\n",
         "@Modem->: gprspswd>********\r\nOK\r\nservpswd>********\r\nOK\r\nIPport>5000\r\nOK\r\n"},
        {"@Modem->: gprsname>gdata\r\nOK\r\n", "@Modem->: gprsname>gdata\r\nOK\r\n"},
    };
    // Write receives the text after WriteLine has masked it, so what is kept here is what a real
    // writer would put out.
    struct Keep : TLogWriter {
        std::string last;
        void Write(const std::string& text) override { last = text; }
    } log;
    // One writer takes all the entries in turn, so the reply cut short must not carry its mask
    // over into the entry after it.
    for (const auto& [text, shown] : cases) {
        log.WriteLine(text);
        EXPECT_EQ(log.last, shown) << text;
    }
}

}  // namespace
