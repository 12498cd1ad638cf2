// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The far end of a pseudo-terminal for tests: the code under test opens the
// slave by its path, the test plays the device or modem on the master.

#include "tests/support/PtyMaster.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class PtyPeer {
  public:
    PtyPeer() { master_ = OpenRawPtyMaster(path_); }
    ~PtyPeer() { Close(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& Path() const { return path_; }
    int Fd() const { return master_; }

    void Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t r = write(master_, bytes.data() + done, bytes.size() - done);
            if (r < 0)
                throw std::runtime_error("peer write failed");
            done += static_cast<size_t>(r);
        }
    }

    // Everything that arrives within `ms`.
    std::string ReadFor(int ms) {
        std::string out;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            ReadSome(out, std::max(left, 0));
        }
        return out;
    }

    // Reads until `needle` has arrived or `ms` pass.
    std::string ReadUntil(const std::string& needle, int ms) {
        std::string out;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (out.find(needle) == std::string::npos && Clock::now() < end)
            ReadSome(out, 10);
        return out;
    }

    // Hangs up the line as a dropped call or a pulled cable would.
    void Close() {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

  private:
    using Clock = std::chrono::steady_clock;

    void ReadSome(std::string& out, int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
            char buf[512];
            ssize_t r = read(master_, buf, sizeof buf);
            if (r > 0)
                out.append(buf, static_cast<size_t>(r));
        }
    }

    int master_ = -1;
    std::string path_;
};

// A modem stand-in on a pty: answers each received line (ended by CR) with
// what `reply` returns for it, and keeps the lines it got.
class LinePeer {
  public:
    using Reply = std::function<std::string(const std::string& line)>;

    LinePeer(PtyPeer& pty, Reply reply) : pty_(pty), reply_(std::move(reply)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~LinePeer() { Stop(); }
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

  private:
    void Run() {
        std::string pending;
        while (!stop_) {
            pollfd p{pty_.Fd(), POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[256];
            ssize_t r = read(pty_.Fd(), buf, sizeof buf);
            if (r <= 0)
                continue;
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(buf, static_cast<size_t>(r));
                pending.append(buf, static_cast<size_t>(r));
                size_t cr;
                while ((cr = pending.find('\r')) != std::string::npos) {
                    std::string line = pending.substr(0, cr);
                    pending.erase(0, cr + 1);
                    if (!pending.empty() && pending[0] == '\n')
                        pending.erase(0, 1);
                    if (!line.empty() && line[0] == '\n')
                        line.erase(0, 1);
                    lines_.push_back(line);
                    reply += reply_(line);
                }
            }
            if (!reply.empty())
                pty_.Write(reply);
        }
    }

    PtyPeer& pty_;
    Reply reply_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string received_;
    std::thread thread_;
};
