// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fleet/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Runs one program with fork and exec and gathers what it leaves behind in a TChildEnd. Three
// close-on-exec pipes carry its output, its errors and its event lines; a single poll loop drains
// them together, so a child that fills one pipe is not stuck while another is being read. The loop
// ends once all three reach end of file, and the child is then reaped for its exit status. TPipe
// owns both ends of a pipe and marks a closed end with -1, which keeps its destructor from closing
// a descriptor twice.
struct TPipe {
    int fd[2] = {-1, -1};
    ~TPipe() { Close(); }
    bool Open() { return pipe2(fd, O_CLOEXEC) == 0; }
    void CloseWrite() {
        if (fd[1] >= 0)
            close(fd[1]);
        fd[1] = -1;
    }
    void Close() {
        for (int& f : fd)
            if (f >= 0) {
                close(f);
                f = -1;
            }
    }
};

}  // namespace

TChildEnd RunChild(const std::vector<std::string>& argv, int eventsFd,
                   const std::function<void(const std::string& line)>& onLine,
                   const std::atomic<bool>& stop) {
    TChildEnd end;
    // Descriptors 0 to 2 become the standard streams, so the events need one above them.
    if (argv.empty() || eventsFd < 3) {
        end.startError = "no program to run";
        return end;
    }
    TPipe out, err, events;
    if (!out.Open() || !err.Open() || !events.Open()) {
        end.startError = std::string("no pipe: ") + std::strerror(errno);
        return end;
    }
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The argument array is built before the fork, since allocating memory is not allowed in the
    // child; args points into copy.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        end.startError = std::string("cannot start: ") + std::strerror(errno);
        if (devNull >= 0)
            close(devNull);
        return end;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec: the parent has threads.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would send no death signal, so its loss is
        // checked here.
        if (getppid() != parent)
            _exit(127);
        // The signal mask survives exec; cleared, it lets SIGINT reach the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (devNull >= 0)
            dup2(devNull, 0);
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        dup2(events.fd[1], eventsFd);
        execv(args[0], args.data());
        _exit(127);
    }
    if (devNull >= 0)
        close(devNull);
    // While the parent holds a write end, the read end never reports end of file.
    out.CloseWrite();
    err.CloseWrite();
    events.CloseWrite();

    std::string pending;
    bool signalled = false;
    // Pointers to the pipes' own fields, so the -1 stored on closing is seen by TPipe too.
    int* fds[3] = {&out.fd[0], &err.fd[0], &events.fd[0]};
    while (*fds[0] >= 0 || *fds[1] >= 0 || *fds[2] >= 0) {
        if (stop.load() && !signalled) {
            kill(pid, SIGINT);
            signalled = true;
        }
        pollfd p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = {*fds[i], POLLIN, 0};
        // Negative descriptors are skipped by poll; the 100 ms limit has `stop` looked at even
        // when the child is silent.
        const int n = poll(p, 3, 100);
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t got = read(p[i].fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                close(*fds[i]);
                *fds[i] = -1;
                continue;
            }
            if (i == 0) {
                end.out.append(buf, static_cast<std::size_t>(got));
            } else if (i == 1) {
                end.err.append(buf, static_cast<std::size_t>(got));
            } else {
                // A read may end in mid-line: the rest waits here for its newline.
                pending.append(buf, static_cast<std::size_t>(got));
                std::size_t nl;
                while ((nl = pending.find('\n')) != std::string::npos) {
                    const std::string line = pending.substr(0, nl);
                    pending.erase(0, nl + 1);
                    if (onLine)
                        onLine(line);
                }
            }
        }
    }
    if (!pending.empty() && onLine)
        onLine(pending);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 gives 3; death by SIGINT (2) gives 130.
    end.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    if (end.status == 127 && end.out.empty() && end.err.empty())
        end.startError = "cannot run " + argv[0];
    return end;
}
