// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every command's --json document against its schema in docs/json/, as
// Debian's python3-jsonschema reads them: successes, a failing port, a
// failing unit, a refused parameter and mistakes in the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/ProcessRig.h"

using namespace t3proc;

namespace {

struct TCase {
    const char* label;  // unique; the file is COMMAND--LABEL.json
    Args args;          // after --json --port SIM
    int exit;
};

class JsonContract : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/t3cli-json-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs t3cli --json ARGS and keeps the document for the validator.
    nlohmann::json Run(const std::string& port, const TCase& c) {
        Args a{"--json"};
        if (!port.empty())
            a.insert(a.end(), {"--port", port});
        a.insert(a.end(), c.args.begin(), c.args.end());
        const TCliResult r = Cli(a);
        EXPECT_EQ(r.code, c.exit) << c.label << ": " << r.err;
        const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << c.label << ": " << r.out;
        EXPECT_EQ(doc.value("exit", -1), c.exit) << c.label;
        const std::string command = c.args.empty() ? "none" : c.args.front();
        std::ofstream(dir_ + "/" + command + "--" + c.label + ".json") << r.out;
        return doc;
    }

    std::string dir_;
};

TEST_F(JsonContract, EveryCommandsDocumentKeepsToItsSchema) {
    const std::string ini = dir_ + "/unit.ini";
    const std::string gps = dir_ + "/gps.bin";
    // Each chain runs in turn against a stand-in of its own (a later case
    // may need an earlier one's file); the chains run side by side, as a
    // connection takes seconds.
    struct TChain {
        Args sim;  // empty: no stand-in, the cases need no unit
        std::vector<TCase> cases;
    };
    const Args plain{"--latency", "1", "--history", "40"};
    const std::vector<TChain> chains = {
        {plain,
         {{"out", {"read", "all", "--out", ini}, 0},
          {"write", {"write", "common", "--in", ini, "--backup-dir", dir_}, 0},
          {"diff", {"diff", "all", "--in", ini}, 0}}},
        {plain,
         {{"save", {"gps-save", gps}, 0},
          {"load", {"gps-load", gps}, 0},
          {"info", {"gps-info", gps, "--now", "2024-01-05"}, 0}}},
        {plain,
         {{"info", {"info"}, 0}, {"send", {"send", "v"}, 0}, {"secret", {"send", "gprspswd"}, 0}}},
        {plain,
         {{"at-unanswered", {"at", "AT", "--timeout=200"}, 1},
          {"pages", {"read", "common", "gprs", "phones"}, 0},
          {"all", {"read", "all"}, 0}}},
        {plain,
         {{"flags", {"flags", "--reset"}, 0},
          {"pages", {"history", "--back", "1"}, 0},
          {"all", {"history", "--all", "--out", dir_ + "/track.gpx"}, 0}}},
        {plain,
         {{"show", {"nspoint"}, 0},
          {"set", {"nspoint", "0010"}, 0},
          {"sleep", {"sleep-mode", "00"}, 0},
          {"erase", {"erase-history", "--yes"}, 0}}},
        {{},
         {{"ports", {"ports"}, 0},
          {"usage", {"info", "--bogus"}, 2},
          {"option-like", {"gps-save", "--foo"}, 2},
          {"stand-in", {"flash", "--yes"}, 2}}},
    };
    std::vector<std::thread> runs;
    for (const TChain& chain : chains)
        runs.emplace_back([&] {
            std::unique_ptr<TSimProcess> sim;
            if (!chain.sim.empty())
                sim = std::make_unique<TSimProcess>(chain.sim);
            for (const TCase& c : chain.cases)
                Run(sim ? sim->path : "/dev/null", c);
        });
    runs.emplace_back([&] {
        TSimProcess sim(plain);
        const nlohmann::json fleet = Run("", {"fleet", {"fleet", "--ports", sim.path, "info"}, 0});
        EXPECT_EQ(fleet["summary"]["ok"], 1);
    });
    runs.emplace_back([&] {
        // A failing unit: a version the program refuses.
        TSimProcess old({"--latency", "1", "--unit-version", "REV 07.499.100"});
        const nlohmann::json doc = Run(old.path, {"old-unit", {"info"}, 1});
        EXPECT_EQ(doc["error"]["code"], "unit");
        EXPECT_EQ(doc["error"]["step"], "connect");
    });
    runs.emplace_back([&] {
        // A parameter the unit does not give: marked failed in its page.
        TSimProcess faulty({"--latency", "1", "--fault", "garbage@cmd:object*"});
        const nlohmann::json doc = Run(faulty.path, {"failed-parameter", {"read", "common"}, 1});
        bool failedMark = false;
        for (const auto& p : doc["pages"][0]["parameters"])
            failedMark = failedMark || (p["key"] == "etObjNum" && p["mark"] == "failed");
        EXPECT_TRUE(failedMark) << doc.dump();
    });
    for (auto& t : runs)
        t.join();
    // A failing port.
    const nlohmann::json port = Run("/dev/null", {"not-a-port", {"info"}, 3});
    EXPECT_EQ(port["error"]["code"], "port");
    EXPECT_EQ(port["error"]["step"], "open_port");

    // Debian's python3 with python3-jsonschema, whatever python3 is first on the path.
    TProcess check("/usr/bin/python3",
                   {T3_SOURCE_DIR "/tests/cli/validate_json.py", T3_SOURCE_DIR "/docs/json", dir_});
    EXPECT_EQ(check.Wait(), 0) << check.out << check.err;
}

}  // namespace
