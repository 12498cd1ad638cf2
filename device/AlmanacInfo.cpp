// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/AlmanacInfo.h"

#include <sys/stat.h>

#include <map>
#include <vector>

#include "device/SirfFrame.h"

namespace {

// Works out the age, reference time and health of an almanac file from the bytes of its frames.
// ReadAlmanacInfo fetches the file and its modification time, and JudgeAlmanac turns them into
// figures. Frames give the week only modulo 1024, so dates are settled in a chain: the
// modification time fixes the week of the saved time, and the saved time, if there is one, fixes
// the weeks of the frames. The file date must therefore be final before a frame is read.
constexpr std::int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC
constexpr std::int64_t kWeekSeconds = 7 * 86400;
constexpr int kWeeks = 1024;

// Times up to the epoch give week 0, so the result is never negative.
int WeekOf(std::int64_t utc) {
    return utc > kGpsEpoch ? static_cast<int>((utc - kGpsEpoch) / kWeekSeconds) : 0;
}

std::int64_t UtcOf(int week, std::int64_t secondsOfWeek) {
    return kGpsEpoch + week * kWeekSeconds + secondsOfWeek;
}

// Line 1: time of week in hundredths (4 pairs), then the week (2 pairs).
bool SavedTime(const std::string& line, std::int64_t fileTimeUtc, std::int64_t& utc) {
    std::vector<std::uint8_t> b;
    if (!ParseHexPairs(line, b) || b.size() != 6)
        return false;
    const std::uint32_t tow = static_cast<std::uint32_t>(b[0]) << 24 |
                              static_cast<std::uint32_t>(b[1]) << 16 | b[2] << 8 | b[3];
    // A week has 604800 s, or 60480000 hundredths; from there on the line is no time and the
    // caller keeps the modification time.
    if (tow >= kWeekSeconds * 100)
        return false;
    const int week = ResolveGpsWeek((b[4] << 8 | b[5]) % kWeeks, WeekOf(fileTimeUtc));
    utc = UtcOf(week, tow / 100);
    return true;
}

}  // namespace

int ResolveGpsWeek(int week, int nearWeek) {
    // % keeps the sign of a negative number in C++, hence the second addition and remainder.
    const int modulo = ((week % kWeeks) + kWeeks) % kWeeks;
    // First the latest match not after nearWeek, then one cycle up if that is nearer: week 400
    // near 2400 gives 1424, which is 976 back, so 2448 is taken. A distance of exactly 512 stays
    // with the earlier week.
    int full = nearWeek - ((nearWeek - modulo) % kWeeks + kWeeks) % kWeeks;
    if (nearWeek - full > kWeeks / 2)
        full += kWeeks;
    // Near the epoch the match can fall before week 0: week 1000 near 10 gives -24, raised to
    // 1000.
    if (full < 0)
        full += kWeeks;
    return full;
}

int TAlmanacInfo::AlmanacAgeDays() const {
    const std::int64_t d = nowUtc - almanacUtc;
    // A future reference rounds away from zero, so even one second ahead gives -1 and not 0.
    return static_cast<int>(d >= 0 ? d / 86400 : -((-d + 86399) / 86400));
}

int TAlmanacInfo::EphemerisAgeHours() const {
    const std::int64_t d = nowUtc - ephemerisUtc;
    return static_cast<int>(d >= 0 ? d / 3600 : -((-d + 3599) / 3600));
}

TAlmanacInfo JudgeAlmanac(const TAlmanacFile& file, std::int64_t fileTimeUtc, std::int64_t nowUtc) {
    TAlmanacInfo info;
    info.nowUtc = nowUtc;
    info.fileDateUtc = fileTimeUtc;
    if (SavedTime(file.timeLine, fileTimeUtc, info.savedUtc)) {
        info.savedKnown = true;
        info.fileDateUtc = info.savedUtc;
    }
    const int nearWeek = WeekOf(info.fileDateUtc);

    // Satellites carry the almanac of one upload; the reference most of them
    // share is the almanac's.
    std::map<std::int64_t, int> references;
    for (std::size_t i = 0; i < file.almanac.size(); ++i) {
        std::vector<std::uint8_t> bytes, data;
        if (!ParseHexPairs(file.almanac[i], bytes) || bytes.size() < 6 ||
            !AlmanacLineData(file.almanac[i], bytes[5], data))
            continue;
        ++info.satellites;
        if (data[10] == 0)
            ++info.healthy;
        // Ten bits over two bytes: 0x19 0x40 gives 25 * 4 + 1 = 101.
        const int week = ResolveGpsWeek(data[0] << 2 | data[1] >> 6, nearWeek);
        ++references[UtcOf(week, std::int64_t{data[5]} * 4096)];
    }
    int most = 0;
    // The map runs from the earliest time and only a larger count replaces the choice, so a tie
    // goes to the earliest reference.
    for (const auto& [utc, count] : references) {
        if (count > most) {
            most = count;
            info.almanacUtc = utc;
        }
    }
    if (most > 0) {
        // Taken back from the date, so the time of week stays below 604800 even if toa ran past
        // the week's end.
        info.almanacWeek = WeekOf(info.almanacUtc);
        info.almanacTimeOfWeek = static_cast<int>(info.almanacUtc - UtcOf(info.almanacWeek, 0));
    }

    for (const auto& line : file.ephemeris) {
        std::vector<std::uint8_t> data;
        if (!EphemerisLineData(line, data))
            continue;
        ++info.ephemerisSatellites;
        const int week = ResolveGpsWeek(data[5] << 2 | data[6] >> 6, nearWeek);
        // 30 skips subframe 1; word 10 then starts at 2 + 3 + 7 * 3 = 26.
        const std::int64_t toe = (std::int64_t{data[30 + 26]} << 8 | data[30 + 27]) * 16;
        const std::int64_t utc = UtcOf(week, toe);
        if (info.ephemerisSatellites == 1 || utc > info.ephemerisUtc)
            info.ephemerisUtc = utc;
    }
    return info;
}

bool ReadAlmanacInfo(const std::string& path, std::int64_t nowUtc, TAlmanacInfo& out,
                     std::string& error) {
    out = TAlmanacInfo{};
    TAlmanacFile file;
    if (!ReadAlmanacFile(path, file, error))
        return false;
    struct stat st {};
    // If the file can no longer be queried after the read, the current time stands in for its
    // date.
    const std::int64_t modified = stat(path.c_str(), &st) == 0 ? st.st_mtime : nowUtc;
    out = JudgeAlmanac(file, modified, nowUtc);
    return true;
}
