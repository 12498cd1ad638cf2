// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A unit's settings beside a settings file's contents, value by value, and
// which lines a write of only the differences sends. The unit's side is what
// the pages hold after a read; the file's side is the contents of a settings
// file as the pages take them (any recorded configuration in that form will
// do). The window's "Сравнить с файлом…" and `t3cli diff` compare by this one
// rule and show the same rows.

#include <QString>
#include <QStringList>
#include <set>
#include <string>
#include <vector>

#include "pages/PageSet.h"

class TIniFile;
class TformIncl;

// One value the pages hold, with what a person sees of it.
struct THeldSetting {
    TPageSetting setting;
    QString shown;    // as the page shows it: a list's item, "да" or "нет" for a tick
    QString caption;  // as the page names it (TformIncl::SettingCaption)
    // Read and written for this unit: not hidden by a build gate or the
    // points-interval switch.
    bool inUse = true;
};

// What `pages` hold now, each page's values in the order it saves them; the
// pages' own state (the channel kinds offered, the points-interval switch)
// left out.
std::vector<THeldSetting> HeldSettings(const std::vector<TformIncl*>& pages);
// What `pages`, holding a settings file, send of it: each page's marks are
// cleared first, as every write clears them (a blank alarm number then goes
// out with its channel not used).
std::vector<THeldSetting> SentSettings(const std::vector<TformIncl*>& pages);

struct TComparedSetting {
    QString page;  // component name
    QString section;
    QString key;
    QString caption;
    QString unit;  // as the pages save them
    QString file;  // the file's own value; null when the file lacks the key
    QString made;  // what the page makes of the file, what a write sends
    QString unitShown;
    QString fileShown;  // the file's value as the page shows it; empty when not in the file
    QString madeShown;
    bool secret = false;   // a GPRS password: the front ends mask it
    bool differs = false;  // the unit's value is not the file's, or not what the page makes of it
    bool changedByPage = false;  // the page takes the file's value otherwise
    bool write = false;          // a write of the differences sends its line
    // The file cannot give this value (a password the registry's key does not
    // open): neither compared nor written, the unit keeps its own.
    bool unknown = false;
    // Why, where there is something to say: what the page makes of the
    // file's value, that the file lacks it, why its page goes out whole, why
    // a page write does not send it.
    QString note;
};

// One page of a write of the differences.
struct TPageWrite {
    std::string page;
    // Not empty: the page's rules tie its values together, and the whole
    // page goes out; why, as the table says it.
    QString whole;
    // The write steps it sends (TWriteStep::command).
    std::set<std::string> commands;
};

struct TSettingsComparison {
    std::vector<TComparedSetting> rows;
    // The pages with something to write, in the order compared.
    std::vector<TPageWrite> writes;

    bool Differs() const;
    // Every step that a write of the differences sends, on all pages.
    std::set<std::string> Commands() const;
    // The pages it writes, component names in order.
    std::vector<std::string> Pages() const;
};

// Compares, page by page in the order of `unit`: `unit` is what the pages
// hold of the unit (HeldSettings after a read), `sent` what the same pages
// send of the file (SentSettings after loading it), `file` the file's own
// contents. `pages` are the pages the values are held on (for the kinds of
// their controls). Only the pages of `unit` are compared and written.
// `unknown` names values the file cannot give ("section/key", letter case
// ignored): their rows say so, and nothing of them is written.
TSettingsComparison CompareWithFile(const std::vector<THeldSetting>& unit,
                                    const std::vector<THeldSetting>& sent, const TIniFile& file,
                                    const std::vector<TformIncl*>& pages,
                                    const QStringList& unknown = {});

// A comparison's values as a text table, columns aligned, a header first:
// "≠" on a row that differs, page, parameter, unit, file, note. The
// passwords as "********" unless `showSecrets`.
QStringList ComparisonTable(const TSettingsComparison& comparison, bool showSecrets,
                            bool onlyDifferences = false);
// The column titles of that table, the window's too.
QStringList ComparisonColumns();
// A value of a row as the table shows it (the password masked).
QString ShownUnitValue(const TComparedSetting& row, bool showSecrets);
QString ShownFileValue(const TComparedSetting& row, bool showSecrets);
