// write PAGE... | all --in FILE.ini: a settings file loaded into the
// window's pages and written as its write buttons write, after a backup of
// what the unit held, then read back and compared.
#include <QDateTime>
#include <QFileInfo>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SettingsSession.h"
#include "pages/AppPaths.h"
#include "pages/IniFile.h"
#include "pages/PageBase.h"
#include "pages/RecordedSettings.h"
#include "session/Controller.h"

namespace {

std::string DefaultBackupDir() {
    return (TAppPaths::DataDirFromEnvironment() + QStringLiteral("/backups")).toStdString();
}

// IMEI_yyyyMMdd-HHmmss.ini in `dir`, with -2, -3... when two come within a second.
std::string BackupPath(const std::string& dir, const std::string& imei) {
    std::string name = imei.empty() ? std::string("unit") : imei;
    for (char& ch : name)
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 0x20)
            ch = '_';
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::string stem = dir + "/" + name + "_" + stamp;
    std::string path = stem + ".ini";
    for (int n = 2; QFileInfo::exists(QString::fromStdString(path)); ++n)
        path = stem + "-" + std::to_string(n) + ".ini";
    return path;
}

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

}  // namespace

int RunWriteCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    const TParsedArgs parsed = ParseArgs(args, 0,
                                         {{"in", true},
                                          {"backup-dir", true},
                                          {"no-backup", false},
                                          {"no-verify", false},
                                          {"show-secrets", false}},
                                         false, nullptr);
    bool all = false;
    const std::vector<std::string> pages = SettingsPages(parsed.positionals, "write", all);
    const std::string path = parsed.Value("in", "");
    if (path.empty())
        throw TUsageError("write needs --in FILE.ini");
    const bool backup = !parsed.Has("no-backup");
    const bool verify = !parsed.Has("no-verify");
    const bool showSecrets = parsed.Has("show-secrets");
    if (!backup && parsed.Has("backup-dir"))
        throw TUsageError("write: --backup-dir and --no-backup exclude each other");
    const std::string backupDir = parsed.Value("backup-dir", DefaultBackupDir());
    ctx.report["file"] = path;
    ctx.report["pages"] = pages;
    ctx.report["backup"] = nullptr;

    const TIniFile ini(QString::fromStdString(path));
    if (!QFileInfo(QString::fromStdString(path)).isFile() || !ini.Loaded()) {
        ctx.err << "write: cannot read " << path << '\n';
        return ExitNoMatch;
    }
    TSettingsSession s(ctx, showSecrets);
    if (!LoadCheckedSettings(ctx, s.Pages(), ini, path, pages))
        return ExitNoMatch;
    if (backup) {
        QString error;
        if (!TAppPaths::MakePrivateDir(QString::fromStdString(backupDir), &error)) {
            ctx.err << "write: no backup: " << error.toStdString()
                    << "; nothing was sent to the unit\n";
            return ExitNoMatch;
        }
    }

    int code = s.Connect();
    if (code != ExitOk)
        return code;

    if (backup) {
        code = s.Read(pages, false);
        if (code != ExitOk)
            return s.Disconnect(code);
        const auto failed = s.Failed();
        if (!failed.empty()) {
            for (const auto& f : failed)
                ctx.err << "backup: " << f.page << '.' << f.control << ": failed\n";
            ctx.err << "write: the backup read failed; nothing was written (--no-backup "
                       "writes without one)\n";
            ctx.report["backupFailed"] = FailedReport(failed);
            return s.Disconnect(ExitNoMatch);
        }
        const std::string file = BackupPath(backupDir, s.Session().Controller().Imei);
        QString error;
        if (!SaveSettingsFile(s.Pages().Pages(pages), QString::fromStdString(file), &error)) {
            ctx.err << "write: cannot save the backup " << file << ": " << error.toStdString()
                    << "; nothing was written\n";
            return s.Disconnect(ExitFailure);
        }
        ctx.report["backup"] = file;
        RecordSettings(ctx, t3event::Backup, s.Pages().Pages(pages), pages, {}, true,
                       t3result::Done, file);
        if (!ctx.json)
            ctx.out << "backup: " << file << '\n' << std::flush;
    }

    // The file again, now on pages set up for this unit and over what it holds.
    LoadPages(s.Pages().All(), ini);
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
    if (!unsendable.empty()) {
        ctx.err << "t3cli: " << path << " is not used; nothing was written to the unit\n";
        ctx.report["problems"] = unsendable;
        return s.Disconnect(ExitNoMatch);
    }

    // The file's values as the pages took them: what the unit must hold.
    const std::vector<TPageSetting> written = s.Settings(pages);
    TSettingsRecord record;
    record.kind = QString::fromLatin1(t3event::Write);
    record.settings = PagesSettingsBytes(s.Pages().Pages(pages));
    record.stateKeys = PagesStateKeys(s.Pages().Pages(pages));
    record.file = QString::fromStdString(path);
    if (ctx.report["backup"].is_string())
        record.backup = QString::fromStdString(ctx.report["backup"].get<std::string>());
    s.ClearOutput();
    std::set<std::string> sent;
    code = s.Write(pages, all, sent);
    const auto failed = s.Failed();
    ctx.report["failed"] = FailedReport(failed);
    ctx.report["verified"] = false;
    PrintFailed(ctx, failed, "failed");
    bool good = failed.empty();

    if (code == ExitOk && verify) {
        s.ClearOutput();
        code = s.ReadBack(pages);
        const auto unread = s.Failed();
        const auto changes = CompareSettings(written, s.Settings(pages), &sent);
        if (!ctx.json)
            for (const auto& c : changes)
                ctx.out << SettingName(c) << ": written " << ShownValue(c, c.before, showSecrets)
                        << ", read back " << ShownValue(c, c.after, showSecrets) << '\n';
        PrintFailed(ctx, unread, "read back failed");
        ctx.report["differences"] = ChangesReport(changes, "written", "read", showSecrets);
        ctx.report["readFailed"] = FailedReport(unread);
        ctx.report["verified"] = code == ExitOk;
        good = good && changes.empty() && unread.empty();
        record.verified = code == ExitOk;
        for (const QString& name : FailedNames(unread))
            record.failed << name + QStringLiteral(" (read back)");
        for (const auto& c : changes)
            record.differences.push_back({QString::fromStdString(c.section),
                                          QString::fromStdString(c.key),
                                          MaskedSetting(c.section, c.key, c.before),
                                          MaskedSetting(c.section, c.key, c.after)});
    }
    ctx.out << std::flush;
    for (const auto& page : pages)
        record.pages << QString::fromStdString(page);
    record.failed = FailedNames(failed) + record.failed;
    record.complete = code == ExitOk && good;
    record.result = QString::fromLatin1(code != ExitOk ? t3result::Incomplete
                                        : good         ? t3result::Done
                                                       : t3result::Failed);
    RecordSettingsBytes(ctx, record);
    if (code == ExitOk && !good)
        code = ExitUnverified;
    return s.Disconnect(code);
}
