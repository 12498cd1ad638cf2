// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/XmlWriter.h"

#include <cstdint>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0
// when it is not one (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t Utf8Sequence(const std::string& s, std::size_t i, std::uint32_t& cp) {
    // Reads relative to i, which must lie inside s. Only b(0) is read before the length check
    // below; the continuation bytes wait until they are known to exist.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    std::size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six low bits: for E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    // Indexed by the sequence length n: the smallest code point that needs that many bytes. C0 AF
    // decodes to 0x2F, below the 0x80 for n = 2, so this overlong slash is refused.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// XML 1.0 Char: tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD, U+10000..
bool IsXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

}  // namespace

TXmlWriter::TXmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

std::string TXmlWriter::Escape(const std::string& text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = Utf8Sequence(text, i, cp);
        if (n == 0 || !IsXmlChar(cp)) {
            out += kReplacement;
            // After a malformed sequence only one byte is skipped, so a valid character right
            // behind it is still found. A well-formed but forbidden character is skipped whole and
            // leaves a single replacement.
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (cp) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                // Open always delimits values with double quotes, so the apostrophe needs no
                // escape in either mode.
                out += attribute ? "&quot;" : "\"";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                // A bare CR would be read back as LF.
                out += "&#13;";
                break;
            default:
                // The original bytes are copied, not re-encoded from cp; Utf8Sequence has already
                // checked them.
                out.append(text, i, n);
                break;
        }
        i += n;
    }
    return out;
}

// Writes the tag without its closing ">", which Start and Element add. The indent comes from the
// number of elements open at this moment.
void TXmlWriter::Open(const std::string& name, const TAttributes& attributes) {
    out_ += std::string(2 * open_.size(), ' ') + "<" + name;
    for (const auto& [key, value] : attributes)
        out_ += " " + key + "=\"" + Escape(value, true) + "\"";
}

void TXmlWriter::Start(const std::string& name, const TAttributes& attributes) {
    Open(name, attributes);
    out_ += ">\n";
    // Pushed only after Open, so the start tag is indented at its parent's depth. End pops before
    // it indents, which puts the end tag in the same column.
    open_.push_back(name);
}

void TXmlWriter::Element(const std::string& name, const std::string& text,
                         const TAttributes& attributes) {
    Open(name, attributes);
    // The text stays on the line of its tags, since added blanks or line breaks would become part
    // of the content. Nothing is pushed, so no End belongs to an Element.
    out_ += ">" + Escape(text, false) + "</" + name + ">\n";
}

void TXmlWriter::End() {
    // A surplus End is ignored, which keeps back() off an empty vector.
    if (open_.empty())
        return;
    // A copy, because pop_back destroys the string that back() refers to.
    const std::string name = open_.back();
    open_.pop_back();
    out_ += std::string(2 * open_.size(), ' ') + "</" + name + ">\n";
}

// Each End removes one name, so the loop ends with open_ empty. A second call with nothing written
// in between returns the same text.
std::string TXmlWriter::Finish() {
    while (!open_.empty())
        End();
    return out_;
}
