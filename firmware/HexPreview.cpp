#include "firmware/HexPreview.h"
#include "link/HexDigit.h"

#include <fstream>

namespace {

constexpr std::size_t kGridDataRows = 8;  // the grid's 9 rows at start, less the titles
constexpr std::size_t kCells = 16;
constexpr int kDataType = 0;
constexpr int kEndOfFileType = 1;

// The record's type, or the fault that makes it no record.
THexFault CheckRecord(const std::string& line, int& type) {
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0)
        return THexFault::NotARecord;
    const std::size_t count = (line.size() - 1) / 2;
    unsigned sum = 0;
    int first = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = HexDigitValue(line[1 + 2 * i]);
        const int lo = HexDigitValue(line[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return THexFault::NotARecord;
        const int byte = hi * 16 + lo;
        if (i == 0)
            first = byte;
        if (i == 3)
            type = byte;
        sum += static_cast<unsigned>(byte);
    }
    // count, address (2), type, data (count), checksum
    if (static_cast<std::size_t>(first) + 5 != count)
        return THexFault::NotARecord;
    return (sum & 0xFF) == 0 ? THexFault::None : THexFault::BadChecksum;
}

int KeyValue(const std::string& key) {
    int v = 0;
    for (const char c : key)
        v = v * 16 + HexDigitValue(c);
    return v;
}

std::string TrimEnd(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.pop_back();
    return s;
}

}  // namespace

int THexPreview::DataRowCount() const {
    int n = 0;
    for (const THexRow& r : Rows)
        for (const std::string& p : r.Pairs)
            if (!p.empty()) {
                ++n;
                break;
            }
    return n;
}

std::string THexPreview::FaultText() const {
    const std::string line = std::to_string(FaultLine);
    switch (Fault) {
        case THexFault::None:
            return {};
        case THexFault::Unreadable:
            return "Не удалось прочитать файл прошивки.";
        case THexFault::NotARecord:
            return "Строка " + line + ": это не запись Intel HEX.";
        case THexFault::BadChecksum:
            return "Строка " + line + ": неверная контрольная сумма записи.";
        case THexFault::NoEndRecord:
            return "Файл кончается на строке " + line + ", без записи конца файла.";
        case THexFault::PastAddressLimit:
            return "Строка " + line + ": прошивка выходит за адрес 1FFFF.";
    }
    return {};
}

THexPreview ReadHexPreview(std::istream& in) {
    THexPreview preview;
    preview.Rows.resize(kGridDataRows);
    char high = '0';
    std::string previousPrefix = "000";
    std::size_t current = 1;  // grid row, 1-based
    bool filling = true;
    bool sawEnd = false;
    int lineNumber = 0;

    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = TrimEnd(raw);
        if (line.empty())
            continue;
        int type = -1;
        const THexFault fault = CheckRecord(line, type);
        if (fault != THexFault::None) {
            preview.Fault = fault;
            preview.FaultLine = lineNumber;
            return preview;
        }
        if (type == kEndOfFileType) {
            // The end-of-file record ends the image without adding a row.
            sawEnd = true;
            break;
        }
        if (!filling)
            continue;

        preview.Rows[0].Key = "0000";
        const std::string record = line.substr(1);
        // The keys have one high digit: a row after 1FFF would repeat key 1000.
        const bool wrapsAgain = previousPrefix == "FFF" && high == '1';
        std::string previousKey;
        if (previousPrefix != "FFF") {
            previousKey = std::string(1, high) + previousPrefix;
        } else {
            high = '1';
            previousKey = "0FFF";
        }
        const std::string prefix = record.substr(2, 3);
        const std::string key = std::string(1, high) + prefix;
        const int k = KeyValue(key);
        const int p = KeyValue(previousKey);
        if (k != p + 1 && k != p) {
            filling = false;
            preview.StopLine = lineNumber;
            continue;
        }
        if (key != previousKey) {
            if (wrapsAgain) {
                preview.Fault = THexFault::PastAddressLimit;
                preview.FaultLine = lineNumber;
                return preview;
            }
            ++current;
            if (current > preview.Rows.size())
                preview.Rows.resize(current);
            preview.Rows[current - 1].Key = key;
        }
        previousPrefix = prefix;
        // Only data records carry bytes of the image; an address record
        // takes its place in the rows without putting its address there.
        const std::string data = type == kDataType ? record.substr(8, record.size() - 10) : "";
        std::vector<std::string>& pairs = preview.Rows[current - 1].Pairs;
        for (std::size_t i = 0; i * 2 + 1 < data.size() && i < kCells; ++i) {
            if (pairs.size() <= i)
                pairs.resize(i + 1);
            pairs[i] = data.substr(i * 2, 2);
        }
    }
    if (in.bad()) {
        preview.Fault = THexFault::Unreadable;
        return preview;
    }
    if (!sawEnd) {
        preview.Fault = THexFault::NoEndRecord;
        preview.FaultLine = lineNumber;
    }
    return preview;
}

THexPreview ReadHexPreviewFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        THexPreview preview;
        preview.Rows.resize(kGridDataRows);
        preview.Fault = THexFault::Unreadable;
        return preview;
    }
    return ReadHexPreview(in);
}
