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
    const std::string shape = "dddd-dd-dd dd:dd:dd.ddd ";
    if (l.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(l[i])) : l[i] != shape[i])
            return false;
    return true;
}

TEST(CliOptions, ParsesBothValueFormsAndStopsAtTheCommand) {
    size_t next = 0;
    const Args args{"--port=/dev/ttyS0", "--verbose", "at", "AT", "--timeout", "200"};
    TParsedArgs g = ParseArgs(args, 0, {{"port", true}, {"verbose", false}}, true, &next);
    EXPECT_EQ(g.Value("port", ""), "/dev/ttyS0");
    EXPECT_TRUE(g.Has("verbose"));
    EXPECT_EQ(next, 2u);
    TParsedArgs c = ParseArgs(args, 3, {{"timeout", true}}, false, nullptr);
    EXPECT_EQ(c.positionals, Args{"AT"});
    EXPECT_EQ(c.IntValue("timeout", 4500, 0), 200);
    EXPECT_EQ(c.IntValue("attempts", 1, 0), 1);
    // After "--" a text that looks like an option is a text.
    TParsedArgs d = ParseArgs({"--", "--help"}, 0, {}, false, nullptr);
    EXPECT_EQ(d.positionals, Args{"--help"});
}

TEST(CliOptions, MistakesAreUsageErrors) {
    const std::vector<Args> bad = {{"--nope"}, {"--port"}, {"--verbose=1"}};
    for (const Args& a : bad)
        EXPECT_THROW(ParseArgs(a, 0, {{"port", true}, {"verbose", false}}, false, nullptr),
                     TUsageError)
            << a[0];
    for (const std::string v : {"x", "-1", "12ms", "", "99999999999"}) {
        TParsedArgs p = ParseArgs({"--attempts", v}, 0, {{"attempts", true}}, false, nullptr);
        EXPECT_THROW(p.IntValue("attempts", 1, 0), TUsageError) << v;
    }
}

TEST(CliLog, OneLinePerEntryWithATimeStamp) {
    std::ostringstream s;
    TStreamLogWriter log(s);
    log.WriteLine("#Modem<-: AT\r\n");
    log.WriteLine(std::string("@Modem->: \x01ok\\", 14));
    std::vector<std::string> bodies;
    std::istringstream lines(s.str());
    for (std::string l; std::getline(lines, l);) {
        EXPECT_TRUE(IsStamped(l)) << l;
        bodies.push_back(l.substr(24));
    }
    EXPECT_EQ(bodies, (Args{"#Modem<-: AT\\r\\n", "@Modem->: \\x01ok\\\\"}));
}

}  // namespace
