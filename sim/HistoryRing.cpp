// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/HistoryRing.h"

#include "sim/Hex.h"
#include "sim/SeedRandom.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>

namespace t3sim {

namespace {

// Keeps the record ring as one flat byte array in which an erased byte is FF, and answers the text
// commands on it. Fill and WriteNext draw records from a seeded Track, whose Next makes the 26
// data bytes; Store then adds the checksum byte. Handle works on the same flash_, point_ and
// nspoint_ that Save writes out as text and Load reads back. Load also drops the Track, so the
// next WriteNext builds a new one from seed_ and sets it on from the newest record in the ring.
constexpr std::string_view kSaveTag = "T3SIM-HISTORY 1";

// Exactly four hex digits, either letter case.
std::optional<int> ParseHex4(std::string_view s) {
    if (s.size() != 4)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        const int d = HexValue(c);
        if (d < 0)
            return std::nullopt;
        // Four digits cannot overflow: "FFDF" gives 65503, the last slot, and the largest result
        // is 65535, so callers still have to compare with kRecords.
        v = v * 16 + d;
    }
    return v;
}

// What the program sends: exactly four upper-case hex digits, so a lower-case one shows up as
// an encoder fault instead of being taken.
std::optional<int> ParseWireHex4(std::string_view s) {
    // Only a to f are refused here; any other wrong character or a wrong length is left to
    // ParseHex4.
    for (char c : s)
        if (c >= 'a' && c <= 'f')
            return std::nullopt;
    return ParseHex4(s);
}

void AppendHex4(std::string& out, int v) {
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kHexDigits[(v >> shift) & 0xF]);
}

// Fills from the last byte backwards, so 0x123456 in 3 bytes becomes 12 34 56. Bits above the
// given width are dropped.
void PutBE(uint8_t* p, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

// Degrees to the unit's ddmm.mmmmm x 100000 form with the hemisphere in bit 31.
uint32_t EncodeCoordinate(double degrees) {
    const bool negative = degrees < 0;
    const double a = std::fabs(degrees);
    long long d = static_cast<long long>(std::floor(a));
    // For 55.7522 the fraction 0.7522 is 45.132 minutes, hence 4513200, and the whole value
    // becomes 554513200.
    long long minutes = std::llround((a - static_cast<double>(d)) * 60.0 * 100000.0);
    if (minutes >= 6000000) {  // 59.9999999' rounds up to the next degree
        minutes -= 6000000;
        ++d;
    }
    // 180 degrees gives 1800000000, which still fits in 31 bits, so bit 31 stays free for the
    // hemisphere.
    uint32_t v = static_cast<uint32_t>(d * 10000000 + minutes) & 0x7FFFFFFFu;
    if (negative)
        v |= 0x80000000u;
    return v;
}

struct Place {
    double lat, lon, alt;
};
// First seed gives a northern/eastern track, the next a southern/western one.
constexpr Place kPlaces[] = {
    {55.7522, 37.6156, 150.0}, {-34.6037, -58.3816, 25.0}, {59.9343, 30.3351, 10.0}};

}  // namespace

HistoryRing::HistoryRing(uint32_t seed)
    : flash_(static_cast<size_t>(kRecords) * kRecordBytes, 0xFF), seed_(seed) {}

// Leaves track_ and seed_ alone: after an "erase" command a running track goes on, with its next
// record in slot 0.
void HistoryRing::Erase() {
    std::fill(flash_.begin(), flash_.end(), uint8_t{0xFF});
    point_ = 0;
    nspoint_ = 0;
}

// The address must already lie in 0..kRecords-1, as nothing here checks it. Append passes point_,
// and Fill passes an index reduced modulo kRecords.
void HistoryRing::Store(int address, const uint8_t* data26) {
    uint8_t* slot = &flash_[static_cast<size_t>(address) * kRecordBytes];
    unsigned sum = static_cast<unsigned>(address >> 8) + static_cast<unsigned>(address & 0xFF);
    for (int i = 0; i < kRecordBytes - 1; ++i) {
        slot[i] = data26[i];
        sum += data26[i];
    }
    // The outer mask matters when the sum is already a multiple of 256: 0x100 - 0 must become 0.
    // With address 0102 and 26 zero bytes the sum is 3 and the checksum FD.
    slot[kRecordBytes - 1] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
}

// The pointer goes from 65503 back to 0. nspoint_ does not move, so the new record counts as not
// yet sent.
void HistoryRing::Append(const uint8_t (&data)[kRecordBytes - 1]) {
    Store(point_, data);
    point_ = (point_ + 1) % kRecords;
}

// An address outside the ring gives false, so false alone does not prove that a record is there.
bool HistoryRing::SlotEmpty(int address) const {
    if (address < 0 || address >= kRecords)
        return false;
    const auto* slot = &flash_[static_cast<size_t>(address) * kRecordBytes];
    return std::all_of(slot, slot + kRecordBytes, [](uint8_t b) { return b == 0xFF; });
}

