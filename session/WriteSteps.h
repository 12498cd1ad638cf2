// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parameters each page write sends, in the order its writer sends
// them: the unit command that begins the line, the label its outcome marks,
// and the settings-file keys whose values the line carries. What a write
// did is told from this and the lines that really went out; which keys a
// settings file must hold for a page comes from here too.

#include <string>
#include <vector>

struct TWriteKey {
    std::string section;  // the page's own section, or another ("EnPhones")
    std::string key;
};

struct TWriteStep {
    std::string page;     // component name
    std::string command;  // begins the line sent: "object", "ing0", "alphon1"
    std::string label;    // the label the writer marks; empty when none
    std::vector<TWriteKey> keys;
};

// Every page write's steps, pages in the window's order.
const std::vector<TWriteStep>& WriteSteps();
// The steps of one page, in order; none for a page without a writer.
std::vector<const TWriteStep*> WriteStepsOf(const std::string& page);
// The step whose command begins `line` (unframed, as sent), the longest
// such command; null for a line no page write sends ("v" between pages).
const TWriteStep* WriteStepOfLine(const std::string& line);

// Values a page's writer ties to others: where one of them changes, the
// whole page goes out, since the writer derives other lines from it (the
// alarm channels and SMS from the GPRS switch, the operating mode with the
// flag events and the mode's own settings, the dispatcher link from the
// phones switch). Written alone, such a value could leave the unit with a
// combination the page never sends.
struct TWriteTie {
    enum TRule { Channels, Mode, Phones };
    TRule rule;
    std::string page;  // the page that goes out whole
    struct TTiedKey {
        std::string
            page;  // the page that holds the value (the GPRS switch is not the events page's)
        TWriteKey key;
    };
    std::vector<TTiedKey> keys;
};
const std::vector<TWriteTie>& WriteTies();
