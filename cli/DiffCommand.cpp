// diff PAGE... | all --in FILE.ini: what the unit holds against a settings
// file, through the window's pages: the file's own value, and beside it
// what the page makes of it where that differs.
#include <QWidget>
#include <map>
#include <tuple>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SettingsSession.h"
#include "cli/WriteReport.h"
#include "pages/IniFile.h"
#include "pages/PageBase.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

std::string Lower(const QString& text) {
    return text.toLower().toStdString();
}

}  // namespace

int RunDiffCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    bool all = false;
    const std::vector<std::string> pages = SettingsPages(parsed.positionals, "diff", all);
    const std::string path = parsed.Value("in", "");
    if (path.empty())
        throw TUsageError("diff needs --in FILE.ini");
    const bool showSecrets = parsed.Has("show-secrets");
    // Nothing is written: a value the page changes is shown, not refused.
    TSettingsLoadOptions options;
    options.normalise = true;
    options.allowMissing = parsed.Has("allow-missing");
    ctx.report["file"] = path;
    ctx.report["pages"] = pages;

    TSettingsSession s(ctx, showSecrets);
    const std::unique_ptr<TIniFile> ini =
        LoadCheckedSettings(ctx, s.Pages(), "diff", path, pages, options, showSecrets);
    if (!ini)
        return ExitUsage;
    int code = s.Connect();
    if (code != ExitOk)
        return code;
    // The file on pages set up for this unit; then the unit's values over it.
    if (!ReloadCheckedSettings(ctx, s.Pages(), *ini, path, pages, options, showSecrets))
        return s.Disconnect(ExitUsage);
    std::map<std::tuple<std::string, std::string, std::string>, std::string> made;
    for (const TPageSetting& v : s.Settings(pages))
        made[{Utf8(v.page), Lower(v.section), Lower(v.key)}] = Utf8(v.value);
    s.ClearOutput();
    code = s.ReadBack(pages);
    const auto unread = s.Failed();
    // What the unit holds, read: the registry keeps it as any read.
    const bool whole = code == ExitOk && unread.empty();
    RecordSettings(ctx, t3event::Read, s.Pages().Pages(pages), pages, FailedNames(unread), whole,
                   whole ? t3result::Done : t3result::Incomplete);

    nlohmann::ordered_json differences = nlohmann::ordered_json::array();
    bool differs = false;
    for (const TPageSetting& v : s.Settings(pages)) {
        // The page's own switches are not the unit's.
        if (!v.control && v.section.compare(v.page, Qt::CaseInsensitive) == 0)
            continue;
        const TformIncl* page = s.Pages().Page(Utf8(v.page));
        const auto it = made.find({Utf8(v.page), Lower(v.section), Lower(v.key)});
        if (!page || it == made.end())
            continue;
        // A field the unit's build or the points-interval switch hides is
        // neither read nor written.
        const auto* widget = page->findChild<QWidget*>(v.key);
        if (v.control && widget && !widget->isVisibleTo(page))
            continue;
        const QString pageValue = QString::fromStdString(it->second);
        const bool inFile = ini->ValueExists(v.section, v.key);
        const QString own = inFile ? ini->ReadString(v.section, v.key, {}) : pageValue;
        if (SameSettingValue(page, v.key, v.value, own) &&
            SameSettingValue(page, v.key, v.value, pageValue))
            continue;
        differs = true;
        const TSettingChange c{Utf8(v.page), Utf8(v.section), Utf8(v.key), Utf8(own),
                               Utf8(v.value)};
        const bool madeOther = inFile && !SameSettingValue(page, v.key, own, pageValue);
        if (!ctx.json) {
            ctx.out << SettingName(c) << ": unit " << ShownValue(c, c.after, showSecrets);
            if (inFile)
                ctx.out << ", file " << ShownValue(c, c.before, showSecrets);
            else
                ctx.out << ", not in the file: the page default "
                        << ShownValue(c, it->second, showSecrets);
            if (madeOther)
                ctx.out << ", the page makes " << ShownValue(c, it->second, showSecrets);
            ctx.out << '\n';
        }
        nlohmann::ordered_json item = {
            {"page", c.page},
            {"section", c.section},
            {"key", c.key},
            {"unit", ReportedValue(c, c.after, showSecrets)},
            {"file", inFile ? nlohmann::ordered_json(ReportedValue(c, c.before, showSecrets))
                            : nlohmann::ordered_json(nullptr)}};
        if (madeOther || !inFile)
            item["made"] = ReportedValue(c, it->second, showSecrets);
        differences.push_back(item);
    }
    PrintFailed(ctx, unread, "failed");
    ctx.out << std::flush;
    ctx.report["differences"] = differences;
    ctx.report["failed"] = FailedReport(unread);
    if (code == ExitOk && (differs || !unread.empty()))
        code = ExitNoMatch;
    return s.Disconnect(code);
}
