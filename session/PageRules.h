// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Page rules that need no widget: the window's pages run them on their
// controls, and the session's test rig runs the same ones on its model of
// the window, so both agree on what a sequence reads after posting.

#include <array>
#include <string>
#include <vector>

// The alarm channel lists of the events page. Kinds are numbered 1 to 5 as
// in DevConst::AlarmChannelNames (kind k is name k - 1).
struct TChannelLists {
    std::vector<int> Kinds;             // offered kinds, in table order
    std::vector<std::string> Captions;  // their captions, the items of both lists
    int Item1 = 0;                      // selection of cb1 after the rule
    int Item2 = 0;                      // selection of cb2 after the rule
    bool SmsGroupVisible = false;       // the group holding cbSendSMS
    bool SendSms = false;               // cbSendSMS after the rule
};

// The channel rule, given the GPRS switch. `offered` (kinds 1 to 5 at
// indexes 0 to 4) is updated: GPRS on withdraws kinds 2 and 4, off offers
// them again. The captions selected before (empty for a list without a
// selection) pick the new selections; item 0 when a caption is gone.
// `index1`/`index2` are the selections before the rule, which decide
// whether cbSendSMS is ticked when GPRS is on; `sendSms` is its state now.
TChannelLists ChannelRule(std::array<bool, 5>& offered, bool gprsOn, const std::string& caption1,
                          int index1, const std::string& caption2, int index2, bool sendSms);

// The events page's mode rule: which of its controls are enabled, given the
// selected operating mode (1 to 5, 0 for none), the pressed states of the
// four sleep-mode buttons (in the order of DevConst::SleepCodes: 00, 0F, FF,
// F0) and the GPRS switch.
struct TModeEnabling {
    bool TimeBtn = false;      // lbTimeBtn, cbTimeBtn
    bool GprsPeriod = false;   // lbetPeriodgsm and its three fields
    bool FixPeriod = false;    // lbetPeriodgps and its three fields
    bool Colons = false;       // the four ":" labels
    bool ModeButtons = false;  // the four sleep-mode buttons
    bool ActiveTime = false;   // lbetActivetime, cbActivetime
    bool OnlineTime = false;   // lbGPRSTime, meGPRSTime
    // Mode 5: the page remembers the buttons and normalises the fixing period.
    bool Mode5 = false;
    bool operator==(const TModeEnabling&) const = default;
};
TModeEnabling ModeRuleStates(int mode, const std::array<bool, 4>& pressed, bool gprsOn);

// Whether pressing a sleep-mode button asks the three questions first: the
// button "without constant fixing" (FF) is now pressed and before the click
// one of the other three was.
bool SleepModeNeedsConfirmation(const std::array<bool, 4>& before, const std::array<bool, 4>& now);

// The period fields (days, hours, minutes) of a masked edit trio. A field
// the user is typing in is given as shown, with a blank for each position
// not filled; one set by code as it was set ("5" for five).
struct TPeriodTexts {
    std::string Days;
    std::string Hours;
    std::string Minutes;
    bool operator==(const TPeriodTexts&) const = default;
};
// Minutes at most 59 and hours at most 23, then a total of at most 9 minutes
// becomes 00:00:10 and one above seven days 07:00:00; each field two digits.
// A field that is no number gives 00:00:10.
TPeriodTexts NormalisePeriod(const TPeriodTexts& fields);
// The GPRS period as the sleep warning names it: "1 сут. 2 час. 5 мин.",
// "2 час. 5 мин." or "5 мин.", numbers without leading zeros.
std::string GprsPeriodText(const TPeriodTexts& fields);
// The on-line time field: 2 to 1092 minutes, four digits ("0002").
std::string ClampOnlineTime(const std::string& text);
// A masked field's number: every blank counts as "0" and an empty field is
// 0. False when the text is no decimal number.
bool MaskedFieldNumber(const std::string& text, int& value);

// The engineering phones page's dispatcher group after the enabling rule.
struct TDispatcherGroup {
    bool RadiosEnabled = false;
    bool TimeEnabled = false;  // etTime
    bool ForceOff = false;     // rbDispOff is checked (the others unchecked)
};
TDispatcherGroup PhonesEnablingRule(bool phonesOn, bool onTimeChecked);

// Texts a settings file gives the unit. Each says why `text` cannot go out
// as it stands, or is empty when it can (an empty text can).
// The server address: an IPv4 address in dotted form, or a host name.
std::string ServerAddressProblem(const std::string& text);
// A phone number: digits, with a '+' in front at most.
std::string PhoneNumberProblem(const std::string& text);
