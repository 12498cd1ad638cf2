// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SignalTeardown.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

// One pipe for the process: a handler may only touch what is safe in a
// signal handler.
int pipeFds[2] = {-1, -1};

extern "C" void OnSignal(int signo) {
    // The handler can interrupt code between a system call and its look at errno, so the value is
    // put back before returning.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    if (pipeFds[1] >= 0)
        (void)::write(pipeFds[1], &byte, 1);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
    errno = saved;
}

}  // namespace

TSignalTeardown::TSignalTeardown(std::initializer_list<int> signos, QObject* parent)
    : QObject(parent) {
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // With -1 in both ends a later instance tries again. No handler is installed on this path,
        // so the signals keep their present action.
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TSignalTeardown::OnReadable);
    for (int signo : signos) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        // System calls that the signal interrupts are restarted where the system allows it,
        // instead of failing with EINTR.
        sa.sa_flags = SA_RESTART;
        ::sigaction(signo, &sa, nullptr);
    }
}

TSignalTeardown::~TSignalTeardown() = default;

void TSignalTeardown::OnReadable() {
    unsigned char byte = 0;
    // The pipe is non-blocking, so the loop ends with a failed read once it is empty. SIGTERM
    // arrives as byte 15 and leaves as Raised(15).
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit Raised(byte);
}
