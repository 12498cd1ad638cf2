// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PageOutput.h"
#include "export/Csv.h"

#include <algorithm>
#include <cctype>

#include "device/DevConstants.h"
#include "device/FirmwareGate.h"
#include "session/Controller.h"
#include "session/OutArray.h"
#include "session/Targets.h"

namespace {

// Turns the elements a page operation posts into printable lines, and builds the page values such
// an operation reads. Take sorts each element into entries_ (values and colour marks in posting
// order), rows_ (history rows) or log_ (memo lines), and the other collector methods read these
// back. One mutex guards them all, since elements arrive on another thread than the one that asks
// for lines. pageStart_ and taken_ are indexes into entries_, so entries are only appended until
// Clear empties everything together.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Compares exactly, letter case included; Take uses it to drop elements aimed at other forms.
bool IsPage(const std::string& form) {
    for (const auto& page : TController::PageOrder())
        if (page == form)
            return true;
    return false;
}

}  // namespace

bool IsSecret(const std::string& page, const std::string& control) {
    return page == t3target::PageGprs && (control == "etPswdGPRS" || control == "etPswd");
}

std::string PageOfName(const std::string& name) {
    static const std::pair<const char*, const char*> shortNames[] = {
        {"common", t3target::PageCommon}, {"gprs", t3target::PageGprs},
        {"events", t3target::PageEvents}, {"flags", t3target::PageFlags},
        {"phones", t3target::PagePhones}, {"history", t3target::PageHistory},
        {"gps", t3target::PageGps}};
    // Both sides are lowered, so "GPRS" and "gprs" find the same page; the result keeps the
    // component name's own spelling, which the exact comparisons elsewhere need. An unknown name
    // gives an empty string.
    const std::string lower = Lower(name);
    for (const auto& [shortName, page] : shortNames)
        if (lower == shortName || lower == Lower(page))
            return page;
    return {};
}

void TPageCollector::Take(const TOutElement& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (e.Kind) {
        case okControl:
        case okColor: {
            const auto& c = static_cast<const TControlOut&>(e);
            // A page brought to the front carries no value; the pages before
            // it are done.
            if (IsPage(c.Target.Form) && c.Target.Control.empty() && c.Value == t3verb::Show) {
                // Entries from here on belong to the new page; TakeDoneLines may hand out those
                // before it.
                pageStart_ = entries_.size();
                currentPage_ = c.Target.Form;
                return;
            }
            if (!IsPage(c.Target.Form) || c.Target.Control.empty())
                return;
            // A colour element travels in the same type as a value; only its kind tells them
            // apart, and it becomes the entry's mark flag.
            entries_.push_back({c.Target.Form, c.Target.Control, c.Value, e.Kind == okColor});
            return;
        }
        case okStringGrid: {
            const auto& g = static_cast<const TOutStringGrid&>(e);
            if (!IsPage(g.Target.Form))
                return;
            entries_.push_back({g.Target.Form,
                                g.Target.Control + "[" + std::to_string(g.Column) + "," +
                                    std::to_string(g.Row) + "]",
                                g.Value, false});
            return;
        }
        case okStatus: {
            // The IMEI that the common page's read puts on the status bar.
            const auto& s = static_cast<const TStatusOut&>(e);
            if (s.Panel != t3target::PanelImei)
                return;
            entries_.push_back({s.Target.Form,
                                s.Target.Control + "[" + std::to_string(s.Panel) + "]", s.Value,
                                false});
            return;
        }
        case okFullList: {
            // A history row is kept twice: in rows_ with its fields apart for Rows, and in
            // entries_ as text so that it also appears among the lines.
            const auto& r = static_cast<const TFullListOut&>(e);
            rows_.push_back({r.Value, r.SubItems});
            std::string joined;
            for (const auto& item : r.SubItems)
                joined += (joined.empty() ? "" : "\t") + item;
            entries_.push_back(
                {r.Target.Form, r.Target.Control + "[" + r.Value + "]", joined, false});
            return;
        }
        case okClearList:
            // Only rows_ is emptied. entries_ must keep its length, as pageStart_ and taken_ point
            // into it.
            rows_.clear();
            return;
        case okMemo: {
            const std::string& v = static_cast<const TMemoOut&>(e).Value;
            // "dd.MM.yyyy HH:mm:ss " in front
            log_.push_back(v.size() > 20 ? v.substr(20) : v);
            return;
        }
        default:
            return;
    }
}

// Takes no lock: the callers already hold mutex_, which is not recursive. A mark gives a line only
// when it is red; other colours give none.
void TPageCollector::AppendLine(const TEntry& e, std::vector<std::string>& out) const {
    if (e.mark) {
        if (e.value == TOutArray::ColorName(clRed))
            out.push_back(e.page + "." + e.control + ": failed");
        return;
    }
    // An empty secret is shown empty rather than masked, so the output tells an unset password
    // from a set one.
    const bool hide = !showSecrets_ && IsSecret(e.page, e.control) && !e.value.empty();
    out.push_back(e.page + "." + e.control + "=" + (hide ? SecretMask : e.value));
}

