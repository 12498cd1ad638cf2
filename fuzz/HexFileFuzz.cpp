// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a firmware hex file through the reader the service write uses:
// nothing may crash, and a file it accepts must give rows whose bytes are
// exactly the file's data, at their addresses, in rows of sixteen from 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "firmware/HexPreview.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

int Nibble(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The data bytes of a file already known to be well formed, by address.
std::map<unsigned, unsigned> DataOf(const std::string& text) {
    std::map<unsigned, unsigned> bytes;
    std::istringstream in(text);
    unsigned base = 0;
    bool segmented = false;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ')
            line.pop_back();
        if (line.empty())
            continue;
        std::string b;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2)
            b.push_back(static_cast<char>(Nibble(line[i]) * 16 + Nibble(line[i + 1])));
        const auto u = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
        const unsigned count = u(0);
        const unsigned offset = u(1) * 256 + u(2);
        const unsigned type = u(3);
        if (type == 1)
            break;
        if (type == 2 || type == 4) {
            segmented = type == 2;
            base = (u(4) * 256 + u(5)) * (segmented ? 16u : 65536u);
        } else if (type == 0) {
            for (unsigned i = 0; i < count; ++i)
                bytes[segmented ? base + ((offset + i) & 0xFFFF) : base + offset + i] = u(4 + i);
        }
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const THexPreview preview = ReadHexPreview(in);
    Check(preview.Rows.size() >= 8);
    if (!preview.Sound()) {
        Check(preview.DataRowCount() == 0);
        Check(!preview.FaultText().empty());
        return 0;
    }
    const std::map<unsigned, unsigned> expected = DataOf(text);
    Check(!expected.empty());
    unsigned address = 0;
    const int rows = preview.DataRowCount();
    for (int r = 0; r < rows; ++r) {
        const THexRow& row = preview.Rows[static_cast<std::size_t>(r)];
        char key[8];
        std::snprintf(key, sizeof key, "%04X", static_cast<unsigned>(r));
        Check(row.Key == key);
        Check(row.Pairs.size() == 16 || r == rows - 1);
        for (const std::string& pair : row.Pairs) {
            const auto it = expected.find(address);
            Check(it != expected.end());
            Check(pair.size() == 2 &&
                  Nibble(pair[0]) * 16 + Nibble(pair[1]) == static_cast<int>(it->second));
            ++address;
        }
    }
    Check(address == expected.size());
    Check(expected.rbegin()->first + 1 == address);
    return 0;
}
