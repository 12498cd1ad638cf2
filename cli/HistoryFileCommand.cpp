// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "cli/CliEvents.h"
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

// A lost line is followed by this many new calls unless told.
constexpr int kDefaultRedials = 3;
constexpr int kMaxRedials = 99;
constexpr int kMaxChunk = 1024;
// One week, 10080 minutes. The value is later multiplied by 60 into seconds, at most 604800, which
// fits an int.
constexpr int kMaxSegmentGapMinutes = 7 * 24 * 60;

std::string Lower(std::string s) {
    // The cast to unsigned char matters for bytes above 127, as in UTF-8 names: std::tolower is
    // undefined for negative values other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The lower-case text after the last dot, without the dot: "Track.CSV" gives "csv". A dot before
// the last slash belongs to a folder, so "a.b/track" gives an empty string.
std::string Extension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lower(path.substr(dot + 1));
}

// Returns a ring address that is never negative, which lets TDownloadArgs use -1 for an address
// that was not given. The text must pass FourHexDigits first and then lie within the ring.
int HexAddress(const std::string& option, const std::string& text) {
    const std::string digits = FourHexDigits(text);
    int value = -1;
    if (digits.empty() || !ParseHex(digits, value) || value > DevConst::LastRecordIndex)
        throw TUsageError(option + " needs an address of the ring, 0 to FFDF, not '" + text + "'");
    return value;
}

// NAME.partial.EXT beside NAME.EXT: where a download that stopped short
// goes, so that it never takes the place of a complete one.
std::string PartialPath(const std::string& path) {
    // "track.gpx" becomes "track.partial.gpx". The extension stays last because WriteHistoryFile
    // chooses between picture and track file by the path. The path must hold a dot, or substr
    // would throw; ParseDownloadArgs has already refused paths without a known extension.
    const auto dot = path.rfind('.');
    return path.substr(0, dot) + ".partial" + path.substr(dot);
}

// A whole number from `min` to `max` for `option`.
int Number(const std::string& option, const std::string& text, int min, int max,
           const std::string& what) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would make a good number
    // look bad. The check for an empty text is needed as well, since strtol returns 0 for it with
    // end at the final zero; "12x" fails because end stops at the x.
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || n < min || n > max)
        throw TUsageError(option + " needs " + what + " from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not '" + text + "'");
    return static_cast<int>(n);
}

