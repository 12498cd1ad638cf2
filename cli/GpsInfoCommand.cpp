// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// gps-info FILE: what an almanac and ephemeris file holds, judged as the GPS
// page judges it before a load. Needs no port.
#include <ctime>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "device/AlmanacInfo.h"
#include "device/GpsTime.h"

namespace {

// Reads one GPS data file through ReadAlmanacInfo and reports what it finds, judged at the system
// clock's time or at the moment given with --now. The filled TAlmanacInfo feeds three outputs in
// turn: the report, the text lines unless JSON was asked for, and the complaints on the error
// stream. The same judgements, Stale and FewHealthy, then decide the exit code, so a script can
// test a file by the code alone. Bad arguments end in TUsageError before the file is read.
const std::vector<TOptionSpec> InfoOptions = {{"now", true}};

const char* YesNo(bool b) {
    return b ? "yes" : "no";
}

}  // namespace

int RunGpsInfoCommand(TCliContext& ctx, const TParsedArgs& args) {
    const TParsedArgs& a = args;
    if (a.positionals.size() != 1 || a.positionals[0].empty())
        throw TUsageError("gps-info takes one FILE");
    const std::string& file = a.positionals[0];
    // The clock is only the default: ParseUtcText below replaces it when --now is given, so a file
    // can be judged for another moment.
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (a.Has("now") && !ParseUtcText(a.Value("now", ""), now))
        throw TUsageError("--now: '" + a.Value("now", "") +
                          "' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], UTC)");

    ctx.report["file"] = file;
    TAlmanacInfo info;
    std::string error;
    if (!ReadAlmanacInfo(file, now, info, error)) {
        ctx.err << "gps-info: " << error << '\n';
        // An unreadable file returns the same ExitNoMatch as an unfit one; only this key in the
        // report tells the two apart.
        ctx.report["failure"] = error;
        return ExitNoMatch;
    }

    auto& r = ctx.report;
    // Both arms are wrapped in ordered_json because the conditional operator needs one common type
    // for a text and a null.
    r["saved"] = info.savedKnown ? nlohmann::ordered_json(UtcText(info.savedUtc, true))
                                 : nlohmann::ordered_json(nullptr);
    r["file_date"] = UtcText(info.fileDateUtc, true);
    if (info.HasAlmanac()) {
        r["almanac"] = {{"week", info.almanacWeek},
                        {"time_of_week", info.almanacTimeOfWeek},
                        {"reference", UtcText(info.almanacUtc, true)},
                        {"age_days", info.AlmanacAgeDays()},
                        {"satellites", info.satellites},
                        {"healthy", info.healthy}};
    } else {
        r["almanac"] = nullptr;
    }
    // Where the almanac turns null as a whole, the ephemeris stays an object: without one it holds
    // the satellite count alone, and the reference and age_hours keys are absent.
    nlohmann::ordered_json eph = {{"satellites", info.ephemerisSatellites}};
    if (info.HasEphemeris()) {
        eph["reference"] = UtcText(info.ephemerisUtc, true);
        eph["age_hours"] = info.EphemerisAgeHours();
    }
    r["ephemeris"] = eph;
    r["stale"] = info.Stale();
    r["few_healthy"] = info.FewHealthy();

    if (!ctx.json) {
        std::ostream& o = ctx.out;
        o << "file: " << file << '\n';
        if (info.savedKnown)
            o << "saved: " << UtcText(info.savedUtc) << '\n';
        else
            o << "saved: unknown (the file's date: " << UtcText(info.fileDateUtc) << ")\n";
        if (info.HasAlmanac()) {
            o << "almanac-week: " << info.almanacWeek << '\n'
              << "almanac-reference: " << UtcText(info.almanacUtc) << " (" << info.almanacTimeOfWeek
              << " s into the week)\n"
              << "almanac-age-days: " << info.AlmanacAgeDays() << '\n';
        } else {
            o << "almanac: none\n";
        }
        o << "satellites: " << info.satellites << '\n' << "healthy: " << info.healthy << '\n';
        o << "ephemeris-satellites: " << info.ephemerisSatellites << '\n';
        if (info.HasEphemeris())
            o << "ephemeris-reference: " << UtcText(info.ephemerisUtc) << '\n'
              << "ephemeris-age-hours: " << info.EphemerisAgeHours() << '\n';
        o << "stale: " << YesNo(info.Stale()) << '\n'
          << "few-healthy: " << YesNo(info.FewHealthy()) << '\n';
    }
    // The complaints go to the error stream in JSON mode too, and more than one may appear for the
    // same file.
    if (!info.HasAlmanac())
        ctx.err << "gps-info: the file holds no almanac\n";
    if (info.Stale())
        ctx.err << "gps-info: the almanac is " << info.AlmanacAgeDays() << " days old, more than "
                << TAlmanacInfo::kStaleDays << '\n';
    if (info.HasAlmanac() && info.FewHealthy())
        ctx.err << "gps-info: " << info.healthy << " healthy satellites, fewer than "
                << TAlmanacInfo::kHealthyNeeded << '\n';
    // A missing ephemeris does not count against the file; an almanac that is fresh but has too
    // few healthy satellites still gives ExitNoMatch.
    return info.HasAlmanac() && !info.Stale() && !info.FewHealthy() ? ExitOk : ExitNoMatch;
}
