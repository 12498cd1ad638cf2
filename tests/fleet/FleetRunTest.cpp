// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The run loop over a scripted job: each unit's calls end as its script
// says, so that the loop's rules show without a unit: a failing line never
// holds up the others, a busy number waits its turn and is called again up
// to the redials, a modem that fails before dialling is given up and its
// numbers go to the others, a stop ends every unit and leaves the rest not
// reached, a refused command starts nothing more.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "fleet/FleetRun.h"
#include "fleet/LocalUnitList.h"

namespace {

using K = TJobEnd::TKind;

TFleetUnit Cable(const std::string& port) {
    TFleetUnit u;
    u.port = port;
    return u;
}

TFleetUnit Called(const std::string& phone) {
    TFleetUnit u;
    u.phone = phone;
    return u;
}

// Ends each call to a unit as its script says (the last kind repeats);
// units without a script succeed. A modem line in `brokenModems` fails
// before dialling. With `holdUntilStop` every call waits for the stop.
class TScriptedJob : public TUnitJob {
  public:
    std::map<std::string, std::vector<K>> scripts;
    std::set<std::string> brokenModems;
    bool holdUntilStop = false;
    bool resumes = false;
    std::map<std::string, int> lineMs;  // how long a call takes on a line

    TJobEnd Run(const TFleetLine& line, const TFleetUnit& unit, const TEvents& events,
                const std::atomic<bool>& stop) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back({line.port, unit.Key()});
            const int now = ++running_[line.port];
            maxRunning_[line.port] = std::max(maxRunning_[line.port], now);
        }
        TUnitEvent e;
        e.kind = TUnitEvent::TKind::Connected;
        e.imei = "IMEI-" + unit.Key();
        events(e);
        TJobEnd end;
        end.kind = K::Done;
        if (brokenModems.count(line.port)) {
            end.kind = K::ModemFailed;
            end.reason = "the modem did not answer";
        } else if (const auto it = scripts.find(unit.Key()); it != scripts.end()) {
            std::lock_guard<std::mutex> lock(mutex_);
            const int n = tries_[unit.Key()]++;
            end.kind = it->second[std::min<std::size_t>(static_cast<std::size_t>(n),
                                                        it->second.size() - 1)];
            end.reason = "scripted";
        }
        // The call's own length on its line, which the scheduling works around.
        if (const auto ms = lineMs.find(line.port); ms != lineMs.end())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms->second));
        while (holdUntilStop && !stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (holdUntilStop) {
            end.kind = K::Interrupted;
            end.reason = "interrupted";
        }
        end.exitCode = end.kind == K::Done ? 0 : 3;
        std::lock_guard<std::mutex> lock(mutex_);
        --running_[line.port];
        return end;
    }
    bool ResumesItself() const override { return resumes; }

    std::vector<std::pair<std::string, std::string>> Calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    int CallsTo(const std::string& key) {
        int n = 0;
        for (const auto& c : Calls())
            n += c.second == key ? 1 : 0;
        return n;
    }
    int MaxRunningOn(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        return maxRunning_[line];
    }

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> calls_;
    std::map<std::string, int> tries_;
    std::map<std::string, int> running_;
    std::map<std::string, int> maxRunning_;
};

class TQuietObserver : public TFleetObserver {
  public:
    void UnitStarted(const TFleetLine&, const TFleetUnit&) override { ++started; }
    void UnitEvent(const TFleetLine&, const TFleetUnit&, const TUnitEvent&) override {}
    void UnitEnded(const TFleetLine&, const TFleetUnit&, const TUnitOutcome&, bool again) override {
        again ? ++givenBack : ++ended;
    }
    void LineEnded(const TFleetLine& line, const std::string& reason) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reason.empty())
            givenUp.push_back(line.port);
    }
    std::atomic<int> started{0}, ended{0}, givenBack{0};
    std::mutex mutex;
    std::vector<std::string> givenUp;
};

std::vector<TUnitOutcome> RunToEnd(std::vector<TFleetLine> lines, std::vector<TFleetUnit> units,
                                   TUnitJob& job, TFleetObserver& observer, int redials) {
    TLocalUnitList list(units);
    TFleetRun run(std::move(lines), list, job, observer, redials);
    run.Start();
    run.Wait();
    EXPECT_TRUE(run.Finished());
    return run.Outcomes();
}

const TUnitOutcome& Row(const std::vector<TUnitOutcome>& rows, const std::string& key) {
    for (const auto& r : rows)
        if (r.phone == key || (r.phone.empty() && r.line == key))
            return r;
    static TUnitOutcome none;
    ADD_FAILURE() << "no row for " << key;
    return none;
}

