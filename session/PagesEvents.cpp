// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The events and modes page: history and flag events, operating mode,
// alarm phones and their channels, button hold time, the mode-5 timing,
// SMS in GPRS mode, and the sleep-mode buttons.
#include <chrono>
#include <thread>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/EventCodecs.h"
#include "device/FirmwareGate.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PageEvents;

TOutTarget E(const char* control) {
    return On(Page, control);
}

const char* const ModeButtons[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                   "RadioButton5"};

// The item of a channel box that shows a channel: its position among the
// box's items, or item 0 when the box has no items, no selection or no
// such item.
int ChannelItemOnPage(const TPageSnapshot& v, const char* box, int code) {
    const std::vector<std::string>& items = v.Items(Page, box);
    if (items.empty() || v.ItemIndex(Page, box) < 0)
        return 0;
    const std::string name = AlarmChannelName(AlarmChannelIndexOfCode(code));
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == name)
            return static_cast<int>(i);
    return 0;
}

// The code the unit gets for a channel box: by the caption of its selected item.
int ChannelCodeOnPage(const TPageSnapshot& v, const char* box) {
    const std::vector<std::string>& items = v.Items(Page, box);
    const int index = v.ItemIndex(Page, box);
    std::string caption = AlarmChannelName(0);
    if (!items.empty() && index >= 0 && static_cast<std::size_t>(index) < items.size())
        caption = items[static_cast<std::size_t>(index)];
    return AlarmChannelCodeOfIndex(AlarmChannelIndexOfName(caption));
}

void PutPeriod(TOutArray& out, const char* days, const char* hours, const char* minutes,
               int value) {
    const TPeriod p = MinutesToPeriod(value);
    out.PutText(E(days), TwoDigits(p.days));
    out.PutText(E(hours), TwoDigits(p.hours));
    out.PutText(E(minutes), TwoDigits(p.minutes));
}

}  // namespace

void TController::ReadSleepMode() {
    std::string answer;
    if (!Device().ReadDontsleep(answer))
        return;
    const int button = SleepButtonOfAnswer(answer);
    output_.PutText(E(DevConst::SleepButtonNames[static_cast<std::size_t>(button)].data()), "true");
    // Lets the window show the button before its mode rule looks at it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window_.RunModeRule();
}

void TController::ReadEventsPage() {
    TDevTarvik& dev = Device();
    const TPageSnapshot& v = Values();

    // The events page depends on whether GPRS is on.
    bool on = false;
    bool ok = dev.ReadGprsena(on);
    MarkResult(On(t3target::PageGprs, "lbcb"), ok);
    if (ok)
        output_.PutBool(On(t3target::PageGprs, "cbGPRS"), on);

    THistoryEvents history;
    ok = dev.ReadZact(history);
    MarkResult(E("lbSrab"), ok);
    if (ok) {
        output_.PutBool(E("cbHS1"), history.input1);
        output_.PutBool(E("cbHS2"), history.input2);
    }

    TFlagEvents flags;
    ok = dev.ReadFlagact(flags);
    MarkResult(E("lbSrab2"), ok);
    if (ok) {
        output_.PutBool(E("cbFS1"), flags.input1);
        output_.PutBool(E("cbFS2"), flags.input2);
        if (NewerThan(DevGate::BatteryFlagAndModes34))
            output_.PutBool(E("cbFS"), flags.batteryLow);
        for (int mode = 1; mode <= 5; ++mode)
            output_.PutBool(E(ModeButtons[mode - 1]), flags.mode == mode);
    }

    std::string number;
    ok = dev.ReadAlphon(0, number);
    MarkResult(E("lbp1"), ok);
    if (ok)
        output_.PutText(E("etPhone1"), number);
    ok = dev.ReadAlphon(1, number);
    MarkResult(E("lbp2"), ok);
    if (ok)
        output_.PutText(E("etPhone2"), number);

    TAlarmLogic logic;
    ok = dev.ReadAllogic(logic);
    MarkResult(E("lbp1"), ok);
    MarkResult(E("lbp2"), ok);
    if (ok) {
        // The GPRS switch posted above rebuilds the channel lists on the
        // page: pick the items from the lists as they are now.
        RefreshValues();
        output_.PutBool(E("num1rb1"), !logic.logicOr);
        output_.PutBool(E("num1rb2"), logic.logicOr);
        output_.PutInt(E("cb1"), ChannelItemOnPage(v, "cb1", logic.code1));
        output_.PutInt(E("cb2"), ChannelItemOnPage(v, "cb2", logic.code2));
    }

    int value = 0;
    if (NewerThan(DevGate::Presstime)) {
        ok = dev.ReadPresstime(value);
        MarkResult(E("lbTimeBtn"), ok);
        if (ok)
            output_.PutInt(E("cbTimeBtn"), value);
    }

    if (NewerThan(DevGate::Modes)) {
        ReadSleepMode();

        ok = dev.ReadPeriodgsm(value);
        MarkResult(E("lbetPeriodgsm"), ok);
        if (ok)
            PutPeriod(output_, "etPeriodgsmS", "etPeriodgsmH", "etPeriodgsmM", value);

        ok = dev.ReadPeriodgps(value);
        MarkResult(E("lbetPeriodgps"), ok);
        if (ok)
            PutPeriod(output_, "etPeriodgpsS", "etPeriodgpsH", "etPeriodgpsM", value);

        // An answer that is none of the four codes leaves the box as it is.
        ok = dev.ReadActivetime(value);
        MarkResult(E("lbetActivetime"), ok);
        if (ok && value >= 0)
            output_.PutInt(E("cbActivetime"), value);

        ok = dev.ReadActivegsm(value);
        MarkResult(E("lbGPRSTime"), ok);
        if (ok)
            output_.PutInt(E("meGPRSTime"), value);
    }

    ok = dev.ReadGprssms(on);
    MarkResult(E("lbSendSMS"), ok);
    if (ok)
        output_.PutBool(E("cbSendSMS"), on);
}

