// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/OutArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include "session/LogMemoWriter.h"

namespace {

const TOutTarget Edit{"formCommon", "etObjNum"};

// Looks at the kind before casting, because the cast itself checks nothing. Kinds not listed give
// an empty text, so an unexpected element fails the comparison instead of being read as the wrong
// type.
std::string ValueOf(const TOutElement& e) {
    switch (e.Kind) {
        case okControl:
        case okColor:
            return static_cast<const TControlOut&>(e).Value;
        case okMemo:
            return static_cast<const TMemoOut&>(e).Value;
        case okMsg:
            return static_cast<const TMsgOut&>(e).Value;
        default:
            return {};
    }
}

}  // namespace

// On an empty queue HasPending() gives 0 and Take() a null pointer, which is what ends the
// draining loops.
TEST(OutArray, EmptyQueueHasNothing) {
    TOutArray q;
    EXPECT_EQ(q.HasPending(), 0);
    EXPECT_EQ(q.Take(), nullptr);
}

// The takes below follow the order of the puts. True is written as "-1" and false as "0".
TEST(OutArray, ElementsCarryKindTargetAndTextValue) {
    TOutArray q;
    q.PutText(Edit, "1234");
    q.PutBool(Edit, true);
    q.PutBool(Edit, false);
    q.PutInt(Edit, -17);
    q.PutComponent({"formMain", "mnuFile"}, "false");
    q.PutListRow({"formHistory", "lv1"}, "0001", {"a", "b"});
    q.PutClearList({"formHistory", "lv1"});
    q.PutMessage("Чтение настроек завершено");
    // Takes no target; the element comes out addressed to formMain/StatusBar1.
    q.PutStatus("REV 07.600.082", 2);
    q.PutColor({"formCommon", "lbObjNum"}, clBlue);
    // The row comes before the column: 3 is the row and 5 the column.
    q.PutGridCell({"formUpdateInsertion", "SG1"}, "FF", 3, 5);
    // With these flags the text arrives without a time stamp and Show is set.
    q.PutMemo({"formMain", "Memo1"}, "plain", true, false);

    // HasPending() reports the kind of the next element and leaves it in place, so the Take()
    // below still gets it.
    EXPECT_EQ(q.HasPending(), okControl);
    auto e = q.Take();
    auto& c = static_cast<TControlOut&>(*e);
    EXPECT_EQ(c.Target, Edit);
    EXPECT_EQ(c.Value, "1234");
    EXPECT_EQ(ValueOf(*q.Take()), "-1");
    EXPECT_EQ(ValueOf(*q.Take()), "0");
    EXPECT_EQ(ValueOf(*q.Take()), "-17");

    // Reusing e frees the previous element, so the reference c must not be used from here on.
    e = q.Take();
    ASSERT_EQ(e->Kind, okComp);
    EXPECT_EQ(static_cast<TCompOut&>(*e).Value, "false");

    e = q.Take();
    ASSERT_EQ(e->Kind, okFullList);
    EXPECT_EQ(static_cast<TFullListOut&>(*e).Value, "0001");
    EXPECT_EQ(static_cast<TFullListOut&>(*e).SubItems, (std::vector<std::string>{"a", "b"}));

    EXPECT_EQ(q.Take()->Kind, okClearList);
    e = q.Take();
    ASSERT_EQ(e->Kind, okMsg);
    EXPECT_EQ(ValueOf(*e), "Чтение настроек завершено");

    e = q.Take();
    ASSERT_EQ(e->Kind, okStatus);
    auto& s = static_cast<TStatusOut&>(*e);
    EXPECT_EQ(s.Value, "REV 07.600.082");
    EXPECT_EQ(s.Panel, 2);
    EXPECT_EQ(s.Target, (TOutTarget{"formMain", "StatusBar1"}));

    e = q.Take();
    ASSERT_EQ(e->Kind, okColor);
    EXPECT_EQ(ValueOf(*e), "clBlue");

    e = q.Take();
    ASSERT_EQ(e->Kind, okStringGrid);
    auto& g = static_cast<TOutStringGrid&>(*e);
    EXPECT_EQ(g.Row, 3);
    EXPECT_EQ(g.Column, 5);
    EXPECT_EQ(g.Value, "FF");

    e = q.Take();
    ASSERT_EQ(e->Kind, okMemo);
    EXPECT_EQ(ValueOf(*e), "plain");
    EXPECT_TRUE(static_cast<TMemoOut&>(*e).Show);
    EXPECT_EQ(q.HasPending(), 0);
}

