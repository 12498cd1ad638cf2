// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings-file commands (read --out, write, diff): the window's pages
// in a session, read and written as the window's buttons do, loaded and
// saved as its settings files, and compared value by value.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/CliPages.h"
#include "cli/PageSession.h"
#include "device/DevTarvik.h"
#include "pages/PageSet.h"
#include "pages/SettingsFile.h"

class TIniFile;

// One value that differs between two saves of the same pages.
struct TSettingChange {
    std::string page, section, key, before, after;
};

// The pages a write or diff names, as component names in the window's
// order: "all" alone (the pages that have something to write) or PAGE...;
// throws TUsageError for anything else.
std::vector<std::string> SettingsPages(const std::vector<std::string>& names,
                                       const std::string& command, bool& all);

class TSettingsSession {
  public:
    TSettingsSession(TCliContext& ctx, bool showSecrets);

    TCliPages& Pages() { return pages_; }
    TPageSession& Session() { return session_; }
    int Connect() { return session_.Connect(); }
    int Disconnect(int code) { return session_.Disconnect(code); }

    // As the window's read buttons do: the pages are blanked first, then
    // read page by page, or all of them as "read all" reads them.
    int Read(const std::vector<std::string>& pages, bool all);
    // Reads the pages again without blanking them: a parameter the unit
    // does not give keeps the value the page had, and its label turns red.
    int ReadBack(const std::vector<std::string>& pages);
    // As the window's write buttons do: page by page, or all as "write all".
    // `sent` gets the controls the write took its values from ("page.control").
    int Write(const std::vector<std::string>& pages, bool all, std::set<std::string>& sent);
    // Every line the last Write sent, with how it ended.
    std::vector<TDevTarvik::TJournalEntry> WriteJournal() {
        return session_.Controller().Device().Journal();
    }

    // What the pages would save now.
    std::vector<TPageSetting> Settings(const std::vector<std::string>& pages) const;
    // The labels turned red since the last ClearOutput.
    std::vector<TPageCollector::TItem> Failed() { return session_.Output().Failed(); }
    void ClearOutput() { session_.Output().Clear(); }
    // What the session posted to the pages: values, marks, history rows.
    TPageCollector& Output() { return session_.Output(); }

  private:
    // `watch`: a read all or write all, whose pages are told as it brings
    // each to the front. `journal`: the device object's journal starts
    // afresh with this command.
    int Post(std::uint8_t code, bool watch = false, bool journal = false);
    // For a program that runs t3cli (--events-fd): "read PAGE" and the like,
    // with the page's place among those of the step.
    void BeginStep(const char* step, const std::vector<std::string>& pages);
    void TellPage(const std::string& page);

    TCliPages pages_;
    TPageSession session_;
    TCliEvents* events_;
    std::string step_;
    std::vector<std::string> stepPages_;
    std::string toldPage_;
};

// Reads the settings file `path` and loads it into every page, with every
// check that comes before a connection (pages/SettingsFile.h), for the
// pages `used`. What refuses it is said on standard error with section,
// key, value and why, and in the report's `problems`; a key no page saves
// is noted and left. Null when the file must not be used.
std::unique_ptr<TIniFile> LoadCheckedSettings(TCliContext& ctx, TCliPages& pages,
                                              const std::string& command, const std::string& path,
                                              const std::vector<std::string>& used,
                                              const TSettingsLoadOptions& options, bool showSecrets,
                                              TSettingsLoad* load = nullptr);
// The file loaded again, on pages set up for the connected unit (which may
// judge a value otherwise, a build's channel kinds say). False, said as
// above, when it is refused now.
bool ReloadCheckedSettings(TCliContext& ctx, TCliPages& pages, const TIniFile& ini,
                           const std::string& path, const std::vector<std::string>& used,
                           const TSettingsLoadOptions& options, bool showSecrets,
                           TSettingsLoad* load = nullptr);

// Every value of `after` that differs from `before` (two saves of the same
// pages), the pages' own state left out; number fields compare as numbers.
// With `sent`, a control's value counts only when it is among them (a key
// of another section, such as the phone grid's, always does).
std::vector<TSettingChange> CompareSettings(const std::vector<TPageSetting>& before,
                                            const std::vector<TPageSetting>& after,
                                            const std::set<std::string>* sent = nullptr);
// "page.key", or "page.section/key" for a key that lives in another section.
std::string SettingName(const TSettingChange& change);
// A value as a line shows it: quoted, or masked for a secret.
std::string ShownValue(const TSettingChange& change, const std::string& value, bool showSecrets);
// The same for the report of --json: masked for a secret, else as it is.
std::string ReportedValue(const TSettingChange& change, const std::string& value, bool showSecrets);

// The red labels as lines on standard output ("page.label: WHAT") or as
// report items.
void PrintFailed(TCliContext& ctx, const std::vector<TPageCollector::TItem>& failed,
                 const std::string& what);
nlohmann::ordered_json FailedReport(const std::vector<TPageCollector::TItem>& failed);
