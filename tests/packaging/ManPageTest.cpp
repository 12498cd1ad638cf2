// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages are written by hand beside the programs' --help. These
// tests hold the two together: every option and command that --help names has
// an entry of its own in the page, and every option the page lists is one that
// --help still names.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TProgram {
    const char* name;
    const char* path;
};

void PrintTo(const TProgram& p, std::ostream* os) {
    *os << p.name;
}

const TProgram Programs[] = {
    {"t3config", T3CONFIG_PATH},
    {"t3cli", T3CLI_PATH},
    {"t3sim", T3SIM_PATH},
};

std::string HelpOf(const TProgram& p) {
    const std::string command = std::string(p.path) + " --help 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << p.name << " --help failed";
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A roff line as a reader sees it: no macro name, no font changes, plain hyphens.
std::string Plain(std::string line) {
    line = std::regex_replace(line, std::regex(R"(^\.[A-Z]+\s*)"), "");
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    line = std::regex_replace(line, std::regex("\""), "");
    return line;
}

// The tag lines of the page's entries (the line after each .TP).
std::vector<std::string> EntryTags(const std::string& page) {
    std::vector<std::string> tags;
    std::istringstream in(page);
    std::string line;
    bool next = false;
    while (std::getline(in, line)) {
        if (next)
            tags.push_back(Plain(line));
        next = line.rfind(".TP", 0) == 0;
    }
    return tags;
}

const std::regex OptionPattern(R"((^|[^\w-])(--?[A-Za-z][\w-]*))");

std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> found;
    for (std::sregex_iterator i(text.begin(), text.end(), OptionPattern), end; i != end; ++i)
        found.insert((*i)[2]);
    return found;
}

// The command names of a "Commands:" block: its lines indented by two.
std::set<std::string> CommandsIn(const std::string& help) {
    std::set<std::string> found;
    std::istringstream in(help);
    std::string line;
    bool inside = false;
    const std::regex entry(R"(^  ([a-z][a-z-]*)( |$))");
    while (std::getline(in, line)) {
        if (line == "Commands:") {
            inside = true;
            continue;
        }
        if (inside && !line.empty() && line[0] != ' ')
            break;
        std::smatch m;
        if (inside && std::regex_search(line, m, entry))
            found.insert(m[1]);
    }
    return found;
}

class ManPage : public ::testing::TestWithParam<TProgram> {
  protected:
    void SetUp() override {
        help_ = HelpOf(GetParam());
        page_ = ReadFile(std::string(T3_SOURCE_DIR "/packaging/man/") + GetParam().name + ".1.in");
        ASSERT_FALSE(help_.empty());
        ASSERT_FALSE(page_.empty());
        for (const std::string& tag : EntryTags(page_)) {
            for (const std::string& o : OptionsIn(tag))
                tagOptions_.insert(o);
        }
    }
    std::string help_, page_;
    std::set<std::string> tagOptions_;
};

TEST_P(ManPage, HasAnEntryForEveryOptionOfHelp) {
    for (const std::string& o : OptionsIn(help_))
        EXPECT_TRUE(tagOptions_.count(o)) << GetParam().name << ".1 has no entry for " << o;
}

TEST_P(ManPage, ListsNoOptionThatHelpLacks) {
    const std::set<std::string> inHelp = OptionsIn(help_);
    for (const std::string& o : tagOptions_)
        EXPECT_TRUE(inHelp.count(o))
            << GetParam().name << ".1 lists " << o << ", which --help does not name";
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<TProgram>& param) {
                             return param.param.name;
                         });

// t3cli alone has commands; each is an entry of its own.
TEST(ManPageOfT3cli, HasAnEntryForEveryCommandOfHelp) {
    const std::set<std::string> commands = CommandsIn(HelpOf(Programs[1]));
    ASSERT_GE(commands.size(), 10u) << "the Commands: block of t3cli --help was not found";
    std::set<std::string> words;
    for (const std::string& tag : EntryTags(ReadFile(T3_SOURCE_DIR "/packaging/man/t3cli.1.in"))) {
        std::smatch m;
        if (std::regex_search(tag, m, std::regex(R"(^\s*([a-z][a-z-]*))")))
            words.insert(m[1]);
    }
    for (const std::string& c : commands)
        EXPECT_TRUE(words.count(c)) << "t3cli.1 has no entry for the command " << c;
}

}  // namespace
