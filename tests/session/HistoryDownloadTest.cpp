// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The history download against the stand-in's ring: the whole ring both
// wrapped and not, where the data ends around the end of the ring, a range,
// a bad checksum, the empty ring, a lost call and a cancel resumed without
// any slot sent twice, and the worker command's busy marks and progress;
// records the unit writes during the download, over the cable and a GSM
// call, with and without the line lost in the middle of an answer; an
// answer that stops midway; a unit that falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "PagesRig.h"
#include "link/ModemWorker.h"
#include "session/SessionLink.h"
#include "sim/HistoryRing.h"
#include "sim/Unit.h"

namespace {

using TEnd = TController::THistoryDownloadEnd;

TRigSetup Ring(int records, bool wrapped) {
    TRigSetup s = Build(82);
    s.sim.history = records;
    s.sim.wrapped = wrapped;
    s.sim.latencyMs = 1;
    return s;
}

// How often the unit sent each slot's record line ("AAAA>" and 54 hex
// digits, CR LF), from the transcript.
std::map<int, int> RecordsSent(const t3sim::Simulator& sim) {
    std::string sent;
    for (const auto& e : sim.TranscriptEntries())
        if (e.kind == 'S')
            sent += e.bytes;
    auto hex = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c);
    };
    std::map<int, int> count;
    for (std::size_t at = sent.find('>'); at != std::string::npos; at = sent.find('>', at + 1)) {
        if (at < 4 || at + 57 > sent.size() || sent.compare(at + 55, 2, "\r\n") != 0)
            continue;
        if (!std::all_of(sent.begin() + static_cast<long>(at) - 4,
                         sent.begin() + static_cast<long>(at), hex) ||
            !std::all_of(sent.begin() + static_cast<long>(at) + 1,
                         sent.begin() + static_cast<long>(at) + 55, hex))
            continue;
        ++count[std::stoi(sent.substr(at - 4, 4), nullptr, 16)];
    }
    return count;
}

// Fails for every slot sent more than once.
void ExpectEachSentOnce(const t3sim::Simulator& sim) {
    for (const auto& [address, times] : RecordsSent(sim))
        EXPECT_EQ(times, 1) << "slot " << std::hex << address;
}

std::string RingRecord(t3sim::Simulator& sim, int address) {
    std::string record;
    sim.WithUnit([&](t3sim::Unit& u) { record = u.History()->RecordHex(address); });
    return record;
}

// The slots' addresses from `first`, one by one around the ring, `count` of them.
std::vector<int> Addresses(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back((first + i) % 65504);
    return v;
}

std::vector<int> AddressesOf(const std::vector<THistorySlot>& slots) {
    std::vector<int> v;
    for (const auto& s : slots)
        v.push_back(s.address);
    return v;
}

// Leaves slots first..last of the ring empty, as an erase ahead of the
// write pointer would.
void EmptySlots(t3sim::Simulator& sim, int first, int last) {
    sim.WithUnit([&](t3sim::Unit& u) {
        std::istringstream in(u.History()->Save());
        std::string kept, line;
        while (std::getline(in, line)) {
            int a = -1;
            if (line.size() > 5 && line[4] == ' ')
                a = std::stoi(line.substr(0, 4), nullptr, 16);
            if (a < first || a > last)
                kept += line + "\n";
        }
        ASSERT_TRUE(u.History()->Load(kept));
    });
}

}  // namespace

TEST(HistoryDownload, WholeWrappedRingOldestFirstEachSlotSentOnce) {
    TPageRig rig(Ring(65504, true));  // every slot written, pointer back at 0
    auto download = THistoryDownload::WholeRing(1024);
    std::vector<int> done;
    TEnd end = TEnd::Failed;
    rig.Run([&](TController& c) {
        end = c.DownloadHistory(download, [&](const THistoryProgress& p) {
            EXPECT_EQ(p.total, 65504);
            done.push_back(p.done);
        });
    });
    EXPECT_EQ(end, TEnd::Finished);
    const auto slots = download.Slots();
    ASSERT_EQ(slots.size(), 65504u);
    EXPECT_EQ(AddressesOf(slots), Addresses(0, 65504));
    for (int a : {0, 1, 31337, 65502, 65503}) {
        EXPECT_EQ(slots[static_cast<std::size_t>(a)].record, RingRecord(rig.sim, a));
        EXPECT_TRUE(slots[static_cast<std::size_t>(a)].checksumOk);
    }
    EXPECT_EQ(download.FlaggedCount(), 0);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), 65504);
    const auto sent = RecordsSent(rig.sim);
    EXPECT_EQ(sent.size(), 65504u);
    ExpectEachSentOnce(rig.sim);
}

