// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Unit.h"

#include <cstring>
#include <vector>

#include "sim/BootLoader.h"
#include "sim/GpsPassThrough.h"
#include "sim/HistoryRing.h"

namespace t3sim {

namespace {

// Plays the unit: it looks up each command line in a table, checks and stores values as text in
// params_, and builds the answer. HandleLine deals with the cable and GPS switches first, then
// with the boot loader while that is active, and passes the rest to Dispatch, which asks the
// history ring before the table. Newer compares the version text with a build number to decide
// which commands and values are known. SaveState and LoadState turn settings, flashed version and
// history into text and back, and LineReset ends whatever belonged to one connection.
const char kOk[] = "OK\r\n";
const char kError[] = "ERROR\r\n";
const char kDefaultImei[] = "356938035643809";
constexpr size_t kTextMax = 64;

// Decides how a command is checked and answered. Version, TypePan, Imei, ClearFlags and PollGps
// have no stored value: the constructor skips them, and Dispatch answers them itself. A new kind
// that can be written needs a case in CheckValue, whose default refuses it.
enum class Kind {
    Version,      // "v"
    TypePan,      // "typepan"
    Imei,         // "imei"
    Hex,          // exactly `a` upper-case hexadecimal digits
    Dec,          // `a` to `b` decimal digits, at most `max`
    YesNo,        // "00" or "FF"
    Text,         // any text up to kTextMax bytes
    Codes,        // one of the blank-separated `codes`
    FlagAct,      // flag byte and operating mode
    RaisedFlags,  // "MFLAG"
    ClearFlags,   // "mflag"
    PollGps,      // "PGPS"
};

// What a, b and max mean depends on kind. For "object" they are 4 to 9 digits and at most
// 999999999; for "latit" a = 4 is the exact number of digits. With shell 600, a gate of 42 admits
// builds from 43 on.
struct Entry {
    const char* name;
    Kind kind;
    int a = 0;
    int b = 0;
    long max = 0;
    int gate = -1;    // known only to builds newer than this
    int indexes = 0;  // a digit 0..indexes-1 follows the name
    const char* codes = "";
    const char* initial = "";
};

// The unit's command set, apart from the history commands of the ring.
const Entry kCatalogue[] = {
    {"v", Kind::Version},
    {"typepan", Kind::TypePan, 0, 0, 0, 62},
    {"imei", Kind::Imei, 0, 0, 0, 80},
    {"object", Kind::Dec, 4, 9, 999999999, -1, 0, "", "0001"},
    {"latit", Kind::Hex, 4, 0, 0, -1, 0, "", "00E6"},
    {"longit", Kind::Hex, 4, 0, 0, -1, 0, "", "0064"},
    {"timefix", Kind::Hex, 2, 0, 0, -1, 0, "", "05"},
    {"turn", Kind::YesNo, 0, 0, 0, -1, 0, "", "00"},
    {"fixtrid", Kind::YesNo, 0, 0, 0, 42, 0, "", "FF"},
    {"gprsena", Kind::YesNo, 0, 0, 0, -1, 0, "", "FF"},
    {"gphone", Kind::Text, 0, 0, 0, -1, 0, "", "*99***1#"},
    {"GAPN", Kind::Text, 0, 0, 0, -1, 0, "", "internet"},
    {"gprsname", Kind::Text, 0, 0, 0, -1, 0, "", "gdata"},
    {"gprspswd", Kind::Text, 0, 0, 0, -1, 0, "", ""},
    {"IPadr", Kind::Text, 0, 0, 0, -1, 0, "", "192.0.2.10"},
    {"IPport", Kind::Dec, 1, 5, 65535, -1, 0, "", "5000"},
    {"servpswd", Kind::Text, 0, 0, 0, -1, 0, "", ""},
    {"timegpres", Kind::Hex, 2, 0, 0, -1, 0, "", "0A"},
    {"enaing", Kind::YesNo, 0, 0, 0, -1, 0, "", "FF"},
    {"ing", Kind::Text, 0, 0, 0, -1, 10, "", ""},
    {"disp", Kind::Hex, 2, 0, 0, -1, 0, "", "FF"},
    {"zact", Kind::Hex, 2, 0, 0, -1, 0, "", "00"},
    {"flagact", Kind::FlagAct, 4, 0, 0, -1, 0, "", "0000"},
    {"alphon", Kind::Text, 0, 0, 0, -1, 2, "", ""},
    {"allogic", Kind::Hex, 2, 0, 0, -1, 0, "", "3F"},
    {"presstime", Kind::Hex, 2, 0, 0, 37, 0, "", "04"},
    {"periodgsm", Kind::Hex, 4, 0, 0, 57, 0, "", "003C"},
    {"periodgps", Kind::Hex, 4, 0, 0, 57, 0, "", "000A"},
    {"activetime", Kind::Codes, 0, 0, 0, 57, 0, "FFFF 012C 0258 0384", "FFFF"},
    {"activegsm", Kind::Hex, 4, 0, 0, 57, 0, "", "0258"},
    {"gprssms", Kind::YesNo, 0, 0, 0, -1, 0, "", "FF"},
    {"dontsleep", Kind::Codes, 0, 0, 0, 57, 0, "00 0F FF F0", "00"},
    {"MFLAG", Kind::RaisedFlags, 4, 0, 0, -1, 0, "", "0005"},
    {"mflag", Kind::ClearFlags},
    {"PGPS", Kind::PollGps},
};

// An empty string passes, here and in DecDigits, so callers check the length as well.
bool UpperHex(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

bool DecDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Both characters must have passed UpperHex. "3F" gives 3 * 16 + 15 = 63.
int HexByte(const std::string& s, size_t at) {
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    return v(s[at]) * 16 + v(s[at + 1]);
}

// The longest name that body starts with wins, so the order of the table does not matter. What
// follows the name is left to the caller: "latit00E6" finds "latit".
const Entry* Find(const std::string& body) {
    const Entry* best = nullptr;
    for (const auto& e : kCatalogue) {
        const size_t n = std::strlen(e.name);
        if (body.compare(0, n, e.name) == 0 && (!best || n > std::strlen(best->name)))
            best = &e;
    }
    return best;
}

// The catalogue entry a store key belongs to ("ing3" to "ing"), or null.
const Entry* EntryOfKey(const std::string& key) {
    const Entry* e = Find(key);
    if (!e)
        return nullptr;
    const size_t n = std::strlen(e->name);
    // Unlike a command line, a key may have nothing after its index. "alphon1" is accepted;
    // "alphon", "alphon2" (indexes is 2) and "latit5" are not.
    if (e->indexes == 0)
        return key.size() == n ? e : nullptr;
    const bool indexed = key.size() == n + 1 && key.back() >= '0' && key.back() < '0' + e->indexes;
    return indexed ? e : nullptr;
}

// The backslash is escaped too, so that Unescape can tell it from its own marks. A line feed
// becomes \x0A, which keeps a value on one line of the state file.
std::string Escape(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A mark takes four characters, so i + 3 must still lie inside s. Anything but two
        // upper-case digits after the x is an error, and out then holds only the part before it.
        if (i + 3 >= s.size() || s[i + 1] != 'x' || !UpperHex(s.substr(i + 2, 2)))
            return false;
        out += static_cast<char>(HexByte(s, i + 2));
        i += 3;
    }
    return true;
}

// Why `value` is not a valid write of `cmd`, or empty when it is. `newer26` and `newer57`
// are the firmware gates that widen "flagact".
std::string CheckValue(const Entry& cmd, const std::string& value, bool newer26, bool newer57) {
    switch (cmd.kind) {
        case Kind::Hex:
        case Kind::RaisedFlags:
            if (value.size() != static_cast<size_t>(cmd.a) || !UpperHex(value))
                return "expected " + std::to_string(cmd.a) + " upper-case hexadecimal digits";
            return "";
        case Kind::Dec:
            // The length is tested first, so stol sees at most cmd.b digits and cannot overflow.
            // "65536" has a length allowed for "IPport" but fails on max.
            if (value.size() < static_cast<size_t>(cmd.a) ||
                value.size() > static_cast<size_t>(cmd.b) || !DecDigits(value) ||
                std::stol(value) > cmd.max)
                return "expected " + std::to_string(cmd.a) + " to " + std::to_string(cmd.b) +
                       " decimal digits, at most " + std::to_string(cmd.max);
            return "";
        case Kind::YesNo:
            if (value != "00" && value != "FF")
                return "expected 00 or FF";
            return "";
        case Kind::Text:
            // Empty text is valid here, although Dispatch takes a command without a value as a
            // read; it can be set through SetParam or LoadState.
            if (value.size() > kTextMax)
                return "longer than " + std::to_string(kTextMax) + " bytes";
            return "";
        case Kind::Codes: {
            // The blanks around list and value make only a whole code match: without them "2C"
            // would be found in "012C". A value with a blank inside is refused, or "00 0F" would
            // match two codes at once.
            const std::string codes = std::string(" ") + cmd.codes + " ";
            if (value.empty() || value.find(' ') != std::string::npos ||
                codes.find(" " + value + " ") == std::string::npos)
                return std::string("expected one of ") + cmd.codes;
            return "";
        }
        case Kind::FlagAct: {
            if (value.size() != 4 || !UpperHex(value))
                return "expected 4 upper-case hexadecimal digits";
            // The battery flag and modes 3 and 4 came after build 26, mode 5 after build 57.
            const int flags = HexByte(value, 0), mode = HexByte(value, 2);
            const int allowedFlags = 0x03 | (newer26 ? 0x40 : 0);
            // Modes are stored from 0 but named from 1, hence the + 1 in the message. Between the
            // two gates "4303" passes, as flags 0x43 and mode 3 are both allowed, while "0304" is
            // beyond mode 4.
            const int maxMode = newer57 ? 4 : newer26 ? 3 : 1;
            if (flags & ~allowedFlags)
                return "flag bits this build does not know";
            if (mode > maxMode)
                return "operating mode beyond " + std::to_string(maxMode + 1);
            return "";
        }
        default:
            return "not a setting";
    }
}

}  // namespace

Unit::Unit(const UnitConfig& config) : config_(config) {
    for (const auto& e : kCatalogue) {
        if (e.kind == Kind::Version || e.kind == Kind::TypePan || e.kind == Kind::Imei ||
            e.kind == Kind::ClearFlags || e.kind == Kind::PollGps)
            continue;
        // An indexed command gets a key for each digit: "ing" becomes "ing0" to "ing9". SetParam,
        // ForceParam and LoadState accept only keys created here.
        if (e.indexes > 0) {
            for (int i = 0; i < e.indexes; ++i)
                params_[e.name + std::to_string(i)] = e.initial;
        } else {
            params_[e.name] = e.initial;
        }
    }
    history_ = std::make_unique<HistoryRing>(config_.seed);
    if (config_.history > 0 || config_.wrapped)
        history_->Fill(config_.history, config_.wrapped, config_.seed);
    gps_ = std::make_unique<GpsPassThrough>(config_.seed);
    boot_ = std::make_unique<BootLoader>(config_.flashedVersion);
    boot_->SetEraseDelayMs(config_.eraseDelayMs);
}

Unit::~Unit() = default;

std::string Unit::Read(const std::string& name, const std::string& value) const {
    // For "turn" and "00", OneLine gives "turn>00 OK" on one line. The other forms put OK on a
    // line of its own, after ">00" for Unnamed, "00" for Bare and "turn>00" for Lines.
    switch (config_.replyForm) {
        case ReplyForm::OneLine:
            return name + ">" + value + " " + kOk;
        case ReplyForm::Unnamed:
            return ">" + value + "\r\n" + kOk;
        case ReplyForm::Bare:
            return value + "\r\n" + kOk;
        case ReplyForm::Lines:
            break;
    }
    return name + ">" + value + "\r\n" + kOk;
}

// The boot loader's flashed version comes first, then flashed_, then the configured one, so that
// Newer follows a change of firmware at once.
std::string Unit::VersionText() const {
    if (boot_) {
        if (auto v = boot_->FlashedVersion())
            return *v;
    }
    if (flashed_)
        return *flashed_;
    return config_.version;
}

bool Unit::Newer(int build) const {
    // The firmware gate: shell above 600, or shell 600 and a build above `build`. A version
    // text that does not read as numbers leaves every command on.
    const std::string v = VersionText();
    // The shell is the three characters after the first dot, the build the last three of the text.
    // "1.600.080" gives 600 and 80, so Newer(69) is true and Newer(80) false.
    const auto dot = v.find('.');
    if (dot == std::string::npos || dot + 4 > v.size() || v.size() < 3)
        return true;
    const std::string shell = v.substr(dot + 1, 3), last = v.substr(v.size() - 3);
    if (!DecDigits(shell) || !DecDigits(last))
        return true;
    const int s = std::stoi(shell), b = std::stoi(last);
    return s > 600 || (s == 600 && b > build);
}

bool Unit::PassThrough() const {
    return gps_ && gps_->Active();
}

void Unit::FeedPassThrough(const uint8_t* data, size_t n, std::string& out) {
    if (gps_)
        gps_->Feed(data, n, out);
}

void Unit::Tick(std::chrono::steady_clock::time_point now, std::string& out) {
    if (gps_ && gps_->Active())
        gps_->Tick(now, out);
}

bool Unit::BootActive() const {
    return boot_ && boot_->Active();
}

// A new connection has to start in command mode, so the pass-through and the boot loader are both
// left, and a cable must send CABLE CONNECT again.
void Unit::LineReset() {
    cableSession_ = false;
    if (gps_ && gps_->Active()) {
        static const char off[] = "GPSACCESS_OFF\r\n";
        std::string discarded;
        // Ends the pass-through with the same line that a program would send. The answer is
        // discarded, because nobody is there to get it. The - 1 leaves out the string's closing
        // null.
        gps_->Feed(reinterpret_cast<const uint8_t*>(off), sizeof off - 1, discarded);
    }
    if (boot_)
        boot_->Leave();
}

std::optional<std::string> Unit::Param(const std::string& name) const {
    // The version is worked out and has no key in params_. Other commands without a stored value,
    // such as "imei", give nullopt.
    if (name == "v")
        return VersionText();
    auto it = params_.find(name);
    if (it == params_.end())
        return std::nullopt;
    return it->second;
}

// Checks the value as a write over the line does, but passes over the command's gate and the
// frozen list. error may be null.
bool Unit::SetParam(const std::string& name, const std::string& value, std::string* error) {
    const Entry* e = EntryOfKey(name);
    if (!e || !params_.count(name)) {
        if (error)
            *error = "'" + name + "' is not a parameter of the unit";
        return false;
    }
    const std::string why = CheckValue(*e, value, Newer(26), Newer(57));
    if (!why.empty()) {
        if (error)
            *error = name + "=" + value + ": " + why;
        return false;
    }
    params_[name] = value;
    return true;
}

bool Unit::WriteHistoryRecord() {
    if (history_) {
        history_->WriteNext();
        return true;
    }
    return false;
}

// Stores the value without CheckValue, for a key that already exists, so values that SetParam
// refuses can be put in.
bool Unit::ForceParam(const std::string& name, const std::string& value) {
    if (!params_.count(name))
        return false;
    params_[name] = value;
    return true;
}

std::optional<UnitAnswer> Unit::HandleLine(const std::string& line) {
    // The cable commands come unframed; so do the GPS pass-through switches.
    if (line == "CABLE CONNECT") {
        // Accepted whether or not the unit is set up for a cable, and before the session test
        // below, which would otherwise keep a session from ever starting.
        cableSession_ = true;
        return UnitAnswer{Read("CABLE", "ON")};
    }
    // nullopt means silence, unlike an ERROR answer: a cable gets nothing until it has sent CABLE
    // CONNECT.
    if (config_.cable && !cableSession_)
        return std::nullopt;
    if (line == "CABLE DISCONNECT") {
        // The answer avoids the word DISCONNECT: the program takes it for a lost line.
        cableSession_ = false;
        return UnitAnswer{Read("CABLE", "OFF")};
    }
    if (line == "GPSACCESS_ON") {
        if (gps_) {
            gps_->Begin();
            return UnitAnswer{kOk};
        }
        return UnitAnswer{kError};
    }
    if (line == "GPSACCESS_OFF")
        return UnitAnswer{kOk};  // no pass-through on: nothing to end
    if (line.empty() || line[0] != '+')
        return UnitAnswer{kError};
    const std::string body = line.substr(1);
    if (boot_) {
        if (boot_->Active()) {
            // The version is compared before and after, so that the answer's last member is true
            // only when the boot command changed it.
            const auto before = boot_->FlashedVersion();
            const BootReply reply = boot_->Handle(body);
            return UnitAnswer{reply.text, reply.delayMs, boot_->FlashedVersion() != before};
        }
        // Reached only while the boot loader is not active; from the next line on, commands
        // starting with '+' go to it and not to Dispatch.
        if (body == "BL") {
            boot_->Enter();
            return UnitAnswer{kOk};
        }
    }
    return Dispatch(body);
}

// Takes the line without its '+'. The last member of an answer is set where the command has
// changed stored data, so a read, a refusal and a frozen parameter leave it false.
std::optional<UnitAnswer> Unit::Dispatch(const std::string& body) {
    if (history_) {
        if (auto answer = history_->Handle(body)) {
            // "nspoint" has 7 letters, so a bare one is a read and anything longer a write. A
            // write that the ring answers with ERROR is not reported as a change.
            const bool writes =
                body == "erase" || (body.rfind("nspoint", 0) == 0 && body.size() > 7);
            return UnitAnswer{*answer, 0, writes && answer->find("ERROR") == std::string::npos};
        }
    }
    const Entry* e = Find(body);
    // A command that is too new for this build gets the same answer as an unknown one.
    if (!e || (e->gate >= 0 && !Newer(e->gate)))
        return UnitAnswer{kError};
    std::string key = e->name;
    std::string value = body.substr(key.size());
    if (e->indexes > 0) {
        // The first character after the name is the index and the rest is the value: "ing3123"
        // writes "123" to "ing3", and "ing3" reads it.
        if (value.empty() || value[0] < '0' || value[0] >= '0' + e->indexes)
            return UnitAnswer{kError};
        key += value[0];
        value.erase(0, 1);
    }
    switch (e->kind) {
        case Kind::Version:
            if (!value.empty())
                return UnitAnswer{kError};
            return UnitAnswer{Read("v", VersionText())};
        case Kind::TypePan: {
            if (!value.empty())
                return UnitAnswer{kError};
            std::string t = config_.typepan;
            // Without a configured type the version decides: with shell 600, builds up to 69 give
            // "38", 70 to 80 "0138" and later ones "01003F".
            if (t.empty())
                t = !Newer(69) ? "38" : !Newer(80) ? "0138" : "01003F";
            return UnitAnswer{Read("typepan", t)};
        }
        case Kind::Imei:
            if (!value.empty())
                return UnitAnswer{kError};
            return UnitAnswer{Read("imei", config_.imei.empty() ? kDefaultImei : config_.imei)};
        // A value after the name is refused, so over the line the flags can only be read here and
        // cleared by "mflag".
        case Kind::RaisedFlags:
            if (!value.empty())
                return UnitAnswer{kError};
            return UnitAnswer{Read("MFLAG", params_["MFLAG"])};
        case Kind::ClearFlags:
            if (!value.empty())
                return UnitAnswer{kError};
            params_["MFLAG"] = "0000";
            return UnitAnswer{kOk, 0, true};
        case Kind::PollGps: {
            // Only mode 5 polls the position this way.
            if (!value.empty() || params_["flagact"].substr(2) != "04")
                return UnitAnswer{kError};
            // Counts only the polls that were answered; the position itself is fixed text.
            ++pgpsCount_;
            return UnitAnswer{Read("PGPS", "A,5545.1234,N,03737.0000,E")};
        }
        default:
            break;
    }
    // A name alone is a read, so a text parameter cannot be emptied over the line.
    if (value.empty())
        return UnitAnswer{Read(key, params_[key])};
    // The reason is dropped here, as the line gets only ERROR; SetParam and LoadState report it.
    if (!CheckValue(*e, value, Newer(26), Newer(57)).empty())
        return UnitAnswer{kError};
    // A frozen parameter answers as if written and keeps what it had.
    if (config_.frozen.count(key))
        return UnitAnswer{kOk};
    params_[key] = value;
    return UnitAnswer{kOk, 0, true};
}

std::string Unit::SaveState() const {
    std::string out = "t3sim-state 1\n";
    for (const auto& [name, value] : params_)
        out += "param " + name + "=" + Escape(value) + "\n";
    const std::string v = VersionText();
    // Written only when it differs from the configured version, so a unit that was not flashed
    // follows its configuration when the state is loaded.
    if (v != config_.version)
        out += "flashed " + Escape(v) + "\n";
    if (history_) {
        const std::string ring = history_->Save();
        // The length goes first, so that LoadState can take the ring as one block whatever lines
        // it holds.
        out += "history " + std::to_string(ring.size()) + "\n";
        out += ring;
    }
    return out;
}

// Works on copies and changes the settings only at the end, so a file with a bad line leaves the
// unit as it was. Parameters that the file does not name keep their present values.
bool Unit::LoadState(const std::string& text, std::string& error) {
    size_t pos = 0;
    auto nextLine = [&](std::string& line) {
        if (pos >= text.size())
            return false;
        const auto nl = text.find('\n', pos);
        line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // A last line without a line feed still counts; pos then stands at the end and the next
        // call returns false.
        pos = nl == std::string::npos ? text.size() : nl + 1;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != "t3sim-state 1") {
        error = "not a t3sim state file";
        return false;
    }
    std::map<std::string, std::string> params = params_;
    std::optional<std::string> flashed;
    std::optional<std::string> ring;
    while (nextLine(line)) {
        if (line.empty())
            continue;
        std::string value;
        if (line.rfind("param ", 0) == 0) {
            // The first '=' ends the name, and later ones belong to the value. In "param turn=00"
            // it is at 10, so the name is the 10 - 6 = 4 characters from 6 on.
            const auto eq = line.find('=');
            if (eq == std::string::npos || !Unescape(line.substr(eq + 1), value)) {
                error = "bad line: " + line;
                return false;
            }
            const std::string name = line.substr(6, eq - 6);
            const Entry* e = EntryOfKey(name);
            if (!e || !params.count(name)) {
                error = "unknown parameter: " + name;
                return false;
            }
            // The form of the value, not this build's gates: the file may come from newer
            // firmware.
            const std::string why = CheckValue(*e, value, true, true);
            if (!why.empty()) {
                error = "param " + name + ": " + why;
                return false;
            }
            params[name] = value;
        } else if (line.rfind("flashed ", 0) == 0) {
            if (!Unescape(line.substr(8), value)) {
                error = "bad line: " + line;
                return false;
            }
            flashed = value;
        } else if (line.rfind("history ", 0) == 0) {
            const std::string count = line.substr(8);
            // Ten digits at most keep stoull from overflowing, and a length beyond the rest of the
            // text marks a file that was cut short. pos already stands behind this line's end.
            if (count.empty() || count.size() > 10 || !DecDigits(count) ||
                std::stoull(count) > text.size() - pos) {
                error = "bad history length";
                return false;
            }
            const size_t n = std::stoull(count);
            ring = text.substr(pos, n);
            // Steps over the block, so that its contents are not read as lines of the state file.
            pos += n;
        } else {
            error = "bad line: " + line;
            return false;
        }
    }
    // Loaded before the parameters are taken over, as it is the last step that can fail.
    if (ring && history_ && !history_->Load(*ring)) {
        error = "the history ring does not load";
        return false;
    }
    params_ = std::move(params);
    if (flashed) {
        // Set in both places, because VersionText asks the boot loader before it looks at
        // flashed_.
        flashed_ = flashed;
        if (boot_)
            boot_->SetFlashedVersion(flashed);
    }
    return true;
}

}  // namespace t3sim