TEST(LocalUnitList, ACableLineTakesItsOwnUnitAModemTheNextNumber) {
    TLocalUnitList list({Cable("p1"), Called("100"), Cable("p2"), Called("200"), Called("100")});
    EXPECT_EQ(list.Size(), 4u);  // the number given twice is called once
    const TFleetLine p1{"p1", false}, p3{"p3", false}, modem{"m1", true};
    TFleetUnit u;
    ASSERT_EQ(list.Take(p1, u), TUnitList::TTake::Unit);
    EXPECT_EQ(u.port, "p1");
    TFleetUnit other;
    EXPECT_EQ(list.Take(p1, other), TUnitList::TTake::Wait);  // its unit may come back
    EXPECT_EQ(list.Take(p3, other), TUnitList::TTake::None);  // no unit on that port
    ASSERT_EQ(list.Take(modem, u), TUnitList::TTake::Unit);
    EXPECT_EQ(u.phone, "100");
    TFleetUnit second;
    ASSERT_EQ(list.Take(modem, second), TUnitList::TTake::Unit);
    EXPECT_EQ(second.phone, "200");
    // All taken, one may come back: wait.
    EXPECT_EQ(list.Take(modem, u), TUnitList::TTake::Wait);
    TFleetUnit busy = Called("100");
    busy.calls = 1;
    list.GiveBack(busy);
    ASSERT_EQ(list.Take(modem, u), TUnitList::TTake::Unit);
    EXPECT_EQ(u.phone, "100");
    EXPECT_EQ(u.calls, 1);
    TUnitOutcome done;
    done.result = TUnitResult::Ok;
    list.Finish(u, done);
    list.Finish(second, done);
    EXPECT_EQ(list.Take(modem, u), TUnitList::TTake::None);
    list.Finish(Cable("p1"), done);
    EXPECT_EQ(list.Take(p1, u), TUnitList::TTake::None);  // no second unit on a cable
    const auto rows = list.Outcomes();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].result, TUnitResult::NotReached);  // p2: its line never ran
    EXPECT_EQ(rows[2].line, "p2");
}

TEST(FleetRun, AFailingOrSlowLineNeverHoldsUpTheOthers) {
    TScriptedJob job;
    job.scripts = {{"p2", {K::Failed}}, {"p3", {K::LineLost}}};
    TQuietObserver observer;
    const auto rows =
        RunToEnd({{"p1", false}, {"p2", false}, {"p3", false}, {"p4", false}},
                 {Cable("p1"), Cable("p2"), Cable("p3"), Cable("p4")}, job, observer, 3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Row(rows, "p1").result, TUnitResult::Ok);
    EXPECT_EQ(Row(rows, "p1").imei, "IMEI-p1");  // as the session told it
    EXPECT_EQ(Row(rows, "p2").result, TUnitResult::Failed);
    EXPECT_EQ(Row(rows, "p3").result, TUnitResult::Failed);  // a cable is not dialled again
    EXPECT_EQ(Row(rows, "p4").result, TUnitResult::Ok);
    EXPECT_EQ(job.CallsTo("p3"), 1);
    EXPECT_EQ(observer.ended.load(), 4);
}

TEST(FleetRun, EveryNumberIsDoneOnceBusyOnesCalledAgainUpToTheRedials) {
    TScriptedJob job;
    job.scripts = {{"102", {K::NotConnected, K::Done}},  // busy once
                   {"104", {K::NotConnected}},           // busy for good
                   {"105", {K::LineLost, K::Done}},      // a call lost midway
                   {"106", {K::Failed}}};                // the unit refused
    TQuietObserver observer;
    std::vector<TFleetUnit> numbers;
    for (int n = 100; n < 112; ++n)
        numbers.push_back(Called(std::to_string(n)));
    const auto rows = RunToEnd({{"m1", true}, {"m2", true}, {"m3", true}, {"m4", true}}, numbers,
                               job, observer, 2);
    ASSERT_EQ(rows.size(), 12u);
    for (int n = 100; n < 112; ++n) {
        const std::string key = std::to_string(n);
        const bool good = key != "104" && key != "106";
        EXPECT_EQ(Row(rows, key).result, good ? TUnitResult::Ok : TUnitResult::Failed) << key;
        const int calls = key == "104" ? 3 : key == "102" || key == "105" ? 2 : 1;
        EXPECT_EQ(job.CallsTo(key), calls) << key;
    }
    EXPECT_NE(Row(rows, "104").reason.find("(3 calls)"), std::string::npos)
        << Row(rows, "104").reason;
    for (const char* modem : {"m1", "m2", "m3", "m4"})
        EXPECT_LE(job.MaxRunningOn(modem), 1) << "one session at a time on " << modem;
}