TEST(HistoryDownload, RingNotWrappedEndsAtAddressZeroAndFillsThePageCache) {
    TPageRig rig(Ring(300, false));
    auto download = THistoryDownload::WholeRing();
    TEnd end = TEnd::Failed;
    rig.Run([&](TController& c) { end = c.DownloadHistory(download); });
    EXPECT_EQ(end, TEnd::Finished);
    // The probe of the last slot, then 128 records a read back from the
    // newest, and the pointer again at the end of the walk.
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+readFFDFFFDF", "+read00AC012B", "+read002C00AB",
                                  "+read0000002B", "+point"}));
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 300));
    // The page is served from the same cache.
    rig.Run([](TController& c) { c.ReadHistoryPage(); });
    EXPECT_EQ(rig.Lines(), (Texts{"+point"}));
}

TEST(HistoryDownload, EmptySlotAcrossTheEndOfTheRingEndsTheData) {
    // Written: pointer 100, then a stretch erased ahead of it. Walking back
    // from 0063 the data runs over the end of the ring down to FF59; FF58
    // is empty, so 0064..012B beyond it are older than the gap and left out.
    // (The last read, FEE0..FF5F, is where the walk finds the gap.)
    TPageRig rig(Ring(100, true));
    EmptySlots(rig.sim, 300, 0xFF58);
    auto download = THistoryDownload::WholeRing();
    TEnd end = TEnd::Failed;
    rig.Run([&](TController& c) { end = c.DownloadHistory(download); });
    EXPECT_EQ(end, TEnd::Finished);
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+readFFDFFFDF", "+read00000063", "+readFF60FFDE",
                                  "+readFEE0FF5F", "+point"}));
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0xFF59, 0xFFDF - 0xFF59 + 1 + 100));
    EXPECT_EQ(download.Progress().done, download.Progress().total);
    ExpectEachSentOnce(rig.sim);
}

TEST(HistoryDownload, EmptyRing) {
    TPageRig rig(Ring(0, false));
    auto download = THistoryDownload::WholeRing();
    TEnd end = TEnd::Failed;
    rig.Run([&](TController& c) { end = c.DownloadHistory(download); });
    EXPECT_EQ(end, TEnd::Finished);
    EXPECT_TRUE(download.Finished());
    EXPECT_EQ(download.SlotCount(), 0);
    EXPECT_EQ(rig.Lines(), (Texts{"+point", "+readFFDFFFDF"}));
    EXPECT_TRUE(TPageRig::Has(rig.Shown(), "set dlgHistoryDownload.lbProgress=История пуста"));
}

TEST(HistoryDownload, RangeAcrossTheEndOfTheRingLeavesEmptySlotsOut) {
    TPageRig rig(Ring(16, false));
    auto download = THistoryDownload::Range(0xFFD0, 0x000F);
    TEnd end = TEnd::Failed;
    rig.Run([&](TController& c) { end = c.DownloadHistory(download); });
    EXPECT_EQ(end, TEnd::Finished);
    EXPECT_EQ(rig.Lines(), (Texts{"+read0000000F", "+readFFD0FFDF"}));
    EXPECT_EQ(download.Progress().total, 32);
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 16));
    EXPECT_THROW(THistoryDownload::Range(0, 0xFFE0), std::invalid_argument);
}

