// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The page rules that need no widget: the events page's mode rule, the
// sleep-mode confirmation, the period normalisation and texts, the on-line
// time clamp and the alarm channel rule.
#include <gtest/gtest.h>

#include "session/PageRules.h"

namespace {

using Buttons = std::array<bool, 4>;  // 00, 0F, FF, F0
const Buttons Duty{true, false, false, false};
const Buttons SleepFixing{false, true, false, false};
const Buttons SleepNoFixing{false, false, true, false};
const Buttons DutyNoFixing{false, false, false, true};
const Buttons None{false, false, false, false};

TModeEnabling Enabled(bool timeBtn, bool gprsPeriod, bool fixPeriod, bool modeControls,
                      bool activeTime, bool onlineTime) {
    TModeEnabling e;
    e.TimeBtn = timeBtn;
    e.GprsPeriod = gprsPeriod;
    e.FixPeriod = fixPeriod;
    e.Colons = modeControls;
    e.ModeButtons = modeControls;
    e.Mode5 = modeControls;
    e.ActiveTime = activeTime;
    e.OnlineTime = onlineTime;
    return e;
}

struct ModeCase {
    int mode;
    Buttons pressed;
    bool gprsOn;
    TModeEnabling expected;
};

class ModeRuleTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeRuleTable, EnablesTheControlsOfTheSelectedModeAndSleepButton) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(ModeRuleStates(c.mode, c.pressed, c.gprsOn), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeRuleTable,
    ::testing::Values(
        // Outside mode 5 only the button hold time can be on (modes 3 and 5).
        ModeCase{1, SleepNoFixing, false, Enabled(false, false, false, false, false, false)},
        ModeCase{2, None, true, Enabled(false, false, false, false, false, false)},
        ModeCase{3, SleepNoFixing, false, Enabled(true, false, false, false, false, false)},
        ModeCase{4, Duty, false, Enabled(false, false, false, false, false, false)},
        ModeCase{0, None, false, Enabled(false, false, false, false, false, false)},
        // Mode 5 on duty: no GPRS period, no time on line.
        ModeCase{5, Duty, false, Enabled(true, false, true, true, true, false)},
        ModeCase{5, DutyNoFixing, false, Enabled(true, false, true, true, true, false)},
        // Asleep: the GPRS period, and the time on line only without GPRS.
        ModeCase{5, SleepNoFixing, false, Enabled(true, true, true, true, true, true)},
        ModeCase{5, SleepNoFixing, true, Enabled(true, true, true, true, true, false)},
        // Fixing all the time: no fixing period and no fix time limit.
        ModeCase{5, SleepFixing, false, Enabled(true, true, false, true, false, true)},
        ModeCase{5, SleepFixing, true, Enabled(true, true, false, true, false, false)}));

TEST(SleepModeConfirmation, AsksOnlyWhenGoingToSleepWithoutFixingFromAnotherButton) {
    EXPECT_TRUE(SleepModeNeedsConfirmation(Duty, SleepNoFixing));
    EXPECT_TRUE(SleepModeNeedsConfirmation(SleepFixing, SleepNoFixing));
    EXPECT_TRUE(SleepModeNeedsConfirmation(DutyNoFixing, SleepNoFixing));
    // Pressed again while already down: no questions.
    EXPECT_FALSE(SleepModeNeedsConfirmation(SleepNoFixing, SleepNoFixing));
    // Nothing remembered (the rule never ran in mode 5): nothing to leave.
    EXPECT_FALSE(SleepModeNeedsConfirmation(None, SleepNoFixing));
    for (const Buttons& now : {Duty, SleepFixing, DutyNoFixing})
        EXPECT_FALSE(SleepModeNeedsConfirmation(SleepNoFixing, now));
}

struct PeriodCase {
    TPeriodTexts fields;
    TPeriodTexts expected;
};

class PeriodTable : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodTable, Normalises) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(NormalisePeriod(c.fields), c.expected)
        << c.fields.Days << ":" << c.fields.Hours << ":" << c.fields.Minutes;
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodTable,
    ::testing::Values(PeriodCase{{"00", "00", "05"}, {"00", "00", "10"}},  // under ten minutes
                      PeriodCase{{"00", "00", "09"}, {"00", "00", "10"}},
                      PeriodCase{{"00", "00", "10"}, {"00", "00", "10"}},
                      PeriodCase{{"07", "00", "01"}, {"07", "00", "00"}},  // over seven days
                      PeriodCase{{"07", "00", "00"}, {"07", "00", "00"}},
                      PeriodCase{{"99", "99", "99"}, {"07", "00", "00"}},
                      // Hours and minutes are limited before the total is checked.
                      PeriodCase{{"00", "25", "70"}, {"00", "23", "59"}},
                      PeriodCase{{"1", "2", "3"}, {"01", "02", "03"}},  // two digits each
                      // Blank positions count as 0 (typing "5" into an emptied field
                      // shows "5 ", which is 50); an emptied field is 0.
                      PeriodCase{{"01", "  ", "5 "}, {"01", "00", "50"}},
                      PeriodCase{{"01", "00", ""}, {"01", "00", "00"}},
                      PeriodCase{{"  ", "  ", "  "}, {"00", "00", "10"}},
                      PeriodCase{{" 1", "00", "00"}, {"01", "00", "00"}},
                      // No number: ten minutes.
                      PeriodCase{{"07", "xx", "00"}, {"00", "00", "10"}}));