TEST(FleetRun, ALostCallOfACommandThatGoesOnByItselfIsNotCalledAgain) {
    TScriptedJob job;
    job.resumes = true;
    job.scripts = {{"100", {K::LineLost, K::Done}}, {"101", {K::NotConnected, K::Done}}};
    TQuietObserver observer;
    const auto rows = RunToEnd({{"m1", true}}, {Called("100"), Called("101")}, job, observer, 3);
    EXPECT_EQ(Row(rows, "100").result, TUnitResult::Failed);  // its own redials were spent
    EXPECT_EQ(job.CallsTo("100"), 1);
    EXPECT_EQ(Row(rows, "101").result, TUnitResult::Ok);  // a call that never came up is
    EXPECT_EQ(job.CallsTo("101"), 2);                     // made again all the same
}

TEST(FleetRun, AModemThatFailsBeforeDiallingIsGivenUpAndItsNumbersGoToTheOthers) {
    TScriptedJob job;
    job.brokenModems = {"m1"};
    job.lineMs = {{"m2", 20}};  // m1 gets its turns
    TQuietObserver observer;
    std::vector<TFleetUnit> numbers;
    for (int n = 100; n < 106; ++n)
        numbers.push_back(Called(std::to_string(n)));
    const auto rows = RunToEnd({{"m1", true}, {"m2", true}}, numbers, job, observer, 0);
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, TUnitResult::Ok) << r.phone;
        EXPECT_EQ(r.line, "m2") << r.phone;
    }
    EXPECT_EQ(observer.givenUp, std::vector<std::string>{"m1"});

    // With no modem left, the numbers are not reached and say why.
    TScriptedJob dead;
    dead.brokenModems = {"m1"};
    TQuietObserver none;
    const auto left = RunToEnd({{"m1", true}}, {Called("100"), Called("101")}, dead, none, 3);
    for (const auto& r : left) {
        EXPECT_EQ(r.result, TUnitResult::NotReached);
        EXPECT_NE(r.reason.find("no modem left"), std::string::npos) << r.reason;
        EXPECT_NE(r.reason.find("the modem did not answer"), std::string::npos) << r.reason;
    }
    EXPECT_EQ(dead.Calls().size(), static_cast<std::size_t>(TFleetRun::ModemStrikes));
}

TEST(FleetRun, AStopEndsEveryUnitAndLeavesTheRestNotReached) {
    TScriptedJob job;
    job.holdUntilStop = true;
    TQuietObserver observer;
    TLocalUnitList list({Cable("p1"), Cable("p2"), Called("100"), Called("101")});
    TFleetRun run({{"p1", false}, {"p2", false}, {"m1", true}}, list, job, observer, 3);
    run.Start();
    while (observer.started.load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    run.Stop();
    run.Wait();
    const auto rows = run.Outcomes();
    EXPECT_EQ(Row(rows, "p1").result, TUnitResult::Interrupted);
    EXPECT_EQ(Row(rows, "p2").result, TUnitResult::Interrupted);
    EXPECT_EQ(Row(rows, "100").result, TUnitResult::Interrupted);
    EXPECT_EQ(Row(rows, "101").result, TUnitResult::NotReached);
    EXPECT_NE(Row(rows, "101").reason.find("stopped"), std::string::npos);
    EXPECT_EQ(job.Calls().size(), 3u);
}

TEST(FleetRun, ARefusedCommandStartsNoFurtherUnit) {
    TScriptedJob job;
    job.scripts = {{"100", {K::Refused}}};
    TQuietObserver observer;
    TLocalUnitList list({Called("100"), Called("101"), Called("102")});
    TFleetRun run({{"m1", true}}, list, job, observer, 3);
    run.Start();
    run.Wait();
    EXPECT_TRUE(run.Refused());
    EXPECT_EQ(run.RefusedReason(), "scripted");
    EXPECT_EQ(job.Calls().size(), 1u);
    const auto rows = run.Outcomes();
    EXPECT_EQ(Row(rows, "101").result, TUnitResult::NotReached);
    EXPECT_NE(Row(rows, "101").reason.find("refused"), std::string::npos);
}

}  // namespace
