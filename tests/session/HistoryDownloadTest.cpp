// The history download against the stand-in's ring: the whole ring both
// wrapped and not, where the data ends around the end of the ring, a range,
// a bad checksum, the empty ring, a lost call and a cancel resumed without
// any slot sent twice, and the worker command's busy marks and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "PagesRig.h"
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

// One GSM call to the stand-in's unit: the link is built anew for each,
// as the window does for each connection; the dial skips the RTS pulse.
struct TCall {
    explicit TCall(t3sim::Simulator& sim, TOutArray& queue, TWindowBridge& bridge) {
        log = std::make_unique<TLogMemoWriter>(queue);
        port = std::make_unique<TComPortWorker>(sim.DevicePath(), true, log.get(), false);
        port->ReopenPort();
        modem = std::make_unique<TModemWorker>(port.get(), false, log.get(), "+79001234567", false);
        controller = std::make_unique<TController>(*modem, queue, bridge);
        controller->ShellVersion = 600;
        controller->BuildNumber = 82;
        if (!modem->CheckModem() || !modem->SetDataBearer() || !modem->Dial())
            throw std::runtime_error("no call");
    }
    ~TCall() {
        controller.reset();
        modem.reset();
        port.reset();
        log.reset();
    }
    std::unique_ptr<TLogMemoWriter> log;
    std::unique_ptr<TComPortWorker> port;
    std::unique_ptr<TModemWorker> modem;
    std::unique_ptr<TController> controller;
};

}  // namespace

TEST(HistoryDownload, LostCallGoesOnAtTheNextCallWithoutASlotSentTwice) {
    t3sim::Options options;
    options.modem = true;
    options.dialDelayMs = 20;
    options.latencyMs = 1;
    options.history = 1000;
    t3sim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    TOutArray queue;
    THeadlessWindow bridge;
    auto download = THistoryDownload::WholeRing(100);
    bool dropped = false;
    {
        TCall call(sim, queue, bridge);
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

    TCall again(sim, queue, bridge);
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