std::vector<std::string> TPageCollector::Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        AppendLine(e, out);
    return out;
}

std::vector<std::string> TPageCollector::TakeDoneLines(bool all) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With five entries, pageStart_ 3 and taken_ 0, this gives entries 0 to 2 and leaves taken_ at
    // 3; a later call with all set gives 3 and 4. After that taken_ is past pageStart_, and a call
    // without all gives nothing.
    const std::size_t end = all ? entries_.size() : std::max(pageStart_, taken_);
    std::vector<std::string> out;
    for (; taken_ < end; ++taken_)
        AppendLine(entries_[taken_], out);
    return out;
}

std::string TPageCollector::CurrentPage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentPage_;
}

bool TPageCollector::AnyFailed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looks at the whole history since Clear, so a red mark still counts when the same label later
    // gets another colour.
    for (const auto& e : entries_)
        if (e.mark && e.value == TOutArray::ColorName(clRed))
            return true;
    return false;
}

std::vector<TPageCollector::TItem> TPageCollector::Values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TItem> out;
    for (const auto& e : entries_) {
        if (e.mark)
            continue;
        // Same masking rule as AppendLine; the two must change together.
        const bool hide = !showSecrets_ && IsSecret(e.page, e.control) && !e.value.empty();
        out.push_back({e.page, e.control, hide ? SecretMask : e.value});
    }
    return out;
}

std::vector<TPageCollector::TItem> TPageCollector::Failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TItem> out;
    for (const auto& e : entries_)
        if (e.mark && e.value == TOutArray::ColorName(clRed))
            out.push_back({e.page, e.control, {}});
    return out;
}

bool TPageCollector::Value(const std::string& page, const std::string& control,
                           std::string& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    // No early exit: the last matching entry wins. value is left untouched when none matches, and
    // a secret comes back in clear whatever showSecrets_ says.
    for (const auto& e : entries_) {
        if (!e.mark && e.page == page && e.control == control) {
            value = e.value;
            found = true;
        }
    }
    return found;
}

// The last mark of the label decides. blue is false for any other colour, so it means something
// only when the result is true.
bool TPageCollector::Marked(const std::string& page, const std::string& label, bool& blue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    for (const auto& e : entries_) {
        if (e.mark && e.page == page && e.control == label) {
            blue = e.value == TOutArray::ColorName(clBlue);
            found = true;
        }
    }
    return found;
}

std::vector<TPageCollector::TRow> TPageCollector::Rows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
}

std::vector<std::string> TPageCollector::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

// The indexes must go back to 0 with the entries: a taken_ left at 5 would swallow the first five
// new lines.
void TPageCollector::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    pageStart_ = 0;
    taken_ = 0;
    currentPage_.clear();
    rows_.clear();
    log_.clear();
}

TPageSnapshot CliPageValues(const TController& c, const TCliPageOptions& options) {
    TPageSnapshot v;
    v.Edit(t3target::PageCommon, "lbPI").Visible = options.pointsInterval;
    // The field's text is set even when hidden; Visible is what tells a given start from none.
    TControlState& start = v.Edit(t3target::PageHistory, "etRPoint");
    start.Visible = !options.historyStart.empty();
    start.Text = options.historyStart;
    v.Edit(t3target::PageHistory, "cbFormat").Checked = options.dms;
    // Kind 5 is offered from build 61 on.
    const std::size_t kinds = c.NewerThan(61) ? DevConst::AlarmChannelNames.size()
                                              : DevConst::AlarmChannelNames.size() - 1;
    // Both boxes list the names in table order, so an index in a box is also the index in
    // AlarmChannelNames.
    for (const char* box : {"cb1", "cb2"}) {
        TControlState& s = v.Edit(t3target::PageEvents, box);
        for (std::size_t i = 0; i < kinds; ++i)
            s.Items.emplace_back(DevConst::AlarmChannelNames[i]);
        s.ItemIndex = 0;
    }
    return v;
}

std::string CsvRecord(const std::vector<std::string>& fields) {
    // The export's record without its line end: the caller ends the line.
    std::string line = CsvLine(fields);
    // Relies on CsvLine ending every record with a two-character line end; a shorter one there
    // would cut into the last field.
    line.resize(line.size() - 2);
    return line;
}

std::string RowText(const TPageCollector::TRow& row, bool csv) {
    std::vector<std::string> fields{row.caption};
    fields.insert(fields.end(), row.subItems.begin(), row.subItems.end());
    if (csv)
        return CsvRecord(fields);
    std::string out;
    // The tab depends on the index, not on the text so far, so empty fields keep their column:
    // "7", "" and "x" give 7, two tabs, x.
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "\t" : "") + fields[i];
    return out;
}
