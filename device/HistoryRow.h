// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One history record as a row of the history list, for the page and for
// every export of it.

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

struct THistoryRowStyle {
    int columns = 14;               // 10 or 14
    bool dms = false;               // coordinates in degrees, minutes and seconds
    std::time_t displayMoment = 0;  // the moment whose time-zone bias converts times
};

// The cells after the address (the row's sub-items): type, date, latitude,
// longitude, speed, both inputs, with 14 columns altitude, satellites, fix
// and reception level, then the checksum verdict and the record text. A
// record that does not decode, or an empty slot, gives the blank row
// (columns - 2 single spaces, then the record text) and sets `blank`, which
// tells the page to ask for the slot again next time.
std::vector<std::string> HistoryRowItems(const std::string& address, const std::string& record,
                                         const THistoryRowStyle& style, bool& blank);