TEST(HistoryDownload, RecordWithABadChecksumIsKeptAndFlagged) {
    TPageRig rig(Ring(50, false));
    std::string bad;
    rig.sim.WithUnit([&](t3sim::Unit& u) {
        std::string text = u.History()->Save();
        const auto at = text.find("\n0014 ");
        ASSERT_NE(at, std::string::npos);
        char& digit = text[at + 6 + 53];  // the checksum's last digit
        digit = digit == '0' ? '1' : '0';
        ASSERT_TRUE(u.History()->Load(text));
        bad = u.History()->RecordHex(0x14);
    });
    auto download = THistoryDownload::WholeRing();
    rig.Run([&](TController& c) { EXPECT_EQ(c.DownloadHistory(download), TEnd::Finished); });
    const auto slots = download.Slots();
    ASSERT_EQ(slots.size(), 50u);
    EXPECT_EQ(download.FlaggedCount(), 1);
    EXPECT_FALSE(slots[0x14].checksumOk);
    EXPECT_EQ(slots[0x14].record, bad);
    EXPECT_TRUE(slots[0x13].checksumOk);
    EXPECT_TRUE(TPageRig::Has(rig.Shown(),
                              "set dlgHistoryDownload.lbProgress=Скачано записей: 50, с неверной "
                              "КС: 1"));
}

TEST(HistoryDownload, CancelEndsTheDownloadNotTheSessionAndItGoesOn) {
    TPageRig rig(Ring(1000, false));
    auto download = THistoryDownload::WholeRing(100);
    TEnd end = TEnd::Finished;
    rig.Run([&](TController& c) {
        end = c.DownloadHistory(download, [&](const THistoryProgress& p) {
            if (p.done >= 300)
                c.Abort();  // the dialog's cancel, from any thread
        });
    });
    EXPECT_EQ(end, TEnd::Cancelled);
    EXPECT_FALSE(download.Finished());
    EXPECT_EQ(download.Progress().done, 300);
    EXPECT_FALSE(rig.controller->Aborted.load());
    EXPECT_TRUE(TPageRig::Has(
        rig.Shown(), "set dlgHistoryDownload.lbProgress=Скачивание прервано: 300 из 1000"));
    rig.Run([&](TController& c) { end = c.DownloadHistory(download); });
    EXPECT_EQ(end, TEnd::Finished);
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 1000));
    ExpectEachSentOnce(rig.sim);
}

TEST(HistoryDownload, TheWindowsCancelStopsBetweenReadsAndReachesOnlyTheDownloadPostedOrRunning) {
    TPageRig rig(Ring(300, false));
    auto download = std::make_shared<THistoryDownload>(THistoryDownload::WholeRing(100));
    // Nothing posted: a cancel has nothing to end and leaves the line alone.
    rig.controller->CancelHistoryDownload();
    EXPECT_FALSE(rig.controller->Aborted.load());
    EXPECT_FALSE(rig.modem->Aborted());

    // Cancelled before the worker took the command: it ends at once, nothing read.
    rig.controller->SetHistoryDownload(download);
    rig.controller->CancelHistoryDownload();
    rig.Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdHistoryDownload)); });
    EXPECT_EQ(download->Progress().done, 0);
    EXPECT_TRUE(TPageRig::Has(rig.Shown(), "set dlgHistoryDownload.=Close"));
    EXPECT_FALSE(rig.controller->Aborted.load());

    // Cancelled while it runs: it stops after the read in progress, the
    // line never aborted, and what it read is kept.
    rig.controller->SetHistoryDownload(download);
    TController::THistoryDownloadEnd end{};
    rig.Run([&](TController& c) {
        end = c.DownloadHistory(*download, [&](const THistoryProgress& p) {
            if (p.done >= 100)
                c.CancelHistoryDownload();
            EXPECT_FALSE(rig.modem->Aborted());
        });
    });
    EXPECT_EQ(end, TEnd::Cancelled);
    EXPECT_EQ(download->Progress().done, 100);

    // Posted again it goes on, and a cancel that comes after its end, as the
    // dialog's Cancel may before it saw "Close", does not stop the next one.
    rig.controller->SetHistoryDownload(download);
    rig.Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdHistoryDownload)); });
    EXPECT_TRUE(download->Finished());
    EXPECT_EQ(download->SlotCount(), 300);
    rig.controller->CancelHistoryDownload();
    EXPECT_FALSE(rig.controller->Aborted.load());
    EXPECT_FALSE(rig.modem->Aborted());
    ExpectEachSentOnce(rig.sim);
    rig.Take();
    rig.Run([](TController& c) { c.ReadHistoryPage(); });
    const Texts lines = rig.Lines();
    ASSERT_FALSE(lines.empty()) << "the line was left aborted";
    EXPECT_EQ(lines.front(), "+point");
    auto again = std::make_shared<THistoryDownload>(THistoryDownload::WholeRing(100));
    rig.Run([&](TController& c) { EXPECT_EQ(c.DownloadHistory(*again), TEnd::Finished); });
}

