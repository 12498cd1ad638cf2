// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings files chosen by the user, as every front end reads them: the
// file itself first (a regular file of sensible size, its text encoding, no
// key or section given twice), then its values against the pages' own
// rules while the pages take them. The window's "Загрузить", `t3cli write`
// and `t3cli diff` all come through here, so a file is judged one way.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "pages/ControlKinds.h"

class TIniFile;
class TformIncl;

// Larger than any settings file the pages save by far; a file beyond it is
// no settings file (and /dev/zero does not grow into memory).
inline constexpr qint64 MaxSettingsFileBytes = 1024 * 1024;

struct TSettingsFileText {
    // The file's text as an INI file, Windows-1251 whatever the file held;
    // null when the file was not read at all (`error` says why).
    std::unique_ptr<TIniFile> ini;
    QString error;
    // What is wrong inside it: a key or section given twice, a character
    // Windows-1251 lacks in a UTF-8 file. The key is empty for a section.
    std::vector<TValueProblem> problems;
    // The file was UTF-8 (with a byte-order mark, or valid UTF-8 holding
    // text beyond ASCII) and has been converted.
    bool utf8 = false;
};

// Reads a settings file: only a regular file (a FIFO or a device is never
// opened for a blocking read), at most MaxSettingsFileBytes.
TSettingsFileText ReadSettingsFile(const QString& path);
// The same checks on text already in memory (for tests and fuzzing).
TSettingsFileText ParseSettingsText(const QString& path, const QByteArray& bytes);

// One value of the file that the pages hold otherwise after taking it.
struct TFileValueChange {
    QString page;
    QString section;
    QString key;
    QString given;   // the file's own value; null when the file has none
    QString made;    // what the page holds
    QString reason;  // a page rule's change: why; empty otherwise
};

struct TSettingsLoadOptions {
    // Take values the pages change (a period beyond seven days, an on-line
    // time beyond 1092 minutes) as the pages make them, listed, instead of
    // refusing the file.
    bool normalise = false;
    // Take the page default for a key of a page in use that the file lacks,
    // listed, instead of refusing the file.
    bool allowMissing = false;
    // Every page takes its defaults before the file, so that a key the file
    // lacks has the page default; without, it keeps what the page held (as
    // the window's load keeps it).
    bool fromDefaults = true;
};

struct TSettingsLoad {
    // Everything that refuses the file: a value a control cannot take, a
    // value the page would change (without `normalise`), a key or section of
    // a page in use that the file lacks (without `allowMissing`).
    std::vector<TValueProblem> problems;
    std::vector<TFileValueChange> normalised;  // with `normalise`
    std::vector<TFileValueChange> defaulted;   // with `allowMissing`
    // Changes of the pages' own rules while loading (modes 3 to 5, the
    // alarm channels under GPRS, the dispatcher without numbers): taken, and
    // said as notes.
    std::vector<TFileValueChange> ruleChanges;
    // Among the problems: values the pages would change, keys the file lacks.
    bool anyChanged = false;
    bool anyMissing = false;
    bool Refused() const { return !problems.empty(); }
};

// Loads `ini` into every page of `pages` (all of them, in the window's
// order): each page first takes its defaults (`fromDefaults`), then is
// checked against the file and takes it, so that each is checked with what the pages before it
// made of the file (the GPRS switch shapes the alarm lists). `used` names
// the pages the file is used for (component names): only they must have
// every key their write sends. The pages hold the file afterwards even when
// it is refused.
TSettingsLoad LoadSettingsChecked(const std::vector<TformIncl*>& pages, const TIniFile& ini,
                                  const QStringList& used, const TSettingsLoadOptions& options);

// Whether `a` and `b` mean the same value of the key of `page`: booleans and
// list items compare as numbers (1 and -1 are both ticked), number fields
// as numbers ("0050" is 50), texts without their outer blanks (a file keeps
// none).
bool SameSettingValue(const TformIncl* page, const QString& key, const QString& a,
                      const QString& b);
