// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the built-in firmware image into the in-process stand-in over a
// cable pty with the flashing thread, and sets the time it took beside
//  - the link's timing model: every byte sent takes 2 ms, the stand-in
//    answers its latency (plus its own time for the erase and the end
//    command) after the end of the line, and the answer is seen at the
//    next 50 ms poll of the wait, which starts when the line has gone out;
//    plus the run's final wait;
//  - the wire floor: the bytes at 2 ms each and the stand-in's latency and
//    answer times per exchange, plus the final wait; what no wait of ours
//    could make shorter.
// What is left over the model is the cost of our own code and the timer.
// The run is checked: every block acknowledged, the end command taken.
//
//   bench_flash [--latency MS] [--runs N] [--lines N]
//   --lines N writes only the image's first N data lines (a quick look).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "firmware/FirmwareImages.h"
#include "firmware/UpdateThread.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "sim/Simulator.h"

namespace {

constexpr double ByteMs = 2.0;
constexpr int PollMs = 50;
constexpr int EraseDelayMs = 2000;  // the stand-in's default for "BE"
constexpr int EndDelayMs = 300;     // the stand-in's time for "EE"

// The view of a run nobody watches.
class TSilentView : public TUpdateView {
  public:
    void Running() override {}
    void ProgressTotal(int) override {}
    void ProgressStep() override {}
    void ProgressFull() override {}
    void Stage(const std::string&) override {}
    void Elapsed(const std::string&) override {}
    void Remaining(const std::string&) override {}
    void DisableExit() override {}
    void Success() override {}
    void Failure() override {}
};

// The time after the end of its line at which the wait sees an answer
// that comes `answerMs` after it.
double SeenAfter(int answerMs) {
    return (answerMs + PollMs - 1) / PollMs * PollMs;
}

}  // namespace

int main(int argc, char** argv) {
    const int latency = t3bench::Arg(argc, argv, "--latency", 20);
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 1));
    const TFirmwareImages images = TFirmwareImages::Builtin();
    std::vector<std::string> image = images.Lines(3);
    const int lines = t3bench::Arg(argc, argv, "--lines", static_cast<int>(image.size()) - 1);
    image.resize(
        static_cast<std::size_t>(std::clamp(lines, 1, static_cast<int>(image.size()) - 1) + 1));
    const int blocks = (static_cast<int>(image.size()) - 1 + 7) / 8;
    const TFlashTiming timing;

    std::printf("flash %s (%zu data lines, %d blocks) over the cable, stand-in latency %d ms\n",
                image.front().c_str(), image.size() - 1, blocks, latency);
    std::printf("%4s %11s %11s %7s %11s %7s\n", "run", "measured", "model", "ratio", "wire floor",
                "ratio");
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        t3sim::Options options;
        options.latencyMs = latency;
        options.eraseDelayMs = EraseDelayMs;
        t3sim::Simulator sim(options);
        std::string error;
        if (!sim.Start(&error)) {
            std::fprintf(stderr, "t3sim: %s\n", error.c_str());
            return 1;
        }
        t3bench::TCableSession session(sim.DevicePath(), options.build);
        if (!session.Ready()) {
            std::fprintf(stderr, "no cable session\n");
            return 1;
        }
        TController& controller = session.Controller();
        const std::size_t before = sim.Lines().size();

        TSilentView view;
        const auto t0 = std::chrono::steady_clock::now();
        TUpdateThread flash(controller, image, view, t0, timing);
        flash.Execute();
        const auto t1 = std::chrono::steady_clock::now();

        const std::vector<std::string> sent = sim.Lines();
        double model = timing.FinalWaitMs;
        double floor = timing.FinalWaitMs;
        for (std::size_t i = before; i < sent.size(); ++i) {
            const std::string& l = sent[i];
            const int answer = latency + (l == "+BE" ? EraseDelayMs : 0) +
                               (l.rfind("+EE", 0) == 0 ? EndDelayMs : 0);
            const double bytes = ByteMs * static_cast<double>(l.size() + 2);  // CR LF
            model += bytes + SeenAfter(answer);
            floor += bytes + answer;
        }
        const double measured = std::chrono::duration<double, std::milli>(t1 - t0).count();
        std::printf("%4d %8.0f ms %8.0f ms %6.3f %8.0f ms %6.3f\n", run, measured, model,
                    measured / model, floor, measured / floor);
        if (!flash.Succeeded() || sim.BootBlocksAccepted() != blocks || !sim.FlashedVersion()) {
            std::fprintf(stderr, "run %d: the write did not complete (%d of %d blocks taken): %s\n",
                         run, sim.BootBlocksAccepted(), blocks, flash.Error().c_str());
            ++failures;
        }
    }
    std::printf("target: measured within 2 %% of the model (ratio 0.98 to 1.02)\n");
    return failures == 0 ? 0 : 1;
}
