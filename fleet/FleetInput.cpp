// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/FleetInput.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

// Checks and cuts up what a user typed or listed before a fleet run uses it: comma lists, port
// patterns, phone numbers, option strings and names meant for files. The functions are independent
// of one another, except that ReadPhoneList loads a file and hands its text to ParsePhoneList,
// then puts the path before the messages. Those that can fail tell the reason in `error` and leave
// it alone on success.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ','))
        if (!part.empty())
            out.push_back(part);
    return out;
}

std::vector<std::string> PortsOfPattern(const std::string& pattern, std::string& error) {
    std::vector<std::string> out;
    // Zeroed so that globfree is in order even after a glob that found nothing.
    glob_t g{};
    const int rc = glob(pattern.c_str(), 0, nullptr, &g);
    if (rc == 0)
        for (std::size_t i = 0; i < g.gl_pathc; ++i) {
            struct stat st {};
            // A symbolic link to a port (/dev/serial/by-id/...) counts as the port.
            if (stat(g.gl_pathv[i], &st) == 0 && S_ISCHR(st.st_mode))
                out.emplace_back(g.gl_pathv[i]);
        }
    globfree(&g);
    // Plain byte order: ttyUSB10 comes before ttyUSB2.
    std::sort(out.begin(), out.end());
    if (out.empty())
        error = "no serial port matches '" + pattern + "'";
    return out;
}

// Stops at the first bad line, with `numbers` holding those read before it. `notes` is added to,
// not cleared.
bool ParsePhoneList(const std::string& text, std::vector<std::string>& numbers,
                    std::vector<std::string>& notes, std::string& error) {
    numbers.clear();
    std::set<std::string> seen;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            // '#' may also be a digit of a service number: a comment starts
            // the line or follows a blank.
            if (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1])))
                line.erase(hash);
        }
        std::string number;
        // Dropping white space also removes the '\r' of a file with Windows line ends. "8 (900)
        // 1-2" becomes "890012".
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '(' && c != ')')
                number += c;
        if (number.empty())
            continue;
        bool sound = number.size() <= 40;
        for (std::size_t i = 0; i < number.size() && sound; ++i) {
            const char c = number[i];
            sound = std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#' ||
                    (c == '+' && i == 0);
        }
        // A lone "+" gets through the character check above, so it is refused by name.
        if (!sound || number == "+") {
            error = "line " + std::to_string(n) + ": '" + line +
                    "' is no phone number (digits, '*' and '#', a '+' in front)";
            return false;
        }
        // Compared after the clean-up, so "890-01" and "89001" are one number; "+7900" and "8900"
        // remain two.
        if (!seen.insert(number).second) {
            notes.push_back("line " + std::to_string(n) + ": " + number +
                            " is listed before; it is called once");
            continue;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        error = "the list holds no phone number";
        return false;
    }
    return true;
}

bool ReadPhoneList(const std::string& path, std::vector<std::string>& numbers,
                   std::vector<std::string>& notes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (!ParsePhoneList(s.str(), numbers, notes, error)) {
        error = path + ": " + error;
        return false;
    }
    for (auto& note : notes)
        note = path + ": " + note;
    return true;
}

// On an open quote `words` keeps the words finished before it.
bool SplitWords(const std::string& text, const std::string& home, std::vector<std::string>& words,
                std::string& error) {
    words.clear();
    std::string word;
    // Kept apart from word.empty() so that '' or "" gives an empty word instead of none.
    bool inWord = false;
    bool tilde = false;  // the word began with an unquoted '~'
    auto end = [&] {
        if (!inWord)
            return;
        // With home "/home/u", "~/a" becomes "/home/u/a", while "~bob" stays as typed.
        if (tilde && !home.empty() && (word == "~" || word.rfind("~/", 0) == 0))
            word = home + word.substr(1);
        words.push_back(word);
        word.clear();
        inWord = tilde = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            end();
        } else if (c == '\'') {
            const auto close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                error = "a ' is not closed";
                return false;
            }
            word += text.substr(i + 1, close - i - 1);
            inWord = true;
            // Continues on the closing quote; the loop's own step then passes it.
            i = close;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= text.size()) {
                    error = "a \" is not closed";
                    return false;
                }
                if (text[i] == '"')
                    break;
                // Before any other character the backslash is kept, so "a\b" in double quotes
                // stays a\b.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                word += text[i];
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else {
            // Only an unquoted '~' that opens the word counts. A backslash at the very end of the
            // text also lands here and is kept as a character.
            if (!inWord && c == '~')
                tilde = true;
            word += c;
            inWord = true;
        }
    }
    end();
    return true;
}

// Different names may give the same result: "a b" and "a_b" both become "a_b". "*100#" gives
// "_100_".
std::string FileNameOf(const std::string& name) {
    std::string base = name;
    if (const auto slash = base.rfind('/'); slash != std::string::npos)
        base.erase(0, slash + 1);
    for (char& c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            c = '_';
    // Empty after a trailing slash, as in "/dev/"; "." and ".." would name directories.
    if (base.empty() || base == "." || base == "..")
        base = "unit";
    return base;
}
