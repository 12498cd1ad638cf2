// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/WriteSteps.h"

#include "device/DevCommands.h"
#include "session/Targets.h"

namespace {

// Builds the table by hand in the order the page writers send, so a line added to, removed from or
// moved in a writer has to be changed here too. Otherwise the lines that went out are matched to
// the wrong labels and keys, or to none.
std::vector<TWriteStep> BuildSteps() {
    using namespace t3target;
    std::vector<TWriteStep> steps;
    // Covers the usual case, where the settings-file section has the page's own name; the page is
    // therefore used twice, once for the step and once for each key.
    auto add = [&](const char* page, std::string command, const char* label,
                   std::vector<std::string> keys) {
        TWriteStep s{page, std::move(command), label, {}};
        for (auto& k : keys)
            s.keys.push_back({page, std::move(k)});
        steps.push_back(std::move(s));
    };
    // WriteCommonPage
    add(PageCommon, DevCmd::Object, "lbetObjNum", {"etObjNum"});
    add(PageCommon, DevCmd::Latit, "lbetLat", {"etLat"});
    add(PageCommon, DevCmd::Longit, "lbetLon", {"etLon"});
    add(PageCommon, DevCmd::Timefix, "lbPI", {"etPI"});
    add(PageCommon, DevCmd::Turn, "lbSgl", {"cbSgl"});
    add(PageCommon, DevCmd::Fixtrid, "lbFixTrid", {"cbFixtrid"});
    // WriteGprsPage
    add(PageGprs, DevCmd::Gprsena, "lbcb", {"cbGPRS"});
    add(PageGprs, DevCmd::Gphone, "lbetGPRSphone", {"etGPRSphone"});
    add(PageGprs, DevCmd::Gapn, "lbetAccessPoint", {"etAccessPoint"});
    add(PageGprs, DevCmd::Gprsname, "lbetLoginGPRS", {"etLoginGPRS"});
    add(PageGprs, DevCmd::Gprspswd, "lbetPswdGPRS", {"etPswdGPRS"});
    add(PageGprs, DevCmd::IPadr, "lbetIp", {"etIp"});
    add(PageGprs, DevCmd::IPport, "lbetPort", {"etPort"});
    add(PageGprs, DevCmd::Servpswd, "lbetPswd", {"etPswd"});
    add(PageGprs, DevCmd::Timegpres, "lbMRst", {"cbMRst"});
    // WriteEventsPage
    add(PageEvents, DevCmd::Zact, "lbSrab", {"cbHS1", "cbHS2"});
    add(PageEvents, DevCmd::Flagact, "lbSrab2",
        {"cbFS1", "cbFS2", "cbFS", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
         "RadioButton5"});
    // The unit counts phones from 0 and the controls from 1, so the command ending in 0 carries
    // etPhone1 and the one ending in 1 carries etPhone2.
    add(PageEvents, std::string(DevCmd::Alphon) + "0", "lbp1", {"etPhone1"});
    add(PageEvents, std::string(DevCmd::Alphon) + "1", "lbp2", {"etPhone2"});
    // Its outcome marks both phones' labels, which the phones' own lines mark too.
    add(PageEvents, DevCmd::Allogic, "", {"cb1", "cb2", "num1rb1", "num1rb2"});
    add(PageEvents, DevCmd::Presstime, "lbTimeBtn", {"cbTimeBtn"});
    add(PageEvents, DevCmd::Periodgsm, "lbetPeriodgsm",
        {"etPeriodgsmS", "etPeriodgsmH", "etPeriodgsmM"});
    add(PageEvents, DevCmd::Periodgps, "lbetPeriodgps",
        {"etPeriodgpsS", "etPeriodgpsH", "etPeriodgpsM"});
    add(PageEvents, DevCmd::Activetime, "lbetActivetime", {"cbActivetime"});
    add(PageEvents, DevCmd::Activegsm, "lbGPRSTime", {"meGPRSTime"});
    add(PageEvents, DevCmd::Gprssms, "lbSendSMS", {"cbSendSMS"});
    // WritePhonesPage: the numbers live in a section of their own.
    add(PagePhones, DevCmd::Enaing, "lbPhones", {"cbPhones"});
    // These bypass add because their section is "EnPhones", not the page. Digits 0 to 9 become
    // keys EnPhone1 to EnPhone10, so "ing0" carries EnPhone1. The label is empty since
    // WritePhonesPage marks nothing for a number. The range has to match the writer's loop over
    // EngineeringPhoneCount.
    for (int digit = 0; digit <= 9; ++digit)
        steps.push_back({PagePhones,
                         std::string(DevCmd::Ing) + std::to_string(digit),
                         "",
                         {{"EnPhones", "EnPhone" + std::to_string(digit + 1)}}});
    add(PagePhones, DevCmd::Disp, "", {"rbDispOff", "rbDispOn", "rbDispOnTime", "etTime"});
    return steps;
}

}  // namespace

const std::vector<TWriteStep>& WriteSteps() {
    // Built on the first call and not changed afterwards, so the pointers that WriteStepsOf and
    // WriteStepOfLine give out stay good and can be compared with each other.
    static const std::vector<TWriteStep> steps = BuildSteps();
    return steps;
}

std::vector<const TWriteStep*> WriteStepsOf(const std::string& page) {
    std::vector<const TWriteStep*> out;
    for (const TWriteStep& s : WriteSteps())
        if (s.page == page)
            out.push_back(&s);
    return out;
}

const TWriteStep* WriteStepOfLine(const std::string& line) {
    const TWriteStep* best = nullptr;
    // A line shorter than a command cannot match it, as compare then sees unequal lengths. Where
    // one command is the beginning of another, both match the longer one's line, and taking the
    // first match would credit the wrong step.
    for (const TWriteStep& s : WriteSteps())
        if (line.compare(0, s.command.size(), s.command) == 0 &&
            (!best || s.command.size() > best->command.size()))
            best = &s;
    return best;
}

const std::vector<TWriteTie>& WriteTies() {
    using namespace t3target;
    // Sets the page that holds the value and the settings-file section to the same name. This page
    // may differ from the page of the tie itself.
    auto on = [](const char* page, std::vector<const char*> keys) {
        std::vector<TWriteTie::TTiedKey> out;
        for (const char* k : keys)
            out.push_back({page, {page, k}});
        return out;
    };
    static const std::vector<TWriteTie> ties = [&] {
        std::vector<TWriteTie> t;
        // The one tie that crosses pages: cbGPRS sits on the GPRS page, yet its change sends out
        // the events page. The other three keys are the events page's own and are appended to it.
        TWriteTie channels{TWriteTie::Channels, PageEvents, on(PageGprs, {"cbGPRS"})};
        for (auto& k : on(PageEvents, {"cb1", "cb2", "cbSendSMS"}))
            channels.keys.push_back(k);
        t.push_back(channels);
        t.push_back({TWriteTie::Mode, PageEvents,
                     on(PageEvents, {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                                     "RadioButton5"})});
        t.push_back(
            {TWriteTie::Phones, PagePhones,
             on(PagePhones, {"cbPhones", "rbDispOff", "rbDispOn", "rbDispOnTime", "etTime"})});
        return t;
    }();
    return ties;
}
