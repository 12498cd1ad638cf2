#pragma once

// How many blocks the unit acknowledged in one run, for the unit registry.
// Counted from what a run shows its view, so that the drivers themselves
// stay as they are: each decorator passes every call on unchanged.

#include <string>

#include "firmware/BootProtocol.h"
#include "firmware/FlashResume.h"
#include "firmware/ServiceFlash.h"
#include "firmware/UpdateView.h"

// The step a run failed at, as the registry keeps it.
inline const char* FlashStepCode(TFlashStep step) {
    switch (step) {
        case TFlashStep::None:
            return "";
        case TFlashStep::NoImage:
            return "no-image";
        case TFlashStep::BootLoader:
            return "boot-loader";
        case TFlashStep::Erase:
            return "erase";
        case TFlashStep::Block:
            return "block";
        case TFlashStep::End:
            return "end";
    }
    return "";
}

// The flashing thread: one progress part for each acknowledged block, shown
// between the first "loading" stage and the end stage.
class TUpdateTally : public TUpdateView {
  public:
    explicit TUpdateTally(TUpdateView& view) : view_(view) {}
    int BlocksAcknowledged() const { return blocks_; }

    void Running() override { view_.Running(); }
    void ProgressTotal(int parts) override { view_.ProgressTotal(parts); }
    void ProgressStep() override {
        if (loading_)
            ++blocks_;
        view_.ProgressStep();
    }
    void ProgressFull() override { view_.ProgressFull(); }
    void Stage(const std::string& text) override {
        if (text == BootText::StageLoad)
            loading_ = true;
        else if (text == BootText::StageEnd)
            loading_ = false;
        view_.Stage(text);
    }
    void Elapsed(const std::string& text) override { view_.Elapsed(text); }
    void Remaining(const std::string& text) override { view_.Remaining(text); }
    void DisableExit() override {
        loading_ = false;
        view_.DisableExit();
    }
    void Success() override { view_.Success(); }
    void Failure() override { view_.Failure(); }

  private:
    TUpdateView& view_;
    bool loading_ = false;
    int blocks_ = 0;
};

// The service procedure: a part after the boot loader's "BL", one after the
// erase, one for each block an earlier run wrote but one (the catch-up),
// then one for each acknowledged block; the final wait counts apart.
class TServiceTally : public TServiceFlashView {
  public:
    TServiceTally(TServiceFlashView& view, int resumeRow)
        : view_(view), startRow_(resumeRow), before_(2 + CatchUpParts(resumeRow)) {}
    int BlocksAcknowledged() const { return steps_ > before_ ? steps_ - before_ : 0; }
    int StartRow() const { return startRow_; }

    void ProgressReset() override { view_.ProgressReset(); }
    void ProgressTotal(int parts) override { view_.ProgressTotal(parts); }
    void ProgressStep() override {
        ++steps_;
        view_.ProgressStep();
    }
    void ProgressFull() override { view_.ProgressFull(); }
    void LogLine(const std::string& text) override { view_.LogLine(text); }
    void ProcessMessages() override { view_.ProcessMessages(); }
    void WaitWithProgress(int totalMs, int stepMs) override {
        view_.WaitWithProgress(totalMs, stepMs);
    }

  private:
    TServiceFlashView& view_;
    int startRow_;
    int before_;
    int steps_ = 0;
};