TEST(GprsPeriodText, NamesTheLargestUnitThatIsNotZeroAndEverythingBelowIt) {
    EXPECT_EQ(GprsPeriodText({"01", "02", "05"}), "1 сут. 2 час. 5 мин.");
    EXPECT_EQ(GprsPeriodText({"07", "00", "00"}), "7 сут. 0 час. 0 мин.");
    EXPECT_EQ(GprsPeriodText({"00", "10", "00"}), "10 час. 0 мин.");
    EXPECT_EQ(GprsPeriodText({"00", "00", "10"}), "10 мин.");
}

TEST(OnlineTimeClamp, KeepsTwoToTenNinetyTwoMinutesInFourDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0002"},    {"1", "0002"},    {"0001", "0002"}, {"2", "0002"},  {"0120", "0120"},
        {"1092", "1092"}, {"1093", "1092"}, {"9999", "1092"}, {"", "0002"},   {"    ", "0002"},
        {"1 92", "1092"}, {"12  ", "1092"}, {" 12 ", "0120"}, {"abc", "0002"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ClampOnlineTime(text), expected) << '"' << text << '"';
}

// ---- the alarm channel rule ----

const std::string NotUsed = "Номер не используется";
const std::string GsmData = "Цифровой канал GSM";
const std::string Sms = "SMS";
const std::string Voice = "Голосовой звонок";
const std::string Orbisk = "SMS в формате Orbisk";

TEST(ChannelRule, GprsOnWithdrawsDataAndVoiceAndKeepsSelectionsByCaption) {
    std::array<bool, 5> offered{true, true, true, true, true};
    const TChannelLists on = ChannelRule(offered, true, Sms, 2, Voice, 3, false);
    EXPECT_EQ(on.Captions, (std::vector<std::string>{NotUsed, Sms, Orbisk}));
    EXPECT_EQ(on.Kinds, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(on.Item1, 1);  // SMS is still offered
    EXPECT_EQ(on.Item2, 0);  // voice is gone
    EXPECT_TRUE(on.SmsGroupVisible);
    EXPECT_TRUE(on.SendSms);  // a channel was chosen before the rule
    EXPECT_EQ(offered, (std::array<bool, 5>{true, false, true, false, true}));

    const TChannelLists off = ChannelRule(offered, false, Sms, 1, NotUsed, 0, true);
    EXPECT_EQ(off.Captions, (std::vector<std::string>{NotUsed, GsmData, Sms, Voice, Orbisk}));
    EXPECT_EQ(off.Item1, 2);
    EXPECT_FALSE(off.SmsGroupVisible);
    EXPECT_FALSE(off.SendSms);
}

TEST(ChannelRule, SendSmsFollowsEitherChoiceWithGprsOn) {
    struct Case {
        int index1, index2;
        bool sendBefore, expected;
    };
    for (const Case& c : {Case{0, 0, false, false}, Case{0, 0, true, true}, Case{1, 0, false, true},
                          Case{0, 2, false, true}}) {
        std::array<bool, 5> offered{true, true, true, true, false};
        EXPECT_EQ(
            ChannelRule(offered, true, NotUsed, c.index1, NotUsed, c.index2, c.sendBefore).SendSms,
            c.expected)
            << c.index1 << " " << c.index2 << " " << c.sendBefore;
    }
}

TEST(ChannelRule, AListWithoutSelectionCountsAsNotUsedAndKindFiveStaysWithdrawn) {
    std::array<bool, 5> offered{true, true, true, true, false};
    const TChannelLists lists = ChannelRule(offered, false, "", -1, Orbisk, 4, false);
    EXPECT_EQ(lists.Captions, (std::vector<std::string>{NotUsed, GsmData, Sms, Voice}));
    EXPECT_EQ(lists.Item1, 0);
    EXPECT_EQ(lists.Item2, 0);
    EXPECT_FALSE(offered[4]);
}

}  // namespace
