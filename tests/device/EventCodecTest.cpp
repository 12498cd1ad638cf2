// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Encodings of the event flags, alarm phones, periods and sleep modes.
#include <gtest/gtest.h>

#include <string>

#include "device/DevConstants.h"
#include "device/EventCodecs.h"

namespace {

// Bit 0 is the first input and bit 1 the second. FD is 1111 1101: bit 0 is set and bit 1 clear,
// which gives {true, false}. A failed decode leaves the previous result in place.
TEST(Zact, TwoInputBits) {
    EXPECT_EQ(EncodeZact({false, false}), "00");
    EXPECT_EQ(EncodeZact({true, false}), "01");
    EXPECT_EQ(EncodeZact({true, true}), "03");
    THistoryEvents events;
    ASSERT_TRUE(DecodeZact("02", events));
    EXPECT_EQ(events, (THistoryEvents{false, true}));
    ASSERT_TRUE(DecodeZact("FD", events));  // other bits are ignored
    EXPECT_EQ(events, (THistoryEvents{true, false}));
    EXPECT_FALSE(DecodeZact("", events));
    EXPECT_EQ(events, (THistoryEvents{true, false}));
}

// The first two digits are the flags and the last two the mode less one. In "4302", 0x43 has bits
// 0, 1 and 6 set, and 02 stands for mode 3.
TEST(Flagact, FlagByteThenModeMinusOne) {
    TFlagEvents events;
    ASSERT_TRUE(DecodeFlagact("4302", events));
    EXPECT_EQ(events, (TFlagEvents{true, true, true, 3}));
    ASSERT_TRUE(DecodeFlagact("0004", events));
    EXPECT_EQ(events, (TFlagEvents{false, false, false, 5}));
    EXPECT_FALSE(DecodeFlagact("43x2", events));
    EXPECT_EQ(events, (TFlagEvents{false, false, false, 5}));

    // Without battery support the third flag is dropped silently and the encoding still succeeds,
    // so {true, true, true, 3} becomes 03 02 and not 43 02.
    struct Case {
        TFlagEvents events;
        bool batterySupported;
        const char* value;
    } cases[] = {
        {{true, false, true, 5}, true, "4104"},  // build 600.058: input 1, battery, mode 5
        {{true, true, true, 3}, false, "0302"},  // build 600.026: no battery bit
        {{false, false, false, 1}, true, "0000"},
        {{false, true, false, 2}, true, "0201"},
    };
    for (const auto& c : cases) {
        std::string value;
        ASSERT_TRUE(EncodeFlagact(c.events, c.batterySupported, value));
        EXPECT_EQ(value, c.value);
    }
}

// 256 is a telling case: less one it is 255, which would fit the two digits as FF, so the range
// check and not the width has to stop it.
TEST(Flagact, ModeOutsideOneToFiveIsNotEncoded) {
    for (int mode : {0, -1, 6, 256}) {
        std::string value = "untouched";
        EXPECT_FALSE(EncodeFlagact({true, false, false, mode}, true, value)) << mode;
        EXPECT_EQ(value, "untouched");
    }
}

TEST(AlarmPhones, CommandDigit) {
    EXPECT_EQ(AlarmPhoneCommand(0), "alphon0");
    EXPECT_EQ(AlarmPhoneCommand(1), "alphon1");
}

// The low three bits are the first code, the next three the second, and the top two the logic. C7
// is 11 000 111: code 7, code 0 and OR.
TEST(Allogic, DecodesCodesAndLogic) {
    TAlarmLogic logic;
    ASSERT_TRUE(DecodeAllogic("C7", logic));
    EXPECT_EQ(logic, (TAlarmLogic{7, 0, true}));
    // Codes 7 and 0 both lead to item 0, the "not used" entry.
    EXPECT_EQ(AlarmChannelIndexOfCode(logic.code1), 0);
    EXPECT_EQ(AlarmChannelIndexOfCode(logic.code2), 0);

    // 0x11 is 00 010 001, so the codes are 1 and 2 and neither logic bit is set.
    ASSERT_TRUE(DecodeAllogic("11", logic));
    EXPECT_EQ(logic, (TAlarmLogic{1, 2, false}));
    EXPECT_EQ(AlarmChannelName(AlarmChannelIndexOfCode(logic.code1)), "Цифровой канал GSM");
    EXPECT_EQ(AlarmChannelName(AlarmChannelIndexOfCode(logic.code2)), "SMS");

    ASSERT_TRUE(DecodeAllogic("40", logic));  // either logic bit means OR
    EXPECT_TRUE(logic.logicOr);
    ASSERT_TRUE(DecodeAllogic("80", logic));
    EXPECT_TRUE(logic.logicOr);
    EXPECT_FALSE(DecodeAllogic("C 7", logic));
}

// Follows the way of a page: caption to item index, index to code, codes to byte. "SMS" is 2 and
// the unused entry 7, so 7 * 8 + 2 = 0x3A. OR sets both top bits, adding 0xC0, although the
// decoder is content with either. A caption or an index that is not in the list becomes 7.
TEST(Allogic, EncodesThroughTheItemCaptions) {
    const auto code = [](const char* caption) {
        return AlarmChannelCodeOfIndex(AlarmChannelIndexOfName(caption));
    };
    EXPECT_EQ(EncodeAllogic({code("SMS"), code("Номер не используется"), false}), "3A");
    EXPECT_EQ(EncodeAllogic({code("SMS"), code("Номер не используется"), true}), "FA");
    EXPECT_EQ(code("unknown caption"), 7);
    EXPECT_EQ(code("SMS в формате Orbisk"), 4);
    EXPECT_EQ(code("Голосовой звонок"), 3);
    EXPECT_EQ(AlarmChannelCodeOfIndex(9), 7);
    EXPECT_EQ(AlarmChannelName(-1), "Номер не используется");
}

// Codes 5 to 7 have no item of their own and read as item 0.
TEST(AlarmChannels, CodesReadAsItems) {
    const int expected[8] = {0, 1, 2, 3, 4, 0, 0, 0};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(AlarmChannelIndexOfCode(code), expected[code]) << code;
    }
    // The round trip holds from the item side only: item 0 is written as code 7, so a code 0 that
    // was read does not come back as 0.
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(AlarmChannelIndexOfCode(AlarmChannelCodeOfIndex(index)), index);
    }
}

