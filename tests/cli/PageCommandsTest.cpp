// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The page commands of t3cli run as processes against the t3sim executable,
// over the unit's cable and through the stand-in's GSM modem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/ProcessRig.h"
#include "tests/support/TempFolder.h"

using namespace t3proc;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One link kind: the stand-in's arguments and the connection options of t3cli.
struct TLink {
    bool modem;
    Args Sim(Args more) const {
        Args a{"--latency", "2", "--dial-delay", "200"};
        if (modem)
            a.push_back("--modem");
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    Args Cli(const TSimProcess& sim, Args command) const {
        Args a{"--port", sim.path};
        if (modem) {
            a.push_back("--phone");
            a.push_back("+79001234567");
        }
        a.insert(a.end(), command.begin(), command.end());
        return a;
    }
};

class PageCommands : public ::testing::TestWithParam<TLink> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }
    TTempFolder folder_{"t3cli-pages"};
    std::string dir_;
};

std::string LinkName(const ::testing::TestParamInfo<TLink>& p) {
    return p.param.modem ? "Gsm" : "Cable";
}

}  // namespace

TEST_P(PageCommands, ReadAll) {
    const TLink& link = GetParam();
    TSimProcess sim(link.Sim({"--set", "object=0050", "--set", "gprspswd=s3cret", "--set",
                              "ing2=+79005556677", "--history", "40"}));
    const auto r = t3proc::Cli(link.Cli(sim, {"read", "all"}));
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    for (const char* line : {"formCommon.etObjNum=50", "formGPRS.etPswdGPRS=********",
                             "formPhones.SG1[1,3]=+79005556677", "formFlags.shs1=clLime",
                             "formEvents.RadioButton1=-1", "formGPRS.etIp=192.0.2.10"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << r.out;
    EXPECT_FALSE(Has(r.out, "s3cret"));
    EXPECT_FALSE(Has(r.out, ": failed"));
    // The history page's 32 rows, newest first.
    EXPECT_TRUE(Has(r.out, "formHistory.lv1[0027]=")) << r.out;
    EXPECT_TRUE(Has(r.out, "formHistory.lv1[0008]="));
    EXPECT_FALSE(Has(r.out, "formHistory.lv1[0007]="));
    EXPECT_TRUE(Has(r.err, "Чтение настроек завершено"));
}

TEST_P(PageCommands, HistoryPagesAsCsv) {
    const TLink& link = GetParam();
    TSimProcess sim(link.Sim({"--history", "100"}));
    const auto r = t3proc::Cli(link.Cli(sim, {"history", "--back", "1", "--csv", "--dms"}));
    EXPECT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 65u) << r.out;
    EXPECT_EQ(lines[0].rfind("RID,Тип,Дата,Широта,Долгота,Скорость,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].substr(0, 5), "0063,");
    EXPECT_EQ(lines[32].substr(0, 5), "0044,");
    EXPECT_EQ(lines[33].substr(0, 5), "0043,");
    EXPECT_EQ(lines[64].substr(0, 5), "0024,");
    // Coordinates carry a double quote: quoted and doubled.
    EXPECT_TRUE(Has(lines[1], "\"\"N\"")) << lines[1];
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 13) << lines[1];
}

TEST_P(PageCommands, FlagsAndTheirReset) {
    const TLink& link = GetParam();
    TSimProcess sim(link.Sim({"--set", "MFLAG=1005"}));
    auto r = t3proc::Cli(link.Cli(sim, {"flags", "--reset"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "formFlags.shs1=clLime\nformFlags.shv1=clWhite\nformFlags.shs2=clLime\n"
              "formFlags.shv2=clWhite\nformFlags.sh=clRed\n");
    r = t3proc::Cli(link.Cli(sim, {"flags"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Has(r.out, "clLime")) << r.out;
}

TEST_P(PageCommands, GpsSaveThenLoad) {
    const TLink& link = GetParam();
    TSimProcess sim(link.Sim({}));
    const std::string file = dir_ + "/almanac.txt";
    auto r = t3proc::Cli(link.Cli(sim, {"gps-save", file}));
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto lines = SplitLines(text.str());
    ASSERT_GT(lines.size(), 34u);
    EXPECT_EQ(lines[2].substr(0, 17), "A0 A2 00 1E 0E 01");
    EXPECT_EQ(lines[1].back(), '\r');  // CR LF line ends

    r = t3proc::Cli(link.Cli(sim, {"gps-load", file}));
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_P(PageCommands, ValuesHoldingOkOrErrorAreSavedWhole) {
    // A unit that echoes and answers a read on one line, as "name>value OK".
    const TLink& link = GetParam();
    TSimProcess sim(
        link.Sim({"--reply-form", "one-line", "--echo", "--set", "gprspswd=abOKcd", "--set",
                  "GAPN=NET.OKTEL", "--set", "gprsname=myERROR", "--set", "gphone=*99>OK#"}));
    const std::string file = dir_ + "/gprs.ini";
    const auto r = t3proc::Cli(link.Cli(sim, {"read", "gprs", "--out", file}));
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto lines = SplitLines(text.str());
    for (const char* line : {"etPswdGPRS=abOKcd", "etAccessPoint=NET.OKTEL", "etLoginGPRS=myERROR",
                             "etGPRSphone=*99>OK#"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << text.str();
}

INSTANTIATE_TEST_SUITE_P(Links, PageCommands, ::testing::Values(TLink{false}, TLink{true}),
                         LinkName);

TEST(PageCommandsCable, FailuresShowAndSetTheExitCode) {
    TSimProcess sim(
        {"--latency", "2", "--fault", "silence@cmd:latit*", "--set", "gprspswd=s3cret"});
    auto r = t3proc::Cli({"--port", sim.path, "read", "common", "gprs", "--show-secrets"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(Has(r.out, "formCommon.lbetLat: failed\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "formCommon.etLon=")) << r.out;
    EXPECT_TRUE(Has(r.out, "formGPRS.etPswdGPRS=s3cret\n")) << r.out;

    r = t3proc::Cli({"--port", sim.path, "gps-load", "/nonexistent/almanac.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "/nonexistent/almanac.txt"));
}

TEST(PageCommandsCable, EraseNspointAndSleepMode) {
    TSimProcess sim({"--latency", "2", "--history", "300"});
    auto r = t3proc::Cli({"--port", sim.path, "nspoint", "12"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = t3proc::Cli({"--port", sim.path, "nspoint"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0012\n");
    r = t3proc::Cli({"--port", sim.path, "erase-history", "--yes"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = t3proc::Cli({"--port", sim.path, "sleep-mode", "ff"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = t3proc::Cli({"--port", sim.path, "send", "point"});
    EXPECT_EQ(r.out, "0000\n");
    r = t3proc::Cli({"--port", sim.path, "send", "dontsleep"});
    EXPECT_EQ(r.out, "FF\n");
}

TEST(PageCommandsCable, MistakesInTheCommandLineConnectNowhere) {
    for (const Args& args : {Args{"erase-history"}, Args{"sleep-mode", "12"}, Args{"read"},
                             Args{"read", "gps"}, Args{"read", "all", "common"},
                             Args{"history", "--back", "x"}, Args{"history", "--start", "12345"},
                             Args{"nspoint", "G1"}, Args{"gps-save"}, Args{"flags", "now"}}) {
        const auto r = t3proc::Cli([&] {
            Args a{"--port", "/nonexistent/tty"};
            a.insert(a.end(), args.begin(), args.end());
            return a;
        }());
        EXPECT_EQ(r.code, 2) << args[0] << " " << r.err;
        EXPECT_FALSE(Has(r.err, "/nonexistent/tty")) << r.err;
    }
}

TEST(PageCommandsCable, GpsFilesAreCheckedBeforeAnyConnection) {
    const TTempFolder folder("t3cli-gpsfiles");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.Path();
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    const std::string big(2 << 20, '0');
    const struct {
        Args command;
        std::string reason;
    } cases[] = {
        {{"gps-load", write("empty.txt", "")}, "меньше трёх строк"},
        {{"gps-load", write("huge.txt", big)}, "слишком велик"},
        {{"gps-load", write("binary.bin", std::string("\x7F"
                                                      "ELF\x02\x01\x01\0\r\n\x01\r\n\xFF\xFE\r\n",
                                                      17))},
         "строка 3"},
        {{"gps-load", dir}, "папка"},
        {{"gps-save", dir + "/no/such/folder/almanac.txt"}, "cannot write in " + dir + "/no/such"},
        {{"gps-save", dir}, "is a folder"},
    };
    for (const auto& c : cases) {
        Args args{"--port", "/nonexistent/tty"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto r = t3proc::Cli(args);
        EXPECT_EQ(r.code, 1) << c.command[1] << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.reason)) << c.command[1] << "\n" << r.err;
        EXPECT_FALSE(Has(r.err, "/nonexistent/tty")) << r.err;  // no port was opened
    }
}

TEST(PageCommandsCable, AnEmptyHistorySaysSo) {
    TSimProcess sim({"--latency", "2"});
    const auto r = t3proc::Cli({"--port", sim.path, "history"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, "history memory holds no records")) << r.err;
}

TEST(PageCommandsCable, ReadAllShowsEachPageOnceItIsDone) {
    // The last page's reads go unanswered for a long while.
    TSimProcess sim({"--latency", "2", "--history", "40", "--fault", "silence@cmd:enaing*"});
    TProcess cli(T3CLI_PATH, {"--port", sim.path, "read", "all"});
    ASSERT_TRUE(
        cli.PumpUntil([&] { return Has(cli.out, "formHistory.lv1["); }, std::chrono::seconds(60)))
        << cli.err;
    // Out before the read of the last page has ended.
    EXPECT_FALSE(Has(cli.out, "formPhones.")) << cli.out;
    EXPECT_TRUE(Has(cli.out, "formCommon.etObjNum=1\n")) << cli.out;
    EXPECT_FALSE(Has(cli.err, "Чтение настроек завершено"));
    EXPECT_EQ(cli.Wait(), 1) << cli.err;
    EXPECT_TRUE(Has(cli.out, "formPhones.lbPhones: failed")) << cli.out;
}
