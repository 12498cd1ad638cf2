// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window thread during a service write: the main window, in process,
// writes a hex file (the stand-in's, build/firmware/stand-in.hex, by
// default) into the in-process stand-in over a cable pty, through the
// hidden menu's procedure, while a thread of its own posts a call to the
// window every 25 ms and notes how long each waited to run. Prints the
// longest and the median wait (goal: the longest under 100 ms), the time
// the write took and how it ended.
//
//   bench_service_write [--rows N] [--latency MS]
//   --rows N writes only the file's first N rows (a quick look).
// Uses the display if there is one, else the offscreen platform.
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "bench/BenchSupport.h"
#include "firmware/HexPreview.h"
#include "sim/Simulator.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"

namespace {

using TClock = std::chrono::steady_clock;

// Posts a call to the window thread every 25 ms and keeps how long each
// one waited before the window ran it.
class TPinger {
  public:
    explicit TPinger(QObject& target) : target_(target) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                const auto sent = TClock::now();
                QMetaObject::invokeMethod(
                    &target_,
                    [this, sent] {
                        const double ms =
                            std::chrono::duration<double, std::milli>(TClock::now() - sent).count();
                        std::lock_guard<std::mutex> lock(mutex_);
                        if (counting_)
                            waits_.push_back(ms);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
    }
    ~TPinger() {
        stop_.store(true);
        thread_.join();
    }
    void Count(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        counting_ = on;
    }
    std::vector<double> Waits() {
        std::lock_guard<std::mutex> lock(mutex_);
        return waits_;
    }

  private:
    QObject& target_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    bool counting_ = false;
    std::vector<double> waits_;
};

// Runs the window's events until `done` holds.
template <class Pred>
void Serve(Pred done) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const int rowLimit = t3bench::Arg(argc, argv, "--rows", 0);
    const int latency = t3bench::Arg(argc, argv, "--latency", 20);
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings of its own, not the user's.
    char home[] = "/tmp/t3-bench-service-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    QApplication app(argc, argv);

    t3sim::Options options;
    options.latencyMs = latency;
    options.keepTranscript = false;
    t3sim::Simulator sim(options);
    std::string error;
    if (!sim.Start(&error)) {
        std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        return 1;
    }
    THexPreview preview = ReadHexPreviewFile(STAND_IN_HEX_PATH);
    if (!preview.Sound()) {
        std::fprintf(stderr, "%s: %s\n", STAND_IN_HEX_PATH, preview.FaultText().c_str());
        return 1;
    }
    if (rowLimit > 0 && rowLimit < static_cast<int>(preview.Rows.size()))
        preview.Rows.resize(static_cast<std::size_t>(std::max(rowLimit, 8)));

    TQtDialogs dialogs;
    TformMain window(TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
    window.show();
    window.PresetConnection(QString::fromStdString(sim.DevicePath()), QString(), true, true);
    window.Connect();
    if (!window.Connected()) {
        std::fprintf(stderr, "bench_service_write: no session with the stand-in\n");
        return 1;
    }

    TPinger pinger(window);
    pinger.Count(true);
    const auto start = TClock::now();
    window.RunServiceFlash(QStringLiteral(STAND_IN_HEX_PATH), preview.Rows);
    Serve([&] { return !window.ServiceFlashRunning(); });
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    pinger.Count(false);
    const bool done = sim.FlashedVersion().has_value();

    std::vector<double> waits = pinger.Waits();
    std::sort(waits.begin(), waits.end());
    const double longest = waits.empty() ? -1 : waits.back();
    const double median = waits.empty() ? -1 : waits[waits.size() / 2];
    std::printf("service write of %d rows (%d blocks) at latency %d ms: %.1f s, %s\n",
                preview.DataRowCount(), (preview.DataRowCount() + 7) / 8, latency, seconds,
                done ? "the unit took the end command" : "NOT finished");
    std::printf(
        "window thread: longest wait %.0f ms, median %.1f ms over %zu calls "
        "(goal: longest under 100 ms)\n",
        longest, median, waits.size());
    std::string cleanup = std::string("rm -rf '") + home + "'";
    [[maybe_unused]] const int rc = std::system(cleanup.c_str());
    return done ? 0 : 1;
}
