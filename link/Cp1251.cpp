// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Cp1251.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace {

// Both directions come from one table that glibc's converter fills once.
struct Tables {
    // Indexed by the byte's unsigned value; a char used directly could be a negative index.
    std::array<std::string, 256> toUtf8;
    // Holds no entry for a byte that failed to convert, so a lookup miss means the character has
    // no Windows-1251 form.
    std::unordered_map<std::uint32_t, char> fromCodePoint;

    Tables() {
        // The byte order is named so that the output is exactly four bytes with no byte order mark
        // in front. If the converter can't be opened, ASCII still works and bytes from 0x80 up
        // become '?'.
        iconv_t cd = iconv_open("UTF-32LE", "CP1251");
        for (int b = 0; b < 256; ++b) {
            // ASCII maps to itself without iconv; for the upper half 0 stands for "no character"
            // until a conversion succeeds.
            std::uint32_t cp = b < 0x80 ? static_cast<std::uint32_t>(b) : 0;
            if (b >= 0x80 && cd != reinterpret_cast<iconv_t>(-1)) {
                char in = static_cast<char>(b);
                unsigned char out[4] = {};
                char* inp = &in;
                char* outp = reinterpret_cast<char*>(out);
                size_t inLeft = 1;
                size_t outLeft = sizeof out;
                // Puts the converter back in its initial state, so a byte that failed leaves
                // nothing behind for the next one.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                    outLeft == 0)
                    cp = out[0] | (out[1] << 8u) | (out[2] << 16u) |
                         (static_cast<std::uint32_t>(out[3]) << 24u);
            }
            // Skipping the reverse entry matters: code point 0 already belongs to byte 0.
            if (b >= 0x80 && cp == 0) {
                toUtf8[b].assign(1, '?');
                continue;
            }
            toUtf8[b] = EncodeUtf8(cp);
            fromCodePoint.emplace(cp, static_cast<char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }

    // For example, byte 0xC0 is U+0410, which lies below 0x800 and gives 0xD0 0x90.
    static std::string EncodeUtf8(std::uint32_t cp) {
        std::string s;
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return s;
    }
};

const Tables& TheTables() {
    // Built on the first call, once even if threads race for it, and read-only afterwards, so
    // lookups need no lock.
    static const Tables tables;
    return tables;
}

// Decodes one UTF-8 character at s[i]; returns its length, or 0 when malformed.
size_t DecodeUtf8(const std::string& s, size_t i, std::uint32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // The caller must ensure i < s.size(). After a return of 0, cp may hold a partial value and
    // must not be used.
    unsigned char b0 = byte(i);
    size_t len;
    std::uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        // A continuation byte with no lead, or 0xF8 and above, can't start a character.
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // The minimum rejects overlong forms: 0xC0 0x80 decodes to 0, below 0x80. Surrogates and
    // values past U+10FFFF are malformed too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

std::string Utf8ToCp1251(const std::string& utf8) {
    const Tables& t = TheTables();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        auto it = t.fromCodePoint.find(cp);
        out += it == t.fromCodePoint.end() ? '?' : it->second;
    }
    return out;
}

bool Utf8ToCp1251Exact(const std::string& utf8, std::string& out, std::size_t& badAt,
                       std::uint32_t& badChar) {
    const Tables& t = TheTables();
    // out must not be the same string as utf8, as this would erase the input. On failure it keeps
    // the part converted so far.
    out.clear();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        std::uint32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            badAt = i;
            // Zero is unambiguous here, since a real NUL is ASCII and gets converted.
            badChar = 0;
            return false;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            auto it = t.fromCodePoint.find(cp);
            if (it == t.fromCodePoint.end()) {
                badAt = i;
                badChar = cp;
                return false;
            }
            out += it->second;
        }
        // Advancing only after success keeps i at the start of the offending character for badAt.
        i += len;
    }
    return true;
}

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string Cp1251ToUtf8(const std::string& cp1251) {
    const Tables& t = TheTables();
    std::string out;
    // Cyrillic letters take two bytes each; the few three-byte characters, such as the euro sign,
    // can still make the string grow.
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251)
        out += t.toUtf8[static_cast<unsigned char>(c)];
    return out;
}
