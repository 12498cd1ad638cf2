// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The service procedure against the in-process stand-in over a pty: the
// rows of the hex preview, their padding, the log, the failure lines, the
// rows it refuses before anything goes out, the resume of a dropped write
// and the clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FlashRig.h"
#include "firmware/BootBlock.h"
#include "firmware/FlashProgress.h"
#include "firmware/FlashResume.h"
#include "firmware/HexPreview.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateThread.h"
#include "session/Targets.h"

namespace {

// The preview of the built-in image's first data lines as a hex file.
THexPreview PreviewOf(int dataLines) {
    std::ostringstream file;
    for (const auto& l : ImagePrefix(dataLines))
        if (l[0] == ':')
            file << l << "\r\n";
    file << ":00000001FF\r\n";
    std::istringstream in(file.str());
    return ReadHexPreview(in);
}

// `count` rows of sixteen bytes of their own, not the built-in image's,
// keyed as the grid keys them.
std::vector<THexRow> FileRows(int count) {
    std::vector<THexRow> rows(static_cast<std::size_t>(count));
    char buf[16];
    for (int r = 0; r < count; ++r) {
        std::snprintf(buf, sizeof buf, "%04X", r);
        rows[static_cast<std::size_t>(r)].Key = buf;
        for (int k = 0; k < 16; ++k) {
            std::snprintf(buf, sizeof buf, "%02X", ((r * 16 + k) * 7 + 3) & 0xFF);
            rows[static_cast<std::size_t>(r)].Pairs.push_back(buf);
        }
    }
    return rows;
}

bool Logged(const std::vector<std::string>& log, const std::string& part) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace

TEST(ServiceFlash, WritesThePreviewPaddedWithFFAndLogsAllButTheErase) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    const THexPreview preview = PreviewOf(11);
    ASSERT_TRUE(preview.Sound());
    ASSERT_EQ(preview.GridRowCount(), 12);
    TRecordingServiceView view;
    TServiceFlash service(rig.controller, view);
    EXPECT_TRUE(service.Write(preview.Rows));
    EXPECT_TRUE(rig.controller->PollSuspended.load());

    const auto lines = rig.LinesAfterLast("CABLE CONNECT");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "+BE");
    // Rows 9 to 11 and five rows of FF.
    std::string second;
    for (int i = 9; i <= 11; ++i)
        second += ImagePrefix(11)[static_cast<std::size_t>(i)].substr(9, 32);
    second += std::string(5 * 32, 'F');
    EXPECT_EQ(lines[4].substr(0, 7 + 256), "+W0008:" + second);
    EXPECT_EQ(rig.sim.BootBlocksAccepted(), 2);
    auto image = ImagePrefix(11);
    image.resize(17, ":10000000" + std::string(32, 'F') + "00");  // the padding rows
    EXPECT_EQ(lines[5], EndLine(ExpectedSums(image, 2)));
    EXPECT_TRUE(rig.sim.FlashedVersion().has_value());

    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"Total " + std::to_string(ServiceParts(12)), "Step", "Step",
                                        "Step", "Step", "Wait 15000/150", "Full"}));
    EXPECT_TRUE(view.logged.empty());
    EXPECT_GE(view.processed, 6);
    const auto log = rig.LogLines();
    EXPECT_TRUE(Logged(log, "#Modem<-: +BL"));
    EXPECT_TRUE(Logged(log, "#Modem<-: +W0008:"));
    EXPECT_TRUE(Logged(log, "#Modem<-: +EE"));
    EXPECT_FALSE(Logged(log, "+BE"));
}

// Each failure line names the step that failed.
struct FailureCase {
    const char* fault;
    const char* line;
};

class ServiceFlashFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ServiceFlashFailure, LogsTheLineOfTheStepThatFailed) {
    auto options = FastUnit();
    options.faults = {GetParam().fault};
    TFlashRig rig(options);
    ASSERT_TRUE(rig.CableConnect());
    TRecordingServiceView view;
    TServiceFlash service(rig.controller, view);
    EXPECT_FALSE(service.Write(PreviewOf(20).Rows));
    ASSERT_FALSE(view.logged.empty());
    EXPECT_EQ(view.logged.back(), GetParam().line);
    for (const char* other : {ServiceText::FailedBootLoader, ServiceText::FailedErase,
                              ServiceText::FailedBlock, ServiceText::FailedEnd}) {
        if (std::string(other) != GetParam().line) {
            EXPECT_FALSE(Logged(view.logged, other)) << other;
        }
    }
    EXPECT_EQ(rig.sim.FlashedVersion().has_value(), false);
}

std::string StepName(const ::testing::TestParamInfo<FailureCase>& param) {
    static const char* const names[] = {"BootLoader", "Erase", "Block", "End"};
    return names[param.index];
}

INSTANTIATE_TEST_SUITE_P(Steps, ServiceFlashFailure,
                         ::testing::Values(FailureCase{"error@cmd:v*",
                                                       ServiceText::FailedBootLoader},
                                           FailureCase{"error@cmd:BE*", ServiceText::FailedErase},
                                           FailureCase{"error@block:1*", ServiceText::FailedBlock},
                                           FailureCase{"error@cmd:EE*", ServiceText::FailedEnd}),
                         StepName);

// An image the unit could not take in sequence from address 0 would leave
// it erased: the procedure refuses it before "BL".
TEST(ServiceFlash, RowsThatCannotGoIntoTheUnitAreRefusedBeforeAnythingIsSent) {
    const auto good = PreviewOf(20).Rows;
    std::vector<THexRow> noData(8);
    noData[0].Key = "0000";  // how a file with data from 0x100 used to be previewed
    auto skipped = good;
    skipped[5].Key = "0006";
    auto shortInside = good;
    shortInside[3].Pairs.resize(12);
    auto notHex = good;
    notHex[7].Pairs[2] = "G1";
    auto badRow = [](int row) {
        std::string line = ServiceText::BadRow;
        return line.replace(line.find("%1"), 2, std::to_string(row));
    };
    const struct {
        const char* name;
        std::vector<THexRow> rows;
        std::string line;
    } cases[] = {
        {"no rows", {}, ServiceText::NoRowZero},
        {"an end record only", std::vector<THexRow>(8), ServiceText::NoRowZero},
        {"row 0000 without data", noData, ServiceText::NoRowZero},
        {"a key out of sequence", skipped, badRow(6)},
        {"a short row inside", shortInside, badRow(4)},
        {"a pair that is not hex", notHex, badRow(8)},
    };
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    for (const auto& c : cases) {
        TRecordingServiceView view;
        TServiceFlash service(rig.controller, view);
        EXPECT_FALSE(service.Write(c.rows)) << c.name;
        EXPECT_EQ(service.FailedStep(), TFlashStep::NoImage) << c.name;
        EXPECT_EQ(view.logged, std::vector<std::string>{c.line}) << c.name;
        EXPECT_FALSE(service.FlashTouched()) << c.name;
    }
    EXPECT_TRUE(rig.LinesAfterLast("CABLE CONNECT").empty()) << "nothing went to the unit";
}

// A service write dropped after ten blocks over the modem, then a second
// write: it goes on where the first stopped only with the same image into
// the same unit; otherwise it starts again with "BE" and says why.
struct ResumeCase {
    const char* name;
    bool builtin;     // the second write is the built-in image's, not the file
    bool otherUnit;   // another IMEI answered the second call
    const char* log;  // the line that says why the write starts again; null: it resumes
};

class ServiceFlashResume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ServiceFlashResume, ADroppedWriteGoesOnOnlyWithTheSameImageIntoTheSameUnit) {
    const ResumeCase& c = GetParam();
    auto options = FastUnit(true);
    options.faults = {"drop@block:10"};
    TFlashRig rig(options, "+79001234567");
    ASSERT_TRUE(rig.Dial());
    rig.bridge.resume.Allowed = true;  // a dialled session, as the connection sequence sets it
    rig.controller->Imei = "356938035643809";
    const auto rows = FileRows(160);  // twenty blocks

