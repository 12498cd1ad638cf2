// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SettingsSession.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "cli/CliEvents.h"
#include "cli/Options.h"
#include "cli/PageOutput.h"
#include "device/ValueCodec.h"
#include "pages/PageBase.h"
#include "session/Controller.h"
#include "session/Targets.h"
#include "ui/IniFile.h"

namespace {

// The pages that have something to write, in the window's order ("write
// all" writes these).
const std::vector<std::string>& WritablePages() {
    // The order here is the order "all" hands back, and so the order in which Write counts its
    // steps. The list is static, so the returned reference stays valid for the whole run.
    static const std::vector<std::string> pages = {t3target::PageCommon, t3target::PageGprs,
                                                   t3target::PageEvents, t3target::PagePhones};
    return pages;
}

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Folds case on the QString, before the conversion to UTF-8, so letters outside ASCII fold too.
// Both sides of a lookup must go through it.
std::string Lower(const QString& text) {
    return text.toLower().toStdString();
}

}  // namespace

// Turns the command's words into page names and throws on the first that cannot be used, so a
// caller that runs it before connecting has a bad command line refused early. A page named twice
// is kept once, at its first place.
std::vector<std::string> SettingsPages(const std::vector<std::string>& names,
                                       const std::string& command, bool& all) {
    all = false;
    if (names.empty())
        throw TUsageError(command + " needs PAGE... or all");
    std::vector<std::string> pages;
    for (const auto& name : names) {
        // "all" is only noted here and judged after the loop, so "all gprs" and "gprs all" are
        // refused alike, while "all all" passes as "all".
        if (name == "all") {
            all = true;
            continue;
        }
        const std::string page = PageOfName(name);
        if (page.empty())
            throw TUsageError(command + ": no page '" + name + "'");
        bool writable = false;
        for (const auto& w : WritablePages())
            writable = writable || w == page;
        if (!writable)
            throw TUsageError(command + ": the page " + page +
                              " holds no settings (common, gprs, events and phones do)");
        bool seen = false;
        for (const auto& p : pages)
            seen = seen || p == page;
        if (!seen)
            pages.push_back(page);
    }
    if (all && !pages.empty())
        throw TUsageError(command + ": all takes every page, give it alone");
    return all ? WritablePages() : pages;
}

// The session keeps a pointer to pages_, so pages_ must stay declared before session_: members are
// built in that order and destroyed in reverse.
TSettingsSession::TSettingsSession(TCliContext& ctx, bool showSecrets)
    : session_(ctx, showSecrets, &pages_), events_(ctx.events) {}

// Runs one operation code on the worker and waits for it. The pages' controls are copied here
// first, so the operation works from the values they hold at the time of the call.
int TSettingsSession::Post(std::uint8_t code, bool watch, bool journal) {
    std::function<void()> whileWaiting;
    // A read all or write all is one operation to this class, so the only way to learn which page
    // it has reached is to look at the output's current page while waiting. Without an event sink
    // there is nobody to tell and no polling.
    if (watch && events_)
        whileWaiting = [this] {
            const std::string page = session_.Output().CurrentPage();
            if (!page.empty())
                TellPage(page);
        };
    return session_.Run(
        CopyPages(pages_.All()),
        [code, journal](TController& c) {
            // The journal has to start before the operation, or the lines it sends would be
            // missing from it.
            if (journal)
                c.Device().StartJournal();
            c.RunOperation(code);
        },
        whileWaiting);
}

void TSettingsSession::BeginStep(const char* step, const std::vector<std::string>& pages) {
    step_ = step;
    stepPages_ = pages;
    // Forgetting the last page told lets a new step report the same page again, as when "verify"
    // begins on the page where "write" ended.
    toldPage_.clear();
}

