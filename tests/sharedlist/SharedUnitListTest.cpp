// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The shared unit list on a PostgreSQL server of the test's own, as two
// machines see it: each unit taken by one only, a lease that runs out frees
// a unit, a renewed one keeps it, what is given back or interrupted goes to
// the others, and a result that comes late after a takeover leaves the
// other machine's alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <set>
#include <thread>

#include "sharedlist/SharedUnitList.h"
#include "tests/support/PgServer.h"

namespace {

using namespace std::chrono_literals;

TFleetUnit Phone(const std::string& n) {
    TFleetUnit u;
    u.phone = n;
    return u;
}

const TFleetLine Modem{"/dev/ttyACM0", true};

TUnitOutcome Outcome(const TFleetUnit& u, TUnitResult result, const std::string& reason = {}) {
    TUnitOutcome o;
    o.phone = u.phone;
    o.line = Modem.port;
    o.imei = "356938035643809";
    o.result = result;
    o.exitCode = result == TUnitResult::Ok ? 0 : 3;
    o.reason = reason;
    return o;
}

class SharedUnitList : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pg_.Ready()) << pg_.Error().toStdString();
        QString error;
        ASSERT_TRUE(TRegistryLocation::Parse(pg_.Url(), where_, error)) << error.toStdString();
        where_.keyFile = dir_.filePath(QStringLiteral("registry.key"));
    }

    std::unique_ptr<TSharedUnitList> Machine(const std::string& owner, int lease, int renewMs,
                                             const std::string& name = "depot") {
        TSharedUnitList::TOptions o;
        o.owner = owner;
        o.leaseSeconds = lease;
        o.renewMs = renewMs;
        return std::make_unique<TSharedUnitList>(where_, name, o);
    }

    std::map<std::string, TSharedListRow> RowsOf(TSharedUnitList& list) {
        std::vector<TSharedListRow> rows;
        std::string error;
        EXPECT_TRUE(list.Rows(rows, error)) << error;
        std::map<std::string, TSharedListRow> by;
        for (auto& r : rows)
            by[r.key] = r;
        return by;
    }

    // Takes until a unit comes or `limit` passes.
    static TUnitList::TTake TakeWithin(TSharedUnitList& list, TFleetUnit& unit,
                                       std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        TUnitList::TTake t = list.Take(Modem, unit);
        while (t == TUnitList::TTake::Wait && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            t = list.Take(Modem, unit);
        }
        return t;
    }

    QTemporaryDir dir_;
    TPgServer pg_;
    TRegistryLocation where_;
};

TEST_F(SharedUnitList, EachUnitTakenOnceALeaseThatRunsOutFreesItAndALateResultIsNotStored) {
    // A name and a number that would break a statement they were spliced into.
    const std::string name = "depot'; DROP TABLE fleet_units; --";
    const std::vector<TFleetUnit> units = {Phone("+79000000001"), Phone("+7900'000002"),
                                           Phone("+79000000003")};
    auto a = Machine("bench-a:1", 1, 0, name);  // a machine that stops renewing
    auto b = Machine("bench-b:2", 60, -1, name);
    std::string error;
    ASSERT_EQ(a->Open(units, error), TSharedUnitList::TOpen::Created) << error;
    ASSERT_EQ(b->Open({}, error), TSharedUnitList::TOpen::Joined) << error;
    EXPECT_EQ(b->Size(), 3u);
    {
        auto c = Machine("bench-c:3", 60, -1, name);
        EXPECT_EQ(c->Open({units[0]}, error), TSharedUnitList::TOpen::OtherUnits);
        auto d = Machine("bench-d:4", 60, -1, "nobody made this");
        EXPECT_EQ(d->Open({}, error), TSharedUnitList::TOpen::NoSuchList);
        // The same units in another order join, as every machine may give the file.
        auto e = Machine("bench-e:5", 60, -1, name);
        EXPECT_EQ(e->Open({units[2], units[1], units[0]}, error), TSharedUnitList::TOpen::Joined)
            << error;
    }

    TFleetUnit held, second, third, none;
    ASSERT_EQ(a->Take(Modem, held), TUnitList::TTake::Unit);
    ASSERT_EQ(b->Take(Modem, second), TUnitList::TTake::Unit);
    ASSERT_EQ(b->Take(Modem, third), TUnitList::TTake::Unit);
    EXPECT_EQ(std::set<std::string>({held.phone, second.phone, third.phone}),
              std::set<std::string>({"+79000000001", "+7900'000002", "+79000000003"}));
    b->Finish(second, Outcome(second, TUnitResult::Ok));
    b->Finish(third, Outcome(third, TUnitResult::Failed, "NO CARRIER"));

    // Machine a has gone quiet: its unit is b's once the lease ran out.
    TFleetUnit taken;
    ASSERT_EQ(TakeWithin(*b, taken, 15s), TUnitList::TTake::Unit);
    EXPECT_EQ(taken.phone, held.phone);
    EXPECT_NE(taken.lastReason.find("lease of bench-a:1 ran out"), std::string::npos)
        << taken.lastReason;
    // a comes back with its result: b's unit stays b's.
    a->Finish(held, Outcome(held, TUnitResult::Ok));
    auto rows = RowsOf(*b);
    EXPECT_EQ(rows[held.phone].state, "taken");
    EXPECT_EQ(rows[held.phone].takenBy, "bench-b:2");
    EXPECT_EQ(rows[held.phone].attempts, 2);
    const auto notes = a->TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("another machine took it"), std::string::npos) << notes[0];

    b->Finish(taken, Outcome(taken, TUnitResult::Ok));
    EXPECT_EQ(b->Take(Modem, none), TUnitList::TTake::None);
    rows = RowsOf(*b);
    EXPECT_EQ(rows[held.phone].state, "done");
    EXPECT_EQ(rows[second.phone].state, "done");
    EXPECT_EQ(rows[third.phone].state, "failed");
    EXPECT_EQ(rows[third.phone].reason, "NO CARRIER");
    EXPECT_EQ(rows[third.phone].exitCode, 3);
    // Each machine reports what it did: b all three, a the one it thinks it did.
    EXPECT_EQ(b->Outcomes().size(), 3u);
    const auto mine = a->Outcomes();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].phone, held.phone);
    EXPECT_TRUE(b->TakeNotes().empty());
}

