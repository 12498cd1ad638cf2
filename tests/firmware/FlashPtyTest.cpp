// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The flashing thread against the in-process stand-in over a pty: every
// line it sends, the bank sums, the resume after a lost call, the stop; and
// both drivers against an acknowledgement that comes late.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FlashRig.h"
#include "firmware/BootProtocol.h"
#include "firmware/FlashProgress.h"
#include "firmware/HexPreview.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"
#include "tests/session/SessionFixture.h"

namespace {

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST(FlashThread, CableWriteSendsEveryBlockAndEndsWithTheBankSums) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    const auto image = ImagePrefix(45);  // five whole blocks and one of five lines
    TRecordingView view;
    TUpdateThread run(*rig.controller, image, view, TUpdateThread::TClock::now(), QuickFinalWait());
    run.Start();
    run.WaitFor();

    EXPECT_TRUE(run.Succeeded()) << run.Error();
    EXPECT_TRUE(run.EndAcknowledged());
    const auto lines = rig.LinesAfterLast("CABLE CONNECT");
    EXPECT_EQ(Heads(lines),
              (std::vector<std::string>{"+BL", "+v", "+BE", "+W0000", "+W0008", "+W0010", "+W0018",
                                        "+W0020", "+W0028", EndLine(ExpectedSums(image, 6))}));
    for (int k = 0; k < 6; ++k) {
        std::string payload;
        for (int i = 1 + 8 * k; i < 1 + 8 * (k + 1) && i < static_cast<int>(image.size()); ++i)
            payload += image[static_cast<std::size_t>(i)].substr(9, 32);
        EXPECT_EQ(lines[static_cast<std::size_t>(3 + k)].substr(7, payload.size()), payload)
            << "block " << k;
    }
    EXPECT_EQ(rig.sim.BootBlocksAccepted(), 6);
    EXPECT_EQ(rig.UnitBankSums(), ExpectedSums(image, 6));
    EXPECT_TRUE(rig.sim.FlashedVersion().has_value()) << "the unit took the end command";

    // What the dialog was shown, in order.
    const auto calls = view.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Running");
    EXPECT_EQ(calls[1], "Total " + std::to_string(FlashThreadParts(46)));
    EXPECT_EQ(calls.back(), "Success");
    EXPECT_EQ(view.Stages(), (std::vector<std::string>{BootText::StageEnter, BootText::StageErase,
                                                       BootText::StageLoad, BootText::StageEnd}));
    EXPECT_EQ(view.Count("Stage " + std::string(BootText::StageLoad)), 6);
    const auto disable = std::find(calls.begin(), calls.end(), "DisableExit");
    const auto end =
        std::find(calls.begin(), calls.end(), "Stage " + std::string(BootText::StageEnd));
    EXPECT_LT(disable, end) << "the exit button is disabled before the end command";
    // BL, the boot loader, the erase, six blocks and the final wait's parts.
    EXPECT_GE(view.Count("Step"), 3 + 6 + 2);
    EXPECT_EQ(view.Count("Full"), 1);
    EXPECT_EQ(view.Count("Failure"), 0);

    // The flashing thread's exchanges stay out of the session log.
    for (const auto& l : rig.LogLines())
        EXPECT_EQ(l.find("+W"), std::string::npos) << l;
    EXPECT_EQ(rig.bridge.resume.NextRow, 1);
}

TEST(FlashThread, OneBlockImageEndsWithItsChecksumAndThreeZeros) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    const auto image = ImagePrefix(5);
    TRecordingView view;
    TUpdateThread run(*rig.controller, image, view, TUpdateThread::TClock::now(), QuickFinalWait());
    run.Execute();
    ASSERT_TRUE(run.Succeeded()) << run.Error();
    const auto lines = rig.LinesAfterLast("CABLE CONNECT");
    const auto sums = ExpectedSums(image, 1);
    ASSERT_EQ(sums[1] | sums[2] | sums[3], 0);
    EXPECT_EQ(lines.back(), EndLine(sums));
    EXPECT_EQ(lines.back().substr(5), "000000");
    EXPECT_EQ(lines[3].size(), 1 + 6 + 5 * 32 + 3u) << "the block carries its five lines only";
}

