// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The unit's end of a pseudo-terminal for exchange tests: text command
// lines (ended by CR LF) and, once the test's unit passes bytes to its GPS
// receiver, SiRF binary frames (A0 A2 ... B0 B3, cut by their length). The
// test answers each one; everything received is kept in order, with the
// time it arrived.

#include "tests/support/PtyMaster.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/DevTarvik.h"
#include "device/SirfFrame.h"
#include "link/ComPortWorker.h"
#include "link/ModemWorker.h"

class UnitPeer {
  public:
    // A line (without CR LF) or a frame (as "A0 A2 ..." pairs) and how many
    // times that same one has come so far; returns the bytes to answer, or
    // nothing to stay silent.
    using Reply = std::function<std::string(const std::string& what, bool isFrame, int repeat)>;

    UnitPeer() { master_ = OpenRawPtyMaster(path_); }
    ~UnitPeer() {
        Stop();
        close(master_);
    }
    UnitPeer(const UnitPeer&) = delete;
    UnitPeer& operator=(const UnitPeer&) = delete;

    const std::string& Path() const { return path_; }

    void Start(Reply reply) {
        reply_ = std::move(reply);
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Lines and frames in the order they came.
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Milliseconds from Start to the arrival of each of Received.
    std::vector<long long> Arrivals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }

  private:
    void Run() {
        const auto start = std::chrono::steady_clock::now();
        std::string pending;
        std::map<std::string, int> repeats;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[1024];
            const ssize_t r = read(master_, buf, sizeof buf);
            if (r <= 0)
                continue;
            pending.append(buf, static_cast<std::size_t>(r));
            for (;;) {
                std::string item;
                bool isFrame = false;
                if (pending.size() >= 2 && static_cast<unsigned char>(pending[0]) == 0xA0 &&
                    static_cast<unsigned char>(pending[1]) == 0xA2) {
                    if (pending.size() < 4)
                        break;
                    const std::size_t len =
                        static_cast<std::size_t>(static_cast<unsigned char>(pending[2]) << 8 |
                                                 static_cast<unsigned char>(pending[3]));
                    if (pending.size() < len + 8)
                        break;
                    std::vector<std::uint8_t> bytes(pending.begin(),
                                                    pending.begin() + static_cast<long>(len + 8));
                    pending.erase(0, len + 8);
                    item = HexPairs(bytes);
                    isFrame = true;
                } else {
                    const auto end = pending.find("\r\n");
                    if (end == std::string::npos)
                        break;
                    item = pending.substr(0, end);
                    pending.erase(0, end + 2);
                }
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back(item);
                    arrivals_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
                }
                const std::string answer = reply_(item, isFrame, ++repeats[item]);
                if (!answer.empty() && write(master_, answer.data(), answer.size()) < 0)
                    return;
            }
        }
    }

    int master_ = -1;
    std::string path_;
    Reply reply_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
    std::vector<long long> arrivals_;
};

// The link and device object of the program on the slave end.
struct DeviceOnPty {
    explicit DeviceOnPty(const std::string& path, TLogWriter* log = nullptr)
        : port(std::make_unique<TComPortWorker>(path, true, log, false)) {
        port->ReopenPort();
        modem = std::make_unique<TModemWorker>(port.get(), false, log, "", false);
        device = std::make_unique<TDevTarvik>(*modem);
    }
    ~DeviceOnPty() {
        device.reset();
        modem.reset();
        port->ClosePort();
    }
    std::unique_ptr<TComPortWorker> port;
    std::unique_ptr<TModemWorker> modem;
    std::unique_ptr<TDevTarvik> device;
};

// Bytes of a frame given as pairs, for a reply.
inline std::string FrameBytes(const std::string& pairs) {
    std::vector<std::uint8_t> b;
    ParseHexPairs(pairs, b);
    return std::string(b.begin(), b.end());
}
