// History memory exchanges: pointers, range reads through the record cache,
// erase.
#include <algorithm>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/ValueCodec.h"

namespace {

constexpr int kMinReadTimeoutMs = 2500;
constexpr int kReadTimeoutPerRecordMs = 1000;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// "AAAA>record": four hex digits of the address, then the separator. Other
// lines (an echo of the command, stray text) carry no record.
bool RecordLineAddress(const std::string& line, int& address) {
    return line.size() > DevConst::AddressDigits &&
           line[DevConst::AddressDigits] == DevConst::ValueSeparator &&
           ParseHex(line.substr(0, DevConst::AddressDigits), address);
}

}  // namespace

bool TDevTarvik::ReadPoint(int& pointer) {
    std::string value;
    int p = 0;
    if (!QueryValue(DevCmd::Point, value) ||
        value.size() != static_cast<std::size_t>(DevConst::AddressDigits) || !ParseHex(value, p)) {
        return false;
    }
    pointer = p;
    return true;
}

bool TDevTarvik::ReadNsPoint(std::string& text) {
    return QueryValue(DevCmd::Nspoint, text);
}

bool TDevTarvik::WriteNsPoint(int pointer) {
    return SendAsQuery(std::string(DevCmd::Nspoint) + HexText(pointer, DevConst::AddressDigits));
}

bool TDevTarvik::ReadRecordRange(int first, int last, std::vector<std::string>& lines) {
    lines.clear();
    if (first < 0 || last < first || last > DevConst::LastRecordIndex) {
        return false;
    }
    const std::string text = std::string(DevCmd::Read) + HexText(first, DevConst::AddressDigits) +
                             HexText(last, DevConst::AddressDigits);
    const int timeoutMs = std::max(kMinReadTimeoutMs, (last - first + 1) * kReadTimeoutPerRecordMs);
    std::string answer;
    if (!QueryValueTimed(text, answer, false, timeoutMs)) {
        return false;
    }
    const auto ok = answer.find(DevConst::AnswerOk);
    const std::string body = Trim(ok == std::string::npos ? answer : answer.substr(0, ok));
    std::size_t pos = 0;
    while (pos <= body.size()) {
        auto end = body.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string line = Trim(body.substr(pos, end - pos));
        pos = end + 1;
        int address;
        if (!RecordLineAddress(line, address)) {
            continue;
        }
        // One line per address: a fresh read replaces what was kept.
        DropCached(address);
        AppendCached(line);
        lines.push_back(line);
    }
    return true;
}

bool TDevTarvik::GetRecords(int start, int count, std::vector<std::string>& lines) {
    lines.clear();
    if (count <= 0) {
        return true;
    }
    if (start < 0 || start > DevConst::LastRecordIndex || count > DevConst::RecordCount) {
        return false;
    }
    if (start + count - 1 > DevConst::LastRecordIndex) {
        // Across the end of the ring: the tail, then from address 0.
        std::vector<std::string> tail, head;
        const bool tailOk = GetRecords(start, DevConst::RecordCount - start, tail);
        lines = std::move(tail);
        if (!tailOk) {
            return false;
        }
        const bool headOk = GetRecords(0, start + count - DevConst::RecordCount, head);
        lines.insert(lines.end(), head.begin(), head.end());
        return headOk;
    }

    int runStart = -1;
    auto readRun = [&](int runEnd) {
        std::vector<std::string> got;
        const bool ok = ReadRecordRange(runStart, runEnd, got);
        lines.insert(lines.end(), got.begin(), got.end());
        runStart = -1;
        return ok;
    };
    for (int address = start; address < start + count; ++address) {
        int index;
        if (!CachedIndex(address, index)) {
            if (runStart < 0) {
                runStart = address;
            }
            continue;
        }
        if (runStart >= 0 && !readRun(address - 1)) {
            return false;
        }
        // The read may have moved the cache lines: look the address up again.
        if (CachedIndex(address, index)) {
            lines.push_back(RecordCache()[static_cast<std::size_t>(index)]);
        }
    }
    return runStart < 0 || readRun(start + count - 1);
}

bool TDevTarvik::EraseHistory() {
    std::string value;
    if (!QueryValueTimed(DevCmd::Erase, value, true, DevConst::EraseTimeoutMs)) {
        return false;
    }
    ClearCache();
    return true;
}