TEST(FlashThread, StopDuringABlocksWaitEndsWithoutAnotherExchangeOrViewCall) {
    auto options = FastUnit();
    options.faults = {"silence@block:2"};  // the third block is never answered
    TFlashRig rig(options);
    ASSERT_TRUE(rig.CableConnect());
    TRecordingView view;
    TUpdateThread run(*rig.controller, ImagePrefix(64), view);
    run.Start();
    ASSERT_TRUE(WaitFor([&] { return Has(Heads(rig.sim.Lines()), "+W0010"); }));
    const auto before = view.Calls();
    const auto start = std::chrono::steady_clock::now();
    run.Stop();
    run.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the 15 s wait was cut short";
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(view.Calls(), before) << "no window update after the stop";

    // A probe from here is the next line the unit sees: the run sent nothing more.
    rig.controller->ClearModemAbort();
    std::string answer;
    rig.controller->SendBootShort("v", answer, false);
    EXPECT_EQ(Heads(rig.LinesAfterLast("+W0010")), (std::vector<std::string>{"+v"}));
}

TEST(FlashThread, CallLostAfterBlock40ResumesAt0140WithoutErase) {
    auto options = FastUnit(true);
    options.faults = {"drop@block:40"};
    TFlashRig rig(options, "+79001234567");
    ASSERT_TRUE(rig.Dial());
    rig.bridge.resume.Allowed = true;  // a dialled session, as the connection sequence sets it
    const auto image = ImagePrefix(41 * 8 + 3);  // 41 whole blocks and a short one

    TRecordingView first;
    TUpdateThread broken(*rig.controller, image, first, TUpdateThread::TClock::now(),
                         QuickFinalWait());
    broken.Execute();
    EXPECT_FALSE(broken.Succeeded());
    EXPECT_EQ(broken.FailedStep(), TFlashStep::Block);
    EXPECT_TRUE(broken.LineFailure()) << broken.Error();
    EXPECT_EQ(first.Count("Failure"), 1);
    EXPECT_EQ(rig.sim.BootBlocksAccepted(), 40);
    const TFlashResume saved = rig.bridge.resume;
    EXPECT_EQ(saved.NextRow, 321);
    EXPECT_EQ(saved.Bank, 1);
    const auto sums40 = ExpectedSums(image, 40);
    EXPECT_TRUE(std::equal(sums40.begin(), sums40.end(), saved.Checksums));

    ASSERT_TRUE(rig.Dial());
    TRecordingView second;
    TUpdateThread resumed(*rig.controller, image, second, TUpdateThread::TClock::now(),
                          QuickFinalWait());
    resumed.Execute();
    EXPECT_TRUE(resumed.Succeeded()) << resumed.Error();
    EXPECT_EQ(Heads(rig.LinesAfterLast("ATD")),
              (std::vector<std::string>{"+BL", "+v", "+W0140", "+W0148",
                                        EndLine(ExpectedSums(image, 42))}));
    EXPECT_EQ(rig.sim.BootBlocksAccepted(), 42);
    EXPECT_TRUE(rig.sim.FlashedVersion().has_value());
    EXPECT_EQ(rig.bridge.resume.NextRow, 1) << "a finished write starts afresh next time";
    EXPECT_TRUE(rig.bridge.resume.Allowed);
    // The catch-up shows the 39 parts of the earlier run's blocks at once.
    EXPECT_GE(second.Count("Step"), 3 + 39 + 2);
}

