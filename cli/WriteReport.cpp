// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/WriteReport.h"

#include <map>

#include "session/WriteSteps.h"

namespace {

using TEntry = TDevTarvik::TJournalEntry;

// Text for a step that did not succeed; an answered one has no reason. The last two outcomes leave
// open whether the unit took the value, so their wording must not claim either. For a refusal, the
// error text also decides whether the three tries are mentioned.
std::string Reason(const TEntry& e) {
    switch (e.outcome) {
        case TEntry::Answered:
            return {};
        case TEntry::Refused:
            return e.error.empty()
                       ? "the unit refused it (ERROR)"
                       : "the unit refused it (ERROR), three times in a row: " + e.error;
        case TEntry::NoAnswer:
            return "the unit did not answer";
        case TEntry::Stopped:
            return "stopped while it went out: the unit may or may not hold it";
        case TEntry::LineFailed:
            return "the line failed while it went out (" + e.error +
                   "): the unit may or may not hold it";
    }
    return {};
}

// One step can set several keys with a single command, so a failure names them all, separated by
// ", ".
std::string Keys(const TWriteStep& step) {
    std::string out;
    for (const TWriteKey& k : step.keys)
        out += (out.empty() ? "" : ", ") + KeyName(step.page, k.section, k.key);
    return out;
}

}  // namespace

// A section that is empty or equal to the page is left out: "formCommon.etLat", otherwise
// "formCommon.Section/etLat". WriteReportLines splits the name at its first dot, so a page name
// must not contain one.
std::string KeyName(const std::string& page, const std::string& section, const std::string& key) {
    if (section.empty() || section == page)
        return page + "." + key;
    return page + "." + section + "/" + key;
}

// Matches the steps of the chosen pages with the lines sent and sorts them into written, failed
// and not written. A step that was not sent, is not marked red and was not cut off by an early end
// appears in none of the lists.
TWriteReport BuildWriteReport(const std::vector<std::string>& pages,
                              const std::vector<TDevTarvik::TJournalEntry>& journal,
                              const std::vector<TPageCollector::TItem>& redLabels, bool ended,
                              bool showSecrets) {
    std::vector<const TWriteStep*> steps;
    for (const std::string& page : pages)
        for (const TWriteStep* s : WriteStepsOf(page))
            steps.push_back(s);

    // The last line sent for each step (a step goes out once a write).
    std::map<const TWriteStep*, const TEntry*> sent;
    std::size_t last = 0;  // one past the last step sent, in the order of `steps`
    for (const TEntry& e : journal) {
        // A line that belongs to no step gives null and is passed over, as is a step of a page not
        // asked for. Steps are compared by address, so both lookups must return pointers to the
        // same objects.
        const TWriteStep* step = WriteStepOfLine(e.text);
        for (std::size_t i = 0; step && i < steps.size(); ++i)
            if (steps[i] == step) {
                // A later line for the same step replaces the earlier one, so its final outcome
                // counts. The pointer leads into `journal`, which must stay unchanged while the
                // report is built.
                sent[step] = &e;
                // With five steps and the third (index 2) as the furthest sent, `last` is 3: after
                // an early end, steps 3 and 4 are the ones not reached.
                last = std::max(last, i + 1);
            }
    }

    TWriteReport r;
    r.anySent = !sent.empty();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TWriteStep& step = *steps[i];
        // Gives one name per key, so a step with two keys adds two entries to a list.
        auto name = [&] {
            std::vector<std::string> out;
            for (const TWriteKey& k : step.keys)
                out.push_back(KeyName(step.page, k.section, k.key));
            return out;
        };
        const auto it = sent.find(&step);
        if (it != sent.end()) {
            const TEntry& e = *it->second;
            if (e.outcome == TEntry::Answered) {
                for (const auto& n : name())
                    r.written.push_back(n);
                continue;
            }
            // The value is what follows the command in the line. std::min keeps substr from
            // throwing when the line is shorter than the command; the value is then empty.
            std::string value = e.text.substr(std::min(e.text.size(), step.command.size()));
            // The first key decides for the whole step whether its value is secret, so a step must
            // have at least one key.
            if (!showSecrets && !value.empty() && IsSecret(step.page, step.keys.front().key))
                value = SecretMask;
            r.failed.push_back({Keys(step), step.command, value, Reason(e)});
            continue;
        }
        // Only steps after the last one sent were cut off by the early end. A skipped step before
        // it was passed by the writer and goes on to the red label test.
        if (ended && i >= last) {
            for (const auto& n : name())
                r.notWritten.push_back(n);
            continue;
        }
        // Marked red without a line: the writer would not send it.
        bool red = false;
        // A step without a label is kept out of the match; otherwise it would fit any item of its
        // page whose control name is empty.
        for (const auto& l : redLabels)
            red = red || (l.page == step.page && l.control == step.label && !step.label.empty());
        if (red)
            r.failed.push_back({Keys(step),
                                step.command,
                                {},
                                "not sent: the unit's modem takes no such value, or the page's "
                                "value cannot be sent"});
    }
    return r;
}

// Lines for a person, in the order written, failed, not written. An empty list adds no line.
std::vector<std::string> WriteReportLines(const TWriteReport& report) {
    std::vector<std::string> lines;
    // Grouped by page: "written: formCommon etObjNum etLat".
    auto grouped = [&](const char* what, const std::vector<std::string>& names) {
        std::string page;
        std::string line;
        for (const std::string& n : names) {
            // "formCommon.etObjNum" is split into the page "formCommon" and the rest "etObjNum". A
            // new line starts whenever the page changes, so the names of a page should stand
            // together, as BuildWriteReport leaves them.
            const std::string p = n.substr(0, n.find('.'));
            if (p != page) {
                if (!line.empty())
                    lines.push_back(line);
                page = p;
                line = std::string(what) + ": " + p;
            }
            line += " " + n.substr(n.find('.') + 1);
        }
        if (!line.empty())
            lines.push_back(line);
    };
    grouped("written", report.written);
    // Each failure has a line of its own, because command and reason differ. The quoted value is
    // left out when it is empty, as for a step that was not sent.
    for (const auto& f : report.failed)
        lines.push_back("failed: " + f.parameter + (f.value.empty() ? "" : " \"" + f.value + "\"") +
                        " (" + f.command + "): " + f.reason);
    grouped("not written", report.notWritten);
    return lines;
}

// The three keys are always set, with empty arrays when there is nothing to list. Secrets were
// masked while the report was built, so no flag is needed here.
void AddWriteReport(nlohmann::ordered_json& json, const TWriteReport& report) {
    json["written"] = report.written;
    json["not_written"] = report.notWritten;
    nlohmann::ordered_json failed = nlohmann::ordered_json::array();
    for (const auto& f : report.failed)
        failed.push_back({{"parameter", f.parameter},
                          {"command", f.command},
                          {"value", f.value},
                          {"reason", f.reason}});
    json["failed"] = failed;
}
