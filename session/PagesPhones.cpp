// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engineering phones page: the enabling switch, ten service numbers in
// the grid SG1 (column 1, rows 1 to 10) and the dispatcher link.
#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/ParamCodecs.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PagePhones;

TOutTarget P(const char* control) {
    return On(Page, control);
}

constexpr int NumberColumn = 1;

}  // namespace

void TController::ReadPhonesPage() {
    TDevTarvik& dev = Device();
    bool on = false;
    const bool ok = dev.ReadEnaing(on);
    MarkResult(P("lbPhones"), ok);
    if (ok)
        output_.PutBool(P("cbPhones"), on);

    for (int digit = 0; digit < DevConst::EngineeringPhoneCount; ++digit) {
        std::string number;  // stays empty when the query fails: the cell is emptied
        dev.ReadIng(digit, number);
        output_.PutGridCell(P("SG1"), number, digit + 1, NumberColumn);
    }

    // A "disp" answer that is no number is a conversion error; the page's
    // enabling rule still runs before it ends the session.
    bool badAnswer = false;
    std::string answer;
    if (dev.QueryValue(DevCmd::Disp, answer)) {
        TDispatcher disp;
        if (!DecodeDisp(answer, disp)) {
            badAnswer = true;
        } else if (disp.kind == TDispatcher::AlwaysOn) {
            output_.PutBool(P("rbDispOn"), true);
        } else if (disp.kind == TDispatcher::Off) {
            output_.PutBool(P("rbDispOff"), true);
        } else {
            output_.PutBool(P("rbDispOnTime"), true);
            output_.PutInt(P("etTime"), disp.minutes);
        }
    }
    window_.RunPhonesRule();
    if (badAnswer)
        throw EConvertError("'$" + answer + "' is not a valid integer value");
}

void TController::WritePhonesPage() {
    TDevTarvik& dev = Device();
    const TPageSnapshot& v = Values();
    if (WritesStep(DevCmd::Enaing)) {
        bool anyNumber = false;
        for (int row = 1; row <= DevConst::EngineeringPhoneCount; ++row)
            if (!v.Cell(Page, "SG1", row, NumberColumn).empty())
                anyNumber = true;
        bool enabled = v.Checked(Page, "cbPhones");
        if (!anyNumber && enabled) {
            // No number to enable: the page shows the switch off, and off goes
            // out. Unticking runs the page's enabling rule, which changes the
            // dispatcher buttons: read them as they are after it.
            output_.PutBool(P("cbPhones"), false);
            enabled = false;
            RefreshValues();
        }
        MarkResult(P("lbPhones"), dev.WriteEnaing(enabled));
    }

    for (int digit = 0; digit < DevConst::EngineeringPhoneCount; ++digit)
        if (WritesStep(std::string(DevCmd::Ing) + std::to_string(digit)))
            dev.WriteIng(digit, v.Cell(Page, "SG1", digit + 1, NumberColumn));

    if (!WritesStep(DevCmd::Disp))
        return;
    // The dispatcher setting is written last and its outcome is not shown; a
    // time that is no number leaves it unwritten without ending the write. A
    // failing line or a cancel still ends it: the write did not get through.
    try {
        TDispatcher disp;
        if (v.Checked(Page, "rbDispOn"))
            disp = {TDispatcher::AlwaysOn, 0};
        else if (v.Checked(Page, "rbDispOff"))
            disp = {TDispatcher::Off, 0};
        else
            disp = {TDispatcher::OnTime, PageDecimal(*this, Page, "etTime")};
        dev.WriteDisp(disp);
    } catch (const EConvertError&) {
    }
}