TEST(OutArray, ColourNames) {
    EXPECT_EQ(TOutArray::ColorName(clBlue), "clBlue");
    EXPECT_EQ(TOutArray::ColorName(clRed), "clRed");
    EXPECT_EQ(TOutArray::ColorName(clLime), "clLime");
    EXPECT_EQ(TOutArray::ColorName(clGreen), "clGreen");
    // A colour without a name becomes "$" and eight upper-case hex digits, leading zeros included.
    EXPECT_EQ(TOutArray::ColorName(0x00FFFFFF), "$00FFFFFF");
    EXPECT_EQ(TOutArray::ColorName(0x00123ABC), "$00123ABC");
}

TEST(OutArray, StampedMemoLineAndLogWriter) {
    TOutArray q;
    TLogMemoWriter log(q);
    // The writer adds the stamp in front and keeps the line end it was given.
    log.WriteLine("#Modem<-: +v\r\n");
    auto e = q.Take();
    ASSERT_EQ(e->Kind, okMemo);
    auto& m = static_cast<TMemoOut&>(*e);
    EXPECT_EQ(m.Target, (TOutTarget{"formMain", "Memo1"}));
    EXPECT_TRUE(m.Show);
    EXPECT_TRUE(std::regex_match(
        m.Value, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d #Modem<-: \+v\r\n)")))
        << m.Value;
}

// Puts n texts "0".."n-1" without draining, then takes all.
static void ExpectOrder(TOutArray& q, int n, int takeEvery = 0) {
    // The texts are consecutive numbers, so next is both the count of elements taken and the text
    // expected from the following one. A lost, doubled or swapped element breaks the match at
    // once.
    int next = 0;
    for (int i = 0; i < n; ++i) {
        q.PutText(Edit, std::to_string(i));
        // Zero means no takes during the puts, and testing it first also avoids a division by
        // zero.
        if (takeEvery && i % takeEvery == 0) {
            auto e = q.Take();
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(ValueOf(*e), std::to_string(next++));
        }
    }
    while (auto e = q.Take())
        ASSERT_EQ(ValueOf(*e), std::to_string(next++));
    EXPECT_EQ(next, n);
}

TEST(OutArray, OrderKeptUpToAndAcrossTheRingLimit) {
    // Just below, at and just above 1024, then far beyond it, with a fresh queue for each size.
    for (int n : {1023, 1024, 1025, 3000}) {
        SCOPED_TRACE(n);
        TOutArray q;
        ExpectOrder(q, n);
        EXPECT_EQ(q.HasPending(), 0);
    }
}

TEST(OutArray, OrderKeptWhileTheOverflowDrainsAndTheRingRefills) {
    // Taking now and then while overflowing: the ring frees slots while
    // the overflow still holds elements; later puts must still come last.
    TOutArray q;
    // One take for three puts lets the backlog grow by two each round: it reaches 1024 after 1536
    // puts, and 3333 elements are left for the final drain.
    ExpectOrder(q, 5000, 3);
    // And the queue works as a plain ring again afterwards.
    ExpectOrder(q, 2000, 1);
}

TEST(OutArray, PendingElementsAreFreedWithTheQueue) {
    // Run under the address sanitizer: ring and overflow elements must not leak.
    auto q = std::make_unique<TOutArray>();
    // Nothing is taken, so reset() meets elements in both the ring and the overflow.
    for (int i = 0; i < 1500; ++i)
        q->PutListRow({"formHistory", "lv1"}, "x", {"y"});
    q.reset();
}

// Two producers put concurrently while the consumer takes; the consumer
// starts only once both are well past the ring's size, so the overflow is
// in use while all three run.
TEST(OutArray, TwoProducersAndAConsumerKeepEachProducersOrder) {
    TOutArray q;
    constexpr int PerProducer = 20000;
    std::atomic<int> progress[2] = {0, 0};
    auto produce = [&q, &progress](int who) {
        const std::string form = who == 0 ? "A" : "B";
        for (int i = 0; i < PerProducer; ++i) {
            q.PutText({form, "x"}, std::to_string(i));
            // Stored after the put, so a count of 1500 means that many elements of this producer
            // are already queued.
            progress[who].store(i + 1);
        }
    };
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    while (progress[0].load() < 1500 || progress[1].load() < 1500)
        std::this_thread::yield();

    // One counter for each producer, since the order between the two is left open.
    int next[2] = {0, 0};
    int taken = 0;
    while (taken < 2 * PerProducer) {
        // Empty only means that the producers are behind, so the loop ends by count. This is the
        // only consumer, so once something is pending the Take() must succeed.
        if (q.HasPending() == 0) {
            std::this_thread::yield();
            continue;
        }
        auto e = q.Take();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->Kind, okControl);
        auto& c = static_cast<TControlOut&>(*e);
        const int who = c.Target.Form == "A" ? 0 : 1;
        ASSERT_EQ(c.Value, std::to_string(next[who])) << "producer " << c.Target.Form;
        ++next[who];
        ++taken;
    }
    a.join();
    b.join();
    // With both producers finished and 40000 elements taken, one more would be a duplicate.
    EXPECT_EQ(q.Take(), nullptr);
}
