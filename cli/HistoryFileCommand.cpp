// history --all ... --out FILE: the whole ring or a range of it into a
// track file, with a progress bar on standard error and a new call when the
// line is lost; and the page export of `history --out FILE.xls`.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

#include "cli/CliRecording.h"
#include "cli/HistoryFile.h"
#include "cli/Options.h"
#include "cli/PageSession.h"
#include "device/DevConstants.h"
#include "device/HistoryRow.h"
#include "device/ValueCodec.h"
#include "export/HistorySheet.h"
#include "export/TrackFile.h"

namespace {

// A lost line is followed by this many new calls at most.
constexpr int kMaxCalls = 4;
constexpr int kMaxChunk = 1024;

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Extension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot + 1));
}

int HexAddress(const std::string& option, const std::string& text) {
    const std::string digits = FourHexDigits(text);
    int value = -1;
    if (digits.empty() || !ParseHex(digits, value) || value > DevConst::LastRecordIndex)
        throw TUsageError(option + " needs an address of the ring, 0 to FFDF, not '" + text + "'");
    return value;
}

std::string ClockText(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// The progress bar: redrawn in place on a terminal, else a line each tenth.
class TProgressBar {
  public:
    TProgressBar(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    void Show(const THistoryProgress& p) {
        const int percent = p.total > 0 ? static_cast<int>(100LL * p.done / p.total) : 100;
        if (!terminal_) {
            if (percent / 10 == lastTenth_ && p.done != p.total)
                return;
            lastTenth_ = percent / 10;
        }
        constexpr int width = 30;
        const int filled = width * percent / 100;
        std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                           std::string(static_cast<std::size_t>(width - filled), '.') + "] " +
                           std::to_string(p.done) + "/" + std::to_string(p.total) + " records";
        if (p.secondsLeft >= 0)
            text += ", " + ClockText(p.secondsLeft) + " left";
        if (terminal_) {
            const std::size_t pad = shown_ > text.size() ? shown_ - text.size() : 0;
            err_ << '\r' << text << std::string(pad, ' ') << std::flush;
            shown_ = text.size();
        } else {
            err_ << text << std::endl;
        }
    }
    // Ends the bar's line before any other message.
    void Break() {
        if (terminal_ && shown_ > 0)
            err_ << std::endl;
        shown_ = 0;
    }

  private:
    std::ostream& err_;
    bool terminal_;
    std::size_t shown_ = 0;
    int lastTenth_ = -1;
};

struct TDownloadArgs {
    bool all = false;
    int from = -1;
    int to = -1;
    int chunk = THistoryDownload::DefaultChunk;
    bool dms = false;
    std::string out;
};

TDownloadArgs ParseDownloadArgs(const std::vector<std::string>& args) {
    TDownloadArgs d;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw TUsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--all") {
            d.all = true;
        } else if (a == "--from") {
            d.from = HexAddress(a, value());
        } else if (a == "--to") {
            d.to = HexAddress(a, value());
        } else if (a == "--chunk") {
            const std::string& text = value();
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno == ERANGE || n < 1 || n > kMaxChunk)
                throw TUsageError("--chunk needs a number of records from 1 to " +
                                  std::to_string(kMaxChunk) + ", not '" + text + "'");
            d.chunk = static_cast<int>(n);
        } else if (a == "--dms") {
            d.dms = true;
        } else if (a == "--out") {
            d.out = value();
        } else {
            throw TUsageError("history --all: unknown argument '" + a + "'");
        }
    }
    if (!d.all)
        throw TUsageError("history: --from and --to go with --all");
    if ((d.from < 0) != (d.to < 0))
        throw TUsageError("history --all: --from and --to go together");
    if (d.out.empty())
        throw TUsageError(
            "history --all needs --out FILE.csv, FILE.gpx, FILE.kml, FILE.png or "
            "FILE.svg");
    if (TrackFormatOfPath(d.out) == TTrackFormat::Unknown && !IsTrackPicturePath(d.out))
        throw TUsageError(
            "history --all: --out needs a .csv, .gpx, .kml, .png or .svg file, not '" + d.out +
            "'");
    return d;
}

// A track file, or the track's picture as the history page draws it.
bool WriteHistoryFile(const std::string& path, const std::vector<THistorySlot>& slots,
                      const TTrackExportOptions& options, std::string& error) {
    if (IsTrackPicturePath(path))
        return WriteHistoryPicture(path, slots, options.name, error);
    return WriteTrackFile(path, slots, options, error);
}

