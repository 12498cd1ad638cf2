// The framing and answer rules of the command channel. Kept apart from the
// exchanges so that they can be used and tested without a line.
#include <cstring>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string TDevTarvik::FrameCommand(const std::string& text) {
    if (text == DevCmd::CableConnect || text == DevCmd::CableDisconnect) return text;
    return "+" + text;
}

std::string TDevTarvik::ExtractValue(const std::string& answer) {
    const std::size_t separator = answer.find(DevConst::ValueSeparator);
    const std::size_t from = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t ok = answer.find(DevConst::AnswerOk, from);
    if (ok == std::string::npos) return {};
    std::size_t begin = from;
    std::size_t end = ok;
    while (begin < end && IsBlank(answer[begin])) ++begin;
    while (end > begin && IsBlank(answer[end - 1])) --end;
    return answer.substr(begin, end - begin);
}

bool TDevTarvik::IsSupportedVersion(const std::string& version) {
    if (version.find("REV 07") == std::string::npos) return false;
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos || version.size() - dot - 1 < 3) return false;
    int shell = 0;
    const std::string digits = version.substr(dot + 1, 3);
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    if (!ParseDecimal(digits, shell)) return false;
    return shell > 499;
}

bool TDevTarvik::RecordChecksumOk(int address, const std::string& record) {
    unsigned sum = (static_cast<unsigned>(address) >> 8 & 0xFFu) + (static_cast<unsigned>(address) & 0xFFu);
    for (std::size_t i = 0; i + 1 < record.size(); i += 2) {
        int byte = 0;
        if (!ParseHex(record.substr(i, 2), byte)) return false;
        sum += static_cast<unsigned>(byte);
    }
    return (sum & 0xFFu) == 0;
}

bool TDevTarvik::IsSecretCommand(const std::string& text) {
    return StartsWith(text, DevCmd::Gprspswd) || StartsWith(text, DevCmd::Servpswd);
}
