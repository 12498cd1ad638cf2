// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// History paging against the stand-in's ring: the first page by the write
// pointer or the page's start field, paging back and forth with the record
// cache, the end of the ring both wrapped and not, erase and the pointer of
// history not yet transmitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "PagesRig.h"

namespace {

TRigSetup Ring(int records, bool wrapped, int build = 82) {
    TRigSetup s = Build(build);
    s.sim.history = records;
    s.sim.wrapped = wrapped;
    return s;
}

// The captions of the rows posted, in order.
Texts Captions(const Texts& shown) {
    Texts out;
    // Texts that are not rows of this list are passed over. The four characters after the prefix
    // are the record's address, so the comparison does not depend on what the row holds.
    const std::string prefix = "row formHistory.lv1 ";
    for (const auto& s : shown)
        if (s.rfind(prefix, 0) == 0)
            out.push_back(s.substr(prefix.size(), 4));
    return out;
}

// Addresses are four upper-case digits with leading zeros, in commands as in captions: 15 becomes
// 000F.
std::string Hex4(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Captions from `from` down to `to`, across the end of the ring.
Texts Down(int from, int to) {
    Texts out;
    // Adding 65503 modulo 65504 steps back by one without going negative: 0 becomes 65503, which
    // is FFDF, the last slot. Both ends are included. The loop stops at nothing but the second
    // address, which must therefore lie in 0 .. 65503. Down(0x07, 0xFFC8) gives 8 + 24 = 32
    // captions.
    for (int a = from;; a = (a + 65503) % 65504) {
        out.push_back(Hex4(a));
        if (a == to)
            break;
    }
    return out;
}

void ReadFirst(TController& c) {
    c.ReadHistoryPage();
}
void Prev(TController& c) {
    // The operation must report true even when there is no page to go to, as after an erase.
    EXPECT_TRUE(c.RunOperation(cmdHistoryPrev));
}
void Next(TController& c) {
    EXPECT_TRUE(c.RunOperation(cmdHistoryNext));
}

}  // namespace

TEST(HistoryPage, FirstPageEndsAtTheWritePointer) {
    TPageRig rig(Ring(256, false));
    rig.Run(ReadFirst);
    // The pointer names the slot written next, so the page ends one below it: 0x100 - 1 = 0xFF,
    // and 32 records back from there begin at 0x100 - 0x20 = 0xE0.
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+read00E000FF"}));
    const Texts shown = rig.Shown();
    EXPECT_EQ(Captions(shown), Down(0xFF, 0xE0));
    EXPECT_EQ(rig.controller->FirstShownRecord, 0xE0);
    EXPECT_EQ(rig.controller->LastShownRecord, 0xFF);
    // Real records from the unit decode with good checksums, 14 columns.
    for (const auto& row : shown) {
        // The caption counts as a column, so 14 columns have 13 separators.
        EXPECT_EQ(std::count(row.begin(), row.end(), '|'), 13) << row;
        EXPECT_NE(row.find("|ДА|"), std::string::npos) << row;
    }
}

TEST(HistoryPage, OlderUnitsGetTenColumns) {
    // Forty records are more than a page, so all 32 rows hold real data and none is there to make
    // up the number.
    TPageRig rig(Ring(40, false, 23));
    rig.Run(ReadFirst);
    const Texts shown = rig.Shown();
    ASSERT_EQ(shown.size(), 32u);
    for (const auto& row : shown)
        EXPECT_EQ(std::count(row.begin(), row.end(), '|'), 9) << row;
}

// One position of the write pointer less than a page from the start of the ring, with the commands
// expected in order and the captions expected newest first.
struct EndCase {
    const char* name;
    int records;
    bool wrapped;
    Texts lines;
    Texts captions;
};

class HistoryRingEnd : public ::testing::TestWithParam<EndCase> {};

// Below 32 the page would begin before slot 0, so the last slot, FFDF, is read first to learn
// whether the ring has wrapped. If it is empty, the page is cut short at slot 0; if it is written,
// the rest comes from the end of the ring.
TEST_P(HistoryRingEnd, FirstPageBelow32) {
    const EndCase& e = GetParam();
    TPageRig rig(Ring(e.records, e.wrapped));
    rig.Run(ReadFirst);
    EXPECT_EQ(rig.Lines(), e.lines);
    EXPECT_EQ(Captions(rig.Shown()), e.captions);
    // An empty last slot is asked again next time, a written one comes from the cache.
    int index = 0;
    // This lookup tells the two outcomes apart without sending a command.
    EXPECT_EQ(rig.controller->Device().CachedIndex(0xFFDF, index), e.wrapped);
}

// With the pointer at 0x10 and a wrapped ring, 16 records come from 0000 .. 000F, 15 from FFD0 ..
// FFDE and one from the probe of FFDF, which makes 32. The probed slot is not read twice, so the
// second range stops at FFDE. The names given by the lambda become part of the test names and must
// be unique, with letters, digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(
    Pointers, HistoryRingEnd,
    ::testing::Values(EndCase{"Pointer10NotWrapped",
                              16,
                              false,
                              {"+point", "+readFFDFFFDF", "+read0000000F"},
                              Down(0x0F, 0)},
                      EndCase{"Pointer10Wrapped",
                              16,
                              true,
                              {"+point", "+readFFDFFFDF", "+readFFD0FFDE", "+read0000000F"},
                              Down(0x0F, 0xFFD0)},
                      EndCase{"Pointer0NotWrapped", 0, false, {"+point", "+readFFDFFFDF"}, {}},
                      EndCase{"Pointer0Wrapped",
                              0,
                              true,
                              {"+point", "+readFFDFFFDF", "+readFFC0FFDE"},
                              Down(0xFFDF, 0xFFC0)}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

TEST(HistoryPage, PagingBackAndForthReadsEachRecordOnce) {
    TPageRig rig(Ring(256, false));
    rig.Run(ReadFirst);
    // Drops the first page's commands and rows, so that what follows belongs to the paging alone.
    rig.Take();
    rig.Run(Prev);
    EXPECT_EQ(rig.Lines(), (Texts{"+read00C000DF"}));
    EXPECT_EQ(Captions(rig.Shown()), Down(0xDF, 0xC0));
    rig.Run(Next);
    rig.Run(Prev);
    rig.Run(Next);
    // Both pages are in the cache by now, so three more page turns send nothing.
    EXPECT_TRUE(rig.Lines().empty());
    const Texts last = Down(0xFF, 0xE0), before = Down(0xDF, 0xC0);
    Texts expected = last;
    expected.insert(expected.end(), before.begin(), before.end());
    expected.insert(expected.end(), last.begin(), last.end());
    // Rows were last taken after the first Prev, so this holds the three later pages one after
    // another.
    EXPECT_EQ(Captions(rig.Shown()), expected);
    EXPECT_EQ(rig.controller->LastShownRecord, 0xFF);
}

TEST(HistoryPage, PagingBackOverTheStartOfAWrappedRing) {
    TPageRig rig(Ring(40, true));
    rig.Run(ReadFirst);  // 0008 .. 0027
    rig.Take();
    rig.Run(Prev);  // a = 8: probe the last slot, then FFC8 .. 0007 across the end
    // Page 0008 .. 0027 is followed by 24 records from the end of the ring, FFC8 .. FFDE and the
    // probed FFDF, and 8 from its start.
    EXPECT_EQ(rig.Lines(), (Texts{"+readFFDFFFDF", "+readFFC8FFDE", "+read00000007"}));
    EXPECT_EQ(Captions(rig.Shown()), Down(0x07, 0xFFC8));
    // On a page across the end, the first record's address is greater than the last one's, so the
    // two must not be compared as plain numbers.
    EXPECT_EQ(rig.controller->FirstShownRecord, 0xFFC8);
}

TEST(HistoryPage, NextPageOverTheEndOfTheRing) {
    TPageRig rig(Ring(100, true));
    // The position is set by hand to 0xFFDC, so the next page begins at FFDD: three slots to the
    // end and 29 from 0000 to 001C.
    rig.controller->LastShownRecord = 65500;
    rig.Run(Next);
    EXPECT_EQ(rig.Lines(), (Texts{"+readFFDFFFDF", "+readFFDDFFDE", "+read0000001C"}));
    EXPECT_EQ(Captions(rig.Shown()), Down(0x1C, 0xFFDD));
}

TEST(HistoryPage, NextPageAtTheEndOfARingNotWrappedShowsNothing) {
    TPageRig rig(Ring(100, false));
    rig.controller->LastShownRecord = 65500;
    rig.Run(Next);
    EXPECT_EQ(rig.Lines(), (Texts{"+readFFDFFFDF"}));
    EXPECT_TRUE(rig.Shown().empty());
    rig.Run(Next);  // the empty slot was dropped: asked again
    EXPECT_EQ(rig.Lines(), (Texts{"+readFFDFFFDF"}));
}

TEST(HistoryPage, StartFieldChoosesThePageAndEmptySlotsAreReadAgain) {
    TPageRig rig(Ring(16, false));
    TPageSnapshot v;
    v.Set("formHistory", "etRPoint", TextState("0020"));
    rig.Use(v);
    rig.Run(ReadFirst);
    // The field names the slot after the page, like the write pointer: 0020 gives 0000 .. 001F.
    // The pointer is still asked for.
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+read0000001F"}));
    const Texts shown = rig.Shown();
    ASSERT_EQ(shown.size(), 32u);
    std::string blank = "row formHistory.lv1 001F";
    for (int i = 0; i < 12; ++i)
        blank += "| ";
    // An empty record keeps its address, gets 12 blank cells and shows its raw text last, 14
    // columns in all.
    EXPECT_EQ(shown[0], blank + "|" + std::string(54, 'F'));
    rig.Run(ReadFirst);
    // The 16 written records are cached; the empty ones were dropped, so the second request covers
    // just 0010 .. 001F.
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+read0010001F"}));

    // A hidden start field is not used; one that is no number ends the session.
    v.Set("formHistory", "etRPoint", TextState("0020"));
    v.Edit("formHistory", "etRPoint").Visible = false;
    rig.Use(v);
    rig.Run(ReadFirst);
    // The page falls back to the pointer, 0x10. Records 0000 .. 000F come from the cache, which
    // leaves the probe of the last slot.
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+readFFDFFFDF"}));
    v.Set("formHistory", "etRPoint", TextState("00G0"));
    rig.Use(v);
    EXPECT_THROW(rig.Run(ReadFirst), EConvertError);
}

TEST(HistoryPage, EraseEmptiesListCacheAndPosition) {
    TPageRig rig(Ring(256, false));
    rig.Run(ReadFirst);
    rig.Take();
    rig.Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdEraseHistory)); });
    EXPECT_EQ(rig.Lines(), (Texts{"+erase"}));
    EXPECT_EQ(rig.Shown(), (Texts{"clear formHistory.lv1"}));
    EXPECT_EQ(rig.controller->FirstShownRecord, -1);
    EXPECT_EQ(rig.controller->LastShownRecord, -1);
    EXPECT_TRUE(rig.controller->Device().RecordCache().empty());
    // With the position at -1 there is nothing to page back from, so no command goes out.
    rig.Run(Prev);
    EXPECT_TRUE(rig.Lines().empty());
    rig.Run(ReadFirst);
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+readFFDFFFDF"}));
    EXPECT_TRUE(rig.Shown().empty());
}

