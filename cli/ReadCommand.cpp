// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// read PAGE... | all: the page reads of the window, their values on stdout,
// or with --out saved into a settings file as the window saves one.
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "cli/CliRegistry.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageOutput.h"
#include "cli/PageSession.h"
#include "cli/RecordJson.h"
#include "cli/SettingsSession.h"
#include "pages/FormCommon.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/Targets.h"
#include "session/WriteSteps.h"

namespace {

std::vector<std::string> PagesRead(bool all, const std::vector<std::string>& pages) {
    if (!all)
        return pages;
    std::vector<std::string> out;
    for (const auto& page : TController::PageOrder())
        out.push_back(page);
    return out;
}

// A settings-file value as its control means it: a box or button ticked
// or not, a list's item index, a number field's number; texts stay texts.
nlohmann::ordered_json TypedValue(const TformIncl* page, const TPageSetting& s) {
    const std::string text = s.value.toStdString();
    const QObject* control = s.control ? page->findChild<QObject*>(s.key) : nullptr;
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool isBool = (button && button->isCheckable()) ||
                        qobject_cast<const QCheckBox*>(control) ||
                        qobject_cast<const QRadioButton*>(control);
    bool ok = false;
    const long long n = s.value.trimmed().toLongLong(&ok);
    if (isBool && ok)
        return n != 0;
    const bool isNumber = s.number || qobject_cast<const QComboBox*>(control) ||
                          qobject_cast<const QSpinBox*>(control);
    if (isNumber && ok)
        return n;
    return text;
}

// The label whose mark tells how the key's parameter fared.
std::string LabelOf(const TPageSetting& s) {
    const std::string page = s.page.toStdString();
    for (const TWriteStep* step : WriteStepsOf(page))
        for (const TWriteKey& k : step->keys)
            if (k.section == s.section.toStdString() && k.key == s.key.toStdString())
                return step->label;
    return {};
}

// Per page read, each parameter by its INI section and key, with its
// typed value and its mark (read, failed, not_read), and the history
// page's records.
nlohmann::ordered_json PagesReport(TSettingsSession& s, const std::vector<std::string>& read,
                                   bool showSecrets) {
    using J = nlohmann::ordered_json;
    J out = J::array();
    TPageCollector& marks = s.Output();
    for (const std::string& name : read) {
        const std::vector<TformIncl*> one = s.Pages().Pages({name});
        if (one.empty())
            continue;
        J parameters = J::array();
        for (const TPageSetting& setting : PageSettings(one)) {
            const std::string key = setting.key.toStdString();
            const std::string label = LabelOf(setting);
            std::string posted;
            bool blue = false;
            const char* mark = "not_read";
            if (!label.empty() && marks.Marked(name, label, blue))
                mark = blue ? "read" : "failed";
            else if (label.empty() && marks.Value(name, key, posted))
                mark = "read";
            J value = TypedValue(one.front(), setting);
            if (!showSecrets && IsSecret(name, key) && value.is_string() &&
                !value.get<std::string>().empty())
                value = SecretMask;
            parameters.push_back({{"section", setting.section.toStdString()},
                                  {"key", key},
                                  {"value", value},
                                  {"mark", mark}});
        }
        J page = {{"page", name}, {"parameters", parameters}};
        if (name == t3target::PageHistory) {
            J records = J::array();
            for (const auto& row : marks.Rows())
                records.push_back(HistoryRowJson(row.caption, row.subItems));
            page["records"] = records;
        }
        out.push_back(page);
    }
    return out;
}

// read --json: through the window's own pages, so that each value is
// known by the key a settings file gives it.
int ReadAsReport(TCliContext& ctx, const std::vector<std::string>& pages, bool all,
                 bool pointsInterval, bool showSecrets) {
    TSettingsSession s(ctx, showSecrets);
    if (pointsInterval)
        if (auto* common = qobject_cast<TformCommon*>(s.Pages().Page(t3target::PageCommon)))
            common->ShowPointsInterval(true);
    int code = s.Connect();
    if (code != ExitOk)
        return code;
    ctx.step = "read";
    code = s.Read(pages, all);
    const auto failed = s.Failed();
    ctx.report["pages"] = PagesReport(s, PagesRead(all, pages), showSecrets);
    ctx.report["failed"] = FailedReport(failed);
    // The registry keeps what was read, as for the text lines.
    const bool whole = code == ExitOk && failed.empty();
    const std::vector<std::string> read = PagesRead(all, pages);
    RecordSettings(ctx, t3event::Read, s.Pages().Pages(read), read, FailedNames(failed), whole,
                   whole ? t3result::Done : t3result::Incomplete, std::string());
    if (code == ExitOk && !failed.empty()) {
        ctx.failure = "read: " + std::to_string(failed.size()) + " parameters were not read";
        code = ExitNoMatch;
    }
    return s.Disconnect(code);
}

// The pages read through the window's own pages, then saved as its
// settings-file save does.
int ReadIntoFile(TCliContext& ctx, const std::vector<std::string>& pages, bool all,
                 const std::string& path, bool pointsInterval) {
    // Said before a call is made, not after a read that takes minutes.
    const std::string reason = CannotWrite(path);
    if (!reason.empty()) {
        ctx.err << "read: " << reason << '\n';
        return ExitNoMatch;
    }
    const std::vector<std::string> read = PagesRead(all, pages);
    ctx.report["file"] = path;
    ctx.report["pages"] = read;
    ctx.report["saved"] = false;

    TSettingsSession s(ctx, false);
    if (pointsInterval)
        if (auto* common = qobject_cast<TformCommon*>(s.Pages().Page(t3target::PageCommon)))
            common->ShowPointsInterval(true);
    int code = s.Connect();
    if (code != ExitOk)
        return code;
    code = s.Read(pages, all);
    const auto failed = s.Failed();
    ctx.report["failed"] = FailedReport(failed);
    if (code == ExitOk && !failed.empty()) {
        // A file with blanks for what the unit did not give would write
        // blanks into the next unit.
        for (const auto& f : failed)
            ctx.err << f.page << '.' << f.control << ": failed\n";
        ctx.err << "read: " << failed.size() << " parameters were not read; " << path
                << " is left as it was\n";
        code = ExitNoMatch;
    }
    // Every parameter read, and the line still up.
    const bool whole = code == ExitOk;
    bool saved = false;
    if (code == ExitOk) {
        QString error;
        if (SaveSettingsFile(s.Pages().Pages(read), QString::fromStdString(path), &error)) {
            ctx.report["saved"] = true;
            saved = true;
        } else {
            ctx.err << "t3cli: cannot save " << path << ": " << error.toStdString() << '\n';
            code = ExitFailure;
        }
    }
    RecordSettings(ctx, t3event::Read, s.Pages().Pages(read), read, FailedNames(failed), whole,
                   whole ? t3result::Done : t3result::Incomplete, saved ? path : std::string());
    return s.Disconnect(code);
}

}  // namespace

int RunReadCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& parsed = args;
    const std::vector<std::string>& names = parsed.positionals;
    if (names.empty())
        throw TUsageError("read needs PAGE... or all");
    bool all = false;
    std::vector<std::string> pages;
    for (const auto& name : names) {
        if (name == "all") {
            all = true;
            continue;
        }
        const std::string page = PageOfName(name);
        if (page.empty())
            throw TUsageError("read: no page '" + name + "'");
        if (page == t3target::PageGps)
            throw TUsageError("read: the GPS page has nothing to read (see gps-save)");
        pages.push_back(page);
    }
    if (all && !pages.empty())
        throw TUsageError("read: all reads every page, give it alone");
    if (parsed.Has("out")) {
        const std::string out = parsed.Value("out", "");
        if (out.empty())
            throw TUsageError("read: --out needs a FILE");
        return ReadIntoFile(ctx, pages, all, out, parsed.Has("points-interval"));
    }

    if (ctx.json)
        return ReadAsReport(ctx, pages, all, parsed.Has("points-interval"),
                            parsed.Has("show-secrets"));

    TPageSession session(ctx, parsed.Has("show-secrets"));
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    TCliPageOptions options;
    options.pointsInterval = parsed.Has("points-interval");
    // A unit that stops answering makes a page take minutes: each page's
    // lines go out once it is done, and a terminal is told which page is
    // being read.
    TPageCollector& output = session.Output();
    const bool terminal = isatty(STDERR_FILENO) != 0;
    std::string announced;
    auto print = [&](bool everything) {
        if (ctx.json)
            return;
        for (const auto& line : output.TakeDoneLines(everything))
            ctx.out << line << '\n';
        ctx.out << std::flush;
    };
    auto progress = [&] {
        print(false);
        const std::string page = output.CurrentPage();
        if (terminal && !page.empty() && page != announced) {
            session.Error("read: " + page + "...");
            announced = page;
        }
    };
    code = session.Run(
        CliPageValues(session.Controller(), options),
        [&](TController& c) {
            if (all) {
                c.ReadAll();
                return;
            }
            for (const auto& page : pages) {
                c.SetCurrentPage(page);
                c.ReadPage();
            }
        },
        progress);
    // What was read before a failure is still worth showing.
    print(true);
    {
        // The values were printed, not put into a settings file: the
        // registry keeps which pages were read and what failed.
        const bool whole = code == ExitOk && !output.AnyFailed();
        TSettingsRecord r;
        r.kind = QString::fromLatin1(t3event::Read);
        for (const auto& page : PagesRead(all, pages))
            r.pages << QString::fromStdString(page);
        r.failed = FailedNames(output.Failed());
        r.complete = whole;
        r.result = QString::fromLatin1(whole ? t3result::Done : t3result::Incomplete);
        RecordSettingsBytes(ctx, r);
    }
    if (code == ExitOk && session.Output().AnyFailed())
        code = ExitNoMatch;
    return session.Disconnect(code);
}
