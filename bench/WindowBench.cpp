// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own costs, measured on t3config as a process against the
// in-process stand-in on a pty:
//   * time from process start to the first painted main window, and where
//     it goes (loading the program, the X connection, building the window
//     with its seven pages, showing it, the first paint),
//   * resident memory once connected,
//   * CPU use over a connected, idle stretch (the keep-alive poll running);
// then, with the window in this process (bench/WindowResponse.cpp), the
// longest time the window thread does not answer during read all, the
// whole-history download and a write from the update dialog.
// Targets: first paint under 250 ms, resident memory under 80 MB, idle CPU
// under 1 % of a core, the window thread answering within 100 ms.
//
//   bench_window [--idle SECONDS] [--runs N] [--xvfb DISPLAY_NUMBER]
//                [--ping-probe gui_ping_probe.py] [--history N] [--no-response]
// Uses the display if there is one, else the offscreen platform; --xvfb N
// starts Xvfb :N with openbox for the run (a real X server and window
// manager) and stops them afterwards.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/WindowResponse.h"
#include "sim/Simulator.h"

namespace {

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// utime + stime of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(f, all);
    const auto close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

long ResidentKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct TRun {
    double firstPaintMs = -1;
    double connectMs = -1;
    long rssKb = -1;
    double idleCpuPercent = -1;
    std::map<std::string, double> steps;  // trace point -> ms after the fork
};

TRun RunOnce(const std::string& device, int idleSeconds) {
    TRun run;
    int err[2];
    if (pipe(err) != 0)
        return run;
    const long long start = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        setenv("T3CONFIG_TRACE", "1", 1);
        if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(T3CONFIG_PATH, "t3config", "--port", device.c_str(), "--phone", "", "--connect",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    FILE* in = fdopen(err[0], "r");
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        long long ns = 0;
        char what[64] = {};
        if (std::sscanf(line, "t3config-trace %63s %lld", what, &ns) != 2)
            continue;
        const double ms = (ns - start) / 1e6;
        run.steps[what] = ms;
        if (std::strcmp(what, "first-paint") == 0)
            run.firstPaintMs = ms;
        if (std::strcmp(what, "connected") == 0) {
            run.connectMs = ms;
            break;
        }
    }
    if (run.connectMs > 0) {
        // Let the last output of the connection settle, then measure.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        run.rssKb = ResidentKb(pid);
        const long long t0 = CpuTicks(pid);
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const long long t1 = CpuTicks(pid);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        run.idleCpuPercent = 100.0 * (t1 - t0) / sysconf(_SC_CLK_TCK) / wall;
    }
    kill(pid, SIGTERM);
    // Drain what it still says so it never blocks on a full pipe.
    while (std::fgets(line, sizeof line, in)) {
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return run;
}

const char* StringArg(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Xvfb on display :N with openbox, for as long as the object lives.
class TXServer {
  public:
    explicit TXServer(int display) {
        const std::string name = ":" + std::to_string(display);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        server_ = Spawn({"Xvfb", name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        setenv("DISPLAY", name.c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        manager_ = Spawn({"openbox"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ready_ = access(socket.c_str(), F_OK) == 0;
    }
    ~TXServer() {
        for (pid_t pid : {manager_, server_}) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    bool Ready() const { return ready_; }

  private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int idle = std::max(1, t3bench::Arg(argc, argv, "--idle", 60));
    const int runs = std::max(1, t3bench::Arg(argc, argv, "--runs", 1));
    std::unique_ptr<TXServer> x;
    if (const int display = t3bench::Arg(argc, argv, "--xvfb", 0); display > 0) {
        x = std::make_unique<TXServer>(display);
        if (!x->Ready()) {
            std::fprintf(stderr, "bench_window: Xvfb :%d did not start\n", display);
            return 1;
        }
    }
    std::printf("display: %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "none (offscreen)");
    t3sim::Options options;
    options.latencyMs = 20;
    t3sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        return 1;
    }
    std::vector<TRun> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(RunOnce(sim.DevicePath(), idle));
    std::printf("%-4s %14s %12s %10s %14s\n", "run", "first-paint", "connected", "rss", "idle-cpu");
    bool ok = true;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TRun& r = all[i];
        std::printf("%-4zu %11.0f ms %9.0f ms %7.1f MB %12.2f %%\n", i + 1, r.firstPaintMs,
                    r.connectMs, r.rssKb / 1024.0, r.idleCpuPercent);
        ok = ok && r.connectMs > 0;
    }
    std::printf("%-4s", "run");
    const char* const steps[] = {"main", "application", "window-built", "shown", "first-paint"};
    for (const char* step : steps)
        std::printf(" %13s", step);
    std::printf("\n");
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::printf("%-4zu", i + 1);
        for (const char* step : steps) {
            auto it = all[i].steps.find(step);
            std::printf(" %10.0f ms", it == all[i].steps.end() ? -1.0 : it->second);
        }
        std::printf("\n");
    }
    std::printf(
        "targets: first paint < 250 ms, resident < 80 MB, idle CPU < 1 %% of a core "
        "(idle measured over %d s, connection includes the unit's 6 s RTS pulse)\n",
        idle);
    if (!t3bench::Flag(argc, argv, "--no-response")) {
        const char* probe = StringArg(argc, argv, "--ping-probe");
        ok = t3bench::RunWindowResponse(argc, argv, 20, t3bench::Arg(argc, argv, "--history", 1000),
                                        probe ? probe : "") &&
             ok;
    }
    return ok ? 0 : 1;
}
