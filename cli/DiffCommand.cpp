// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// diff PAGE... | all --in FILE.ini: what the unit holds against a settings
// file, through the window's pages: the file's own value, and beside it
// what the page makes of it where that differs. --format table prints the
// window's comparison table ("Сравнить с файлом…").
#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/SettingsSession.h"
#include "cli/WriteReport.h"
#include "pages/PageBase.h"
#include "pages/SettingsComparison.h"
#include "ui/IniFile.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

enum class TFormat { Lines, Table };

TFormat FormatOf(const TParsedArgs& parsed, bool json) {
    const std::string format = parsed.Value("format", "lines");
    if (format == "lines")
        return TFormat::Lines;
    if (format != "table")
        throw TUsageError("diff: --format takes lines or table, not '" + format + "'");
    if (json)
        throw TUsageError("diff: --format table and --json exclude each other");
    return TFormat::Table;
}

}  // namespace

int RunDiffCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    bool all = false;
    const std::vector<std::string> pages = SettingsPages(parsed.positionals, "diff", all);
    const std::string path = parsed.Value("in", "");
    if (path.empty())
        throw TUsageError("diff needs --in FILE.ini");
    const TFormat format = FormatOf(parsed, ctx.json);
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
    // The file on pages set up for this unit, as a write would send it; then
    // the unit's values over it.
    if (!ReloadCheckedSettings(ctx, s.Pages(), *ini, path, pages, options, showSecrets))
        return s.Disconnect(ExitUsage);
    const std::vector<THeldSetting> sent = SentSettings(s.Pages().Pages(pages));
    s.ClearOutput();
    code = s.ReadBack(pages);
    const auto unread = s.Failed();
    // What the unit holds, read: the registry keeps it as any read.
    const bool whole = code == ExitOk && unread.empty();
    RecordSettings(ctx, t3event::Read, s.Pages().Pages(pages), pages, FailedNames(unread), whole,
                   whole ? t3result::Done : t3result::Incomplete);
    const TSettingsComparison comparison =
        CompareWithFile(HeldSettings(s.Pages().Pages(pages)), sent, *ini, s.Pages().All());

    nlohmann::ordered_json differences = nlohmann::ordered_json::array();
    if (format == TFormat::Table && !ctx.json)
        for (const QString& line : ComparisonTable(comparison, showSecrets))
            ctx.out << Utf8(line) << '\n';
    for (const TComparedSetting& r : comparison.rows) {
        if (!r.differs)
            continue;
        const TSettingChange c{Utf8(r.page), Utf8(r.section), Utf8(r.key), Utf8(r.file),
                               Utf8(r.unit)};
        const bool inFile = !r.file.isNull();
        if (format == TFormat::Lines && !ctx.json) {
            ctx.out << SettingName(c) << ": unit " << ShownValue(c, c.after, showSecrets);
            if (inFile)
                ctx.out << ", file " << ShownValue(c, c.before, showSecrets);
            else
                ctx.out << ", not in the file: the page default "
                        << ShownValue(c, Utf8(r.made), showSecrets);
            if (r.changedByPage)
                ctx.out << ", the page makes " << ShownValue(c, Utf8(r.made), showSecrets);
            ctx.out << '\n';
        }
        nlohmann::ordered_json item = {
            {"page", c.page},
            {"section", c.section},
            {"key", c.key},
            {"unit", ReportedValue(c, c.after, showSecrets)},
            {"file", inFile ? nlohmann::ordered_json(ReportedValue(c, c.before, showSecrets))
                            : nlohmann::ordered_json(nullptr)}};
        if (r.changedByPage || !inFile)
            item["made"] = ReportedValue(c, Utf8(r.made), showSecrets);
        differences.push_back(item);
    }
    PrintFailed(ctx, unread, "failed");
    ctx.out << std::flush;
    ctx.report["differences"] = differences;
    ctx.report["failed"] = FailedReport(unread);
    if (code == ExitOk && (comparison.Differs() || !unread.empty()))
        code = ExitNoMatch;
    return s.Disconnect(code);
}
