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