// An erased slot gives 54 'F'; an address outside the ring gives an empty string.
std::string HistoryRing::RecordHex(int address) const {
    std::string out;
    if (address < 0 || address >= kRecords)
        return out;
    out.reserve(kRecordBytes * 2);
    const auto* slot = &flash_[static_cast<size_t>(address) * kRecordBytes];
    for (int i = 0; i < kRecordBytes; ++i) {
        out.push_back(kHexDigits[slot[i] >> 4]);
        out.push_back(kHexDigits[slot[i] & 0xF]);
    }
    return out;
}

// The running unit's track: where it is, how it moves, and the time of its last record.
struct HistoryRing::Track {
    explicit Track(uint32_t seed)
        : rng(seed),
          t(std::chrono::sys_days{std::chrono::year{2024} / std::chrono::January / 8} +
            std::chrono::hours{7} + std::chrono::seconds{static_cast<int>(seed % 86400)}) {
        // Seed 1 picks the first place, seed 2 the second and seed 3 the third, then it starts
        // over.
        const Place& place = kPlaces[(seed + 2) % 3];
        lat = place.lat;
        lon = place.lon;
        alt = place.alt;
        heading = rng.Below(360);
    }

    // The next record's 26 data bytes.
    void Next(uint8_t (&rec)[kRecordBytes - 1]) {
        using namespace std::chrono;
        // A new Track has segmentLeft 0 and moving false, so its first record flips to a moving
        // segment. The same happens after ContinueFrom.
        if (segmentLeft == 0) {
            moving = !moving;
            segmentLeft = moving ? 20 + rng.Below(180) : 5 + rng.Below(40);
        }
        --segmentLeft;

        // These defaults hold for a standing unit: a time record every 300 seconds. The interval
        // has to be settled first, because the distance moved below depends on it.
        int type = 1, dt = 300;
        if (rng.Below(100) < 3) {
            // An input changed: the unit writes an event record at once.
            if (rng.Below(2) == 0)
                in1 = !in1;
            else
                in2 = !in2;
            type = 3;
            dt = 1 + rng.Below(20);
        } else if (moving) {
            type = rng.Below(3) == 0 ? 1 : 2;
            dt = type == 1 ? 60 : 10 + rng.Below(50);
        }

        if (moving) {
            speed = std::clamp(speed + (rng.Below(21) - 10) * 1.5, 5.0, 110.0);
            // Adding 360 before fmod keeps the operand positive: heading 5 with a change of -20
            // becomes 345, where fmod alone would leave -15.
            heading = std::fmod(heading + rng.Below(41) - 20 + 360.0, 360.0);
            const double km = speed * dt / 3600.0;
            const double rad = heading * 3.14159265358979 / 180.0;
            // One degree of latitude is taken as 111.32 km. The limit of 89 degrees also keeps the
            // cosine in the longitude step away from zero.
            lat = std::clamp(lat + km * std::cos(rad) / 111.32, -89.0, 89.0);
            lon += km * std::sin(rad) / (111.32 * std::cos(lat * 3.14159265358979 / 180.0));
            if (lon > 180.0)
                lon -= 360.0;
            if (lon < -180.0)
                lon += 360.0;
        } else {
            speed = 0.0;
        }
        alt = std::clamp(alt + (rng.Below(21) - 10) * 0.5, -20.0, 2500.0);

        int fix = 3, sats = 5 + rng.Below(8), level = 30 + rng.Below(16), hdop = 8 + rng.Below(20);
        const int r = rng.Below(100);
        // Without a fix the position is still written; the signs of it are the fix byte, few
        // satellites, HDOP 99 and a speed of 0.
        if (r < 2) {
            fix = 1;
            sats = rng.Below(3);
            level = 15 + rng.Below(10);
            hdop = 99;
        } else if (r < 7) {
            fix = 2;
            sats = 3;
            level = 24 + rng.Below(8);
        }

        t += seconds{dt};
        const auto day = floor<days>(t);
        const year_month_day ymd{day};
        const hh_mm_ss hms{t - day};
        // The date is packed as decimal digits in an integer: 8 January 2024 gives 80124, stored
        // as 01 38 FC.
        const unsigned ddmmyy = static_cast<unsigned>(ymd.day()) * 10000 +
                                static_cast<unsigned>(ymd.month()) * 100 +
                                static_cast<unsigned>(static_cast<int>(ymd.year()) % 100);
        const unsigned hhmmss = static_cast<unsigned>(hms.hours().count()) * 10000 +
                                static_cast<unsigned>(hms.minutes().count()) * 100 +
                                static_cast<unsigned>(hms.seconds().count());

        PutBE(rec + 0, EncodeCoordinate(lat), 4);
        PutBE(rec + 4, EncodeCoordinate(lon), 4);
        PutBE(rec + 8, ddmmyy, 3);
        PutBE(rec + 11, hhmmss, 3);
        // The track's speed is in km/h: 90 km/h is 48.596 knots, written as 48596.
        const int knots1000 = fix == 1 ? 0 : static_cast<int>(std::lround(speed / 1.852 * 1000.0));
        PutBE(rec + 14, static_cast<uint32_t>(knots1000), 4);
        // The altitude limits keep this within 16 signed bits: 2500 m gives 25000, and -20 m gives
        // -200, stored as FF38.
        PutBE(rec + 18, static_cast<uint16_t>(static_cast<int16_t>(std::lround(alt * 10.0))), 2);
        rec[20] = static_cast<uint8_t>(sats);
        rec[21] = static_cast<uint8_t>(fix);
        rec[22] = static_cast<uint8_t>(level);
        rec[23] = static_cast<uint8_t>(hdop);
        // Input 1 is inverted and input 2 is not: both off gives 1, both on gives 2.
        rec[24] = static_cast<uint8_t>((in1 ? 0 : 1) | (in2 ? 2 : 0));
        rec[25] = static_cast<uint8_t>(type);
    }

