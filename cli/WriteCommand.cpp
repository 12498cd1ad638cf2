// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// write PAGE... | all --in FILE.ini: a settings file loaded into the
// window's pages and written as its write buttons write, after a backup of
// what the unit held, then read back and compared with what was sent. A
// write that does not go through whole ends with what the unit holds now
// and how to put the backup back.
#include <QDateTime>
#include <QFileInfo>
#include <cctype>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SettingsSession.h"
#include "cli/WriteReport.h"
#include "pages/PageBase.h"
#include "pages/RecordedSettings.h"
#include "session/Controller.h"
#include "session/Targets.h"
#include "ui/AppPaths.h"
#include "ui/IniFile.h"

namespace {

// Backups go to a directory of their own below the data directory, unless --backup-dir names
// another.
std::string DefaultBackupDir() {
    return (TAppPaths::DataDirFromEnvironment() + QStringLiteral("/backups")).toStdString();
}

// IMEI_yyyyMMdd-HHmmss.ini in `dir`, with -2, -3... when two come within a second.
std::string BackupPath(const std::string& dir, const std::string& imei) {
    // The IMEI becomes part of a file name: "unit" stands in when it is empty, and slashes,
    // backslashes and control characters turn into "_", so "12/34" gives "12_34" and the file
    // stays in `dir`. The cast keeps bytes above 0x7F from counting as negative and so as control
    // characters.
    std::string name = imei.empty() ? std::string("unit") : imei;
    for (char& ch : name)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
            ch = '_';
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::string stem = dir + "/" + name + "_" + stamp;
    std::string path = stem + ".ini";
    // Counts up until a name is free: the first file in a second has no number, the next gets
    // "-2". An earlier backup is thus not chosen as the target again.
    for (int n = 2; QFileInfo::exists(QString::fromStdString(path)); ++n)
        path = stem + "-" + std::to_string(n) + ".ini";
    return path;
}

// The caller names the two value columns, for example "written" and "read" for the read back.
// Values pass through ReportedValue with the `showSecrets` flag, so they must not be put in
// directly.
nlohmann::ordered_json ChangesReport(const std::vector<TSettingChange>& changes, const char* before,
                                     const char* after, bool showSecrets) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& c : changes)
        out.push_back({{"page", c.page},
                       {"section", c.section},
                       {"key", c.key},
                       {before, ReportedValue(c, c.before, showSecrets)},
                       {after, ReportedValue(c, c.after, showSecrets)}});
    return out;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// A word of a command line as a shell reads it back.
std::string ShellWord(const std::string& word) {
    // A word made only of letters, digits and the listed characters is returned as it is. An empty
    // word starts as not plain and comes out as '', because without quotes the shell would drop
    // the argument.
    bool plain = !word.empty();
    for (char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) ||
                          std::string("/._-+:,=@%").find(c) != std::string::npos);
    if (plain)
        return word;
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command that writes the backup back: the same pages, the same link.
std::string RestoreCommand(const TCliContext& ctx, const std::vector<std::string>& pages, bool all,
                           const std::string& backup) {
    // Port, phone and file name come from the user and are quoted where needed, so the line can be
    // pasted into a shell.
    std::string line = "t3cli --port " + ShellWord(ctx.port);
    if (!ctx.phone.empty())
        line += " --phone " + ShellWord(ctx.phone);
    line += " write";
    if (all) {
        line += " all";
    } else {
        for (const auto& page : pages) {
            // substr throws std::out_of_range for a name shorter than four characters, so every
            // page passed in must carry the four-letter prefix.
            std::string name = page.substr(4);  // "formCommon" -> "common"
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            line += " " + name;
        }
    }
    return line + " --in " + ShellWord(backup);
}

// One value the file gives and the pages take otherwise, as a line
// ("page.key: the file says "A"; ...") and a report item.
struct TListed {
    // The parameter as KeyName writes it, with its page in front.
    std::string name;
    nlohmann::ordered_json item;
    // `given` and `made` are ready to print: Listed has already masked a secret in them, and the
    // same holds for `item`.
    std::string given;
    std::string made;
};
TListed Listed(const TFileValueChange& c, bool showSecrets) {
    const std::string page = Utf8(c.page);
    const std::string key = Utf8(c.key);
    // An empty secret stays empty instead of being masked, so one can still see that there was no
    // value. Other values lose the blanks around them.
    auto shown = [&](const QString& v) {
        return !showSecrets && !v.isEmpty() && IsSecret(page, key) ? std::string(SecretMask)
                                                                   : Utf8(v.trimmed());
    };
    // A null `given` means that the file has no such key and becomes JSON null; a key that is
    // there with nothing after it becomes an empty string. In the printed text both look empty.
    TListed l{KeyName(page, Utf8(c.section), key),
              {{"page", page},
               {"section", Utf8(c.section)},
               {"key", key},
               {"file", c.given.isNull() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(shown(c.given))},
               {"sent", shown(c.made)}},
              shown(c.given),
              shown(c.made)};
    // The key is there only when a reason is known. The notes after the write always supply one.
    if (!c.reason.isEmpty())
        l.item["reason"] = Utf8(c.reason);
    return l;
}

}  // namespace

