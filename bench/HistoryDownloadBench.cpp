// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Downloads the stand-in's history ring over a cable pty and sets the time
// it took beside figures worked out from the stand-in's transcript:
//
//   model: the timing model of the link, with the unit's own timing as the
//     transcript shows it. Every byte of a command line takes 2 ms to go
//     out; the wait polls when the line has gone out and then every 50 ms,
//     so it sees the answer at the first poll not before the answer's last
//     byte left the stand-in.
//   floor: the line's own time as the transcript has it: from the first
//     byte of each command line to its end (our bytes 2 ms apart), then to
//     the last byte the stand-in actually sent for it (its latency and its
//     pacing as they really were, not as it was asked for).
//   wire: the same with the stand-in's nominal timing: its latency, and
//     the bytes it sent at the line rate. floor / wire is the stand-in's
//     own slowness, which measured / floor leaves out.
//
// measured / floor is the cost of our own code: waiting, reading and
// keeping the records (target: within 2 %); measured / model also counts
// what the design's 50 ms polls would cost.
//
// The line rate paces the stand-in's answers so that they never fill the
// pty's buffer; unpaced, the stand-in would wait for our reads and its
// timing would no longer be its own.
//
//   bench_history_download [--history N] [--wrapped] [--chunk N] [--latency MS]
//                          [--line-rate BPS] [--runs N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "sim/Simulator.h"

namespace {

constexpr double ByteMs = 2.0;
constexpr double PollMs = 50.0;

struct TExchange {
    std::size_t lineBytes = 0;    // with CR LF
    double lineMs = 0;            // from the line's first byte to its end
    std::size_t answerBytes = 0;  // everything the stand-in sent for it
    double answerMs = 0;          // from the line's end to the answer's last byte
};

// Each command line the stand-in received, and what it sent until the next.
std::vector<TExchange> Exchanges(const std::vector<t3sim::TranscriptEntry>& entries) {
    std::vector<TExchange> out;
    std::size_t pending = 0;
    bool inLine = false;
    std::int64_t lineStart = 0, lineEnd = 0;
    for (const auto& e : entries) {
        if (e.kind == 'R') {
            if (!inLine)
                lineStart = e.usec;
            ++pending;
            inLine = true;
            if (e.bytes == "\n") {
                out.push_back({pending, static_cast<double>(e.usec - lineStart) / 1000.0, 0, 0});
                lineEnd = e.usec;
                pending = 0;
                inLine = false;
            }
        } else if (e.kind == 'S' && !inLine && !out.empty()) {
            out.back().answerBytes += e.bytes.size();
            out.back().answerMs = static_cast<double>(e.usec - lineEnd) / 1000.0;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 3));
    const int chunk = t3bench::Arg(argc, argv, "--chunk", THistoryDownload::DefaultChunk);
    t3sim::Options options;
    options.build = 82;
    options.latencyMs = t3bench::Arg(argc, argv, "--latency", 20);
    options.lineRate = t3bench::Arg(argc, argv, "--line-rate", 115200);
    options.history = t3bench::Arg(argc, argv, "--history", 8192);
    options.wrapped = t3bench::Flag(argc, argv, "--wrapped");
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

    const double msPerAnswerByte = options.lineRate > 0 ? 10000.0 / options.lineRate : 0.0;
    std::printf("history download: %d records%s, %d a read, latency %d ms, line rate %d bit/s\n",
                options.history, options.wrapped ? " (wrapped)" : "", chunk, options.latencyMs,
                options.lineRate);
    std::printf("%4s %9s %9s %11s %11s %11s %11s %8s %8s %10s\n", "run", "records", "exchanges",
                "measured", "model", "floor", "wire", "/model", "/floor", "floor/wire");
    int status = 0;
    for (int run = 1; run <= runs; ++run) {
        controller.Device().ClearCache();  // every run reads the ring again
        sim.ClearTranscript();
        auto download = THistoryDownload::WholeRing(chunk);
        const auto t0 = std::chrono::steady_clock::now();
        const auto end = controller.DownloadHistory(download);
        const auto t1 = std::chrono::steady_clock::now();
        if (end != TController::THistoryDownloadEnd::Finished) {
            std::fprintf(stderr, "run %d: the download did not finish\n", run);
            status = 1;
            break;
        }
        const auto exchanges = Exchanges(sim.TranscriptEntries());
        double model = 0, floor = 0, wire = 0;
        for (const TExchange& x : exchanges) {
            const double send = ByteMs * static_cast<double>(x.lineBytes);
            model += send + std::ceil(x.answerMs / PollMs) * PollMs;
            floor += x.lineMs + x.answerMs;
            wire += send + options.latencyMs + msPerAnswerByte * static_cast<double>(x.answerBytes);
        }
        const double measured = std::chrono::duration<double, std::milli>(t1 - t0).count();
        std::printf("%4d %9d %9zu %8.0f ms %8.0f ms %8.0f ms %8.0f ms %8.4f %8.4f %10.4f\n", run,
                    download.SlotCount(), exchanges.size(), measured, model, floor, wire,
                    measured / model, measured / floor, floor / wire);
    }
    return status;
}
