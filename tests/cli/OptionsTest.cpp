// The command-line parser and the log line format of t3cli.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/Options.h"
#include "cli/StderrLog.h"

namespace {

using Args = std::vector<std::string>;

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
        EXPECT_THROW(ParseArgs(a, 0, {{"port", true}, {"verbose", false}}, false, nullptr), TUsageError)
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
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)\n)");
    std::string text = s.str();
    std::vector<std::string> bodies;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        bodies.push_back((*it)[1]);
    EXPECT_EQ(bodies, (Args{"#Modem<-: AT\\r\\n", "@Modem->: \\x01ok\\\\"}));
}

}  // namespace
