#include "session/PageRules.h"

#include "device/DevConstants.h"

TChannelLists ChannelRule(std::array<bool, 5>& offered, bool gprsOn, const std::string& caption1,
                          int index1, const std::string& caption2, int index2, bool sendSms) {
    const std::string none(DevConst::AlarmChannelNames[0]);
    const std::string noted1 = caption1.empty() ? none : caption1;
    const std::string noted2 = caption2.empty() ? none : caption2;

    TChannelLists out;
    // Over GPRS the unit cannot take a data call or a voice call.
    offered[1] = !gprsOn;
    offered[3] = !gprsOn;
    out.SmsGroupVisible = gprsOn;
    out.SendSms = gprsOn ? (sendSms || index1 > 0 || index2 > 0) : false;

    for (int kind = 1; kind <= 5; ++kind) {
        if (!offered[static_cast<std::size_t>(kind - 1)])
            continue;
        out.Kinds.push_back(kind);
        out.Captions.emplace_back(DevConst::AlarmChannelNames[static_cast<std::size_t>(kind - 1)]);
    }
    auto find = [&](const std::string& caption) {
        for (std::size_t i = 0; i < out.Captions.size(); ++i)
            if (out.Captions[i] == caption)
                return static_cast<int>(i);
        return 0;
    };
    out.Item1 = find(noted1);
    out.Item2 = find(noted2);
    return out;
}

TDispatcherGroup PhonesEnablingRule(bool phonesOn, bool onTimeChecked) {
    TDispatcherGroup g;
    g.RadiosEnabled = phonesOn;
    g.TimeEnabled = phonesOn && onTimeChecked;
    g.ForceOff = !phonesOn;
    return g;
}
