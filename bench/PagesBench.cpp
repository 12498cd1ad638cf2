// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reads all pages and one more history page from the in-process stand-in
// over a cable pty, and sets the time it took beside the wire floor: what
// the line and the unit themselves need. The floor is taken from the
// stand-in's transcript, what was sent and when the stand-in answered: for
// every line, from its first byte to the last byte of the answer (the
// stand-in starts its latency at the CR, so the LF after it costs nothing);
// plus the fixed waits of the sequences (100 ms after the sleep-mode read).
// What is left over is the cost of our own code and of its waits.
//
// Then one exchange that gets no answer for --silent seconds (default 30;
// 0 leaves it out), with the CPU time the process used meanwhile: the wait
// must sleep, not spin.
//
//   bench_pages [--latency MS] [--runs N] [--history N] [--silent SEC]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/Targets.h"
#include "sim/Simulator.h"
#include "sim/Transcript.h"

namespace {

constexpr double SleepModeWaitMs = 100.0;

// The wire floor of the exchanges in `entries`, in ms (fixed waits left
// out): for every line, from its first byte reaching the stand-in to the
// last byte of the stand-in's answer.
double WireFloorMs(const std::vector<t3sim::TranscriptEntry>& entries) {
    double floor = 0;
    std::int64_t first = -1;     // the line's first byte
    bool ended = false;          // its CR came
    std::int64_t answered = -1;  // the last byte of the answer since
    auto close = [&] {
        if (first >= 0 && answered >= first)
            floor += static_cast<double>(answered - first) / 1000.0;
        first = answered = -1;
        ended = false;
    };
    for (const auto& e : entries) {
        if (e.kind == 'R') {
            for (const char c : e.bytes) {
                if (c == '\n' && ended)
                    continue;  // the LF after the CR: the answer is already on its way
                if (ended && answered >= 0)
                    close();  // the next line begins
                if (first < 0)
                    first = e.usec;
                if (c == '\r')
                    ended = true;
            }
        } else if (e.kind == 'S' && ended) {
            answered = e.usec;
        }
    }
    close();
    return floor;
}

}  // namespace

int main(int argc, char** argv) {
    const int latency = t3bench::Arg(argc, argv, "--latency", 20);
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 3));
    t3sim::Options options;
    options.build = 82;
    options.latencyMs = latency;
    options.history = t3bench::Arg(argc, argv, "--history", 300);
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

    std::printf("read all pages + one history page, stand-in latency %d ms\n", latency);
    std::printf("%4s %6s %10s %10s %7s\n", "run", "lines", "measured", "floor", "/floor");
    for (int run = 1; run <= runs; ++run) {
        controller.Device().ClearCache();  // every run reads the history again
        const std::size_t before = sim.Lines().size();
        sim.ClearTranscript();
        const auto t0 = std::chrono::steady_clock::now();
        controller.ReadAll();
        controller.HistoryPrevPage();
        const auto t1 = std::chrono::steady_clock::now();
        const std::size_t lines = sim.Lines().size() - before;
        const double floor = SleepModeWaitMs + WireFloorMs(sim.TranscriptEntries());
        const double measured = std::chrono::duration<double, std::milli>(t1 - t0).count();
        std::printf("%4d %6zu %7.0f ms %7.0f ms %7.2f\n", run, lines, measured, floor,
                    measured / floor);
    }

    const int silentSec = t3bench::Arg(argc, argv, "--silent", 30);
    if (silentSec > 0) {
        // A line nobody answers: one attempt that waits out its whole time-out.
        sim.AddFault("silence@after:0");
        auto cpuMs = [] {
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
            return ms(u.ru_utime) + ms(u.ru_stime);
        };
        std::string answer;
        const double cpu0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        controller.Modem().SendCommand("+v", answer, "OK", 1, silentSec * 1000, false);
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        const double cpu = cpuMs() - cpu0;
        std::printf("silent wait %d s: CPU %.0f ms of %.0f ms, %.2f%% of a core (whole process)\n",
                    silentSec, cpu, wall, 100.0 * cpu / wall);
    }
    return 0;
}
