// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the page operations share with front ends that show their output
// without the window's pages (t3cli).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// HistoryColumnTitles and HistoryDateText.
#include "device/HistoryRow.h"

// The page values the operations read from the command's snapshot, which
// the window copies before it posts (a control it does not copy reads as
// visible, empty, unticked, with no items and no selection):
//   ReadCommonPage    formCommon lbPI (visible)
//   WriteCommonPage   formCommon etObjNum etLat etLon etPI (text), lbPI
//                     (visible), cbSgl cbFixtrid (checked)
//   WriteGprsPage     formGPRS cbGPRS (checked), etGPRSphone etAccessPoint
//                     etLoginGPRS etPswdGPRS etIp etPort etPswd (text),
//                     cbMRst (item index)
//   ReadEventsPage    formEvents cb1 cb2 (items, item index)
//   WriteEventsPage   formEvents cbHS1 cbHS2 cbFS1 cbFS2 cbFS RadioButton1-5
//                     num1rb1 cbSendSMS (checked), etPhone1 etPhone2
//                     etPeriodgsmS/H/M etPeriodgpsS/H/M meGPRSTime (text),
//                     cb1 cb2 (items, item index), cbTimeBtn cbActivetime
//                     (item index); formGPRS cbGPRS (checked)
//   WritePhonesPage   formPhones cbPhones rbDispOn rbDispOff (checked), SG1
//                     (cells), etTime (text)
//   history pages     formHistory cbFormat (checked), etRPoint (visible,
//                     text); the pointer command etNspoint (text)
//   GPS commands      formGPS etSave etLoad (text)
//   sleep-mode command formEvents btnDontsleep00/0F/FF/F0 (down)
