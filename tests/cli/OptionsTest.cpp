// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line parser and the log line format of t3cli.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "cli/Options.h"
#include "cli/StderrLog.h"

namespace {

using Args = std::vector<std::string>;

// "2024-05-01 12:00:00.123 " in front of the entry.
bool IsStamped(const std::string& l) {
    // A 'd' stands for any digit and every other character for itself. Only the shape is checked,
    // so month 99 would pass.
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
    // Keeps l[i] in range in the loop below, as l may be shorter than the 24 characters of the
    // shape.
    if (l.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(l[i])) : l[i] != shape[i])
            return false;
    return true;
}

// Each option is paired with whether it takes a value; the number after the options limits the
// positional arguments. The entry without one, info, accepts none, while fleet with -1 and true
// takes an inner command of any length.
const std::vector<std::pair<std::string, TCommandSyntax>> Commands = {
    {"at", {{{"timeout", true}, {"attempts", true}}, 1}},
    {"info", {}},
    {"history", {{{"back", true}, {"forward", true}, {"dms", false}}}},
    {"fleet", {{{"ports", true}}, -1, true}},
};

TEST(CliOptions, GlobalOptionsGoBeforeOrAfterTheCommandInEitherForm) {
    for (const Args& a : {Args{"--port=/dev/ttyS0", "--verbose", "at", "AT", "--timeout", "200"},
                          Args{"at", "--timeout=200", "AT", "--port", "/dev/ttyS0", "--verbose"}}) {
        const TCommandLine l = ParseCommandLine(a, Commands);
        EXPECT_EQ(l.command, "at");
        EXPECT_EQ(l.global.Value("port", ""), "/dev/ttyS0") << a[0];
        EXPECT_TRUE(l.global.Has("verbose"));
        // The 200 after --timeout belongs to the option, so AT is the only positional in both
        // orders.
        EXPECT_EQ(l.args.positionals, Args{"AT"});
        EXPECT_EQ(l.args.IntValue("timeout", 4500, 0), 200);
        // --attempts is not given, so the fallback 1 comes back; the timeout's fallback 4500 above
        // must give way to 200.
        EXPECT_EQ(l.args.IntValue("attempts", 1, 0), 1);
    }
}

TEST(CliOptions, DashesEndTheOptionsAndRepeatsKeepTheirOrder) {
    TCommandLine l = ParseCommandLine({"at", "--", "--help"}, Commands);
    EXPECT_FALSE(l.help);
    // The "--" itself is dropped, so the one argument that at allows is still free for "--help".
    EXPECT_EQ(l.args.positionals, Args{"--help"});
    l = ParseCommandLine({"history", "--back", "2", "--forward=1", "--back", "3"}, Commands);
    std::vector<std::pair<std::string, std::string>> order = {
        {"back", "2"}, {"forward", "1"}, {"back", "3"}};
    // Repeats are neither merged nor grouped by name: both values of --back stay, with --forward
    // between them.
    EXPECT_EQ(l.args.given, order);
    // A fleet's inner command keeps everything after its name, "--" too.
    l = ParseCommandLine({"fleet", "--ports", "a,b", "read", "--out", "d", "--", "all"}, Commands);
    // fleet does not know --out, yet this is no error, because its own options end at the inner
    // command's name.
    EXPECT_EQ(l.args.positionals, (Args{"read", "--out", "d", "--", "all"}));
    EXPECT_EQ(l.args.Value("ports", ""), "a,b");
}

TEST(CliOptions, HelpAndVersionComeBeforeAnyCheck) {
    // With no command at all this would otherwise be the "no command given" mistake.
    EXPECT_TRUE(ParseCommandLine({"-h"}, Commands).help);
    const TCommandLine l = ParseCommandLine({"at", "--help"}, Commands);
    EXPECT_TRUE(l.help);
    // The command is still recorded beside the help flag, so help can be given for that command.
    EXPECT_EQ(l.command, "at");
    EXPECT_TRUE(ParseCommandLine({"--version"}, Commands).version);
}

TEST(CliOptions, MistakesAreUsageErrorsOfOneLine) {
    // Each message is only a part of the expected text, so wording around it may change without
    // failing the test.
    const std::vector<std::pair<Args, std::string>> bad = {
        {{"--nope", "info"}, "unknown option --nope"},
        {{"info", "--port"}, "--port needs a value"},
        {{"info", "--verbose=1"}, "--verbose takes no value"},
        {{"info", "extra"}, "info takes no arguments, not 'extra'"},
        {{"at", "A", "B"}, "at takes at most 1 argument, not also 'B'"},
        {{"at", "--bogus"}, "at: unknown option --bogus"},
        {{"at", "--timeout", "--attempts", "2", "AT"}, "--timeout needs a value, not the option"},
        {{"nope"}, "unknown command 'nope'"},
        {{}, "no command given"},
    };
    for (const auto& [args, message] : bad) {
        // Only TUsageError is caught; another exception type leaves the loop and GoogleTest
        // reports the test as failed.
        try {
            ParseCommandLine(args, Commands);
            ADD_FAILURE() << message << ": not refused";
        } catch (const TUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
    // In turn: not a number, below zero, trailing letters, empty, and too large for a 32-bit int.
    // Parsing and the number check share one EXPECT_THROW, so either may refuse.
    for (const std::string v : {"x", "-1", "12ms", "", "99999999999"}) {
        // An empty value is refused by the parser, the others by the number check.
        EXPECT_THROW(ParseCommandLine({"at", "AT", "--attempts=" + v}, Commands)
                         .args.IntValue("attempts", 1, 0),
                     TUsageError)
            << v;
    }
    // A value that looks like an option is taken when bound with '='.
    EXPECT_EQ(ParseCommandLine({"at", "--timeout=-5", "AT"}, Commands).args.Value("timeout", ""),
              "-5");
}

TEST(CliLog, OneLinePerEntryWithATimeStamp) {
    std::ostringstream s;
    TStreamLogWriter log(s);
    log.WriteLine("#Modem<-: AT\r\n");
    // The length 14 is the 10 characters up to the space, the control byte, "ok" and one
    // backslash; it must change with the text.
    log.WriteLine(std::string("@Modem->: \x01ok\\", 14));
    std::vector<std::string> bodies;
    std::istringstream lines(s.str());
    // A raw line feed left inside an entry would show up here as an extra line, without a stamp.
    for (std::string l; std::getline(lines, l);) {
        EXPECT_TRUE(IsStamped(l)) << l;
        // Cuts off the 24 characters of the stamp. The check above does not stop the test, and
        // substr throws if the line is shorter than that.
        bodies.push_back(l.substr(24));
    }
    // The carriage return, line feed and control byte come out as visible escapes, and a backslash
    // is doubled so that it cannot be taken for the start of one.
    EXPECT_EQ(bodies, (Args{"#Modem<-: AT\\r\\n", "@Modem->: \\x01ok\\\\"}));
}

}  // namespace