TEST(HistoryDownload, DownloadBegunWithAnotherUnitStartsAfresh) {
    TPageRig rig(Ring(100, false));
    auto download = THistoryDownload::WholeRing(30);
    rig.controller->Imei = "356938035643809";
    rig.Run([&](TController& c) {
        c.DownloadHistory(download, [&](const THistoryProgress& p) {
            if (p.done >= 30)
                c.Abort();
        });
    });
    EXPECT_EQ(download.SlotCount(), 30);
    rig.Take();
    rig.controller->Imei = "356938035643810";
    rig.Run([&](TController& c) { EXPECT_EQ(c.DownloadHistory(download), TEnd::Finished); });
    EXPECT_EQ(rig.Lines().front(), "+point");
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 100));
    EXPECT_EQ(download.UnitKey, "356938035643810");
}

TEST(HistoryDownload, WorkerCommandShowsBusyMarksProgressAndClose) {
    TPageRig rig(Ring(200, false));
    auto download = std::make_shared<THistoryDownload>(THistoryDownload::WholeRing());
    rig.controller->SetHistoryDownload(download);
    rig.Run([](TController& c) { EXPECT_TRUE(c.RunOperation(cmdHistoryDownload)); });
    const Texts shown = rig.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "set Application.Cursor=crHourGlass");
    EXPECT_EQ(
        TPageRig::Only(shown, "set dlgHistoryDownload.ProgressBar1="),
        (Texts{"set dlgHistoryDownload.ProgressBar1=0", "set dlgHistoryDownload.ProgressBar1=64",
               "set dlgHistoryDownload.ProgressBar1=100"}));
    const Texts text = TPageRig::Only(shown, "set dlgHistoryDownload.lbProgress=");
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], "set dlgHistoryDownload.lbProgress=Прочитано 0 из 200");
    EXPECT_EQ(text[1].rfind("set dlgHistoryDownload.lbProgress=Прочитано 128 из 200, осталось ", 0),
              0u)
        << text[1];
    EXPECT_EQ(text[3], "set dlgHistoryDownload.lbProgress=Скачано записей: 200");
    EXPECT_EQ(shown[shown.size() - 2], "set Application.Cursor=crDefault");
    EXPECT_EQ(shown.back(), "set dlgHistoryDownload.=Close");
    EXPECT_EQ(download->SlotCount(), 200);
}

