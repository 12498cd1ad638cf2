// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The GPRS page: the data channel to the monitoring server.
#include "device/DevCommands.h"
#include "device/ParamCodecs.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PageGprs;

TOutTarget G(const char* control) {
    return On(Page, control);
}

}  // namespace

// Each parameter is read and marked on its own: a failed read colours its label, leaves the
// control's old value in place, and the reading goes on with the next one.
void TController::ReadGprsPage() {
    TDevTarvik& dev = Device();
    bool on = false;
    // ReadEventsPage reads this switch too and posts it to the same control, because the channel
    // lists on the events page are rebuilt from it.
    bool ok = dev.ReadGprsena(on);
    MarkResult(G("lbcb"), ok);
    if (ok)
        output_.PutBool(G("cbGPRS"), on);

    struct TTextParam {
        // A pointer to the read method lets one lambda serve all the text parameters; a parameter
        // of another type, such as the port, needs its own block.
        bool (TDevTarvik::*read)(std::string&);
        const char* control;
        const char* label;
    };
    auto readText = [&](const TTextParam& p) {
        std::string text;
        const bool got = (dev.*p.read)(text);
        MarkResult(G(p.label), got);
        if (got)
            output_.PutText(G(p.control), text);
    };
    readText({&TDevTarvik::ReadGphone, "etGPRSphone", "lbetGPRSphone"});
    readText({&TDevTarvik::ReadGapn, "etAccessPoint", "lbetAccessPoint"});
    readText({&TDevTarvik::ReadGprsname, "etLoginGPRS", "lbetLoginGPRS"});
    readText({&TDevTarvik::ReadGprspswd, "etPswdGPRS", "lbetPswdGPRS"});
    readText({&TDevTarvik::ReadIPadr, "etIp", "lbetIp"});

    int number = 0;
    ok = dev.ReadIPport(number);
    MarkResult(G("lbetPort"), ok);
    if (ok)
        output_.PutInt(G("etPort"), number);

    readText({&TDevTarvik::ReadServpswd, "etPswd", "lbetPswd"});

    ok = dev.ReadTimegpres(number);
    MarkResult(G("lbMRst"), ok);
    if (ok)
        output_.PutInt(G("cbMRst"), number);
}

// Values come from the page snapshot, not from the live controls. A step that WritesStep turns
// down sends nothing and leaves its label as it was.
void TController::WriteGprsPage() {
    TDevTarvik& dev = Device();
    if (WritesStep(DevCmd::Gprsena))
        MarkResult(G("lbcb"), dev.WriteGprsena(Checked(*this, Page, "cbGPRS")));
    if (WritesStep(DevCmd::Gphone))
        MarkResult(G("lbetGPRSphone"), dev.WriteGphone(Text(*this, Page, "etGPRSphone")));
    if (WritesStep(DevCmd::Gapn))
        MarkResult(G("lbetAccessPoint"), dev.WriteGapn(Text(*this, Page, "etAccessPoint")));
    if (WritesStep(DevCmd::Gprsname))
        MarkResult(G("lbetLoginGPRS"), dev.WriteGprsname(Text(*this, Page, "etLoginGPRS")));
    if (WritesStep(DevCmd::Gprspswd))
        MarkResult(G("lbetPswdGPRS"), dev.WriteGprspswd(Text(*this, Page, "etPswdGPRS")));

    if (WritesStep(DevCmd::IPadr)) {
        const std::string& address = Text(*this, Page, "etIp");
        // WriteIPadr reports through action what became of the address; its return value counts
        // only for Send, since Refuse always marks a failure and Skip marks nothing.
        TServerAddressAction action = TServerAddressAction::Send;
        const bool sent = dev.WriteIPadr(ServerNameMode, address, action);
        switch (action) {
            case TServerAddressAction::Send:
                MarkResult(G("lbetIp"), sent);
                break;
            case TServerAddressAction::Refuse:
                // The user learns why the label turns red before it does.
                window_.ShowWarning(ServerAddressWarning(address), ServerAddressWarningCaption);
                MarkResult(G("lbetIp"), false);
                break;
            case TServerAddressAction::Skip:
                break;  // this modem takes no address from us; the label keeps its colour
        }
    }

    // The text is converted only if this step runs. A port that is no number ends the page here:
    // the parameters above have already gone out, the two below have not.
    if (WritesStep(DevCmd::IPport))
        MarkResult(G("lbetPort"), dev.WriteIPport(PageDecimal(*this, Page, "etPort")));
    if (WritesStep(DevCmd::Servpswd))
        MarkResult(G("lbetPswd"), dev.WriteServpswd(Text(*this, Page, "etPswd")));
    // The item's position is the value sent, and ReadGprsPage puts the unit's number back as that
    // position, so the order of the box's items must not change.
    if (WritesStep(DevCmd::Timegpres))
        MarkResult(G("lbMRst"), dev.WriteTimegpres(Values().ItemIndex(Page, "cbMRst")));
}
