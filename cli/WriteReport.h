// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a settings write did to the unit, told from the lines that really
// went out (the device object's journal) and the labels the write marked
// red: which parameters the unit took, which it refused or may or may not
// hold, and which were never sent. Printed when a write did not go through
// whole, so that the engineer knows what the unit holds and how to put it
// back.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/PageOutput.h"
#include "device/DevTarvik.h"

struct TWriteStep;

struct TWriteReport {
    struct TFailed {
        std::string parameter;  // "formGPRS.etPort", keys of one line joined by ", "
        std::string command;    // "IPport"
        std::string value;      // as it went out, or "********" for a secret
        std::string reason;
    };
    // Settings names ("page.key", "page.section/key") in the write's order.
    std::vector<std::string> written;
    std::vector<std::string> notWritten;
    std::vector<TFailed> failed;
    // Anything went out at all.
    bool anySent = false;
};

// `pages`: the pages written, in order. `ended`: the write stopped before
// its end (the line failed, a signal, the session ended); then the
// parameters after the last line sent are not written, while those a
// complete write leaves out (a build gate, a field switched off) are not
// listed at all.
TWriteReport BuildWriteReport(const std::vector<std::string>& pages,
                              const std::vector<TDevTarvik::TJournalEntry>& journal,
                              const std::vector<TPageCollector::TItem>& redLabels, bool ended,
                              bool showSecrets);

// The name of a settings key as the command's lines show it.
std::string KeyName(const std::string& page, const std::string& section, const std::string& key);

// The report as text lines ("written: formCommon etObjNum etLat") for
// standard error, last of what the command prints.
std::vector<std::string> WriteReportLines(const TWriteReport& report);
// The report's fields of --json: written, not_written, failed.
void AddWriteReport(nlohmann::ordered_json& json, const TWriteReport& report);