// Rounds to the nearest second and lets the hours grow past a day: 3725.4 gives "1:02:05" and
// 90000 gives "25:00:00".
std::string ClockText(double seconds) {
    const long long s = static_cast<long long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// The progress bar: redrawn in place on a terminal, else a line each tenth.
class TProgressBar {
  public:
    // Only a reference to the stream is kept, so the stream must outlive the bar.
    TProgressBar(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    void Show(const THistoryProgress& p) {
        // An empty download counts as 100 percent, which also avoids dividing by zero. The 100LL
        // makes the product a long long before the division.
        const int percent = p.total > 0 ? static_cast<int>(100LL * p.done / p.total) : 100;
        if (!terminal_) {
            // Off a terminal, a line is printed only when the tenth changes: 12 and 19 percent
            // share tenth 1, so the second is dropped. A call with done equal to total is let
            // through whatever the tenth.
            if (percent / 10 == lastTenth_ && p.done != p.total)
                return;
            lastTenth_ = percent / 10;
        }
        constexpr int width = 30;
        // Integer division rounds down, so at 45 percent the bar has 13 of its 30 cells filled and
        // 17 dots.
        const int filled = width * percent / 100;
        std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                           std::string(static_cast<std::size_t>(width - filled), '.') + "] " +
                           std::to_string(p.done) + "/" + std::to_string(p.total) + " records";
        if (p.secondsLeft >= 0)
            text += ", " + ClockText(p.secondsLeft) + " left";
        if (terminal_) {
            // The carriage return only moves the cursor back, so a text shorter than the last one
            // would leave its tail on the screen; the spaces cover it.
            const std::size_t pad = shown_ > text.size() ? shown_ - text.size() : 0;
            err_ << '\r' << text << std::string(pad, ' ') << std::flush;
            shown_ = text.size();
        } else {
            err_ << text << std::endl;
        }
    }
    // Ends the bar's line before any other message.
    void Break() {
        // Off a terminal each line is already ended, so nothing is printed. Resetting shown_ lets
        // the bar of the next call start on a new line without padding, and makes a second Break
        // harmless.
        if (terminal_ && shown_ > 0)
            err_ << std::endl;
        shown_ = 0;
    }

  private:
    std::ostream& err_;
    bool terminal_;
    std::size_t shown_ = 0;
    // Starts at -1 so that the first call prints even at 0 percent. It is kept from one call to
    // the next, so a redial within the same tenth prints no extra line.
    int lastTenth_ = -1;
};

// The download's options with their defaults. ParseDownloadArgs lets from and to be either both
// -1, meaning the whole ring, or both valid addresses.
struct TDownloadArgs {
    bool all = false;
    int from = -1;
    int to = -1;
    int chunk = THistoryDownload::DefaultChunk;
    int redials = kDefaultRedials;
    int segmentGapMinutes = DefaultSegmentGapSeconds / 60;
    bool dms = false;
    std::string out;
};

// Checks each value as it is read, and the combinations after the loop, when the order of the
// options no longer matters. It throws TUsageError, so wrong arguments end the command before a
// call is made.
TDownloadArgs ParseDownloadArgs(const TParsedArgs& args) {
    TDownloadArgs d;
    for (const auto& [name, given] : args.given) {
        const std::string a = "--" + name;
        auto value = [&]() -> const std::string& { return given; };
        if (a == "--all") {
            d.all = true;
        } else if (a == "--from") {
            d.from = HexAddress(a, value());
        } else if (a == "--to") {
            d.to = HexAddress(a, value());
        } else if (a == "--chunk") {
            d.chunk = Number(a, value(), 1, kMaxChunk, "a number of records");
        } else if (a == "--redial") {
            d.redials = Number(a, value(), 0, kMaxRedials, "a number of new calls");
        } else if (a == "--segment-gap") {
            d.segmentGapMinutes = Number(a, value(), 1, kMaxSegmentGapMinutes, "minutes");
        } else if (a == "--dms") {
            d.dms = true;
        } else if (a == "--out") {
            d.out = value();
        } else {
            throw TUsageError("history --all: " + a + " is for the history page, not --all");
        }
    }
    // Reached when --from or --to came without --all, since IsHistoryDownload sends those here
    // too.
    if (!d.all)
        throw TUsageError("history: --from and --to go with --all");
    // True when exactly one of the two ends was given, as each is -1 until set.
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
    // A picture takes only the name and the segment gap from the options; --dms has no effect on
    // it.
    if (IsTrackPicturePath(path))
        return WriteHistoryPicture(path, slots, options.name, options.segmentGapSeconds, error);
    return WriteTrackFile(path, slots, options, error);
}

bool FolderWritable(const std::string& path) {
    const auto slash = path.rfind('/');
    // The slash is kept so that "/track.csv" gives the root "/" and not an empty name. A path
    // without a slash means the current folder.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // Creating a file needs both write and search permission on its folder. On failure access
    // leaves the reason in errno, which the caller reads.
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// Either end of a range counts even without --all, so the user gets the message of
// ParseDownloadArgs instead of an ordinary page read.
bool IsHistoryDownload(const TParsedArgs& args) {
    return args.Has("all") || args.Has("from") || args.Has("to");
}

// One THistoryDownload lives through all the calls and collects the records, while each pass of
// the loop makes its own session. Once the download has started, every way out goes through write,
// which saves what was taken, records the event and returns the exit code.
int RunHistoryDownloadCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TDownloadArgs d = ParseDownloadArgs(args);
    // Known before a download that may take an hour, not after it.
    if (!FolderWritable(d.out)) {
        // Saved at once, because writing to the stream may change errno.
        const int reason = errno;
        ctx.err << "t3cli: cannot write into the folder of " << d.out << ": "
                << std::strerror(reason) << '\n';
        return ExitFailure;
    }
    THistoryDownload download = d.from >= 0 ? THistoryDownload::Range(d.from, d.to, d.chunk)
                                            : THistoryDownload::WholeRing(d.chunk);
    // Redrawing in place is used only when progress goes to std::cerr itself and that is a
    // terminal; any other stream gets separate lines.
    TProgressBar bar(ctx.Progress(), &ctx.Progress() == &std::cerr && isatty(STDERR_FILENO));
    // Set before connecting, so that a call that fails still leaves a report with the file asked
    // for, no records and complete false.
    ctx.report["file"] = d.out;
    ctx.report["records"] = 0;
    ctx.report["complete"] = false;

    TTrackExportOptions options;
    options.dms = d.dms;
    options.segmentGapSeconds = d.segmentGapMinutes * 60;
    // What was taken is written also when the download stops short, so an
    // hour on the line is never thrown away; but beside the file asked for,
    // never over it, since that may hold a complete download.
    std::string writtenPath;
    // An empty stoppedAt means the download is complete; otherwise it says how far it got. The
    // options are captured by reference, so the columns and name set after each connection are the
    // ones written.
    auto writeFile = [&](int code, const std::string& stoppedAt) {
        const std::vector<THistorySlot> slots = download.Slots();
        const bool complete = stoppedAt.empty();
        // Only a stopped download with no records writes nothing. A complete download of an empty
        // history goes on and still writes its file.
        if (!complete && slots.empty()) {
            ctx.err << "t3cli: history: stopped at " << stoppedAt << "; nothing written\n";
            return code;
        }
        const std::string path = complete ? d.out : PartialPath(d.out);
        options.displayMoment = std::time(nullptr);
        std::string error;
        ctx.report["file"] = path;
        ctx.report["flagged"] = download.FlaggedCount();
        ctx.report["written_during"] = download.WrittenSince();
        ctx.report["overwritten"] = download.Overwritten();
        ctx.report["overwritten_kept"] = download.OverwrittenKept();
        if (!WriteHistoryFile(path, slots, options, error)) {
            ctx.err << "t3cli: " << error << '\n';
            // A failed write turns success into ExitFailure, but an earlier code is kept, as it
            // tells why the download stopped.
            return code == ExitOk ? ExitFailure : code;
        }
        // Set only after a successful write, so the registry is not given the name of a file that
        // was not written.
        writtenPath = path;
        if (!complete) {
            ctx.err << "t3cli: history: stopped at " << stoppedAt << "; the " << slots.size()
                    << " records taken are written to " << path;
            if (access(d.out.c_str(), F_OK) == 0)
                ctx.err << "; " << d.out << " is left as it was";
            ctx.err << '\n';
        } else if (slots.empty()) {
            ctx.err << "history: the unit's history is empty\n";
        }
        if (download.FlaggedCount() > 0)
            ctx.err << "history: " << download.FlaggedCount()
                    << " records with a bad checksum, marked НЕТ\n";
        if (download.WrittenSince() > 0)
            ctx.err << "history: the unit wrote " << download.WrittenSince()
                    << " records during the download, at the end of the file\n";
        if (download.Overwritten() > 0)
            ctx.err << "history: they overwrote " << download.Overwritten()
                    << " older records on the unit, " << download.OverwrittenKept()
                    << " of them read before and kept\n";
        // Updated only here, so after a failed write the report keeps 0 records and complete
        // false.
        ctx.report["records"] = slots.size();
        ctx.report["complete"] = complete;
        if (code == ExitOk && !ctx.json)
            ctx.out << slots.size() << " records written to " << path << '\n';
        return code;
    };
    auto where = [&] {
        // Gives a text such as "1200 of 4096". It is never empty, which is what makes writeFile
        // treat the download as stopped.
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
        // Judged by the code passed in, not by the result of writeFile: this tells how the
        // download ended, and the file is noted apart.
        h.complete = stoppedAt.empty() && code == ExitOk;
        // By the shell's convention a code above 128 is 128 plus a signal number, as 130 for
        // SIGINT.
        h.cancelled = code > 128;
        h.stoppedAt = stoppedAt;
        h.file = writtenPath;
        RecordHistoryDownload(ctx, h);
        return result;
    };

    // Call 0 is the first connection and the others are redials, so with 3 redials there are at
    // most four calls. The loop has no condition because it ends only by a return.
    for (int call = 0;; ++call) {
        TPageSession session(ctx);
        int code = session.Connect();
        if (code != ExitOk) {
            // A redial that does not get through counts as one, and the
            // next one is tried.
            if (call == 0 || code == ExitInterrupted || call >= d.redials)
                return download.Started() ? write(code, where()) : code;
            // The first call is never retried when it does not connect; only redials reach this
            // line. With 3 redials, a failure of the first or second goes on to the next, and a
            // failure of the third ends the loop.
            ctx.err << "t3cli: history: redial " << call << " of " << d.redials
                    << " did not connect\n";
            continue;
        }
        TController& c = session.Controller();
        options.columns = c.HistoryColumnCount();
        options.name = c.Imei.empty() ? "Tarvik-3" : "Tarvik-3 " + c.Imei;
        // Starts as Failed so that a run which ends before DownloadHistory returns is not taken
        // for a finished one.
        auto end = TController::THistoryDownloadEnd::Failed;
        code = session.Run(TPageSnapshot{}, [&](TController& controller) {
            end = controller.DownloadHistory(download, [&](const THistoryProgress& p) {
                bar.Show(p);
                // Events are optional, so the pointer is checked. A negative time left means it is
                // not known and is passed on as -1.
                if (ctx.events)
                    ctx.events->Step("history", p.done, p.total,
                                     p.secondsLeft < 0 ? -1 : static_cast<long>(p.secondsLeft));
            });
        });
        // Ends the bar's line first, since Disconnect and the messages below may print.
        bar.Break();
        // The tests below use the code Disconnect returns, so a download counts as finished only
        // if that is ExitOk as well.
        code = session.Disconnect(code);
        if (code == ExitOk && end == TController::THistoryDownloadEnd::Finished)
            return write(ExitOk, "");
        if (code == ExitOk && end == TController::THistoryDownloadEnd::Lost) {
            // As silent as a lost line, and as a lost line it may come back
            // with a new call.
            ctx.err << "t3cli: history: the unit does not answer (Блок не отвечает) after "
                    << where() << '\n';
            // Changed from ExitOk so that the code is right if no redials remain, and so that the
            // message before the next call says "no answer" and not "line lost".
            code = ExitNoMatch;
        } else if (code == ExitOk) {
            ctx.err << "t3cli: history: the unit did not give the records after " << where()
                    << '\n';
            // Here the line held and the unit was not lost, so the download ends without a redial.
            return write(ExitNoMatch, where());
        } else if (code != ExitFailure) {
            // Any code other than ExitFailure, such as an interruption by the user, ends the
            // command at once with what was taken.
            return write(code, where());
        }
        // A lost line or a lost unit: the next call goes on where this one stopped.
        if (!download.Started() || call >= d.redials)
            return write(code, where());
        // Only ExitFailure and the ExitNoMatch set above come this far. After call 0 the text
        // reads "redial 1 of 3".
        ctx.err << "t3cli: history: " << (code == ExitFailure ? "line lost" : "no answer") << " at "
                << where() << ", connecting again (redial " << call + 1 << " of " << d.redials
                << ")\n";
    }
}

// Called while the options are read, before the unit is connected. Extension lowers the case, so
// "PAGE.XLS" is accepted.
void CheckHistoryPagePath(const std::string& path) {
    const std::string ext = Extension(path);
    if (ext != "xls" && ext != "csv")
        throw TUsageError("history: --out needs a .xls or .csv file, not '" + path + "'");
}

int ExportHistoryPage(TCliContext& ctx, const std::string& path, int columns,
                      const std::vector<TPageCollector::TRow>& rows) {
    std::vector<THistoryTableRow> table;
    for (const auto& row : rows) {
        // The caption is the row's first cell and the sub items follow it, so the cells stand in
        // the order of the column titles.
        THistoryTableRow cells{row.caption};
        cells.insert(cells.end(), row.subItems.begin(), row.subItems.end());
        table.push_back(std::move(cells));
    }
    const std::vector<std::string>& titles = HistoryColumnTitles(columns);
    std::string error;
    // Whatever is not "xls" is written as CSV, which relies on CheckHistoryPagePath having refused
    // other extensions.
    const bool ok = Extension(path) == "xls" ? WriteHistorySheet(path, titles, table, error)
                                             : WriteHistoryPageCsv(path, titles, table, error);
    if (!ok) {
        ctx.err << "t3cli: " << error << '\n';
        return ExitFailure;
    }
    return ExitOk;
}
