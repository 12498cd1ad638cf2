// read PAGE... | all: the page reads of the window, their values on stdout.
#include <unistd.h>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "session/Targets.h"

int RunReadCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    const TParsedArgs parsed =
        ParseArgs(args, 0, {{"show-secrets", false}, {"points-interval", false}}, false, nullptr);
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
    if (code == ExitOk && session.Output().AnyFailed())
        code = ExitNoMatch;
    return session.Disconnect(code);
}
