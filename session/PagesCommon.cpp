// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Common page: object number, position thresholds, points interval,
// route smoothing, the 3D-fix filter, and the IMEI on the status bar.
#include "device/DevCommands.h"
#include "device/FirmwareGate.h"
#include "session/Controller.h"
#include "session/PagesSupport.h"
#include "session/Targets.h"

using namespace t3pages;

namespace {

const char* const Page = t3target::PageCommon;

TOutTarget C(const char* control) {
    return On(Page, control);
}

}  // namespace

void TController::ReadCommonPage() {
    TDevTarvik& dev = Device();
    int number = 0;
    bool ok = dev.ReadObject(number);
    MarkResult(C("lbetObjNum"), ok);
    if (ok)
        output_.PutInt(C("etObjNum"), number);

    ok = dev.ReadLatit(number);
    MarkResult(C("lbetLat"), ok);
    if (ok)
        output_.PutInt(C("etLat"), number);

    ok = dev.ReadLongit(number);
    MarkResult(C("lbetLon"), ok);
    if (ok)
        output_.PutInt(C("etLon"), number);

    // The points interval exists on the page only where current.ini switched it on.
    if (Values().Visible(Page, "lbPI")) {
        ok = dev.ReadTimefix(number);
        MarkResult(C("lbPI"), ok);
        if (ok)
            output_.PutInt(C("etPI"), number);
    }

    bool on = false;
    ok = dev.ReadTurn(on);
    MarkResult(C("lbSgl"), ok);
    if (ok)
        output_.PutBool(C("cbSgl"), on);

    if (NewerThan(DevGate::Fixtrid)) {
        ok = dev.ReadFixtrid(on);
        MarkResult(C("lbFixTrid"), ok);
        if (ok)
            output_.PutBool(C("cbFixtrid"), on);
    }

    if (NewerThan(DevGate::Imei)) {
        std::string imei;
        if (dev.ReadImei(imei)) {
            Imei = imei;
            output_.PutStatus("IMEI: " + imei, t3target::PanelImei);
        }
    }
}

void TController::WriteCommonPage() {
    TDevTarvik& dev = Device();
    // Each number is converted right before its own write: a field that is
    // no number stops the page there, after the fields before it went out.
    if (WritesStep(DevCmd::Object))
        MarkResult(C("lbetObjNum"), dev.WriteObject(PageDecimal(*this, Page, "etObjNum")));
    if (WritesStep(DevCmd::Latit))
        MarkResult(C("lbetLat"), dev.WriteLatit(PageDecimal(*this, Page, "etLat")));
    if (WritesStep(DevCmd::Longit))
        MarkResult(C("lbetLon"), dev.WriteLongit(PageDecimal(*this, Page, "etLon")));
    if (Values().Visible(Page, "lbPI") && WritesStep(DevCmd::Timefix))
        MarkResult(C("lbPI"), dev.WriteTimefix(PageDecimal(*this, Page, "etPI")));
    if (WritesStep(DevCmd::Turn))
        MarkResult(C("lbSgl"), dev.WriteTurn(Checked(*this, Page, "cbSgl")));
    if (NewerThan(DevGate::Fixtrid) && WritesStep(DevCmd::Fixtrid))
        MarkResult(C("lbFixTrid"), dev.WriteFixtrid(Checked(*this, Page, "cbFixtrid")));
}
