// The service procedure against the in-process stand-in over a pty: the
// rows of the hex preview, their padding, the log, the failure lines and
// the clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FlashRig.h"
#include "firmware/FlashProgress.h"
#include "firmware/HexPreview.h"
#include "firmware/ServiceFlash.h"
#include "session/Targets.h"

namespace {

class TRecordingServiceView : public TServiceFlashView {
  public:
    void ProgressReset() override { calls.push_back("Reset"); }
    void ProgressTotal(int parts) override { calls.push_back("Total " + std::to_string(parts)); }
    void ProgressStep() override { calls.push_back("Step"); }
    void ProgressFull() override { calls.push_back("Full"); }
    void LogLine(const std::string& text) override { logged.push_back(text); }
    void ProcessMessages() override { ++processed; }
    void WaitWithProgress(int totalMs, int stepMs) override {
        calls.push_back("Wait " + std::to_string(totalMs) + "/" + std::to_string(stepMs));
    }
    std::vector<std::string> calls;
    std::vector<std::string> logged;
    int processed = 0;
};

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
    TServiceFlash service(rig.controller.get(), view);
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
    TServiceFlash service(rig.controller.get(), view);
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

TEST(ServiceFlash, WithoutAPathOnlyTheCleanUpRunsAndWithoutASessionOnlyTheBar) {
    TFlashRig rig(FastUnit());
    ASSERT_TRUE(rig.CableConnect());
    rig.bridge.disconnectEnabled = true;
    TRecordingServiceView view;
    TServiceFlash service(rig.controller.get(), view, {0, 0, 1});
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
