// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// t3cli and t3sim as child processes, with their output collected.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace t3proc {

using Args = std::vector<std::string>;

// A child process with its standard output and error collected.
class TProcess {
  public:
    TProcess(const std::string& path, const Args& args) {
        int outPipe[2];
        int errPipe[2];
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
        std::vector<std::string> copy = args;
        std::string p = path;
        std::vector<char*> argv{p.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, p.c_str(), &fa, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn " + path);
        posix_spawn_file_actions_destroy(&fa);
        close(outPipe[1]);
        close(errPipe[1]);
        fds_[0] = outPipe[0];
        fds_[1] = errPipe[0];
    }
    ~TProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }

    // Reads what is there within ms; true when the outputs have closed.
    bool Pump(int ms) {
        pollfd p[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
        if (poll(p, 2, ms) <= 0)
            return fds_[0] < 0 && fds_[1] < 0;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out : err).append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds_[i]);
                fds_[i] = -1;
            }
        }
        return fds_[0] < 0 && fds_[1] < 0;
    }

    bool PumpUntil(const std::function<bool()>& pred, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (Pump(50) && !pred())
                return false;
        }
        return true;
    }

    // Exit code (128 + signal when killed); -1 after the time limit.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            Pump(50);
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                while (!Pump(50)) {
                }
                return status_;
            }
        }
        return -1;
    }

    void Signal(int sig) { kill(pid_, sig); }
    // Stops reading standard output, as a reader that has seen enough does.
    void CloseOut() {
        if (fds_[0] >= 0)
            close(fds_[0]);
        fds_[0] = -1;
    }

    std::string out;
    std::string err;

  private:
    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};
    int status_ = -1;
};

#ifdef T3SIM_PATH
// The t3sim executable on a pty of its own.
class TSimProcess {
  public:
    explicit TSimProcess(Args args) : proc_(T3SIM_PATH, args) {
        if (!proc_.PumpUntil([&] { return proc_.out.find('\n') != std::string::npos; },
                             std::chrono::seconds(10)))
            throw std::runtime_error("t3sim did not start: " + proc_.err);
        path = proc_.out.substr(0, proc_.out.find('\n'));
    }
    ~TSimProcess() {
        proc_.Signal(SIGTERM);
        proc_.Wait(std::chrono::seconds(10));
    }
    std::string path;

  private:
    TProcess proc_;
};
#endif

struct TCliResult {
    int code;
    std::string out;
    std::string err;
};

inline TCliResult Cli(const Args& args) {
    TProcess p(T3CLI_PATH, args);
    const int code = p.Wait();
    return {code, p.out, p.err};
}

}  // namespace t3proc
