// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// history [--start HEX] [--back N] [--forward N] [--dms] [--csv]: the
// history page's first page, then its "Назад" and "Вперёд" steps in the
// order given, each row as the list shows it.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/Commands.h"
#include "cli/HistoryFile.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "cli/RecordJson.h"
#include "session/Pages.h"

namespace {

int Count(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // More steps than the ring has pages would only go round it again.
    if (text.empty() || *end != '\0' || errno == ERANGE || n < 0 || n > 2047)
        throw TUsageError(option + " needs a number of pages from 0 to 2047, not '" + text + "'");
    return static_cast<int>(n);
}

}  // namespace

int RunHistoryCommand(TCliContext& ctx, const TParsedArgs& args) {
    if (IsHistoryDownload(args))
        return RunHistoryDownloadCommand(ctx, args);
    TCliPageOptions options;
    bool csv = false;
    std::string outPath;     // the displayed page into a file
    std::vector<int> steps;  // -1 back, +1 forward, in the order given
    // In the order given: --back and --forward step in that order.
    for (const auto& [name, given] : args.given) {
        const std::string a = "--" + name;
        auto value = [&]() -> const std::string& { return given; };
        if (a == "--start") {
            options.historyStart = FourHexDigits(value());
            if (options.historyStart.empty())
                throw TUsageError("--start needs one to four hexadecimal digits, not '" + given +
                                  "'");
        } else if (a == "--back" || a == "--forward") {
            steps.insert(steps.end(), static_cast<std::size_t>(Count(a, value())),
                         a == "--back" ? -1 : 1);
        } else if (a == "--dms") {
            options.dms = true;
        } else if (a == "--csv") {
            csv = true;
        } else if (a == "--out") {
            outPath = value();
            CheckHistoryPagePath(outPath);
        } else {
            throw TUsageError("history: " + a + " goes with --all");
        }
    }

    TPageSession session(ctx);
    int code = session.Connect();
    if (code != ExitOk)
        return code;
    const TPageSnapshot values = CliPageValues(session.Controller(), options);
    const auto& titles = HistoryColumnTitles(session.Controller().HistoryColumnCount());
    ctx.report["pages"] = nlohmann::ordered_json::array();
    if (csv && !ctx.json)
        ctx.out << CsvRecord(titles) << '\n';
    bool first = true;
    std::vector<TPageCollector::TRow> shownRows;
    auto page = [&](const std::function<bool(TController&)>& fn) {
        session.Output().Clear();  // the page empties its list before each command
        bool answered = true;
        code = session.Run(values, [&](TController& c) { answered = fn(c); });
        if (code == ExitOk && !answered) {
            // The page would only stay empty.
            session.Error(
                "history: the unit did not answer the history read (\"point\" or "
                "\"read\")");
            code = ExitNoMatch;
        }
        const auto rows = session.Output().Rows();
        shownRows = rows;
        if (ctx.json) {
            // Each row as its record says, not as the list words it.
            nlohmann::ordered_json records = nlohmann::ordered_json::array();
            for (const auto& row : rows)
                records.push_back(HistoryRowJson(row.caption, row.subItems));
            ctx.report["pages"].push_back({{"records", records}});
            first = first && rows.empty();
            return;
        }
        if (!rows.empty() && !first && !csv)
            ctx.out << '\n';
        if (!rows.empty())
            first = false;
        for (const auto& row : rows)
            ctx.out << RowText(row, csv) << '\n';
        ctx.out << std::flush;
    };
    page([](TController& c) { return c.ReadHistoryPage(); });
    if (code == ExitOk && first)
        session.Error(options.historyStart.empty()
                          ? "history: the unit's history memory holds no records"
                          : "history: no records before " + options.historyStart);
    for (std::size_t i = 0; i < steps.size() && code == ExitOk; ++i) {
        if (steps[i] < 0)
            page([](TController& c) { return c.HistoryPrevPage(); });
        else
            page([](TController& c) { return c.HistoryNextPage(); });
    }
    if (code == ExitOk && !outPath.empty()) {
        ctx.report["file"] = outPath;
        code =
            ExportHistoryPage(ctx, outPath, session.Controller().HistoryColumnCount(), shownRows);
    }
    return session.Disconnect(code);
}