TEST(Presstime, ItemIndexPlusTwo) {
    EXPECT_EQ(EncodePresstime(0), "02");
    EXPECT_EQ(EncodePresstime(3), "05");
    EXPECT_EQ(EncodePresstime(8), "0A");
    int item = -1;
    ASSERT_TRUE(DecodePresstime("0A", item));
    EXPECT_EQ(item, 8);
    EXPECT_FALSE(DecodePresstime("zz", item));
    EXPECT_EQ(item, 8);
    // The text converts to the smallest 32-bit int, and taking 2 from it would overflow, so the
    // decoder has to reject it before the subtraction.
    EXPECT_FALSE(DecodePresstime("80000000", item));  // would wrap round
    EXPECT_EQ(item, 8);
}

TEST(Periods, MinutesAsDaysHoursMinutes) {
    int minutes = 0;
    ASSERT_TRUE(DecodePeriod("05A0", minutes));
    EXPECT_EQ(minutes, 1440);
    const TPeriod period = MinutesToPeriod(minutes);
    EXPECT_EQ(TwoDigits(period.days), "01");
    EXPECT_EQ(TwoDigits(period.hours), "00");
    EXPECT_EQ(TwoDigits(period.minutes), "00");
    EXPECT_EQ(MinutesToPeriod(1 * 1440 + 2 * 60 + 3), (TPeriod{1, 2, 3}));
    EXPECT_EQ(EncodePeriod(PeriodToMinutes({0, 0, 10})), "000A");
    // 2 * 1440 + 23 * 60 + 59 = 4319 = 0x10DF.
    EXPECT_EQ(EncodePeriod(PeriodToMinutes({2, 23, 59})), "10DF");
    // The decoder does not trim; blanks around a value are removed earlier, by the extraction.
    EXPECT_FALSE(DecodePeriod("5A0 ", minutes));
    // Huge page values neither overflow nor lose digits.
    EXPECT_EQ(EncodePeriod(PeriodToMinutes({2000000000, 0, 0})), "29E8D608000");
}