TEST(FlashThread, CableSessionAlwaysStartsAtRowOneWithErase) {
    TSessionSetup setup;
    setup.sim = FastUnit();
    TSession s(setup);
    s.bridge.resume = TFlashResume{321, 2, {1, 2, 3, 4}, true, "earlier image",
                                   ""};  // left by an earlier GSM run
    ASSERT_TRUE(s.ConnectAndWait());
    // The sequence has ended once the worker made its last window call.
    ASSERT_TRUE(s.DrainUntil([&] {
        const auto calls = s.bridge.Calls();
        return !calls.empty() && calls.back() == "OfferUpdate";
    }));
    EXPECT_EQ(s.bridge.resume.NextRow, 1);
    EXPECT_FALSE(s.bridge.resume.Allowed);

    // What the update dialog does: the worker stops while the dialog is on
    // screen, so the cable stays connected.
    s.bridge.updateVisible = true;
    s.thread->Stop();
    s.thread->WaitFor();
    EXPECT_FALSE(Has(s.Lines(), "CABLE DISCONNECT"));

    TRecordingView view;
    TUpdateThread run(*s.controller, ImagePrefix(20), view, TUpdateThread::TClock::now(),
                      QuickFinalWait());
    run.Execute();
    EXPECT_TRUE(run.Succeeded()) << run.Error();
    std::vector<std::string> lines;
    bool after = false;
    for (const auto& l : s.Lines()) {
        if (after)
            lines.push_back(l);
        after = after || l == "+BL";
    }
    EXPECT_EQ(Heads(lines), (std::vector<std::string>{"+v", "+BE", "+W0000", "+W0008", "+W0010",
                                                      EndLine(ExpectedSums(ImagePrefix(20), 3))}));
    s.bridge.updateVisible = false;
}

TEST(FlashThread, AnImageWithoutDataFailsBeforeAnyExchange) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    TRecordingView view;
    TUpdateThread run(*rig.controller, {"empty"}, view);
    run.Execute();
    EXPECT_EQ(run.FailedStep(), TFlashStep::NoImage);
    EXPECT_EQ(view.Calls(), (std::vector<std::string>{"Running", "Failure"}));
    EXPECT_TRUE(rig.LinesAfterLast("CABLE CONNECT").empty());
}

// The last block's acknowledgement comes after its 15 s wait ended; its
// retry is taken (by that late answer), and the retry's own answer arrives
// while "EE" waits. The unit refuses "EE": no answer of a block may stand in
// for its confirmation, so the write fails at the end command, for the
// built-in image as for a hex file.
class LateAcknowledgement : public ::testing::TestWithParam<bool> {};

TEST_P(LateAcknowledgement, OfTheLastBlockDoesNotConfirmARefusedEndCommand) {
    const bool file = GetParam();
    auto options = FastUnit();
    options.faults = {"slow:15500@block:5", "slow:1000@block:6", "error:1500@cmd:EE*"};
    TFlashRig rig(options);
    ASSERT_TRUE(rig.CableConnect());
    const auto image = ImagePrefix(48);  // six blocks, the last at 0028

    if (file) {
        std::string text;
        for (std::size_t i = 1; i < image.size(); ++i)
            text += image[i] + "\r\n";
        std::istringstream in(text + ":00000001FF\r\n");
        TRecordingServiceView view;
        TServiceFlash service(rig.controller, view);
        EXPECT_FALSE(service.Write(ReadHexPreview(in).Rows));
        EXPECT_FALSE(service.EndAcknowledged());
        EXPECT_EQ(service.FailedStep(), TFlashStep::End);
        ASSERT_FALSE(view.logged.empty());
        EXPECT_EQ(view.logged.back(), ServiceText::FailedEnd);
    } else {
        TRecordingView view;
        TUpdateThread run(*rig.controller, image, view, TUpdateThread::TClock::now(),
                          QuickFinalWait());
        run.Execute();
        EXPECT_FALSE(run.Succeeded());
        EXPECT_FALSE(run.EndAcknowledged());
        EXPECT_EQ(run.FailedStep(), TFlashStep::End);
        EXPECT_EQ(view.Count("Success"), 0);
        EXPECT_EQ(view.Count("Failure"), 1);
    }
    const auto heads = Heads(rig.LinesAfterLast("CABLE CONNECT"));
    ASSERT_GE(heads.size(), 11u) << ::testing::PrintToString(heads);
    EXPECT_EQ(std::vector<std::string>(heads.begin() + 8, heads.begin() + 10),
              (std::vector<std::string>{"+W0028", "+W0028"}))
        << "the last block went again after its wait";
    EXPECT_EQ(heads[10].substr(0, 3), "+EE");
    EXPECT_FALSE(rig.sim.FlashedVersion().has_value());
}

INSTANTIATE_TEST_SUITE_P(Drivers, LateAcknowledgement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("HexFile") : std::string("BuiltinImage");
                         });
