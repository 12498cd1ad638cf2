// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// A small writer of UTF-8 XML documents: nested elements, attributes and
// text, indented two blanks a level. Every text and attribute value is
// escaped, and whatever XML 1.0 cannot carry (control characters, broken
// UTF-8) is replaced, so outside text can never change the document's
// structure. Element and attribute names are the caller's constants.
class TXmlWriter {
  public:
    using TAttributes = std::vector<std::pair<std::string, std::string>>;

    TXmlWriter();

    // Opens an element; its content follows until the matching End.
    void Start(const std::string& name, const TAttributes& attributes = {});
    // A whole element holding only text: <name>text</name>.
    void Element(const std::string& name, const std::string& text,
                 const TAttributes& attributes = {});
    void End();
    // Closes what is still open and gives the document.
    std::string Finish();

    // Text as XML character data; `attribute` also escapes the quote and
    // the white space that attribute normalisation would fold.
    static std::string Escape(const std::string& text, bool attribute);

  private:
    void Open(const std::string& name, const TAttributes& attributes);

    std::string out_;
    std::vector<std::string> open_;
};