    TRecordingServiceView first;
    TServiceFlash broken(rig.controller, first);
    EXPECT_FALSE(broken.Write(rows));
    EXPECT_TRUE(broken.LineFailure());
    ASSERT_EQ(rig.bridge.resume.NextRow, 81);

    ASSERT_TRUE(rig.Dial());
    if (c.otherUnit)
        rig.controller->Imei = "356938035643817";
    const auto image = ImagePrefix(160);
    bool ok = false;
    std::vector<std::string> log;
    if (c.builtin) {
        TRecordingView view;
        TUpdateThread run(*rig.controller, image, view, TUpdateThread::TClock::now(),
                          QuickFinalWait());
        run.Execute();
        ok = run.Succeeded();
        log = rig.LogLines();
    } else {
        TRecordingServiceView view;
        TServiceFlash again(rig.controller, view, {0, 0, 1});
        ok = again.Write(rows);
        log = view.logged;
    }
    EXPECT_TRUE(ok);
    const auto heads = Heads(rig.LinesAfterLast("ATD"));
    ASSERT_GE(heads.size(), 4u);
    if (!c.log) {
        EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 3),
                  (std::vector<std::string>{"+BL", "+v", "+W0050"}));
        EXPECT_EQ(std::count(heads.begin(), heads.end(), "+BE"), 0);
    } else {
        EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + 4),
                  (std::vector<std::string>{"+BL", "+v", "+BE", "+W0000"}));
        EXPECT_TRUE(Logged(log, c.log)) << ::testing::PrintToString(log);
    }
    // The unit holds twenty blocks of the second write's image alone.
    EXPECT_EQ(rig.sim.BootBlocksAccepted(), 20);
    EXPECT_TRUE(rig.sim.FlashedVersion().has_value());
    std::vector<std::string> blocks;
    rig.sim.WithUnit([&](t3sim::Unit& u) { blocks = u.Boot()->Blocks(); });
    ASSERT_EQ(blocks.size(), 20u);
    for (int k : {0, 10, 19}) {
        const std::string expected =
            c.builtin ? ImageBlock(image, 1 + 8 * k).Payload : GridBlock(rows, 1 + 8 * k).Payload;
        EXPECT_EQ(blocks[static_cast<std::size_t>(k)], expected) << "block " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SecondWrites, ServiceFlashResume,
    ::testing::Values(ResumeCase{"SameFile", false, false, nullptr},
                      ResumeCase{"BuiltinImage", true, false, ResumeText::OtherImage},
                      ResumeCase{"SameFileIntoAnotherUnit", false, true, ResumeText::OtherUnit}),
    [](const ::testing::TestParamInfo<ResumeCase>& p) { return std::string(p.param.name); });

TEST(ServiceFlash, WithoutAPathOnlyTheCleanUpRunsAndWithoutASessionOnlyTheBar) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    rig.bridge.disconnectEnabled = true;
    TRecordingServiceView view;
    TServiceFlash service(rig.controller, view, {0, 0, 1});
    service.Run("", PreviewOf(8).Rows);
    EXPECT_EQ(view.calls, std::vector<std::string>{"Reset"});
    EXPECT_TRUE(rig.LinesAfterLast("CABLE CONNECT").empty());
    EXPECT_FALSE(rig.controller->DisconnectOnExit.load());
    bool disconnectPressed = false;
    while (auto e = rig.queue.Take())
        if (e->Kind == okControl) {
            const auto& c = static_cast<const TControlOut&>(*e);
            disconnectPressed = disconnectPressed || c.Target == t3target::Disconnect;
        }
    EXPECT_TRUE(disconnectPressed) << "the window goes to the disconnected state";

    TRecordingServiceView alone;
    TServiceFlash none(nullptr, alone);
    none.Run("/some/file.hex", PreviewOf(8).Rows);
    EXPECT_EQ(alone.calls, std::vector<std::string>{"Reset"});
}
