// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/Hex.h"
#include "sim/Unit.h"

#include "sim/GpsPassThrough.h"
#include "sim/HistoryRing.h"

namespace t3sim {

namespace {

// Ten minutes, the ceiling on a replayed delay. A long pause in the log times a large speed still
// fits the int that Analyse casts it to.
constexpr int kMaxDelayMs = 600000;
// The tail of pass-through bytes that PassThroughByte keeps while it looks for a recorded request;
// a request longer than this cannot match.
constexpr size_t kMaxUnmatched = 8192;
// With the four address digits and '>' before it, a record's line in a read answer is 59
// characters long.
constexpr size_t kRecordDigits = 54;
// One more than the highest history address: Hex4 takes 0000 to FFDF and refuses FFE0 and above.
constexpr int kRecords = 65504;

// Changes the letters A to Z alone and asks no locale, so the Windows-1251 bytes of a log pass
// through as they are.
std::string LowerLatin(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool Has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The unit took the line: its answer ends in "OK" and holds no error.
bool Accepted(const std::string& answer) {
    // "OK" must be in capitals but may stand anywhere in the text, while "error" counts in any
    // case. An empty answer is not accepted.
    return Has(answer, "OK") && !Has(LowerLatin(answer), "error");
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // trimmed as blanks.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The value of an answer: after its first '>' up to the first "OK", blanks and line ends
// around it left out.
std::string ValueOf(const std::string& answer) {
    const size_t gt = answer.find('>');
    const std::string part = gt == std::string::npos ? answer : answer.substr(gt + 1);
    const size_t ok = part.find("OK");
    // "v>1.2\r\nOK\r\n" gives "1.2". An answer without "OK" gives an empty value, the same as one
    // with nothing before it.
    return ok == std::string::npos ? std::string() : Trim(part.substr(0, ok));
}

// Takes exactly four hex digits that make a valid history address: "00FF" gives 255, while "FF",
// "00FG" and "FFE0" give nothing.
std::optional<int> Hex4(const std::string& s) {
    if (s.size() != 4)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        const int d = HexValue(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v < kRecords ? std::optional<int>(v) : std::nullopt;
}

std::string Hex4Text(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Commands to the unit begin with a single '+', so it takes three of them to mark a line as the
// modem's.
bool IsModemLine(const std::string& line) {
    const std::string lower = LowerLatin(line);
    return lower.rfind("at", 0) == 0 || line.rfind("+++", 0) == 0;
}

// Reads big-endian: 07 08 gives 0x0708. There is no bounds check, so callers test the payload's
// size first, and `bytes` may be at most 4.
uint32_t Get(const std::vector<uint8_t>& p, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[at + static_cast<size_t>(i)];
    return v;
}

// The payloads of the whole, intact SiRF frames in a stretch of received bytes.
std::vector<std::vector<uint8_t>> Frames(const std::string& bytes) {
    std::vector<std::vector<uint8_t>> out;
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    size_t i = 0;
    // Eight bytes frame a payload: two to start, two of length, two of checksum and two to end.
    // After a mismatch the scan moves on by one byte only, so a real frame that begins inside a
    // false start is still found.
    while (i + 8 <= bytes.size()) {
        if (at(i) != 0xA0 || at(i + 1) != 0xA2) {
            ++i;
            continue;
        }
        const size_t length = static_cast<size_t>(at(i + 2)) << 8 | at(i + 3);
        // The index of the checksum. With i = 0 and length 2 the payload is bytes 4 and 5, the
        // checksum 6 and 7, the end mark 8 and 9, and the scan goes on at 10.
        const size_t end = i + 4 + length;
        // Refusing length 0 is what lets TakeReceiverFrame read the first byte of a payload
        // without a size test.
        if (length == 0 || end + 4 > bytes.size() || at(end + 2) != 0xB0 || at(end + 3) != 0xB3) {
            ++i;
            continue;
        }
        std::vector<uint8_t> payload(bytes.begin() + static_cast<long>(i + 4),
                                     bytes.begin() + static_cast<long>(end));
        unsigned sum = 0;
        for (uint8_t b : payload)
            sum += b;
        // The checksum is the sum of the payload bytes cut to 15 bits.
        if ((sum & 0x7FFFu) != (static_cast<unsigned>(at(end)) << 8 | at(end + 1))) {
            ++i;
            continue;
        }
        out.push_back(std::move(payload));
        i = end + 4;
    }
    return out;
}

// The caller must have checked that `p` holds at least from + N bytes.
template <size_t N>
std::array<uint8_t, N> DataAt(const std::vector<uint8_t>& p, size_t from) {
    std::array<uint8_t, N> data{};
    std::copy_n(p.begin() + static_cast<long>(from), N, data.begin());
    return data;
}

}  // namespace

Replay::Replay(Recording recording, ReplaySettings settings)
    : recording_(std::move(recording)), settings_(settings) {
    // Done here so that Modem, UnitLines and Configure can be used before there is a unit; the
    // parameter lines have to wait for Seed.
    Analyse();
}

Replay::~Replay() = default;

// Goes through the exchanges once, in order, so later ones replace what earlier ones said. Each
// goes one of three ways: to the receiver's table, to the modem's state, or to the unit's table
// and from there to TakeUnitLine.
void Replay::Analyse() {
    bool boot = false;  // the boot loader's lines say nothing of the running unit
    for (const RecordedExchange& x : recording_.exchanges) {
        Answer a;
        a.bytes = x.answer;
        // A frame's answer is logged when its collecting time is over, not as it came.
        if (!x.binary) {
            // Times that run backwards count as no delay.
            const double ms =
                static_cast<double>(std::max<int64_t>(0, x.answerUs - x.sentUs)) / 1000.0;
            // The limit is applied as a double, before the cast. 1500 ms at speed 0.5 becomes 750.
            a.delayMs = static_cast<int>(std::min<double>(kMaxDelayMs, ms * settings_.speed));
        }
        if (x.passThrough) {
            // PassThroughByte compares raw bytes, so a text line gets back the CR LF that the
            // recording leaves out.
            receiver_[x.binary ? x.request : x.request + "\r\n"].answers.push_back(a);
            if (!boot)
                TakeReceiverFrame(x);
            continue;
        }
        const std::string& r = x.request;
        // Modem lines are neither stored nor counted in unitLines_.
        if (IsModemLine(r)) {
            if (LowerLatin(r).rfind("atd", 0) == 0 && Has(x.answer, "CONNECT")) {
                modem_ = true;
                // Skips the three letters of the command: "ATD 123" gives "123".
                number_ = Trim(r.substr(3));
                boot = false;
            }
            continue;
        }
        // Stored before the boot loader test below, so a strict replay also answers the lines sent
        // to the boot loader.
        lines_[r].answers.push_back(a);
        ++unitLines_;
        if (r == "CABLE CONNECT" && Accepted(x.answer)) {
            modem_ = false;
            boot = false;
        }
        if (boot) {
            // The accepted +EE line ends the boot loader's part but is itself still skipped, so it
            // does not end up among the parameter lines.
            if (r.rfind("+EE", 0) == 0 && Accepted(x.answer))
                boot = false;
            continue;
        }
        if (r == "+BL" && Accepted(x.answer)) {
            boot = true;
            continue;
        }
        TakeUnitLine(x);
    }
}

void Replay::TakeUnitLine(const RecordedExchange& x) {
    const std::string& r = x.request;
    // Kept before the test for acceptance, because HandleLine may have to repeat a recorded error.
    // Silence does not replace an earlier answer.
    if (!x.answer.empty())
        lastAnswer_[r] = x.answer;
    if (r.size() < 2 || r[0] != '+' || !Accepted(x.answer))
        return;
    const std::string body = r.substr(1);
    const std::string value = ValueOf(x.answer);
    if (body == "v") {
        version_ = value;
    } else if (body == "typepan") {
        typepan_ = value;
    } else if (body == "imei") {
        imei_ = value;
    } else if (body == "point") {
        if (auto p = Hex4(value))
            point_ = *p;
    } else if (body == "nspoint") {
        // The bare read has to be tested before the prefix below, which would match it too and
        // find no address in it.
        if (auto p = Hex4(value))
            nspoint_ = *p;
    } else if (body.rfind("nspoint", 0) == 0) {
        // A write: the new pointer comes from the line sent, not from the answer. "+nspoint0123"
        // sets 0x0123.
        if (auto p = Hex4(body.substr(7)))
            nspoint_ = *p;
    } else if (body.rfind("read", 0) == 0 && body.size() == 12) {
        // The twelve characters are "read" and two addresses of four digits. Accepted has made
        // sure that "OK" is there, and as neither letter is a hex digit the cut cannot fall inside
        // a record.
        std::string lines = x.answer.substr(0, x.answer.find("OK"));
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t end = lines.find_first_of("\r\n", pos);
            if (end == std::string::npos)
                end = lines.size();
            const std::string line = Trim(lines.substr(pos, end - pos));
            pos = end + 1;
            // A blank line, such as the one between CR and LF, gives fewer than four characters
            // here and is skipped.
            const auto address = Hex4(line.substr(0, 4));
            if (!address || line.size() != 5 + kRecordDigits || line[4] != '>')
                continue;
            std::string record = line.substr(5);
            bool hex = true;
            for (char& c : record) {
                // Capitals throughout, so that Seed's comparison with a record of all F holds
                // whatever case the log used.
                hex = hex && HexValue(c) >= 0;
                if (c >= 'a' && c <= 'f')
                    c = static_cast<char>(c - 'a' + 'A');
            }
            if (hex)
                records_[*address] = record;
        }
    } else if (body == "erase") {
        // The pointers become 0 and not unset: Seed then loads an empty history instead of leaving
        // the unit's own.
        records_.clear();
        point_ = 0;
        nspoint_ = 0;
    } else {
        // Which part is the parameter's name is known once there is a unit to ask.
        paramLines_.emplace_back(body, value);
    }
}

void Replay::TakeReceiverFrame(const RecordedExchange& x) {
    if (!x.binary)
        return;
    const auto sent = Frames(x.request);
    if (sent.empty())
        return;
    const std::vector<uint8_t>& p = sent.front();
    const auto answers = Frames(x.answer);
    // The first payload byte is the message number. Only the first intact frame of a request is
    // looked at.
    switch (p[0]) {
        case 0x90:  // Poll Clock Status
            for (const auto& a : answers) {
                // The exact size keeps the reads below in range, the last of which ends at byte
                // 15. If several frames fit, the last one counts.
                if (a[0] != 0x07 || a.size() != 20)
                    continue;
                Clock c;
                c.week = static_cast<uint16_t>(Get(a, 1, 2));
                c.timeOfWeek = Get(a, 3, 4);
                c.satellites = a[7];
                c.drift = Get(a, 8, 4);
                c.bias = Get(a, 12, 4);
                clock_ = c;
            }
            break;
        case 0x92: {  // Poll Almanac
            uint32_t mask = 0;
            for (const auto& a : answers) {
                // The size is tested before a[1] is read. The range 1 to 32 keeps the shift below
                // valid: satellite 1 is bit 0, satellite 32 is bit 31.
                if (a[0] != 0x0E || a.size() != 30 || a[1] < 1 || a[1] > 32)
                    continue;
                almanac_[a[1]] = DataAt<28>(a, 2);
                mask |= 1u << (a[1] - 1);
            }
            // A poll that brought no almanac leaves the earlier mask. One that did replaces it,
            // while older data stay in almanac_.
            if (mask)
                almanacMask_ = mask;
            break;
        }
        case 0x93: {  // Poll Ephemeris
            uint32_t mask = 0;
            for (const auto& a : answers) {
                if (a[0] != 0x0F || a.size() != 92 || a[1] < 1 || a[1] > 32)
                    continue;
                ephemeris_[a[1]] = DataAt<90>(a, 2);
                mask |= 1u << (a[1] - 1);
            }
            // An answer of other frames only: the receiver had no ephemeris at all.
            if (mask || !answers.empty())
                ephemerisMask_ = mask;
            break;
        }
        case 0x82:  // Set Almanac: what the program loaded into the receiver
            // 897 bytes: the message number, then 28 for each satellite in order. Satellite 1
            // starts at byte 1, satellite 32 at byte 869.
            if (p.size() == 1 + 32 * 28) {
                for (int s = 1; s <= 32; ++s)
                    almanac_[s] = DataAt<28>(p, 1 + 28 * static_cast<size_t>(s - 1));
                almanacMask_ = 0xFFFFFFFFu;
            }
            break;
        case 0x95:  // Set Ephemeris
            // Here the satellite number is the second of the 90 data bytes, so the copy starts at
            // byte 1, unlike the poll's answer, where it starts after the number.
            if (p.size() == 91 && p[2] >= 1 && p[2] <= 32) {
                ephemeris_[p[2]] = DataAt<90>(p, 1);
                // Adds one satellite to those already known, where a poll replaces the whole mask.
                // Satellite 5 adds 0x10.
                ephemerisMask_ = ephemerisMask_.value_or(0) | 1u << (p[2] - 1);
            }
            break;
        case 0x80:  // Initialize Data Source
            if (p.size() == 25) {
                // Starts from the clock known so far, because the satellites and bias are not
                // taken from this message and must not be lost.
                Clock c = clock_.value_or(Clock{});
                c.drift = Get(p, 13, 4);
                c.timeOfWeek = Get(p, 17, 4);
                c.week = static_cast<uint16_t>(Get(p, 21, 2));
                clock_ = c;
            }
            break;
        default:
            break;
    }
}

// What the recording did not give is left as the caller set it; the cable flag is set in either
// case.
void Replay::Configure(UnitConfig& config) const {
    config.cable = !modem_;
    if (!version_.empty())
        config.version = version_;
    if (!typepan_.empty())
        config.typepan = typepan_;
    if (!imei_.empty())
        config.imei = imei_;
}

namespace {

// The store's name that begins `body` (the longest, so "ing3" and not "ing"), or empty.
std::string StoreKey(const Unit& unit, const std::string& body) {
    // Takes the whole line after '+', so it serves reads and writes alike: what follows the
    // returned key is the value written.
    std::string best;
    for (const auto& [key, value] : unit.Params())
        if (body.rfind(key, 0) == 0 && key.size() > best.size())
            best = key;
    return best;
}

}  // namespace

// Needs the finished unit, since only its store can tell where a parameter's name ends. It also
// fills kept_ and refused_, which HandleLine, Covered and Summary use afterwards.
bool Replay::Seed(Unit& unit, [[maybe_unused]] std::string& error) {
    for (const auto& [body, value] : paramLines_) {
        if (body == "mflag") {
            // Stored as 0000 under the capital name, whatever value the recording gave.
            kept_["MFLAG"] = "0000";
            continue;
        }
        const std::string key = StoreKey(unit, body);
        if (key.empty())
            continue;
        // With a store key "ing3", the read "+ing3" keeps the answer's value, and the write
        // "+ing35" keeps "5". Lines come in recorded order, so the last one wins.
        kept_[key] = body.size() == key.size() ? value : body.substr(key.size());
    }
    // Values the store refuses are erased, so afterwards a key in kept_ means that the unit really
    // holds the recorded value. HandleLine relies on this.
    for (auto it = kept_.begin(); it != kept_.end();) {
        std::string why;
        if (unit.SetParam(it->first, it->second, &why)) {
            ++it;
        } else {
            // Answered as the recording answered it instead.
            refused_.push_back(why);
            it = kept_.erase(it);
        }
    }
    if (unit.History() && (point_ || nspoint_ || !records_.empty())) {
        const int point = point_.value_or(0);
        // Without a recorded nspoint the write pointer stands in for it, which is why Covered
        // accepts either.
        std::string text = "T3SIM-HISTORY 1\npoint " + Hex4Text(point) + "\nnspoint " +
                           Hex4Text(nspoint_.value_or(point)) + "\n";
        // Records of all F are left out of the text but stay in records_, so Covered still counts
        // their addresses as recorded.
        for (const auto& [address, record] : records_)
            if (record != std::string(kRecordDigits, 'F'))
                text += Hex4Text(address) + " " + record + "\n";
        if (!unit.History()->Load(text)) {
            error = "the history records of the recording do not go into the ring";
            return false;
        }
    }
    if (GpsPassThrough* gps = unit.Gps()) {
        GpsOptions& o = gps->Options();
        // The recorded answers hold the receiver's own traffic already.
        if (settings_.strict)
            o.periodic = false;
        if (clock_) {
            o.week = clock_->week;
            o.timeOfWeek = clock_->timeOfWeek;
            o.satellites = clock_->satellites;
            o.clockDrift = clock_->drift;
            // Read as raw 32 bits and made signed only here: 0xFFFFFFFF becomes -1.
            o.clockBias = static_cast<int32_t>(clock_->bias);
        }
        for (const auto& [s, data] : almanac_)
            gps->SetAlmanac(s, data);
        for (const auto& [s, data] : ephemeris_)
            gps->SetEphemeris(s, data);
        if (almanacMask_)
            o.almanacSatellites = *almanacMask_;
        if (ephemerisMask_)
            o.ephemerisSatellites = *ephemerisMask_;
    }
    return true;
}

std::optional<Replay::Answer> Replay::Next(std::map<std::string, Sequence>& table,
                                           const std::string& key) {
    auto it = table.find(key);
    if (it == table.end() || it->second.answers.empty())
        return std::nullopt;
    Sequence& seq = it->second;
    // `used` may run past the end; the minimum then holds it at the last answer. Answers A and B
    // come out as A, B, B, B.
    const Answer a = seq.answers[std::min(seq.used, seq.answers.size() - 1)];
    ++seq.used;
    return a;
}

std::optional<UnitAnswer> Replay::StrictLine(Unit& unit, const std::string& line,
                                             std::string& note) {
    const auto recorded = Next(lines_, line);
    if (!recorded) {
        note = "not in the recording, no answer: " + line;
        return std::nullopt;
    }
    // The unit's state (cable session, pass-through, boot loader) follows what it took.
    if (Accepted(recorded->bytes))
        unit.HandleLine(line);
    // A line recorded without an answer stays silent and sets no note, unlike a line that was not
    // recorded.
    if (recorded->bytes.empty())
        return std::nullopt;
    return UnitAnswer{recorded->bytes, recorded->delayMs, false};
}

bool Replay::Covered(const Unit& unit, const std::string& line) const {
    if (line.empty() || line[0] != '+')
        return lastAnswer_.count(line) != 0;
    const std::string body = line.substr(1);
    if (body == "v")
        return !version_.empty();
    if (body == "typepan")
        return !typepan_.empty();
    if (body == "imei")
        return !imei_.empty();
    if (body == "point")
        return point_.has_value();
    if (body == "nspoint")
        return nspoint_.has_value() || point_.has_value();
    if (body.rfind("read", 0) == 0 && body.size() == 12) {
        const auto first = Hex4(body.substr(4, 4)), last = Hex4(body.substr(8, 4));
        if (!first || !last)
            return false;
        // A single address that was not recorded makes the whole range uncovered.
        for (int a = *first; a <= *last; ++a)
            if (!records_.count(a))
                return false;
        return true;
    }
    const std::string key = StoreKey(unit, body);
    // A bare read also counts as covered once the program has written the key during the replay,
    // as the answer is then its own value.
    if (!key.empty() && key == body)
        return kept_.count(key) || written_.count(key) || lastAnswer_.count(line);
    return lastAnswer_.count(line) != 0;
}

std::optional<UnitAnswer> Replay::HandleLine(Unit& unit, const std::string& line,
                                             std::string& note) {
    note.clear();
    if (settings_.strict)
        return StrictLine(unit, line, note);
    // The unit takes the line first in any case, so its state moves on even when the recorded
    // answer is returned below.
    auto own = unit.HandleLine(line);
    if (!own)
        return own;
    const bool body = line.size() > 1 && line[0] == '+';
    const std::string key = body ? StoreKey(unit, line.substr(1)) : std::string();
    // The 1 is for the '+': nothing follows the key, so the line is a read.
    const bool read = !key.empty() && key.size() + 1 == line.size();
    if (!key.empty() && !read && Accepted(own->text))
        written_.insert(key);
    // The recording's answer where the stand-in has none of its own: a command it does not
    // know, or a value its store could not take.
    const auto recorded = lastAnswer_.find(line);
    // A value refused in Seed is missing from kept_, so reading it gives the recorded answer,
    // until an accepted write puts the key into written_ and the unit's own value counts.
    if (recorded != lastAnswer_.end() &&
        (own->text == "ERROR\r\n" || (read && !kept_.count(key) && !written_.count(key))))
        return UnitAnswer{recorded->second, 0, own->changed};
    if (!Covered(unit, line))
        note = "not in the recording, the stand-in's answer: " + line;
    return own;
}

void Replay::PassThroughByte(uint8_t b, std::string& answer, int& delayMs) {
    if (!settings_.strict)
        return;
    // Cleared at each byte, so the receiver's own reply never gets out; a recorded answer appears
    // with the last byte of its request.
    answer.clear();
    received_ += static_cast<char>(b);
    if (received_.size() > kMaxUnmatched)
        received_.erase(0, received_.size() - kMaxUnmatched);
    // Compares each recorded request with the end of what has arrived, so stray bytes before it do
    // no harm. If two fit, the first in the map's order is taken.
    for (auto& [sent, sequence] : receiver_) {
        if (received_.size() < sent.size() ||
            received_.compare(received_.size() - sent.size(), sent.size(), sent) != 0)
            continue;
        // Starts afresh, so the bytes of one request cannot count towards the next.
        received_.clear();
        if (auto a = Next(receiver_, sent)) {
            answer = a->bytes;
            delayMs = a->delayMs;
        }
        return;
    }
}

// The parameter count and the refused values are filled in by Seed, so call this after it.
std::vector<std::string> Replay::Summary() const {
    std::vector<std::string> out;
    // The underscore is needed because `or` is an operator word in C++.
    const auto or_ = [](const std::string& v) { return v.empty() ? "the stand-in's" : v; };
    out.push_back(std::string(recording_.kind == Recording::Kind::Transcript
                                  ? "a t3sim transcript"
                                  : "a session log saved by the program") +
                  ", " + std::to_string(recording_.exchanges.size()) + " exchanges, " +
                  (modem_ ? "through a GSM modem (ATD " + number_ + ")" : "on the cable") +
                  (settings_.strict ? ", strict" : ""));
    out.push_back("version " + or_(version_) + ", typepan " + or_(typepan_) + ", IMEI " +
                  or_(imei_));
    out.push_back(std::to_string(kept_.size()) + " parameters from the recording");
    for (const auto& why : refused_)
        out.push_back("answered as recorded, the store does not take " + why);
    out.push_back(
        "history: " + (point_ ? "write pointer " + Hex4Text(*point_) : std::string("no pointer")) +
        ", " + std::to_string(records_.size()) + " records");
    out.push_back(std::string("GPS receiver: clock ") + (clock_ ? "recorded" : "the stand-in's") +
                  ", almanac of " + std::to_string(almanac_.size()) + " and ephemeris of " +
                  std::to_string(ephemeris_.size()) + " satellites recorded");
    return out;
}

std::unique_ptr<Replay> LoadReplay(const std::string& path, ReplaySettings settings,
                                   RecordingError& error) {
    Recording recording;
    if (!ReadRecording(path, recording, error))
        return nullptr;
    auto replay = std::make_unique<Replay>(std::move(recording), settings);
    // A file can read well and still hold nothing but modem or pass-through traffic, from which no
    // unit can be built.
    if (replay->UnitLines() == 0) {
        error = RecordingError{RecordingError::Kind::NoExchange, 0, "",
                               "no exchange with the unit in it"};
        return nullptr;
    }
    return replay;
}

}  // namespace t3sim