// The polling in Post calls this over and over with the same page; toldPage_ lets only a change
// through, so each page gives one event as it comes up.
void TSettingsSession::TellPage(const std::string& page) {
    if (!events_ || page == toldPage_)
        return;
    const auto at = std::find(stepPages_.begin(), stepPages_.end(), page);
    // A page the step passes over (write all goes past the GPS page).
    if (at == stepPages_.end())
        return;
    toldPage_ = page;
    // The place counts from zero: the second of four pages is told as 1 of 4.
    events_->Step(step_ + " " + page, at - stepPages_.begin(),
                  static_cast<long>(stepPages_.size()));
}

int TSettingsSession::Read(const std::vector<std::string>& pages, bool all) {
    if (all) {
        BeginStep("read", TController::PageOrder());
        // Blanking first means that a value still there after the read came from the unit and is
        // no leftover. Here it is done for all pages before the single operation.
        for (TformIncl* page : pages_.All())
            page->ClearValues();
        return Post(cmdReadAll, true);
    }
    BeginStep("read", pages);
    // Each page is blanked just before its own read, so when one fails, the pages after it still
    // hold what they had. The current page must be set before Post, as the read-page code itself
    // names no page.
    for (TformIncl* page : pages_.Pages(pages)) {
        page->ClearValues();
        session_.Controller().SetCurrentPage(page->objectName().toStdString());
        TellPage(page->objectName().toStdString());
        const int code = Post(cmdReadPage);
        if (code != ExitOk)
            return code;
    }
    return ExitOk;
}

int TSettingsSession::ReadBack(const std::vector<std::string>& pages) {
    BeginStep("verify", pages);
    // The same loop as in Read but without ClearValues, which is what lets a value the unit does
    // not give stand as it was.
    for (TformIncl* page : pages_.Pages(pages)) {
        session_.Controller().SetCurrentPage(page->objectName().toStdString());
        TellPage(page->objectName().toStdString());
        const int code = Post(cmdReadPage);
        if (code != ExitOk)
            return code;
    }
    return ExitOk;
}

int TSettingsSession::Write(const std::vector<std::string>& pages, bool all,
                            std::set<std::string>& sent) {
    // The worker is idle between commands: its values are ours to look at.
    const TPageSnapshot& values = session_.Controller().Values();
    // Used() gathers the controls that were looked at, so the record is emptied before the first
    // Post; otherwise controls read by earlier commands would count as sent.
    values.ForgetUsed();
    int code = ExitOk;
    BeginStep("write", pages);
    if (all) {
        for (TformIncl* page : pages_.All())
            page->ClearMarks();
        code = Post(cmdWriteAll, true, true);
    } else {
        bool first = true;
        for (TformIncl* page : pages_.Pages(pages)) {
            page->ClearMarks();
            session_.Controller().SetCurrentPage(page->objectName().toStdString());
            TellPage(page->objectName().toStdString());
            // Only the first page restarts the journal. With three pages the flag goes true,
            // false, false, and the journal ends up holding the lines of all three.
            code = Post(cmdWritePage, false, first);
            first = false;
            if (code != ExitOk)
                break;
        }
    }
    // Taken after a failure too: `sent` then names the controls used up to the point where the
    // write stopped.
    sent = values.Used();
    return code;
}

std::vector<TPageSetting> TSettingsSession::Settings(const std::vector<std::string>& pages) const {
    return PageSettings(pages_.Pages(pages));
}

