// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A fleet run against eight stand-in units on cable ptys, with t3cli as a
// process (the fleet and each unit's session its children):
//   1. `read all --out DIR` on one unit, then on all eight at once: the
//      time of each (best of --runs) and their ratio (target: at most 1.2);
//   2. `info` on eight units that do not answer "CABLE CONNECT": every line
//      only waits (the RTS pulse, three unanswered attempts), and the CPU
//      time of the fleet and its sessions over the run, per line, as a
//      share of one core (target: under 5 %).
//
//   bench_fleet [--latency MS] [--runs N] [--units N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "sim/Simulator.h"

extern char** environ;

namespace {

struct TRun {
    int code = -1;
    double seconds = 0;
    double cpuSeconds = 0;  // the fleet and every session it ran
};

// t3cli with `args`, its output thrown away; the time it took and the CPU
// time of it and its children, which it waited for.
TRun Fleet(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::string path = T3CLI_PATH;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

std::string Ports(const std::vector<std::unique_ptr<t3sim::Simulator>>& units, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n && i < units.size(); ++i)
        out += (i ? "," : "") + units[i]->DevicePath();
    return out;
}

std::vector<std::unique_ptr<t3sim::Simulator>> Units(int n, int latency,
                                                     const std::vector<std::string>& faults) {
    std::vector<std::unique_ptr<t3sim::Simulator>> units;
    for (int i = 0; i < n; ++i) {
        t3sim::Options o;
        o.latencyMs = latency;
        o.imei = "3569380356438" + std::to_string(10 + i);
        o.faults = faults;
        o.keepTranscript = false;
        units.push_back(std::make_unique<t3sim::Simulator>(o));
        std::string error;
        if (!units.back()->Start(&error)) {
            std::fprintf(stderr, "t3sim: %s\n", error.c_str());
            std::exit(1);
        }
    }
    return units;
}

}  // namespace

int main(int argc, char** argv) {
    const int latency = t3bench::Arg(argc, argv, "--latency", 20);
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 3));
    const int count = std::max(2, t3bench::Arg(argc, argv, "--units", 8));
    char dirTemplate[] = "/tmp/bench_fleet.XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string out = std::string(dir) + "/out";

    auto units = Units(count, latency, {});
    auto best = [&](std::size_t n) {
        TRun fastest;
        for (int r = 0; r < runs; ++r) {
            const TRun run =
                Fleet({"fleet", "--ports", Ports(units, n), "read", "all", "--out", out});
            if (run.code != 0) {
                std::fprintf(stderr, "fleet read all on %zu units: exit %d\n", n, run.code);
                std::exit(1);
            }
            if (r == 0 || run.seconds < fastest.seconds)
                fastest = run;
        }
        return fastest;
    };
    const TRun one = best(1);
    const TRun all = best(static_cast<std::size_t>(count));
    std::printf("read all --out, latency %d ms, best of %d:\n", latency, runs);
    std::printf("  1 unit:   %6.2f s, CPU %5.2f s\n", one.seconds, one.cpuSeconds);
    std::printf("  %d units:  %6.2f s, CPU %5.2f s (%.2f s a unit)\n", count, all.seconds,
                all.cpuSeconds, all.cpuSeconds / count);
    std::printf("  ratio:    %6.3f x one unit (target: at most 1.2)\n", all.seconds / one.seconds);
    units.clear();

    // Every line waits: the unit never answers.
    auto silent = Units(count, latency, {"silence@cmd:CABLE*"});
    const TRun waiting =
        Fleet({"fleet", "--ports", Ports(silent, static_cast<std::size_t>(count)), "info"});
    const double perLine = waiting.cpuSeconds / waiting.seconds / count * 100.0;
    std::printf(
        "info on %d silent units: %.1f s, exit %d, CPU %.2f s: %.2f %% of a core a line "
        "(target: under 5 %%)\n",
        count, waiting.seconds, waiting.code, waiting.cpuSeconds, perLine);
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
