// diff PAGE... | all --in FILE.ini: what the unit holds against a settings
// file, through the window's pages.
#include <QFileInfo>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SettingsSession.h"
#include "pages/IniFile.h"

int RunDiffCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    const TParsedArgs parsed =
        ParseArgs(args, 0, {{"in", true}, {"show-secrets", false}}, false, nullptr);
    bool all = false;
    const std::vector<std::string> pages = SettingsPages(parsed.positionals, "diff", all);
    const std::string path = parsed.Value("in", "");
    if (path.empty())
        throw TUsageError("diff needs --in FILE.ini");
    const bool showSecrets = parsed.Has("show-secrets");
    ctx.report["file"] = path;
    ctx.report["pages"] = pages;

    const TIniFile ini(QString::fromStdString(path));
    if (!QFileInfo(QString::fromStdString(path)).isFile() || !ini.Loaded()) {
        ctx.err << "diff: cannot read " << path << '\n';
        return ExitNoMatch;
    }
    TSettingsSession s(ctx, showSecrets);
    if (!LoadCheckedSettings(ctx, s.Pages(), ini, path, pages))
        return ExitNoMatch;
    int code = s.Connect();
    if (code != ExitOk)
        return code;
    // The file on pages set up for this unit; then the unit's values over it.
    LoadPages(s.Pages().All(), ini);
    const std::vector<TPageSetting> file = s.Settings(pages);
    s.ClearOutput();
    code = s.ReadBack(pages);
    const auto unread = s.Failed();
    const auto changes = CompareSettings(file, s.Settings(pages));
    // What the unit holds, read: the registry keeps it as any read.
    const bool whole = code == ExitOk && unread.empty();
    RecordSettings(ctx, t3event::Read, s.Pages().Pages(pages), pages, FailedNames(unread), whole,
                   whole ? t3result::Done : t3result::Incomplete);

    nlohmann::ordered_json differences = nlohmann::ordered_json::array();
    for (const auto& c : changes) {
        if (!ctx.json)
            ctx.out << SettingName(c) << ": unit " << ShownValue(c, c.after, showSecrets)
                    << ", file " << ShownValue(c, c.before, showSecrets) << '\n';
        differences.push_back({{"page", c.page},
                               {"section", c.section},
                               {"key", c.key},
                               {"unit", ReportedValue(c, c.after, showSecrets)},
                               {"file", ReportedValue(c, c.before, showSecrets)}});
    }
    PrintFailed(ctx, unread, "failed");
    ctx.out << std::flush;
    ctx.report["differences"] = differences;
    ctx.report["failed"] = FailedReport(unread);
    if (code == ExitOk && (!changes.empty() || !unread.empty()))
        code = ExitNoMatch;
    return s.Disconnect(code);
}
