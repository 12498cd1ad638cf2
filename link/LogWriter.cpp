// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LogWriter.h"

#include <algorithm>

namespace {

constexpr const char* kSecretNames[] = {"gprspswd", "servpswd"};
constexpr std::size_t kNameLength = 8;
constexpr const char* kMask = "********";

std::string LowerLatin(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

std::string TLogWriter::MaskSecrets(const std::string& text) {
    const std::string lower = LowerLatin(text);
    std::string out;
    std::size_t copied = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = std::string::npos;
        for (const char* name : kSecretNames)
            at = std::min(at, lower.find(name, pos));
        if (at == std::string::npos)
            break;
        // A sent line carries the value right after the name, a reply after
        // "name>", up to the "OK" that ends the reply (the value may stand on
        // a line of its own); without that "OK" the rest may still be value.
        std::size_t from = at + kNameLength;
        const bool reply = from < text.size() && text[from] == '>';
        if (reply)
            ++from;
        std::size_t to = std::min(text.find_first_of("\r\n", from), text.size());
        if (reply) {
            const std::size_t ok = text.find("OK", from);
            to = ok == std::string::npos ? text.size() : std::max(to, ok);
        }
        std::size_t begin = from;
        std::size_t end = to;
        while (begin < end && IsBlank(text[begin]))
            ++begin;
        while (end > begin && IsBlank(text[end - 1]))
            --end;
        out.append(text, copied, begin - copied);
        if (end > begin)
            out += kMask;
        copied = end;
        pos = std::max(to, from);
    }
    out.append(text, copied, std::string::npos);
    return out;
}
