// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmarks share: their command-line options, and a cable
// session with the in-process stand-in as the window would hold one (the
// output queue drained every 50 ms on a thread of its own).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"

namespace t3bench {

inline int Arg(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

inline bool Flag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

class TCableSession {
  public:
    // Opens the device and says "CABLE CONNECT"; Ready() tells whether the unit took it.
    TCableSession(const std::string& device, int build)
        : drain_([this] {
              while (!stop_.load()) {
                  while (queue_.Take()) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {
        TLinkSettings settings;
        settings.device = device;
        link_ = std::make_unique<TSessionLink>(queue_, window_, settings);
        TController& controller = link_->Controller();
        controller.ShellVersion = 600;
        controller.BuildNumber = build;
        ready_ = controller.Device().CableConnect();
        controller.CableSession = ready_;
    }
    ~TCableSession() {
        stop_.store(true);
        drain_.join();
        link_.reset();
    }
    TCableSession(const TCableSession&) = delete;
    TCableSession& operator=(const TCableSession&) = delete;

    bool Ready() const { return ready_; }
    TController& Controller() { return link_->Controller(); }
    TOutArray& Queue() { return queue_; }

  private:
    TOutArray queue_;
    THeadlessWindow window_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
    std::unique_ptr<TSessionLink> link_;
    bool ready_ = false;
};

}  // namespace t3bench
