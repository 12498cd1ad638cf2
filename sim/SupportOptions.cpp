// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SupportOptions.h"

#include <charconv>
#include <ctime>

#include "sim/CivilTime.h"
#include "sim/Unit.h"

#include "sim/GpsPassThrough.h"

namespace t3sim {

namespace {

// Parses the replay and GPS options, checks that they go together and applies the GPS ones to the
// unit. ParseSupportOption takes one argument at a time; CheckSupportOptions has to come after the
// last, since an option may be given before the one it needs. ApplyGpsOptions then hands dates and
// satellites to the unit's receiver, if it has one. Dates are seconds since 1970, and a 0 in
// gpsDate or almanacDate counts as not given.
constexpr int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC
constexpr uint8_t kUnhealthy = 0x3F;      // all signals bad

// Reads a number that fills exactly n characters and lies from min to max. In "1a" the conversion
// stops after the 1, so p falls short of the end and the field is refused. out may be changed even
// when the result is false.
bool Field(const std::string& s, size_t at, size_t n, int min, int max, int& out) {
    if (at + n > s.size())
        return false;
    const char* b = s.data() + at;
    auto [p, ec] = std::from_chars(b, b + n, out);
    return ec == std::errc() && p == b + n && out >= min && out <= max;
}

bool Satellites(const std::string& text, std::vector<int>& out) {
    size_t pos = 0;
    // The <= makes a trailing comma an error. "3,17" gives items at 0 and 2 and ends with pos at
    // 5, but "3," comes round once more at pos 2 with an empty item. Items before a bad one are
    // already in out by then.
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        int s = 0;
        if (!Field(text, pos, end - pos, 1, 32, s) || end == pos)
            return false;
        out.push_back(s);
        pos = end + 1;
    }
    return !out.empty();
}

}  // namespace

