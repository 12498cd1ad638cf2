#include "device/GpsTime.h"

#include <cstdio>

namespace {

constexpr std::int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC, a Sunday
constexpr std::int64_t kWeek = 7 * 86400;

std::string Pairs(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>((value >> (8 * i)) & 0xFFu));
        if (!out.empty()) {
            out += ' ';
        }
        out += buf;
    }
    return out;
}

}  // namespace

bool GpsTimeOf(std::int64_t utcSeconds, TGpsTime& out) {
    out = TGpsTime{};
    if (utcSeconds < kGpsEpoch) {
        return false;
    }
    const std::int64_t since = utcSeconds - kGpsEpoch;
    out.week = static_cast<int>(since / kWeek);
    // The epoch is a Sunday midnight, so the remainder is day of week
    // (Sunday = 0) times a day plus the seconds since midnight.
    out.towHundredths = since % kWeek * 100;
    return true;
}

std::string GpsTowText(const TGpsTime& t) {
    return Pairs(static_cast<std::uint32_t>(t.towHundredths), 4);
}

std::string GpsWeekText(const TGpsTime& t) {
    return Pairs(static_cast<std::uint32_t>(t.week) & 0xFFFFu, 2);
}
