// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// History memory exchanges: pointers, range reads through the record cache,
// erase.
#include <algorithm>

#include "device/DevCommands.h"
#include "device/DevConstants.h"
#include "device/DevTarvik.h"
#include "device/HistoryRecord.h"
#include "device/ValueCodec.h"
#include "link/HexDigit.h"

namespace {

constexpr int kMinReadTimeoutMs = 2500;
constexpr int kReadTimeoutPerRecordMs = 1000;
// A download's read answer that stops for as long as a query may wait for
// its whole answer has stopped: the attempt ends there instead of waiting
// out a time-out of a second a record.
constexpr int kReadSilenceMs = DevConst::QueryTimeoutMs;

int ReadTimeoutMs(int first, int last) {
    return std::max(kMinReadTimeoutMs, (last - first + 1) * kReadTimeoutPerRecordMs);
}

std::string ReadText(int first, int last) {
    return std::string(DevCmd::Read) + HexText(first, DevConst::AddressDigits) +
           HexText(last, DevConst::AddressDigits);
}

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

// The lines of an answer's text before its "OK" (all of it when there is
// none), trimmed, empty ones left out.
std::vector<std::string> AnswerLines(const std::string& answer) {
    const auto ok = answer.find(DevConst::AnswerOk);
    const std::string body = Trim(ok == std::string::npos ? answer : answer.substr(0, ok));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos <= body.size()) {
        auto end = body.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = body.size();
        std::string line = Trim(body.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

// A record line of `address` that came whole: all its digits, and either
// its checksum holds or the slot is empty. In an answer cut short only the
// checksum tells a whole record from one the cut damaged.
bool WholeRecordLine(const std::string& line, int address) {
    int a = -1;
    if (!RecordLineAddress(line, a) || a != address)
        return false;
    const std::string record = line.substr(DevConst::AddressDigits + 1);
    if (record.size() != static_cast<std::size_t>(DevConst::RecordHexLength))
        return false;
    for (char c : record)
        if (HexDigitValue(c) < 0)
            return false;
    return IsEmptyRecord(record) || TDevTarvik::RecordChecksumOk(address, record);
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

bool TDevTarvik::ReadRecordsFresh(int first, int last, std::vector<std::string>& lines,
                                  bool& silent) {
    lines.clear();
    silent = false;
    if (first < 0 || last < first || last > DevConst::LastRecordIndex)
        return false;
    // What is taken goes into the cache at once, so a line failure that
    // ends the read leaves it there as well as in `lines`.
    auto keep = [&](std::vector<std::string> got) {
        std::vector<int> addresses;
        for (const auto& line : got) {
            int a;
            if (RecordLineAddress(line, a))
                addresses.push_back(a);
        }
        DropCached(addresses);
        for (auto& line : got) {
            AppendCached(line);
            lines.push_back(std::move(line));
        }
    };
    // The records at the head of a cut answer that came whole, in order
    // from `from`; the first one that did not ends them.
    int from = first;
    auto keepWhole = [&](const std::string& answer) {
        std::vector<std::string> got;
        for (const auto& line : AnswerLines(answer)) {
            int a;
            if (!RecordLineAddress(line, a))
                continue;  // an echo, the modem's NO CARRIER
            if (from > last || !WholeRecordLine(line, from))
                break;
            got.push_back(line);
            ++from;
        }
        keep(std::move(got));
    };

    bool anyByte = false;
    for (int attempt = 1; attempt <= DevConst::QueryAttempts && from <= last; ++attempt) {
        const std::string text = ReadText(from, last);
        std::string answer;
        bool ok = false;
        try {
            ok = modem_.SendCommand(FrameCommand(text), answer, DevConst::AnswerOk, 1,
                                    ReadTimeoutMs(from, last), true, LateReplyTo(text),
                                    kReadSilenceMs);
        } catch (...) {
            keepWhole(answer);
            throw;
        }
        if (!modem_.LastExchangeSilent())
            anyByte = true;
        if (ok) {
            // A whole answer is the unit's word for every line, a record whose
            // checksum fails included.
            std::vector<std::string> got;
            for (auto& line : AnswerLines(answer)) {
                int a;
                if (RecordLineAddress(line, a))
                    got.push_back(std::move(line));
            }
            keep(std::move(got));
            return true;
        }
        keepWhole(answer);
        if (modem_.Aborted())
            break;
    }
    silent = !anyByte && !modem_.Aborted();
    return from > last;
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