namespace {

QStringList UsedPages(const std::vector<std::string>& used) {
    QStringList out;
    for (const auto& page : used)
        out << QString::fromStdString(page);
    return out;
}

// The page whose values live in `section` (the phone numbers' own section
// belongs to the phones page).
std::string PageOfSection(const QString& section) {
    if (section.compare(QLatin1String("EnPhones"), Qt::CaseInsensitive) == 0)
        return t3target::PagePhones;
    return PageOfName(Utf8(section));
}

// Says what refuses the file; false when something does.
bool ReportLoad(TCliContext& ctx, const std::string& path, const TSettingsLoad& load,
                const TSettingsLoadOptions& options, bool showSecrets) {
    // A load that is not refused leaves the report without a `problems` entry.
    if (!load.Refused())
        return true;
    // Made an array explicitly, since a default JSON value is null; the report then has a list
    // even with no items.
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const TValueProblem& p : load.problems) {
        const std::string section = Utf8(p.section);
        const std::string key = Utf8(p.key);
        std::string value = Utf8(p.value);
        // The mask is chosen by page and key, so the section is first turned into its page. An
        // empty value stays empty, which shows that nothing was set.
        if (!showSecrets && !value.empty() && IsSecret(PageOfSection(p.section), key))
            value = SecretMask;
        std::string line = "[" + section + "]";
        // A null value means there is none to show and leaves out the "=", while an empty one
        // still prints "key=". The report keeps the same difference as null against "".
        if (!key.empty())
            line += " " + key + (p.value.isNull() ? "" : "=" + value);
        ctx.err << "t3cli: " << path << ": " << line << ": " << Utf8(p.reason) << '\n';
        nlohmann::ordered_json item = {
            {"section", section},
            {"key", key.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(key)},
            {"value",
             p.value.isNull() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value)},
            {"reason", Utf8(p.reason)}};
        if (!p.made.isEmpty())
            item["made"] = Utf8(p.made);
        problems.push_back(item);
    }
    ctx.err << "t3cli: " << path << " is not used; nothing was sent to the unit\n";
    // An option is suggested only if it bears on this refusal and was not already given.
    if (load.anyChanged && !options.normalise)
        ctx.err << "t3cli: --normalise writes what the pages make of such values\n";
    if (load.anyMissing && !options.allowMissing)
        ctx.err << "t3cli: --allow-missing takes the page defaults for what the file lacks\n";
    ctx.report["problems"] = problems;
    return false;
}

}  // namespace

// Works in three steps: read the text, note the keys no page knows, then load into the pages and
// judge the result. The caller gets the parsed file so that it can be loaded again once connected.
std::unique_ptr<TIniFile> LoadCheckedSettings(TCliContext& ctx, TCliPages& pages,
                                              const std::string& command, const std::string& path,
                                              const std::vector<std::string>& used,
                                              const TSettingsLoadOptions& options, bool showSecrets,
                                              TSettingsLoad* load) {
    TSettingsFileText text = ReadSettingsFile(QString::fromStdString(path));
    // Without a parsed file there is nothing to check, so `load` is left untouched on this path.
    if (!text.ini) {
        ctx.err << command << ": cannot read " << path << ": " << Utf8(text.error)
                << "; nothing was sent to the unit\n";
        return nullptr;
    }
    const TIniFile& ini = *text.ini;

    // Keys that no page saves are left out of the load; a typing slip shows.
    std::set<std::pair<std::string, std::string>> known;
    std::set<std::string> sections;
    // Taken from all pages and not just the used ones, so a file that holds every page draws no
    // notes when only one is written.
    for (const TPageSetting& s : PageSettings(pages.All())) {
        known.insert({Lower(s.section), Lower(s.key)});
        sections.insert(Lower(s.section));
    }
    for (const QString& section : ini.Sections()) {
        // Whole sections that no page uses are passed over in silence; only a strange key inside a
        // known section is noted, and that note alone refuses nothing.
        if (!sections.count(Lower(section)))
            continue;
        for (const QString& key : ini.Keys(section))
            if (!known.count({Lower(section), Lower(key)}))
                ctx.err << "t3cli: " << path << ": [" << Utf8(section) << "] " << Utf8(key)
                        << " is no setting of the pages; left out\n";
    }

    TSettingsLoad checked = LoadSettingsChecked(pages.All(), ini, UsedPages(used), options);
    // What is wrong in the file's text comes first, as it comes first in the file.
    checked.problems.insert(checked.problems.begin(), text.problems.begin(), text.problems.end());
    const bool usable = ReportLoad(ctx, path, checked, options, showSecrets);
    // Filled for a refused file as well, so the caller can still see what was wrong.
    if (load)
        *load = checked;
    return usable ? std::move(text.ini) : nullptr;
}

