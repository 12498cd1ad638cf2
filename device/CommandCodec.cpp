// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The framing and answer rules of the command channel. Kept apart from the
// exchanges so that they can be used and tested without a line.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The commands whose replies carry their name before '>'.
const char* const ReplyNames[] = {
    DevCmd::Version,   DevCmd::HardwareType, DevCmd::Imei,       DevCmd::Object,
    DevCmd::Latit,     DevCmd::Longit,       DevCmd::Timefix,    DevCmd::Turn,
    DevCmd::Fixtrid,   DevCmd::Gprsena,      DevCmd::Gphone,     DevCmd::Gapn,
    DevCmd::Gprsname,  DevCmd::Gprspswd,     DevCmd::IPadr,      DevCmd::IPport,
    DevCmd::Servpswd,  DevCmd::Timegpres,    DevCmd::Enaing,     DevCmd::Disp,
    DevCmd::Zact,      DevCmd::Flagact,      DevCmd::Allogic,    DevCmd::Presstime,
    DevCmd::Periodgsm, DevCmd::Periodgps,    DevCmd::Activetime, DevCmd::Activegsm,
    DevCmd::Gprssms,   DevCmd::Dontsleep,    DevCmd::ReadFlags,  DevCmd::ClearFlags,
    DevCmd::PollGps,   DevCmd::Point,        DevCmd::Nspoint,    DevCmd::Read,
    DevCmd::Erase,
};
// Commands with a digit after the name, each digit its own parameter.
const char* const IndexedNames[] = {DevCmd::Ing, DevCmd::Alphon};
// Both cable commands answer as "CABLE>".
const char* const CableReplyName = "CABLE";

// The name a reply to `text` carries: the longest command name the text
// starts with, with the digit of an indexed one; empty for a command that
// is none of these.
std::string ReplyNameOf(const std::string& text) {
    if (text == DevCmd::CableConnect || text == DevCmd::CableDisconnect)
        return CableReplyName;
    for (const char* name : IndexedNames) {
        const std::size_t n = std::strlen(name);
        if (StartsWith(text, name) && text.size() > n &&
            std::isxdigit(static_cast<unsigned char>(text[n])))
            return text.substr(0, n + 1);
    }
    std::string best;
    for (const char* name : ReplyNames)
        if (StartsWith(text, name) && std::strlen(name) > best.size())
            best = name;
    return best;
}

bool IsReplyName(const std::string& name) {
    if (EqualNoCase(name, CableReplyName))
        return true;
    for (const char* n : ReplyNames)
        if (EqualNoCase(name, n))
            return true;
    for (const char* n : IndexedNames) {
        const std::size_t len = std::strlen(n);
        if (name.size() == len + 1 && EqualNoCase(name.substr(0, len), n) &&
            std::isxdigit(static_cast<unsigned char>(name[len])))
            return true;
    }
    return false;
}

// Blanks within a line: spaces, tabs and the like, not its end.
bool IsLineBlank(char c) {
    return IsBlank(c) && c != '\r' && c != '\n';
}

// Where, at or after `from`, the first line that holds "OK" and nothing but
// blanks has its "OK"; npos when there is none.
std::size_t OkLineAt(const std::string& answer, std::size_t from) {
    const std::string ok = DevConst::AnswerOk;
    for (std::size_t at = answer.find(ok, from); at != std::string::npos;
         at = answer.find(ok, at + 1)) {
        std::size_t before = at;
        while (before > 0 && IsLineBlank(answer[before - 1]))
            --before;
        std::size_t after = at + ok.size();
        while (after < answer.size() && IsLineBlank(answer[after]))
            ++after;
        const bool startsLine =
            before == 0 || answer[before - 1] == '\r' || answer[before - 1] == '\n';
        const bool endsLine =
            after == answer.size() || answer[after] == '\r' || answer[after] == '\n';
        if (startsLine && endsLine)
            return at;
    }
    return std::string::npos;
}

}  // namespace

std::string TDevTarvik::FrameCommand(const std::string& text) {
    if (text == DevCmd::CableConnect || text == DevCmd::CableDisconnect)
        return text;
    return "+" + text;
}

std::string TDevTarvik::ExtractValue(const std::string& answer) {
    const std::size_t separator = answer.find(DevConst::ValueSeparator);
    const std::size_t from = separator == std::string::npos ? 0 : separator + 1;
    // The value ends at the "OK" that ends the answer, never at one inside
    // the value ("NET.OKTEL"): the first line that is "OK" alone, or else,
    // for an answer on one line, the last "OK" of the value's line.
    std::size_t end = OkLineAt(answer, from);
    if (end == std::string::npos) {
        const std::size_t lineEnd = std::min(answer.find_first_of("\r\n", from), answer.size());
        const std::string line = answer.substr(from, lineEnd - from);
        const std::size_t last = line.rfind(DevConst::AnswerOk);
        end = last != std::string::npos ? from + last : answer.find(DevConst::AnswerOk, from);
    }
    if (end == std::string::npos)
        return {};
    std::size_t begin = from;
    while (begin < end && IsBlank(answer[begin]))
        ++begin;
    while (end > begin && IsBlank(answer[end - 1]))
        --end;
    return answer.substr(begin, end - begin);
}

bool TDevTarvik::IsSupportedVersion(const std::string& version) {
    if (version.find("REV 07") == std::string::npos)
        return false;
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos || version.size() - dot - 1 < 3)
        return false;
    int shell = 0;
    const std::string digits = version.substr(dot + 1, 3);
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    if (!ParseDecimal(digits, shell))
        return false;
    return shell > 499;
}

bool TDevTarvik::RecordChecksumOk(int address, const std::string& record) {
    unsigned sum =
        (static_cast<unsigned>(address) >> 8 & 0xFFu) + (static_cast<unsigned>(address) & 0xFFu);
    for (std::size_t i = 0; i + 1 < record.size(); i += 2) {
        int byte = 0;
        if (!ParseHex(record.substr(i, 2), byte))
            return false;
        sum += static_cast<unsigned>(byte);
    }
    return (sum & 0xFFu) == 0;
}

bool TDevTarvik::IsSecretCommand(const std::string& text) {
    return StartsWith(text, DevCmd::Gprspswd) || StartsWith(text, DevCmd::Servpswd);
}

bool TDevTarvik::IsLateReply(const std::string& sentText, const std::string& reply) {
    const std::size_t separator = reply.find(DevConst::ValueSeparator);
    if (separator == std::string::npos)
        return false;
    const std::size_t lineStart = reply.find_last_of("\r\n", separator);
    std::size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::size_t end = separator;
    while (begin < end && IsBlank(reply[begin]))
        ++begin;
    while (end > begin && IsBlank(reply[end - 1]))
        --end;
    const std::string name = reply.substr(begin, end - begin);
    const std::string sentName = ReplyNameOf(sentText);
    // "MFLAG" and "mflag" are two commands: a name spelt exactly as another
    // command is that command's reply.
    for (const char* n : ReplyNames)
        if (name == n && name != sentName)
            return true;
    // A name that is no command ("abc>", a bare '>') is this command's reply.
    return IsReplyName(name) && !EqualNoCase(name, sentName);
}
