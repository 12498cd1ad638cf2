// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the page commands of t3cli (read, flags, history, erase-history,
// nspoint, gps-save, gps-load) show: the output elements a page operation
// posts, turned into lines, and the page values the operations read.

#include <mutex>
#include <string>
#include <vector>

#include "session/OutElement.h"
#include "session/PageSnapshot.h"

class TController;

// The two GPRS secrets (the passwords), by page and control or INI key.
bool IsSecret(const std::string& page, const std::string& control);
// What a secret shows as unless asked for in clear.
inline constexpr const char* SecretMask = "********";

// The page's component name for a component name or a short name
// ("common", "gprs", "events", "flags", "phones", "history"), letter case
// ignored; empty when there is no such page.
std::string PageOfName(const std::string& name);

// Collects, from the drain thread, what a page operation posted for the
// pages (the main window's own busy marks and the like are left out).
class TPageCollector {
  public:
    struct TRow {
        std::string caption;
        std::vector<std::string> subItems;
    };

    // showSecrets: the GPRS page's two secret fields print in clear;
    // otherwise as "********".
    explicit TPageCollector(bool showSecrets = false) : showSecrets_(showSecrets) {}

    void Take(const TOutElement& e);

    // "page.control=value", "page.SG1[col,row]=value", "page.lv1[RID]=..."
    // and "page.label: failed", in the order they were posted.
    std::vector<std::string> Lines() const;
    // The lines not taken yet of the pages that are done: those before the
    // page a read all brought to the front last (with `all`, every line).
    std::vector<std::string> TakeDoneLines(bool all);
    // The page a read all brought to the front last, empty before the first.
    std::string CurrentPage() const;
    bool AnyFailed() const;
    // One value posted to a page, or one label marked red (value empty).
    struct TItem {
        std::string page, control, value;
    };
    // The values of Lines() (the secrets as there), in the order posted.
    std::vector<TItem> Values() const;
    // The labels of the parameters the unit did not give or take.
    std::vector<TItem> Failed() const;
    // The last value posted to page.control, if any.
    bool Value(const std::string& page, const std::string& control, std::string& value) const;
    bool Marked(const std::string& page, const std::string& label, bool& blue) const;
    // History list rows since the last emptying of the list or Clear.
    std::vector<TRow> Rows() const;
    // Memo lines without their time stamps.
    std::vector<std::string> Log() const;
    void Clear();

  private:
    struct TEntry {
        std::string page, control, value;
        bool mark = false;  // a colour mark; value is the colour name
    };

    void AppendLine(const TEntry& e, std::vector<std::string>& out) const;

    mutable std::mutex mutex_;
    bool showSecrets_;
    std::vector<TEntry> entries_;
    std::size_t pageStart_ = 0;  // first entry of the current page
    std::size_t taken_ = 0;      // entries whose lines TakeDoneLines gave
    std::string currentPage_;
    std::vector<TRow> rows_;
    std::vector<std::string> log_;
};

// The values a page operation reads, as the window keeps them for a unit
// of the controller's build: the points interval hidden unless asked for,
// the history start field hidden unless given, both alarm channel boxes
// with every channel kind the build offers and "not used" selected.
struct TCliPageOptions {
    bool pointsInterval = false;
    std::string historyStart;  // four hex digits, or empty
    bool dms = false;          // coordinates in degrees, minutes and seconds
};
TPageSnapshot CliPageValues(const TController& c, const TCliPageOptions& options);

// A history row as the list shows it, tab-separated, or as a CSV record.
std::string RowText(const TPageCollector::TRow& row, bool csv);
std::string CsvRecord(const std::vector<std::string>& fields);