// Takes the file already parsed, so the problems found in its text are not gathered again; if this
// load is refused, its list replaces any `problems` in the report.
bool ReloadCheckedSettings(TCliContext& ctx, TCliPages& pages, const TIniFile& ini,
                           const std::string& path, const std::vector<std::string>& used,
                           const TSettingsLoadOptions& options, bool showSecrets,
                           TSettingsLoad* load) {
    const TSettingsLoad checked = LoadSettingsChecked(pages.All(), ini, UsedPages(used), options);
    if (load)
        *load = checked;
    return ReportLoad(ctx, path, checked, options, showSecrets);
}

namespace {

bool SameValue(const TPageSetting& s, const std::string& was, const std::string& now) {
    // A blank alarm number goes out as one blank and the unit's answer
    // comes without outer blanks, as every file keeps it.
    if (QString::fromStdString(was).trimmed() == QString::fromStdString(now).trimmed())
        return true;
    // Both texts must parse before the numbers count; if either does not, the values are taken as
    // different.
    int a = 0;
    int b = 0;
    return s.number && ParseDecimal(was, a) && ParseDecimal(now, b) && a == b;
}

}  // namespace

// Walks `after` and looks each setting up in `before`, so a setting found only in `before` is not
// reported.
std::vector<TSettingChange> CompareSettings(const std::vector<TPageSetting>& before,
                                            const std::vector<TPageSetting>& after,
                                            const std::set<std::string>* sent) {
    std::map<std::tuple<std::string, std::string, std::string>, std::string> was;
    // Section and key are folded because the two saves may spell them in different case; the page
    // name is compared as it is.
    for (const TPageSetting& s : before)
        was[{Utf8(s.page), Lower(s.section), Lower(s.key)}] = Utf8(s.value);
    std::vector<TSettingChange> out;
    for (const TPageSetting& s : after) {
        // A key of the page's own section that is no control is the page's
        // own state (which channel kinds it offers, say), not the unit's.
        if (!s.control && s.section.compare(s.page, Qt::CaseInsensitive) == 0)
            continue;
        // The names in `sent` are matched exactly, case included, as "page.control".
        if (sent && s.control && !sent->count(Utf8(s.page) + "." + Utf8(s.key)))
            continue;
        const auto it = was.find({Utf8(s.page), Lower(s.section), Lower(s.key)});
        const std::string now = Utf8(s.value);
        if (it != was.end() && SameValue(s, it->second, now))
            continue;
        // A setting that `before` lacks is listed with an empty old value, even when its new value
        // is empty too.
        out.push_back({Utf8(s.page), Utf8(s.section), Utf8(s.key),
                       it == was.end() ? std::string() : it->second, now});
    }
    return out;
}

// The section is compared without regard to case, so one that differs from the page name only in
// case still gives the short form.
std::string SettingName(const TSettingChange& c) {
    if (QString::fromStdString(c.section).compare(QString::fromStdString(c.page),
                                                  Qt::CaseInsensitive) == 0)
        return c.page + "." + c.key;
    return c.page + "." + c.section + "/" + c.key;
}

std::string ReportedValue(const TSettingChange& c, const std::string& value, bool showSecrets) {
    if (!showSecrets && IsSecret(c.page, c.key) && !value.empty())
        return SecretMask;
    return value;
}

std::string ShownValue(const TSettingChange& c, const std::string& value, bool showSecrets) {
    if (!showSecrets && IsSecret(c.page, c.key) && !value.empty())
        return SecretMask;
    return "\"" + value + "\"";
}

void PrintFailed(TCliContext& ctx, const std::vector<TPageCollector::TItem>& failed,
                 const std::string& what) {
    // With --json standard output is left to the report, and FailedReport carries the same items.
    if (ctx.json)
        return;
    for (const auto& f : failed)
        ctx.out << f.page << '.' << f.control << ": " << what << '\n';
}

nlohmann::ordered_json FailedReport(const std::vector<TPageCollector::TItem>& failed) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& f : failed)
        out.push_back({{"page", f.page}, {"control", f.control}});
    return out;
}