bool FolderWritable(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool IsHistoryDownload(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--all" || a == "--from" || a == "--to")
            return true;
    return false;
}

int RunHistoryDownloadCommand(TCliContext& ctx, const std::vector<std::string>& args) {
    const TDownloadArgs d = ParseDownloadArgs(args);
    // Known before a download that may take an hour, not after it.
    if (!FolderWritable(d.out)) {
        const int reason = errno;
        ctx.err << "t3cli: cannot write into the folder of " << d.out << ": "
                << std::strerror(reason) << '\n';
        return ExitFailure;
    }
    THistoryDownload download = d.from >= 0 ? THistoryDownload::Range(d.from, d.to, d.chunk)
                                            : THistoryDownload::WholeRing(d.chunk);
    TProgressBar bar(ctx.Progress(), &ctx.Progress() == &std::cerr && isatty(STDERR_FILENO));
    ctx.report["file"] = d.out;
    ctx.report["records"] = 0;
    ctx.report["complete"] = false;

    TTrackExportOptions options;
    options.dms = d.dms;
    // What was taken is written also when the download stops short, so an
    // hour on the line is never thrown away; the exit code still tells.
    bool fileWritten = false;
    auto writeFile = [&](int code, const std::string& stoppedAt) {
        const std::vector<THistorySlot> slots = download.Slots();
        if (!stoppedAt.empty() && slots.empty()) {
            ctx.err << "t3cli: history: stopped at " << stoppedAt << "; nothing written\n";
            return code;
        }
        options.displayMoment = std::time(nullptr);
        std::string error;
        ctx.report["flagged"] = download.FlaggedCount();
        if (!WriteHistoryFile(d.out, slots, options, error)) {
            ctx.err << "t3cli: " << error << '\n';
            return code == ExitOk ? ExitFailure : code;
        }
        fileWritten = true;
        if (!stoppedAt.empty())
            ctx.err << "t3cli: history: stopped at " << stoppedAt << "; the " << slots.size()
                    << " records taken are written to " << d.out << '\n';
        else if (slots.empty())
            ctx.err << "history: the unit's history is empty\n";
        if (download.FlaggedCount() > 0)
            ctx.err << "history: " << download.FlaggedCount()
                    << " records with a bad checksum, marked НЕТ\n";
        ctx.report["records"] = slots.size();
        ctx.report["complete"] = stoppedAt.empty();
        if (code == ExitOk && !ctx.json)
            ctx.out << slots.size() << " records written to " << d.out << '\n';
        return code;
    };
    auto where = [&] {
        const THistoryProgress p = download.Progress();
        return std::to_string(p.done) + " of " + std::to_string(p.total);
    };
    // The download as the registry keeps it, with the file if one was written.
    auto write = [&](int code, const std::string& stoppedAt) {
        const int result = writeFile(code, stoppedAt);
        THistoryDownloadRecord h;
        h.wholeRing = d.from < 0;
        h.first = d.from;
        h.last = d.to;
        h.records = download.SlotCount();
        h.flagged = download.FlaggedCount();
        h.complete = stoppedAt.empty() && code == ExitOk;
        h.cancelled = code > 128;
        h.stoppedAt = stoppedAt;
        h.file = fileWritten ? d.out : std::string();
        RecordHistoryDownload(ctx, h);
        return result;
    };

    for (int call = 1;; ++call) {
        TPageSession session(ctx);
        int code = session.Connect();
        if (code != ExitOk)
            return download.Started() ? write(code, where()) : code;
        TController& c = session.Controller();
        options.columns = c.HistoryColumnCount();
        options.name = c.Imei.empty() ? "Tarvik-3" : "Tarvik-3 " + c.Imei;
        auto end = TController::THistoryDownloadEnd::Failed;
        code = session.Run(TPageSnapshot{}, [&](TController& controller) {
            end = controller.DownloadHistory(download,
                                             [&](const THistoryProgress& p) { bar.Show(p); });
        });
        bar.Break();
        code = session.Disconnect(code);
        if (code == ExitOk && end == TController::THistoryDownloadEnd::Finished)
            return write(ExitOk, "");
        if (code == ExitOk) {
            ctx.err << "t3cli: history: the unit did not give the records after " << where()
                    << '\n';
            return write(ExitNoMatch, where());
        }
        // A lost line: the next call goes on where this one stopped.
        if (code != ExitFailure || !download.Started() || call >= kMaxCalls)
            return write(code, where());
        ctx.err << "t3cli: history: line lost at " << where() << ", connecting again\n";
    }
}

void CheckHistoryPagePath(const std::string& path) {
    const std::string ext = Extension(path);
    if (ext != "xls" && ext != "csv")
        throw TUsageError("history: --out needs a .xls or .csv file, not '" + path + "'");
}

int ExportHistoryPage(TCliContext& ctx, const std::string& path, int columns,
                      const std::vector<TPageCollector::TRow>& rows) {
    std::vector<THistoryTableRow> table;
    for (const auto& row : rows) {
        THistoryTableRow cells{row.caption};
        cells.insert(cells.end(), row.subItems.begin(), row.subItems.end());
        table.push_back(std::move(cells));
    }
    const std::vector<std::string>& titles = HistoryColumnTitles(columns);
    std::string error;
    const bool ok = Extension(path) == "xls" ? WriteHistorySheet(path, titles, table, error)
                                             : WriteHistoryPageCsv(path, titles, table, error);
    if (!ok) {
        ctx.err << "t3cli: " << error << '\n';
        return ExitFailure;
    }
    return ExitOk;
}
