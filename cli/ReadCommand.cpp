// read PAGE... | all: the page reads of the window, their values on stdout,
// or with --out saved into a settings file as the window saves one.
#include <unistd.h>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "cli/SettingsSession.h"
#include "pages/FormCommon.h"
#include "session/Targets.h"

namespace {

nlohmann::ordered_json ValuesReport(const std::vector<TPageCollector::TItem>& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& v : values)
        out.push_back({{"page", v.page}, {"control", v.control}, {"value", v.value}});
    return out;
}

std::vector<std::string> PagesRead(bool all, const std::vector<std::string>& pages) {
    if (!all)
        return pages;
    std::vector<std::string> out;
    for (const auto& page : TController::PageOrder())
        out.push_back(page);
    return out;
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
    if (code == ExitOk) {
        QString error;
        if (SaveSettingsFile(s.Pages().Pages(read), QString::fromStdString(path), &error)) {
            ctx.report["saved"] = true;
        } else {
            ctx.err << "t3cli: cannot save " << path << ": " << error.toStdString() << '\n';
            code = ExitFailure;
        }
    }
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
    ctx.report["pages"] = PagesRead(all, pages);
    ctx.report["values"] = ValuesReport(output.Values());
    ctx.report["failed"] = FailedReport(output.Failed());
    if (code == ExitOk && session.Output().AnyFailed())
        code = ExitNoMatch;
    return session.Disconnect(code);
}
