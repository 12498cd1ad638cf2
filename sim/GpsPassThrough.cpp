// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/GpsPassThrough.h"

#include <bit>
#include <cstdio>
#include <string_view>

#include "sim/SeedRandom.h"

namespace t3sim {

namespace {

// Orbit data is arbitrary binary, but the program drains stray bytes as text and watches for
// words such as "busy" in them; data bytes that are never Latin letters cannot spell one.
uint8_t DataByte(SeedRandom& rng) {
    const auto b = static_cast<uint8_t>(rng.Below(256));
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    return letter ? static_cast<uint8_t>(b | 0x80) : b;
}

constexpr std::string_view kAccessOff = "GPSACCESS_OFF";
constexpr size_t kMaxPayload = 1023;  // SiRF payloads are far shorter; anything above is noise
constexpr size_t kMaxTextLine = 256;

void Put(std::vector<uint8_t>& p, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        p.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get(const std::vector<uint8_t>& p, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[at + static_cast<size_t>(i)];
    return v;
}

std::string NmeaSentence(const std::string& body) {
    unsigned x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", x);
    return "$" + body + tail;
}

// "$BODY*HH": true when HH is the XOR of the body's characters.
bool NmeaChecksumHolds(const std::string& line, std::string& body) {
    const size_t star = line.find('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 > line.size())
        return false;
    body = line.substr(1, star - 1);
    unsigned x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    unsigned given = 0;
    if (std::sscanf(line.c_str() + star + 1, "%2X", &given) != 1)
        return false;
    return given == x;
}

constexpr int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC, a Sunday
constexpr int64_t kWeekSeconds = 7 * 86400;

// Almanac data bytes: 0-1 week (10 bits) and status, 2 data ID and satellite, 3-4 e,
// 5 reference time in 4096 s, 6-7 di, 8-9 OmegaDot, 10 SV health, 11-25 the orbit and
// clock terms, 26-27 a sum of the 16-bit words 2-25.
void StampAlmanac(std::array<uint8_t, 28>& a, unsigned week, unsigned toa) {
    a[0] = static_cast<uint8_t>((week & 0x3FFu) >> 2);
    a[1] = static_cast<uint8_t>((week & 3u) << 6 | 0x01);
    a[5] = static_cast<uint8_t>(toa);
}

void SealAlmanac(std::array<uint8_t, 28>& a) {
    unsigned sum = 0;
    for (size_t i = 2; i < 26; i += 2)
        sum += static_cast<unsigned>(a[i] << 8 | a[i + 1]);
    a[26] = static_cast<uint8_t>(sum >> 8);
    a[27] = static_cast<uint8_t>(sum);
}

// Ephemeris data: three subframes of 30 bytes, each the satellite (2 bytes), the hand-over
// word (3) and the navigation words 3 to 10 (3 bytes each), then a spare byte. Subframe 1
// word 3 starts with the 10-bit week, word 8 ends with toc; subframe 2 word 10 starts with
// toe; both in 16 s.
void StampEphemeris(std::array<uint8_t, 90>& e, unsigned week, unsigned reference16) {
    e[5] = static_cast<uint8_t>((week & 0x3FFu) >> 2);
    e[6] = static_cast<uint8_t>((week & 3u) << 6 | 0x10);  // L2 P code, URA 0
    e[21] = static_cast<uint8_t>(reference16 >> 8);
    e[22] = static_cast<uint8_t>(reference16);
    e[30 + 26] = static_cast<uint8_t>(reference16 >> 8);
    e[30 + 27] = static_cast<uint8_t>(reference16);
}

// The week and the time of week (s) of a date.
void GpsWeekOf(int64_t utc, unsigned& week, unsigned& tow) {
    const int64_t since = utc > kGpsEpoch ? utc - kGpsEpoch : 0;
    week = static_cast<unsigned>(since / kWeekSeconds);
    tow = static_cast<unsigned>(since % kWeekSeconds);
}

}  // namespace

GpsPassThrough::GpsPassThrough(uint32_t seed) {
    SeedRandom rng(seed);
    for (int s = 1; s <= 32; ++s) {
        // The week, the reference times and the sum are stamped by SetDate below.
        auto& a = almanac_[static_cast<size_t>(s - 1)];
        a[2] = static_cast<uint8_t>(0x40 | s);  // data ID and satellite
        for (size_t i = 3; i < 26; ++i)
            a[i] = DataByte(rng);
        a[10] = 0;  // healthy
        auto& e = ephemeris_[static_cast<size_t>(s - 1)];
        for (size_t sub = 0; sub < 3; ++sub) {  // three subframes of 15 words, satellite first
            e[sub * 30] = 0;
            e[sub * 30 + 1] = static_cast<uint8_t>(s);
            for (size_t i = 2; i < 30; ++i)
                e[sub * 30 + i] = DataByte(rng);
        }
    }
    // A sky of nine satellites with ephemeris.
    while (std::popcount(options_.ephemerisSatellites) < 9)
        options_.ephemerisSatellites |= 1u << rng.Below(32);
    const int64_t date = kGpsEpoch + options_.week * kWeekSeconds + options_.timeOfWeek / 100;
    SetDate(date, date);
}

void GpsPassThrough::SetDate(int64_t utc, int64_t almanacUtc) {
    unsigned week = 0, tow = 0;
    GpsWeekOf(utc, week, tow);
    options_.week = static_cast<uint16_t>(week);
    options_.timeOfWeek = tow * 100;
    // Reference times on whole 4096 s, as a receiver's almanac has them; the ephemeris the
    // same, which keeps its low byte clear of letters.
    const unsigned ephemeris16 = tow / 4096 * 4096 / 16;
    unsigned almanacWeek = 0, almanacTow = 0;
    GpsWeekOf(almanacUtc, almanacWeek, almanacTow);
    for (size_t s = 0; s < 32; ++s) {
        StampAlmanac(almanac_[s], almanacWeek, almanacTow / 4096);
        SealAlmanac(almanac_[s]);
        StampEphemeris(ephemeris_[s], week, ephemeris16);
    }
}

void GpsPassThrough::SetHealth(int s, uint8_t health) {
    if (s < 1 || s > 32)
        return;
    auto& a = almanac_[static_cast<size_t>(s - 1)];
    a[10] = health;
    SealAlmanac(a);
}

void GpsPassThrough::SetAlmanac(int s, const std::array<uint8_t, 28>& data) {
    if (s >= 1 && s <= 32)
        almanac_[static_cast<size_t>(s - 1)] = data;
}

void GpsPassThrough::SetEphemeris(int s, const std::array<uint8_t, 90>& data) {
    if (s >= 1 && s <= 32)
        ephemeris_[static_cast<size_t>(s - 1)] = data;
}

std::string GpsPassThrough::Frame(const std::vector<uint8_t>& payload) {
    std::string f{'\xA0', '\xA2'};
    f.push_back(static_cast<char>(payload.size() >> 8));
    f.push_back(static_cast<char>(payload.size() & 0xFF));
    unsigned sum = 0;
    for (uint8_t b : payload) {
        f.push_back(static_cast<char>(b));
        sum += b;
    }
    sum &= 0x7FFF;
    f.push_back(static_cast<char>(sum >> 8));
    f.push_back(static_cast<char>(sum & 0xFF));
    f += "\xB0\xB3";
    return f;
}

void GpsPassThrough::Begin() {
    active_ = true;
    binary_ = false;  // the receiver starts in NMEA every time
    offPending_ = false;
    window_.clear();
    text_.clear();
    leftover_.clear();
    state_ = State::Idle;
    payload_.clear();
    lastTick_.reset();
}

std::string GpsPassThrough::TakeLeftover() {
    std::string out;
    out.swap(leftover_);
    return out;
}

void GpsPassThrough::Feed(const uint8_t* data, size_t n, std::string& out) {
    for (size_t i = 0; i < n && active_; ++i) {
        TakeByte(data[i], out);
        if (!active_)
            leftover_.append(reinterpret_cast<const char*>(data + i + 1), n - i - 1);
    }
}

void GpsPassThrough::TakeByte(uint8_t b, std::string& out) {
    window_.push_back(static_cast<char>(b));
    if (window_.size() > kAccessOff.size())
        window_.erase(0, window_.size() - kAccessOff.size());
    if (window_ == kAccessOff) {
        offPending_ = true;
        state_ = State::Idle;
        payload_.clear();
        text_.clear();
        return;
    }
    if (offPending_) {
        if (b == '\n') {
            out += "OK\r\n";
            active_ = false;
            offPending_ = false;
        }
        return;
    }
    Parse(b, out);
}

void GpsPassThrough::Parse(uint8_t b, std::string& out) {
    switch (state_) {
        case State::Idle:
            if (b == 0xA0) {
                state_ = State::Start2;
            } else if (b == '\r' || b == '\n') {
                if (!text_.empty())
                    TakeLine(text_, out);
                text_.clear();
            } else if (text_.size() < kMaxTextLine) {
                text_.push_back(static_cast<char>(b));
            }
            return;
        case State::Start2:
            if (b == 0xA2) {
                state_ = State::Len1;
                text_.clear();
            } else {
                state_ = State::Idle;
                Parse(b, out);  // the A0 was text; this byte may start a frame itself
            }
            return;
        case State::Len1:
            length_ = static_cast<size_t>(b) << 8;
            state_ = State::Len2;
            return;
        case State::Len2:
            length_ |= b;
            if (length_ == 0 || length_ > kMaxPayload) {
                ++framingErrors_;
                state_ = State::Idle;
                return;
            }
            payload_.clear();
            state_ = State::Payload;
            return;
        case State::Payload:
            payload_.push_back(b);
            if (payload_.size() == length_)
                state_ = State::Check1;
            return;
        case State::Check1:
            check_ = static_cast<unsigned>(b) << 8;
            state_ = State::Check2;
            return;
        case State::Check2:
            check_ |= b;
            state_ = State::End1;
            return;
        case State::End1:
            state_ = b == 0xB0 ? State::End2 : State::Idle;
            if (b != 0xB0)
                ++framingErrors_;
            return;
        case State::End2: {
            state_ = State::Idle;
            if (b != 0xB3) {
                ++framingErrors_;
                return;
            }
            unsigned sum = 0;
            for (uint8_t p : payload_)
                sum += p;
            if ((sum & 0x7FFF) != check_) {
                ++checksumErrors_;
                return;
            }
            TakeFrame(payload_, out);
            return;
        }
    }
}

void GpsPassThrough::TakeLine(const std::string& line, std::string& out) {
    if (line.rfind("$PSRF100,", 0) != 0)
        return;
    std::string body;
    if (!NmeaChecksumHolds(line, body)) {
        ++badSentences_;
        return;
    }
    if (body == "PSRF100,0,9600,8,0,0" || body == "PSRF100,0,9600,8,1,0") {
        binary_ = true;
    } else if (body == "PSRF100,1,9600,8,1,0" || body == "PSRF100,1,9600,8,0,0") {
        binary_ = false;
    } else {
        ++badSentences_;  // another line rate would cut the link: not offered
        return;
    }
    out += "OK\r\n";
}

void GpsPassThrough::Ack(uint8_t id, bool ok, std::string& out) {
    out += Frame({static_cast<uint8_t>(ok ? 0x0B : 0x0C), id});
}

void GpsPassThrough::TakeFrame(const std::vector<uint8_t>& p, std::string& out) {
    if (!binary_) {
        ++ignoredFrames_;
        return;
    }
    const uint8_t id = p[0];
    switch (id) {
        case 0x90: {  // Poll Clock Status
            std::vector<uint8_t> r{0x07};
            Put(r, options_.week, 2);
            Put(r, options_.timeOfWeek, 4);
            r.push_back(options_.satellites);
            Put(r, options_.clockDrift, 4);
            Put(r, static_cast<uint32_t>(options_.clockBias), 4);
            Put(r, options_.timeOfWeek * 10u, 4);
            out += Frame(r);
            return;
        }
        case 0x92:  // Poll Almanac
            for (int s = 1; s <= 32; ++s) {
                if (!(options_.almanacSatellites >> (s - 1) & 1u))
                    continue;
                std::vector<uint8_t> r{0x0E, static_cast<uint8_t>(s)};
                const auto& a = almanac_[static_cast<size_t>(s - 1)];
                r.insert(r.end(), a.begin(), a.end());
                out += Frame(r);
            }
            return;
        case 0x93: {  // Poll Ephemeris
            const int only = p.size() > 1 ? p[1] : 0;
            for (int s = 1; s <= 32; ++s) {
                if (!(options_.ephemerisSatellites >> (s - 1) & 1u))
                    continue;
                if (only != 0 && only != s)
                    continue;
                std::vector<uint8_t> r{0x0F, static_cast<uint8_t>(s)};
                const auto& e = ephemeris_[static_cast<size_t>(s - 1)];
                r.insert(r.end(), e.begin(), e.end());
                out += Frame(r);
            }
            return;
        }
        case 0x82:  // Set Almanac: 32 x 28 bytes
            received_.push_back(p);
            if (p.size() == 1 + 32 * 28) {
                for (size_t s = 0; s < 32; ++s)
                    for (size_t i = 0; i < 28; ++i)
                        almanac_[s][i] = p[1 + s * 28 + i];
                options_.almanacSatellites = 0xFFFFFFFFu;
            }
            Ack(id, p.size() == 1 + 32 * 28, out);
            return;
        case 0x95: {  // Set Ephemeris: 90 bytes, the satellite in the first word
            received_.push_back(p);
            const int s = p.size() == 91 ? p[2] : 0;
            const bool ok = s >= 1 && s <= 32;
            if (ok) {
                for (size_t i = 0; i < 90; ++i)
                    ephemeris_[static_cast<size_t>(s - 1)][i] = p[1 + i];
                options_.ephemerisSatellites |= 1u << (s - 1);
            }
            Ack(id, ok, out);
            return;
        }
        case 0x80:  // Initialize Data Source: position, drift, time of week, week, channels, reset
            received_.push_back(p);
            if (p.size() == 25) {
                options_.clockDrift = Get(p, 13, 4);
                options_.timeOfWeek = Get(p, 17, 4);
                options_.week = static_cast<uint16_t>(Get(p, 21, 2));
            }
            Ack(id, p.size() == 25, out);
            return;
        case 0x81:  // Switch To NMEA
            received_.push_back(p);
            binary_ = false;
            return;
        default:
            Ack(id, false, out);
            return;
    }
}

void GpsPassThrough::Tick(std::chrono::steady_clock::time_point now, std::string& out) {
    if (!active_ || !options_.periodic)
        return;
    if (!lastTick_) {
        lastTick_ = now;
        return;
    }
    if (now - *lastTick_ < options_.period)
        return;
    lastTick_ = now;  // a late tick sends one message, never a burst
    const unsigned k = tickCount_++;
    if (!binary_) {
        static const char* const kSentences[] = {
            "GPGGA,120000.000,5545.1320,N,03736.9360,E,1,08,1.0,150.0,M,14.0,M,,0000",
            "GPGSA,A,3,02,05,07,09,13,20,25,29,,,,,1.8,1.0,1.5",
            "GPRMC,120000.000,A,5545.1320,N,03736.9360,E,0.00,0.00,170124,,,A",
            "GPVTG,0.00,T,,M,0.00,N,0.00,K,A"};
        out += NmeaSentence(kSentences[k % 4]);
        return;
    }
    if (k % 10 == 9) {
        // Measured Navigation Data at a fixed spot: position, velocity, mode, week, time,
        // and the twelve channels' satellites.
        std::vector<uint8_t> r{0x02};
        Put(r, 2846302u, 4);
        Put(r, 2200000u, 4);
        Put(r, 5249000u, 4);
        r.insert(r.end(), 6, uint8_t{0});  // standing still
        r.insert(r.end(), {0x04, 0x05, 0x00});
        Put(r, options_.week, 2);
        Put(r, options_.timeOfWeek, 4);
        r.push_back(8);
        for (uint8_t s : {2, 5, 7, 9, 13, 20, 25, 29, 0, 0, 0, 0})
            r.push_back(s);
        out += Frame(r);
    } else {
        out += Frame({0x09, 0x00, 0x09, 0x00, 0x02, 0x01, 0x40, 0x00, 0x64});
    }
}

}  // namespace t3sim
