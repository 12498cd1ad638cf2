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

#include "link/ComPortWorker.h"
#include "link/ModemWorker.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/LogMemoWriter.h"
#include "session/OutArray.h"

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
        : log_(queue_), port_(device, true, &log_, false), drain_([this] {
              while (!stop_.load()) {
                  while (queue_.Take()) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {
        port_.ReopenPort();
        modem_ = std::make_unique<TModemWorker>(&port_, false, &log_, "", true);
        controller_ = std::make_unique<TController>(*modem_, queue_, window_);
        controller_->ShellVersion = 600;
        controller_->BuildNumber = build;
        ready_ = controller_->Device().CableConnect();
        controller_->CableSession = ready_;
    }
    ~TCableSession() {
        stop_.store(true);
        drain_.join();
        controller_.reset();
        modem_.reset();
    }
    TCableSession(const TCableSession&) = delete;
    TCableSession& operator=(const TCableSession&) = delete;

    bool Ready() const { return ready_; }
    TController& Controller() { return *controller_; }
    TOutArray& Queue() { return queue_; }

  private:
    TOutArray queue_;
    THeadlessWindow window_;
    TLogMemoWriter log_;
    TComPortWorker port_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
    std::unique_ptr<TModemWorker> modem_;
    std::unique_ptr<TController> controller_;
    bool ready_ = false;
};

}  // namespace t3bench