bool ParseUtcDate(const std::string& text, int64_t& utc) {
    if (text == "now") {
        utc = static_cast<int64_t>(std::time(nullptr));
        return true;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // The order of the tests matters: the length is known before single characters are looked at,
    // and year and month are read before DaysInMonth needs them.
    if (!Field(text, 0, 4, 1980, 9999, y) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !Field(text, 5, 2, 1, 12, mo) || !Field(text, 8, 2, 1, DaysInMonth(y, mo), d))
        return false;
    if (text.size() > 10) {
        // With a time the text has 16 characters (to the minute) or 19 (to the second); other
        // lengths are refused, and seconds left out count as 0.
        if ((text.size() != 16 && text.size() != 19) || text[10] != 'T' || text[13] != ':' ||
            !Field(text, 11, 2, 0, 23, h) || !Field(text, 14, 2, 0, 59, mi))
            return false;
        if (text.size() == 19 && (text[16] != ':' || !Field(text, 17, 2, 0, 59, sec)))
            return false;
    }
    utc = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
    // The year check alone lets 1980-01-01 through, and this refuses it. The first date accepted
    // is day 3657 after 1970-01-01: 3657 * 86400 = 315964800. utc is set even when the answer is
    // false.
    return utc >= kGpsEpoch;
}

// No means the argument is not of this group and is left to the caller. When fetching the value
// fails, error is not set here.
OptionTaken ParseSupportOption(const std::string& arg,
                               const std::function<bool(std::string&)>& value, Options& out,
                               std::string& error) {
    std::string v;
    if (arg == "--replay") {
        if (!value(out.replayPath))
            return OptionTaken::Failed;
        if (out.replayPath.empty()) {
            error = "--replay needs a file";
            return OptionTaken::Failed;
        }
    } else if (arg == "--strict") {
        out.strict = true;
    } else if (arg == "--speed") {
        if (!value(v))
            return OptionTaken::Failed;
        double f = -1;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
        // A p short of the end refuses text such as "2x". The range is tested in the negated form
        // so that "nan", which from_chars accepts, fails too.
        if (ec != std::errc() || p != v.data() + v.size() || !(f >= 0 && f <= 100)) {
            error = "--speed: '" + v + "' is not a factor from 0 to 100";
            return OptionTaken::Failed;
        }
        out.speed = f;
    } else if (arg == "--gps-date" || arg == "--almanac-date") {
        if (!value(v))
            return OptionTaken::Failed;
        // Picks the field to fill, so that both date options share one parse and one message.
        int64_t& date = arg == "--gps-date" ? out.gpsDate : out.almanacDate;
        if (!ParseUtcDate(v, date)) {
            error = arg + ": '" + v +
                    "' is not a date from 1980-01-06 on (YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS] or now)";
            return OptionTaken::Failed;
        }
    } else if (arg == "--gps-unhealthy") {
        if (!value(v))
            return OptionTaken::Failed;
        // Adds to the list, so giving the option twice marks the satellites of both.
        if (!Satellites(v, out.unhealthy)) {
            error = "--gps-unhealthy: '" + v + "' is not a list of satellites 1 to 32";
            return OptionTaken::Failed;
        }
    } else {
        return OptionTaken::No;
    }
    return OptionTaken::Yes;
}

bool CheckSupportOptions(const Options& options, const std::vector<std::string>& given,
                         std::string& error) {
    // Looks at what was typed, because the value of speed cannot tell the default from the same
    // factor given by hand.
    auto has = [&](const char* name) {
        for (const auto& g : given)
            if (g == name)
                return true;
        return false;
    };
    if ((options.strict || has("--speed")) && options.replayPath.empty()) {
        error = std::string(options.strict ? "--strict" : "--speed") + " needs --replay";
        return false;
    }
    if (has("--speed") && !options.strict) {
        error = "--speed needs --strict";
        return false;
    }
    if (!options.replayPath.empty()) {
        // The recording is the unit: what it holds is not made up beside it.
        for (const char* other : {"--build", "--history", "--wrapped", "--state"}) {
            if (has(other)) {
                error = std::string("--replay takes the unit from the recording; ") + other +
                        " does not go with it";
                return false;
            }
        }
    }
    return true;
}

std::string SupportHelpText() {
    return R"(Replay:
  --replay FILE        a unit built from a session log the program saved, or a
                       t3sim transcript: every parameter's last answer, version,
                       type, IMEI, the history records read and the GPS receiver's
                       data; on the cable or behind a modem as the recording shows
                       (--modem: behind a modem in any case). A command it holds no
                       answer for gets the stand-in's default (--verbose names it)
  --strict             with --replay: answer only what the recording holds, each
                       line with its recorded answers in turn, nothing to the rest
  --speed F            with --strict: the recorded delays times F (default 1, as
                       recorded; 0 answers at once)

GPS receiver:
  --gps-date DATE      the receiver's date, UTC: YYYY-MM-DD, YYYY-MM-DDTHH:MM[:SS]
                       or now; its clock, ephemeris and almanac are of that date
                       (default 2024-01-03)
  --almanac-date DATE  the almanac's date instead (an almanac not renewed since)
  --gps-unhealthy LIST satellites the almanac marks unhealthy, e.g. 3,17,30

)";
}

void ApplyGpsOptions(const Options& options, Unit& unit) {
    GpsPassThrough* gps = unit.Gps();
    if (!gps)
        return;
    // With only an almanac date, the receiver keeps the date it has, worked out from its week and
    // time of week: week 1 and time 0 give 315964800 + 604800 = 316569600. The week is widened to
    // 64 bits before it is multiplied, so the product does not overflow an int.
    if (options.gpsDate || options.almanacDate) {
        const GpsOptions& o = gps->Options();
        const int64_t receiver = options.gpsDate
                                     ? options.gpsDate
                                     : kGpsEpoch + int64_t{o.week} * 7 * 86400 + o.timeOfWeek / 100;
        // Without a date of its own, the almanac takes the receiver's.
        gps->SetDate(receiver, options.almanacDate ? options.almanacDate : receiver);
    }
    for (int s : options.unhealthy)
        gps->SetHealth(s, kUnhealthy);
}

}  // namespace t3sim