void TController::WriteEventsPage() {
    TDevTarvik& dev = Device();
    const TPageSnapshot& v = Values();

    if (WritesStep(DevCmd::Zact)) {
        THistoryEvents history;
        history.input1 = v.Checked(Page, "cbHS1");
        history.input2 = v.Checked(Page, "cbHS2");
        MarkResult(E("lbSrab"), dev.WriteZact(history));
    }

    if (WritesStep(DevCmd::Flagact)) {
        TFlagEvents flags;
        flags.input1 = v.Checked(Page, "cbFS1");
        flags.input2 = v.Checked(Page, "cbFS2");
        flags.batteryLow = v.Checked(Page, "cbFS");
        flags.mode = 0;  // no mode ticked: nothing valid to send, the label turns red
        for (int mode = 1; mode <= 5; ++mode)
            if (v.Checked(Page, ModeButtons[mode - 1]))
                flags.mode = mode;
        MarkResult(E("lbSrab2"),
                   dev.WriteFlagact(flags, NewerThan(DevGate::BatteryFlagAndModes34)));
        CurrentMode = flags.mode;
    }

    if (WritesStep(std::string(DevCmd::Alphon) + "0"))
        MarkResult(E("lbp1"), dev.WriteAlphon(0, v.Text(Page, "etPhone1")));
    if (WritesStep(std::string(DevCmd::Alphon) + "1"))
        MarkResult(E("lbp2"), dev.WriteAlphon(1, v.Text(Page, "etPhone2")));

    if (WritesStep(DevCmd::Allogic)) {
        TAlarmLogic logic;
        logic.code1 = ChannelCodeOnPage(v, "cb1");
        logic.code2 = ChannelCodeOnPage(v, "cb2");
        logic.logicOr = !v.Checked(Page, "num1rb1");
        const bool logicOk = dev.WriteAllogic(logic);
        MarkResult(E("lbp1"), logicOk);
        MarkResult(E("lbp2"), logicOk);
    }

    if (NewerThan(DevGate::Presstime) && WritesStep(DevCmd::Presstime))
        MarkResult(E("lbTimeBtn"), dev.WritePresstime(v.ItemIndex(Page, "cbTimeBtn")));

    if (NewerThan(DevGate::Modes)) {
        auto period = [&](const char* days, const char* hours, const char* minutes) {
            TPeriod p;
            p.days = PageDecimal(*this, Page, days);
            p.hours = PageDecimal(*this, Page, hours);
            p.minutes = PageDecimal(*this, Page, minutes);
            return PeriodToMinutes(p);
        };
        if (WritesStep(DevCmd::Periodgsm))
            MarkResult(E("lbetPeriodgsm"),
                       dev.WritePeriodgsm(period("etPeriodgsmS", "etPeriodgsmH", "etPeriodgsmM")));
        if (WritesStep(DevCmd::Periodgps))
            MarkResult(E("lbetPeriodgps"),
                       dev.WritePeriodgps(period("etPeriodgpsS", "etPeriodgpsH", "etPeriodgpsM")));
        if (WritesStep(DevCmd::Activetime))
            MarkResult(E("lbetActivetime"), dev.WriteActivetime(v.ItemIndex(Page, "cbActivetime")));
        if (WritesStep(DevCmd::Activegsm))
            MarkResult(E("lbGPRSTime"), dev.WriteActivegsm(PageDecimal(*this, Page, "meGPRSTime")));
    }

    if (!WritesStep(DevCmd::Gprssms))
        return;
    // With GPRS on, an alarm channel other than "not used" can only be
    // served by SMS: the switch is forced on, on the page too.
    bool sms = v.Checked(Page, "cbSendSMS");
    if (v.Checked(t3target::PageGprs, "cbGPRS") &&
        (v.ItemIndex(Page, "cb1") > 0 || v.ItemIndex(Page, "cb2") > 0)) {
        sms = true;
        output_.PutBool(E("cbSendSMS"), true);
    }
    MarkResult(E("lbSendSMS"), dev.WriteGprssms(sms));
}