TEST(HistoryPage, PointerOfHistoryNotYetTransmitted) {
    TPageRig rig(Ring(256, false));
    TPageSnapshot v;
    // An empty field asks the unit for the pointer and a hex number writes it. Text that is not
    // hex is refused before anything is sent.
    v.Set("formHistory", "etNspoint", TextState(""));
    rig.Use(v);
    rig.Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdHistoryPointer)); });
    EXPECT_EQ(rig.Lines(), (Texts{"+nspoint"}));
    const Texts shown = rig.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 28), "set formHistory.etNspoint=00");

    v.Set("formHistory", "etNspoint", TextState("00A0"));
    rig.Use(v);
    rig.Run([](TController& c) { c.RunOperation(cmdHistoryPointer); });
    EXPECT_EQ(rig.Lines(), (Texts{"+nspoint00A0"}));
    EXPECT_TRUE(rig.Shown(true).size() == 2u);  // the exchange's two log lines, nothing else

    v.Set("formHistory", "etNspoint", TextState("G1"));
    rig.Use(v);
    rig.Run([](TController& c) { c.RunOperation(cmdHistoryPointer); });
    EXPECT_TRUE(rig.Lines().empty());
    EXPECT_EQ(rig.Shown(true), (Texts{"log Ошибка при записи указателя не переданной истории!"}));
}