namespace {

// One connection to the stand-in's unit, built anew for each as the window
// does: a GSM call (the dial skips the RTS pulse) or the cable session (on
// the pty the stand-in has open now: a lost cable line is a fresh one).
struct TLink {
    TLink(t3sim::Simulator& sim, TOutArray& queue, TWindowBridge& bridge, bool gsm)
        : link(queue, bridge, Settings(sim, gsm)), controller(&link.Controller()) {
        controller->ShellVersion = 600;
        controller->BuildNumber = 82;
        TModemWorker& modem = link.Modem();
        const bool up = gsm ? modem.CheckModem() && modem.SetDataBearer() && modem.Dial()
                            : controller->Device().CableConnect();
        if (!up)
            throw std::runtime_error("no connection");
        controller->CableSession = !gsm;
    }
    static TLinkSettings Settings(t3sim::Simulator& sim, bool gsm) {
        TLinkSettings s;
        s.device = sim.DevicePath();
        s.phone = gsm ? "+79001234567" : "";
        s.waitRegistration = false;
        return s;
    }
    TSessionLink link;
    TController* controller;
};

t3sim::Options LinkOptions(bool gsm, int records, bool wrapped) {
    t3sim::Options options;
    options.modem = gsm;
    options.dialDelayMs = 20;
    options.latencyMs = 1;
    options.history = records;
    options.wrapped = wrapped;
    return options;
}

int WritePointer(t3sim::Simulator& sim) {
    int p = 0;
    sim.WithUnit([&](t3sim::Unit& u) { p = u.History()->WritePointer(); });
    return p;
}

// A slot and its record, to compare a download with what the unit wrote.
using TSlotText = std::pair<int, std::string>;

std::vector<TSlotText> SlotTexts(const std::vector<THistorySlot>& slots) {
    std::vector<TSlotText> v;
    for (const auto& s : slots)
        v.emplace_back(s.address, s.record);
    return v;
}

// The unit's records in the order it wrote them, from the slot at the
// write pointer (the oldest) on: what a wrapped ring holds before a download.
std::vector<TSlotText> RingInOrder(t3sim::Simulator& sim) {
    std::vector<TSlotText> v;
    sim.WithUnit([&](t3sim::Unit& u) {
        const int p = u.History()->WritePointer();
        for (int i = 0; i < 65504; ++i) {
            const int a = (p + i) % 65504;
            if (!u.History()->SlotEmpty(a))
                v.emplace_back(a, u.History()->RecordHex(a));
        }
    });
    return v;
}

// A download of a ring that was wrapped at the start (`before`, oldest
// first) gives, each once and in this order: the old records from the
// oldest the unit had not overwritten before the walk took it, then every
// record the unit wrote since the start.
void ExpectUnitOrder(const THistoryDownload& download, const std::vector<TSlotText>& before,
                     t3sim::Simulator& sim) {
    const int start = before.front().first;
    const int written = download.WrittenSince();
    EXPECT_EQ(download.Overwritten(), written);  // a wrapped ring loses one per record
    const int lost = download.Overwritten() - download.OverwrittenKept();
    std::vector<TSlotText> expected(before.begin() + lost, before.end());
    for (int j = 0; j < written; ++j)
        expected.emplace_back((start + j) % 65504, RingRecord(sim, (start + j) % 65504));
    const auto got = SlotTexts(download.Slots());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "at " << i << " of " << got.size();
}

}  // namespace

TEST(HistoryDownload, RecordsTheUnitWritesBetweenTwoCallsComeLastAndWhatItOverwroteIsKept) {
    // Wrapped, pointer 03E8 (1000); read 1000 a time, so the walk's first
    // chunk ends at 0000 and the rest are whole. Cancelled after `cancelAt`
    // slots, the unit writes `writes` records over the oldest, and the
    // download goes on.
    struct TCase {
        int cancelAt, writes, kept;
    };
    // Early: every record overwritten was still ahead of the walk, so gone.
    // Late: the walk had passed 600 - 504 of them and keeps those copies.
    for (const TCase c : {TCase{1000, 50, 0}, TCase{65000, 600, 96}}) {
        SCOPED_TRACE("cancelled at " + std::to_string(c.cancelAt));
        TPageRig rig(Ring(1000, true));
        const auto before = RingInOrder(rig.sim);
        auto download = THistoryDownload::WholeRing(1000);
        rig.Run([&](TController& c2) {
            EXPECT_EQ(c2.DownloadHistory(download,
                                         [&](const THistoryProgress& p) {
                                             if (p.done >= c.cancelAt)
                                                 c2.Abort();
                                         }),
                      TEnd::Cancelled);
        });
        EXPECT_EQ(download.Progress().done, c.cancelAt);
        rig.sim.WithUnit([&](t3sim::Unit& u) {
            for (int i = 0; i < c.writes; ++i)
                u.History()->WriteNext();
        });
        rig.Take();
        rig.Run([&](TController& c2) { EXPECT_EQ(c2.DownloadHistory(download), TEnd::Finished); });
        EXPECT_EQ(download.WrittenSince(), c.writes);
        EXPECT_EQ(download.OverwrittenKept(), c.kept);
        ExpectUnitOrder(download, before, rig.sim);
        // The newest come last, not first.
        EXPECT_EQ(download.Slots().back().address, (1000 + c.writes - 1) % 65504);
        EXPECT_EQ(download.Slots().front().record,
                  before[static_cast<std::size_t>(c.writes - c.kept)].second);
        const std::string end =
            "set dlgHistoryDownload.lbProgress=Скачано записей: " +
            std::to_string(65504 - c.writes + c.kept + c.writes) +
            ", перезаписано блоком во время скачивания: " + std::to_string(c.writes) +
            ", из них сохранено: " + std::to_string(c.kept);
        EXPECT_TRUE(TPageRig::Has(rig.Shown(), end)) << end;
    }
}

