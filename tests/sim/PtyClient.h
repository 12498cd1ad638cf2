// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tiny serial client for the stand-in's tests: plain open() and termios on the device
// path, nothing of the program's own link code, so the stand-in is checked on its own.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

class PtyClient {
  public:
    using Clock = std::chrono::steady_clock;

    explicit PtyClient(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B19200);
        ::cfsetospeed(&t, B19200);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    ~PtyClient() { Close(); }
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    // Sends the bytes, `gapMs` apart when given (the program sends 2 ms apart).
    void Send(const std::string& bytes, int gapMs = 0) {
        if (gapMs <= 0) {
            Write(bytes.data(), bytes.size());
            return;
        }
        for (char c : bytes) {
            Write(&c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
    }

    // Collects what arrives until `expected` is in it or `timeoutMs` passed.
    std::string ReadUntil(const std::string& expected, int timeoutMs = 2000) {
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.find(expected) == std::string::npos && Clock::now() < end) {
            if (!Poll(end, got))
                break;
        }
        return got;
    }

    // Collects for the whole time.
    std::string ReadFor(int ms) {
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end)
            if (!Poll(end, got))
                break;
        return got;
    }

    // One command line and its answer up to "OK\r\n" (or an error answer).
    std::string Exchange(const std::string& line, int timeoutMs = 2000) {
        Send(line + "\r\n");
        std::string got;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.find("OK\r\n") == std::string::npos &&
               got.find("ERROR\r\n") == std::string::npos && Clock::now() < end)
            if (!Poll(end, got))
                break;
        return got;
    }

    // True once the far end has gone (POLLHUP or a read of 0).
    bool HungUp(int timeoutMs = 1000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                if (p.revents & (POLLHUP | POLLERR))
                    return true;
                char buf[256];
                if (::read(fd_, buf, sizeof buf) == 0)
                    return true;
            }
        }
        return false;
    }

  private:
    void Write(const char* data, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, data, n);
            if (w < 0) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 20);
                continue;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
    }

    // Waits a little for bytes and appends them; false when the line is gone.
    bool Poll(Clock::time_point end, std::string& got) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left > 20 ? 20 : (left < 1 ? 1 : left))) <= 0)
            return true;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        return n > 0 || (n < 0 && errno == EAGAIN);
    }

    int fd_ = -1;
};