// Codes are compared as text and not as numbers, which is why "ffff" finds no item. An item
// outside 0 to 3 encodes to an empty string, so only the bare command name is left to send.
TEST(Activetime, FourCodesByItem) {
    const char* codes[] = {"FFFF", "012C", "0258", "0384"};
    for (int item = 0; item < 4; ++item) {
        EXPECT_EQ(EncodeActivetime(item), codes[item]);
        EXPECT_EQ(DecodeActivetime(codes[item]), item);
    }
    EXPECT_EQ(EncodeActivetime(-1), "");
    EXPECT_EQ(EncodeActivetime(4), "");
    EXPECT_EQ(DecodeActivetime("0100"), -1);
    EXPECT_EQ(DecodeActivetime("ffff"), -1);
    EXPECT_EQ(DecodeActivetime(""), -1);
}

// 1092 is the largest whole number of minutes that fits four hex digits: 1092 * 60 = 65520, while
// 1093 * 60 = 65580 is past 65535.
TEST(Activegsm, MinutesOnThePageSecondsOnTheWire) {
    EXPECT_EQ(EncodeActivegsm(1092), "FFF0");
    EXPECT_EQ(EncodeActivegsm(2), "0078");
    int minutes = 0;
    ASSERT_TRUE(DecodeActivegsm("0078", minutes));
    EXPECT_EQ(minutes, 2);
    // 0x77 is 119 seconds, and the division drops the remaining 59.
    ASSERT_TRUE(DecodeActivegsm("0077", minutes));  // whole minutes only
    EXPECT_EQ(minutes, 1);
    EXPECT_FALSE(DecodeActivegsm("x", minutes));
}

TEST(SleepMode, LastDownButtonWinsAndAnswersPickByContent) {
    EXPECT_EQ(EncodeSleepMode(true, false, false, false), "00");
    EXPECT_EQ(EncodeSleepMode(false, true, false, false), "0F");
    EXPECT_EQ(EncodeSleepMode(false, false, true, false), "FF");
    EXPECT_EQ(EncodeSleepMode(false, false, false, true), "F0");
    // With three buttons down the third decides; the order of the arguments is the priority.
    EXPECT_EQ(EncodeSleepMode(true, true, true, false), "FF");
    EXPECT_EQ(EncodeSleepMode(false, false, false, false), "");

    // An answer is searched for the codes, not compared with them: "F00F" holds "00" in its middle
    // and so picks button 0, although it also holds F0 and 0F. What matches nothing, the empty
    // answer included, falls to button 3, so the result can always index the table of names.
    struct Case {
        const char* answer;
        int button;
    } cases[] = {{"F0", 3}, {"0F", 1}, {"FFFF", 2}, {"00", 0}, {"F00F", 0}, {"", 3}, {"zz", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(SleepButtonOfAnswer(c.answer), c.button) << c.answer;
        EXPECT_EQ(
            DevConst::SleepButtonNames[static_cast<std::size_t>(SleepButtonOfAnswer(c.answer))],
            DevConst::SleepButtonNames[static_cast<std::size_t>(c.button)]);
    }
}

// The first four flags are bits 0 to 3 and the fifth is bit 12. 0x1005 sets bits 0, 2 and 12;
// 0x000A sets bits 1 and 3. An empty answer fails and leaves the flags as they were.
TEST(RaisedFlags, BitsOfTheFlagsPage) {
    TRaisedFlags flags;
    ASSERT_TRUE(DecodeRaisedFlags("1005", flags));
    EXPECT_EQ(flags, (TRaisedFlags{true, false, true, false, true}));
    ASSERT_TRUE(DecodeRaisedFlags("000A", flags));
    EXPECT_EQ(flags, (TRaisedFlags{false, true, false, true, false}));
    EXPECT_FALSE(DecodeRaisedFlags("", flags));
    EXPECT_EQ(flags, (TRaisedFlags{false, true, false, true, false}));
}

}  // namespace