// The unit writes a record every other line it takes, all through a whole
// download, over the cable and a GSM call, with or without the line lost in
// the middle of an answer.
struct TWritingCase {
    bool gsm;
    bool dropMidAnswer;
};

class HistoryDownloadWhileTheUnitWrites : public ::testing::TestWithParam<TWritingCase> {};

TEST_P(HistoryDownloadWhileTheUnitWrites, EachRecordOnceInTheUnitsOrder) {
    const TWritingCase c = GetParam();
    t3sim::Options options = LinkOptions(c.gsm, 3000, true);
    options.recordEvery = 2;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    TOutArray queue;
    THeadlessWindow bridge;
    auto download = THistoryDownload::WholeRing(1024);
    std::vector<TSlotText> before;
    std::string cutRead;  // the read the line was lost in
    {
        TLink link(sim, queue, bridge, c.gsm);
        before = RingInOrder(sim);  // what the unit holds as the download begins
        auto run = [&] {
            return link.controller->DownloadHistory(download, [&](const THistoryProgress& p) {
                if (c.dropMidAnswer && p.done >= 30000 && cutRead.empty()) {
                    // 3000 bytes are 49 record lines of 61 and most of the 50th.
                    sim.AddFault("drop:3000@cmd:read");
                    cutRead = "?";
                }
            });
        };
        if (!c.dropMidAnswer) {
            EXPECT_EQ(run(), TEnd::Finished);
        } else {
            EXPECT_ANY_THROW(run());
            EXPECT_EQ(download.LastStop(), THistoryStop::LineLost);
        }
    }
    if (c.dropMidAnswer) {
        // The read that was cut, and the first read of the next connection:
        // it asks from the first record the cut answer did not bring whole.
        const Texts lines = sim.Lines();
        const auto cut = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
            return l.rfind("+read", 0) == 0;
        });
        ASSERT_NE(cut, lines.rend());
        cutRead = *cut;
        TLink again(sim, queue, bridge, c.gsm);
        EXPECT_EQ(again.controller->DownloadHistory(download), TEnd::Finished);
        const Texts all = sim.Lines();
        const auto next =
            std::find_if(all.begin() + static_cast<long>(lines.size()), all.end(),
                         [](const std::string& l) { return l.rfind("+read", 0) == 0; });
        ASSERT_NE(next, all.end());
        const int low = std::stoi(cutRead.substr(5, 4), nullptr, 16);
        char expected[16];
        std::snprintf(expected, sizeof expected, "+read%04X%s", low + 49,
                      cutRead.substr(9).c_str());
        EXPECT_EQ(*next, expected);
    }
    EXPECT_GT(download.WrittenSince(), 20);
    ExpectUnitOrder(download, before, sim);
    // Only a slot the unit wrote again may have been sent twice: the walk's
    // copy and the new record (the new one twice when the walk came late).
    const int start = before.front().first;
    const int rewritten = (WritePointer(sim) - start + 65504) % 65504;
    EXPECT_EQ(RecordsSent(sim).size(), 65504u);
    for (const auto& [address, times] : RecordsSent(sim)) {
        if ((address - start + 65504) % 65504 < rewritten) {
            EXPECT_LE(times, 2) << "slot " << std::hex << address;
        } else {
            EXPECT_EQ(times, 1) << "slot " << std::hex << address;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, HistoryDownloadWhileTheUnitWrites,
                         ::testing::Values(TWritingCase{false, false}, TWritingCase{true, false},
                                           TWritingCase{false, true}, TWritingCase{true, true}),
                         [](const ::testing::TestParamInfo<TWritingCase>& i) {
                             return std::string(i.param.gsm ? "Gsm" : "Cable") +
                                    (i.param.dropMidAnswer ? "LostMidAnswer" : "");
                         });

TEST(HistoryDownload, LostCallGoesOnAtTheNextCallWithoutASlotSentTwice) {
    TOutArray queue;
    THeadlessWindow bridge;
    t3sim::Simulator sim(LinkOptions(true, 1000, false));
    ASSERT_TRUE(sim.Start());
    auto download = THistoryDownload::WholeRing(100);
    bool dropped = false;
    {
        TLink call(sim, queue, bridge, true);
        EXPECT_THROW(call.controller->DownloadHistory(download,
                                                      [&](const THistoryProgress& p) {
                                                          if (p.done >= 400 && !dropped) {
                                                              sim.AddFault("drop@cmd:read");
                                                              dropped = true;
                                                          }
                                                      }),
                     TModemException);
    }
    EXPECT_FALSE(download.Finished());
    EXPECT_EQ(download.Progress().done, 400);
    bool logged = false;
    while (auto e = queue.Take())
        if (e->Kind == okMemo &&
            static_cast<const TMemoOut&>(*e).Value.find("(NO CARRIER)!") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged) << "the lost line is logged";

    TLink again(sim, queue, bridge, true);
    EXPECT_EQ(again.controller->DownloadHistory(download), TEnd::Finished);
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 1000));
    EXPECT_EQ(RecordsSent(sim).size(), 1001u);  // the probed empty last slot too
    ExpectEachSentOnce(sim);
    // The read that the lost call cut off is the first of the next call.
    const Texts lines = sim.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+read01F40257"), 2);
    // At the start of each call and at the end of the walk.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+point"), 3);
}

