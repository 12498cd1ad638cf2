#pragma once

// What the page operations share with front ends that show their output
// without the window's pages (t3cli).

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The titles of the history list's columns for a list of `columns` (14 for
// newer units; any other count gives the ten of the base set).
const std::vector<std::string>& HistoryColumnTitles(int columns);

// A record's UTC time as the history list shows it, in local time by the
// bias in force at `displayMoment`: "dd.MM.yyyy HH:mm:ss", or the date
// alone at exactly midnight.
std::string HistoryDateText(std::int64_t utcSeconds, std::time_t displayMoment);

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