// The steps run from harmless to final: load and check the file, make the backup directory,
// connect, read and save the backup, load the file again, and only then write. Each failure before
// the write returns with nothing written. After the write there is no early return, so the result
// is always recorded, the session closed and the state of the unit reported.
int RunWriteCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    bool all = false;
    const std::vector<std::string> pages = SettingsPages(parsed.positionals, "write", all);
    const std::string path = parsed.Value("in", "");
    if (path.empty())
        throw TUsageError("write needs --in FILE.ini");
    const bool backup = !parsed.Has("no-backup");
    const bool verify = !parsed.Has("no-verify");
    const bool showSecrets = parsed.Has("show-secrets");
    TSettingsLoadOptions options;
    options.normalise = parsed.Has("normalise");
    options.allowMissing = parsed.Has("allow-missing");
    // The two options contradict each other, so the command stops before it touches the file or
    // the line.
    if (!backup && parsed.Has("backup-dir"))
        throw TUsageError("write: --backup-dir and --no-backup exclude each other");
    const std::string backupDir = parsed.Value("backup-dir", DefaultBackupDir());
    ctx.report["file"] = path;
    ctx.report["pages"] = pages;
    // Stays null in the report until a backup file has really been saved.
    ctx.report["backup"] = nullptr;

    TSettingsSession s(ctx, showSecrets);
    TSettingsLoad load;
    // This load happens before the connection, so a bad file costs no call to the unit. `ini` is
    // kept to the end: the reload reads it again, and the notes after the write compare its values
    // with what was sent.
    const std::unique_ptr<TIniFile> ini =
        LoadCheckedSettings(ctx, s.Pages(), "write", path, pages, options, showSecrets, &load);
    if (!ini)
        return ExitUsage;
    // What the pages make of the file instead of its own values, said before it goes out.
    nlohmann::ordered_json normalised = nlohmann::ordered_json::array();
    // The lines are printed, or left out with --json, but the report gets them in both cases. The
    // notes after the write look through this list again, so that one change is not told twice.
    for (const auto& c : load.normalised) {
        const TListed l = Listed(c, showSecrets);
        if (!ctx.json)
            ctx.out << l.name << ": the file says \"" << l.given << "\"; the page makes \""
                    << l.made << "\" of it, and that is written\n";
        normalised.push_back(l.item);
    }
    nlohmann::ordered_json defaulted = nlohmann::ordered_json::array();
    for (const auto& c : load.defaulted) {
        const TListed l = Listed(c, showSecrets);
        if (!ctx.json)
            ctx.out << l.name << ": not in the file; the page default \"" << l.made
                    << "\" is written\n";
        defaulted.push_back(l.item);
    }
    ctx.report["normalised"] = normalised;
    ctx.report["defaulted"] = defaulted;
    ctx.out << std::flush;

    if (backup) {
        QString error;
        // The directory is made before connecting, so a path that cannot be used is found out
        // without opening the line.
        if (!TAppPaths::MakePrivateDir(QString::fromStdString(backupDir), &error)) {
            ctx.err << "write: no backup: " << error.toStdString()
                    << "; nothing was sent to the unit\n";
            return ExitNoMatch;
        }
    }

    // A failed Connect returns its code directly. From here on each way out passes through
    // s.Disconnect, which takes the exit code and returns the one to use.
    int code = s.Connect();
    if (code != ExitOk)
        return code;

    std::string backupFile;
    if (backup) {
        // The read puts the unit's values into the same pages that held the file's. That gives the
        // backup its content, and it is why the file must be loaded again afterwards.
        code = s.Read(pages, false);
        if (code != ExitOk)
            return s.Disconnect(code);
        const auto failed = s.Failed();
        // One failed control is enough to stop: an incomplete backup could not put back everything
        // the write may change.
        if (!failed.empty()) {
            for (const auto& f : failed)
                ctx.err << "backup: " << f.page << '.' << f.control << ": failed\n";
            ctx.err << "write: the backup read failed; nothing was written (--no-backup "
                       "writes without one)\n";
            ctx.report["backup_failed"] = FailedReport(failed);
            return s.Disconnect(ExitNoMatch);
        }
        // The IMEI comes from the connected session, so the file is named after the unit that
        // answered.
        backupFile = BackupPath(backupDir, s.Session().Controller().Imei);
        QString error;
        if (!SaveSettingsFile(s.Pages().Pages(pages), QString::fromStdString(backupFile), &error)) {
            ctx.err << "write: cannot save the backup " << backupFile << ": " << error.toStdString()
                    << "; nothing was written\n";
            return s.Disconnect(ExitFailure);
        }
        // Set only after the save went through, so a path in the report stands for a file that was
        // written.
        ctx.report["backup"] = backupFile;
        RecordSettings(ctx, t3event::Backup, s.Pages().Pages(pages), pages, {}, true,
                       t3result::Done, backupFile);
        if (!ctx.json)
            ctx.out << "backup: " << backupFile << '\n' << std::flush;
    }

    // The file again, now on pages set up for this unit and over what it holds.
    if (!ReloadCheckedSettings(ctx, s.Pages(), *ini, path, pages, options, showSecrets))
        return s.Disconnect(ExitUsage);
    // The problems of all pages are collected before the file is refused, so one run names every
    // value that has to be changed.
    nlohmann::ordered_json unsendable = nlohmann::ordered_json::array();
    for (TformIncl* page : s.Pages().Pages(pages))
        for (const TValueProblem& p : page->SendProblems()) {
            ctx.err << "t3cli: " << path << ": [" << p.section.toStdString() << "] "
                    << p.key.toStdString() << "=" << p.value.toStdString() << ": "
                    << p.reason.toStdString() << " (the unit uses it)\n";
            unsendable.push_back({{"section", p.section.toStdString()},
                                  {"key", p.key.toStdString()},
                                  {"value", p.value.toStdString()},
                                  {"reason", p.reason.toStdString()}});
        }
    // The last point at which the command can stop with the unit unchanged.
    if (!unsendable.empty()) {
        ctx.err << "t3cli: " << path << " is not used; nothing was written to the unit\n";
        ctx.report["problems"] = unsendable;
        return s.Disconnect(ExitUsage);
    }

    // Filled in pieces up to RecordSettingsBytes near the end, since the outcome and the read back
    // are known only later. With --no-backup its backup path is empty.
    TSettingsRecord record;
    record.kind = QString::fromLatin1(t3event::Write);
    record.file = QString::fromStdString(path);
    record.backup = QString::fromStdString(backupFile);
    s.ClearOutput();
    // s.Write fills this with the "page.key" names it used. The notes and the comparison after the
    // read back both depend on it, so that a setting which was not part of the write is not held
    // against the file.
    std::set<std::string> used;
    // The session engine says how the write ended (never "…завершена" after
    // a failure); what follows says which parameters the unit now holds.
    code = s.Write(pages, all, used);
    const bool ended = code != ExitOk;
    // Must be fetched before the read back, after which s.Failed() gives the failures of that read
    // instead.
    const auto writeFailed = s.Failed();
    const TWriteReport report =
        BuildWriteReport(pages, s.WriteJournal(), writeFailed, ended, showSecrets);
    // `whole` speaks of the write alone and decides on the closing message about what the unit
    // holds. `good` starts from it and can still become false through the read back.
    const bool whole = !ended && report.failed.empty();
    AddWriteReport(ctx.report, report);
    ctx.report["verified"] = false;

    // What the unit was sent: the file's values as the pages took them and
    // as the write's own rules left them.
    const std::vector<TPageSetting> sent = s.Settings(pages);
    // The bytes are taken now because the read back fills the pages with the unit's values; taken
    // later, they would no longer be what was sent.
    record.settings = PagesSettingsBytes(s.Pages().Pages(pages));
    record.stateKeys = PagesStateKeys(s.Pages().Pages(pages));
    for (const auto& name : report.written)
        record.written << QString::fromStdString(name);
    for (const auto& name : report.notWritten)
        record.notWritten << QString::fromStdString(name);
    nlohmann::ordered_json notes = nlohmann::ordered_json::array();
    for (const TPageSetting& v : sent) {
        const QString section = v.section;
        // Three kinds of setting get no note: one without a control in the section named after its
        // page, one with a control that the write did not use, and one the file does not give at
        // all.
        if ((!v.control && section.compare(v.page, Qt::CaseInsensitive) == 0) ||
            (v.control && !used.count(Utf8(v.page) + "." + Utf8(v.key))) ||
            !ini->ValueExists(section, v.key))
            continue;
        const QString given = ini->ReadString(section, v.key, {});
        const TformIncl* page = s.Pages().Page(Utf8(v.page));
        if (!page || SameSettingValue(page, v.key, given, v.value))
            continue;
        bool listed = false;
        // What the load already reported as normalised was printed before the write. Section and
        // key are compared without regard to case, so a different spelling in the file still
        // matches.
        for (const auto& n : load.normalised)
            listed = listed || (n.section.compare(section, Qt::CaseInsensitive) == 0 &&
                                n.key.compare(v.key, Qt::CaseInsensitive) == 0);
        if (listed)
            continue;
        // The page is asked which of its rules changed the value; the general sentence is for a
        // change it has no note about.
        QString reason = page->RuleNote(section, v.key, given, v.value);
        if (reason.isEmpty())
            reason = QStringLiteral("the page changed it before it went out");
        const TListed l = Listed({v.page, section, v.key, given, v.value, reason}, showSecrets);
        if (!ctx.json)
            ctx.out << l.name << ": the file says " << l.given << "; " << Utf8(reason) << '\n';
        notes.push_back(l.item);
    }
    ctx.report["notes"] = notes;
    bool good = whole;

    // Only a write that ran to its end is read back. Otherwise "verified" keeps the false set
    // above, and the report has no "differences" or "read_failed".
    if (code == ExitOk && verify) {
        s.ClearOutput();
        code = s.ReadBack(pages);
        const auto unread = s.Failed();
        // `sent` was copied before the read back, so it can be compared with the pages, which now
        // hold the unit's answers.
        const auto changes = CompareSettings(sent, s.Settings(pages), &used);
        if (!ctx.json)
            for (const auto& c : changes)
                ctx.out << SettingName(c) << ": written " << ShownValue(c, c.before, showSecrets)
                        << ", read back " << ShownValue(c, c.after, showSecrets) << '\n';
        PrintFailed(ctx, unread, "read back failed");
        ctx.report["differences"] = ChangesReport(changes, "written", "read", showSecrets);
        ctx.report["read_failed"] = FailedReport(unread);
        // "verified" says that the read back ran through, not that the values agree. Differences
        // and unread controls are listed apart and make `good` false.
        ctx.report["verified"] = code == ExitOk;
        good = good && changes.empty() && unread.empty();
        record.verified = code == ExitOk;
        // The suffix keeps these names apart from write failures, since both end up in the same
        // list.
        for (const QString& name : FailedNames(unread))
            record.failed << name + QStringLiteral(" (read back)");
        // MaskedSetting takes no `showSecrets` flag, so --show-secrets changes the printed and
        // reported differences but not those in the registry record.
        for (const auto& c : changes)
            record.differences.push_back({QString::fromStdString(c.section),
                                          QString::fromStdString(c.key),
                                          MaskedSetting(c.section, c.key, c.before),
                                          MaskedSetting(c.section, c.key, c.after)});
    }
    ctx.out << std::flush;
    for (const auto& page : pages)
        record.pages << QString::fromStdString(page);
    // Write failures are put in front of the read back ones collected above.
    record.failed = FailedNames(writeFailed) + record.failed;
    record.complete = code == ExitOk && good;
    // A write or read back that broke off is Incomplete; one that ran through with a failed step
    // or a difference is Failed; the rest is Done. With --no-verify a whole write is also Done,
    // while the record's `verified` is not set.
    record.result = QString::fromLatin1(code != ExitOk ? t3result::Incomplete
                                        : good         ? t3result::Done
                                                       : t3result::Failed);
    RecordSettingsBytes(ctx, record);
    // Must come after the record is filled: with `code` changed earlier, a Failed result would be
    // recorded as Incomplete.
    if (code == ExitOk && !good)
        code = ExitUnverified;
    code = s.Disconnect(code);

    // Last of all, after the line's own messages: what the unit holds now.
    if (!whole) {
        // A line that was sent but refused or not answered counts as sent, so this branch means
        // that no step of these pages went out at all.
        if (!report.anySent) {
            ctx.err << "write: nothing was written to the unit\n";
        } else {
            ctx.err << "write: the unit holds part of " << path << " now\n";
            for (const auto& line : WriteReportLines(report))
                ctx.err << line << '\n';
            // The command is offered only when there is a backup file. A whole write that merely
            // differs on read back does not come here.
            if (!backupFile.empty())
                ctx.err << "to put back what it held: "
                        << RestoreCommand(ctx, pages, all, backupFile) << '\n';
            else
                ctx.err << "no backup was taken (--no-backup): what it held before is not known\n";
        }
        ctx.err << std::flush;
    }
    return code;
}