TEST(HistoryDownload, AnswerThatStopsMidwayIsAskedAgainFromItsFirstRecordNotWhole) {
    TPageRig rig(Ring(1000, false));
    // The walk's third read, 0190..0257, stops after 3000 bytes: 49 whole
    // records and part of the 50th; 4.5 s later the attempt is over.
    ASSERT_TRUE(rig.sim.AddFault("cut:3000@cmd:read01900257"));
    auto download = THistoryDownload::WholeRing(200);
    rig.Run([&](TController& c) { EXPECT_EQ(c.DownloadHistory(download), TEnd::Finished); });
    EXPECT_EQ(rig.Lines(),
              (Texts{"+point", "+readFFDFFFDF", "+read032003E7", "+read0258031F", "+read01900257",
                     "+read01C10257", "+read00C8018F", "+read000000C7", "+point"}));
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 1000));
    ExpectEachSentOnce(rig.sim);
}

TEST(HistoryDownload, SilentUnitIsLostAfterThreeExchangesAndWhatWasReadIsKept) {
    TPageRig rig(Ring(1000, false));
    auto download = THistoryDownload::WholeRing(100);
    rig.Run([&](TController& c) {
        EXPECT_EQ(c.DownloadHistory(download,
                                    [&](const THistoryProgress& p) {
                                        if (p.done == 300)
                                            rig.sim.AddFault("silence@after:0*");
                                    }),
                  TEnd::Lost);
    });
    EXPECT_EQ(download.LastStop(), THistoryStop::Silent);
    EXPECT_EQ(download.SlotCount(), 300);
    // Three reads of three attempts each, every one waited for 4.5 s at most.
    const Texts lines = rig.Lines();
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(Texts(lines.end() - 9, lines.end()), Texts(9, "+read025802BB"));
    const Texts shown = rig.Shown(true);
    EXPECT_TRUE(TPageRig::Has(shown, "log Блок не отвечает"));
    EXPECT_TRUE(
        TPageRig::Has(shown, "set dlgHistoryDownload.lbProgress=Блок не отвечает: 300 из 1000"));

    // Once the unit answers again the download goes on from there.
    rig.sim.ClearFaults();
    rig.Run([&](TController& c) { EXPECT_EQ(c.DownloadHistory(download), TEnd::Finished); });
    EXPECT_EQ(AddressesOf(download.Slots()), Addresses(0, 1000));
    ExpectEachSentOnce(rig.sim);
}
