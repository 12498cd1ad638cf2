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

// The engineering phones page's dispatcher group after the enabling rule.
struct TDispatcherGroup {
    bool RadiosEnabled = false;
    bool TimeEnabled = false;  // etTime
    bool ForceOff = false;     // rbDispOff is checked (the others unchecked)
};
TDispatcherGroup PhonesEnablingRule(bool phonesOn, bool onTimeChecked);