    // Goes on from a record already in the ring (after a state file was loaded): its place
    // and time, so that the track neither jumps nor runs back.
    void ContinueFrom(const uint8_t* slot) {
        auto be = [&](int at, int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i)
                v = v << 8 | slot[at + i];
            return v;
        };
        // Undoes EncodeCoordinate: 554513200 becomes 5545.132, that is 55 degrees and 45.132
        // minutes, or 55.7522.
        auto degrees = [](uint32_t v) {
            const double dm = static_cast<double>(v & 0x7FFFFFFFu) / 100000.0;
            const double d = std::floor(dm / 100.0) + std::fmod(dm, 100.0) / 60.0;
            return (v & 0x80000000u) ? -d : d;
        };
        using namespace std::chrono;
        const unsigned date = be(8, 3), time = be(11, 3);
        const year_month_day ymd{year{2000 + static_cast<int>(date % 100)}, month{date / 100 % 100},
                                 day{date / 10000}};
        // Nothing has been assigned yet, so a record with an impossible date or time leaves the
        // track at its seeded start.
        if (!ymd.ok() || time / 10000 > 23 || time / 100 % 100 > 59 || time % 100 > 59)
            return;
        t = sys_days{ymd} + hours{time / 10000} + minutes{time / 100 % 100} + seconds{time % 100};
        lat = std::clamp(degrees(be(0, 4)), -89.0, 89.0);
        lon = std::clamp(degrees(be(4, 4)), -180.0, 180.0);
    }

    // Every draw comes from this one sequence, so adding, removing or reordering a draw changes
    // the track that a given seed produces.
    SeedRandom rng;
    std::chrono::sys_seconds t;
    double lat = 0, lon = 0, alt = 0, heading = 0, speed = 0;
    bool moving = false, in1 = false, in2 = false;
    int segmentLeft = 0;
};

// Defined here because the header only declares Track, and unique_ptr needs the complete type to
// delete it.
HistoryRing::~HistoryRing() = default;

// With count 10 and wrapped, total is 65514: indexes 10 to 65513 are generated, the last ten land
// in slots 0 to 9, and point_ becomes 10. A negative count is taken as 0.
void HistoryRing::Fill(int count, bool wrapped, uint32_t seed) {
    Erase();
    seed_ = seed;
    track_ = std::make_unique<Track>(seed);
    const long long total = static_cast<long long>(std::max(count, 0)) + (wrapped ? kRecords : 0);
    if (total == 0)
        return;
    // Only the records still in the ring need generating; the track simply starts there.
    const long long first = std::max(0LL, total - kRecords);
    for (long long i = first; i < total; ++i) {
        uint8_t rec[kRecordBytes - 1];
        track_->Next(rec);
        Store(static_cast<int>(i % kRecords), rec);
    }
    point_ = static_cast<int>(total % kRecords);
    // The unit has sent everything but the last few records to its server.
    const int unsent = static_cast<int>(std::min<long long>(total, 1 + seed % 16));
    // kRecords is added so that the result cannot go negative: with point_ 1 and 2 records unsent
    // it is 65503.
    nspoint_ = (point_ - unsent + kRecords) % kRecords;
}

// Builds the Track on first use after construction or Load. If the slot before the write pointer
// is erased, there is nothing to go on from and the track starts from the seed.
void HistoryRing::WriteNext() {
    if (!track_) {
        track_ = std::make_unique<Track>(seed_);
        const int newest = (point_ + kRecords - 1) % kRecords;
        if (!SlotEmpty(newest))
            track_->ContinueFrom(&flash_[static_cast<size_t>(newest) * kRecordBytes]);
    }
    uint8_t rec[kRecordBytes - 1];
    track_->Next(rec);
    Append(rec);
}