TEST_F(SharedUnitList, ARenewedLeaseKeepsTheUnitAndWhatIsGivenBackGoesToTheOthers) {
    const std::vector<TFleetUnit> units = {Phone("+79000000001"), Phone("+79000000002")};
    auto a = Machine("bench-a:1", 1, -1);  // renews every third of a second
    auto b = Machine("bench-b:2", 1, -1);
    std::string error;
    ASSERT_EQ(a->Open(units, error), TSharedUnitList::TOpen::Created) << error;
    ASSERT_EQ(b->Open(units, error), TSharedUnitList::TOpen::Joined) << error;

    TFleetUnit first, second, none;
    ASSERT_EQ(a->Take(Modem, first), TUnitList::TTake::Unit);
    ASSERT_EQ(a->Take(Modem, second), TUnitList::TTake::Unit);
    // Three leases long, nothing comes free for b while a renews.
    EXPECT_EQ(TakeWithin(*b, none, 3s), TUnitList::TTake::Wait);

    // Given back after a busy number: the call count and reason go with it.
    first.calls = 1;
    first.lastReason = "BUSY";
    a->GiveBack(first);
    TFleetUnit got;
    ASSERT_EQ(b->Take(Modem, got), TUnitList::TTake::Unit);
    EXPECT_EQ(got.phone, first.phone);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.lastReason, "BUSY");

    // Interrupted on a (Ctrl+C): back at once, not failed, and a reports it.
    a->Finish(second, Outcome(second, TUnitResult::Interrupted, "interrupted"));
    TFleetUnit again;
    ASSERT_EQ(b->Take(Modem, again), TUnitList::TTake::Unit);
    EXPECT_EQ(again.phone, second.phone);
    EXPECT_EQ(again.lastReason, "interrupted on bench-a:1");
    const auto mine = a->Outcomes();
    ASSERT_EQ(mine.size(), 2u);  // its interrupted unit, and the one b holds
    for (const auto& o : mine)
        EXPECT_EQ(o.result,
                  o.phone == second.phone ? TUnitResult::Interrupted : TUnitResult::NotReached)
            << o.phone;

    // A cable line takes only the unit on its own port.
    auto c = Machine("bench-c:3", 60, -1, "bench");
    TFleetUnit port;
    port.port = "/dev/ttyUSB1";
    ASSERT_EQ(c->Open({port}, error), TSharedUnitList::TOpen::Created) << error;
    TFleetUnit cable;
    EXPECT_EQ(c->Take({"/dev/ttyUSB0", false}, cable), TUnitList::TTake::None);
    ASSERT_EQ(c->Take({"/dev/ttyUSB1", false}, cable), TUnitList::TTake::Unit);
    EXPECT_EQ(cable.port, "/dev/ttyUSB1");
    EXPECT_EQ(c->Take({"/dev/ttyUSB1", false}, cable), TUnitList::TTake::Wait);
    EXPECT_EQ(c->Take(Modem, cable), TUnitList::TTake::None);
}

TEST(SharedUnitListOnSqlite, IsRefused) {
    QTemporaryDir dir;
    TSharedUnitList list(TRegistryLocation::Sqlite(dir.filePath(QStringLiteral("r.sqlite"))),
                         "depot", {});
    std::string error;
    EXPECT_EQ(list.Open({Phone("+79000000001")}, error), TSharedUnitList::TOpen::Unavailable);
    EXPECT_NE(error.find("only a PostgreSQL registry"), std::string::npos) << error;
}

}  // namespace