std::string HistoryRing::ReadRange(const std::string& args) const {
    if (args.size() != 8)
        return "ERROR\r\n";
    const auto from = ParseWireHex4(std::string_view(args).substr(0, 4));
    const auto to = ParseWireHex4(std::string_view(args).substr(4, 4));
    // Equal ends read a single slot. As both numbers are unsigned hex, only the upper end needs
    // comparing with the ring size.
    if (!from || !to || *from > *to || *to >= kRecords)
        return "ERROR\r\n";
    std::string out;
    // Each slot takes 61 characters, and the final OK takes 4, so a full read reserves 3995748.
    out.reserve(static_cast<size_t>(*to - *from + 1) * (4 + 1 + kRecordBytes * 2 + 2) + 4);
    for (int a = *from; a <= *to; ++a) {
        AppendHex4(out, a);
        out.push_back('>');
        out += RecordHex(a);
        out += "\r\n";
    }
    out += "OK\r\n";
    return out;
}

// Returns nullopt when the line is no history command, which is distinct from an ERROR answer.
// Names match as case-sensitive prefixes, so "pointer" is taken as a malformed "point".
std::optional<std::string> HistoryRing::Handle(const std::string& line) {
    auto starts = [&](std::string_view name) { return line.compare(0, name.size(), name) == 0; };
    auto answer = [](std::string_view name, int value) {
        std::string out(name);
        out.push_back('>');
        AppendHex4(out, value);
        out += "\r\nOK\r\n";
        return out;
    };

    if (starts("nspoint")) {
        if (line.size() == 7)
            return answer("nspoint", nspoint_);
        const auto v = ParseWireHex4(std::string_view(line).substr(7));
        if (!v || *v >= kRecords)
            return std::string("ERROR\r\n");
        nspoint_ = *v;
        return answer("nspoint", nspoint_);
    }
    if (starts("point")) {
        if (line.size() == 5)
            return answer("point", point_);
        return std::string("ERROR\r\n");  // the write pointer belongs to the unit alone
    }
    if (starts("read"))
        return ReadRange(line.substr(4));
    if (starts("erase")) {
        if (line.size() != 5)
            return std::string("ERROR\r\n");
        Erase();
        return std::string("OK\r\n");
    }
    return std::nullopt;
}

std::string HistoryRing::Save() const {
    std::string out(kSaveTag);
    out += "\npoint ";
    AppendHex4(out, point_);
    out += "\nnspoint ";
    AppendHex4(out, nspoint_);
    out += '\n';
    for (int a = 0; a < kRecords; ++a) {
        // Skipping erased slots loses nothing, since Load starts from an array full of FF.
        if (SlotEmpty(a))
            continue;
        AppendHex4(out, a);
        out.push_back(' ');
        out += RecordHex(a);
        out.push_back('\n');
    }
    return out;
}

bool HistoryRing::Load(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kSaveTag)
        return false;

    // Everything is parsed into locals first and swapped in at the end, which is what leaves the
    // ring untouched when a later line is faulty.
    std::vector<uint8_t> flash(static_cast<size_t>(kRecords) * kRecordBytes, 0xFF);
    std::optional<int> point, nspoint;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.rfind("point ", 0) == 0) {
            point = ParseHex4(std::string_view(line).substr(6));
            if (!point || *point >= kRecords)
                return false;
            continue;
        }
        if (line.rfind("nspoint ", 0) == 0) {
            nspoint = ParseHex4(std::string_view(line).substr(8));
            if (!nspoint || *nspoint >= kRecords)
                return false;
            continue;
        }
        // The length test comes first, so the indexes below stay inside the line: 4 address
        // digits, a blank and 54 data digits make 59.
        if (line.size() != 5 + kRecordBytes * 2 || line[4] != ' ')
            return false;
        const auto address = ParseHex4(std::string_view(line).substr(0, 4));
        if (!address || *address >= kRecords)
            return false;
        uint8_t* slot = &flash[static_cast<size_t>(*address) * kRecordBytes];
        for (int i = 0; i < kRecordBytes; ++i) {
            const int hi = HexValue(line[5 + 2 * i]);
            const int lo = HexValue(line[6 + 2 * i]);
            if (hi < 0 || lo < 0)
                return false;
            // The checksum byte is taken as it stands in the text, not computed again.
            slot[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
    }
    if (!point || !nspoint)
        return false;
    flash_.swap(flash);
    track_.reset();  // the next record goes on from the newest one loaded
    point_ = *point;
    nspoint_ = *nspoint;
    return true;
}

}  // namespace t3sim
