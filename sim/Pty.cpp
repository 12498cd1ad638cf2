// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace t3sim {

bool Pty::Open(std::string& error) {
    Close();
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128];
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name) != 0) {
        error = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
        ::close(m);
        return false;
    }
    // Open the slave once to put it into raw mode (the setting outlives this open), then
    // let go of it: the master then reports POLLHUP until a program opens the slave.
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        ::close(m);
        return false;
    }
    termios tio{};
    if (::tcgetattr(s, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B19200);
        ::cfsetospeed(&tio, B19200);
        ::tcsetattr(s, TCSANOW, &tio);
    }
    ::close(s);
    master_ = m;
    slave_ = name;
    return true;
}

void Pty::Close() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    slave_.clear();
}

bool Pty::PeerPresent() const {
    if (master_ < 0)
        return false;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return true;
    return (p.revents & POLLHUP) == 0;
}

int Pty::PeerUnread() const {
    if (master_ < 0)
        return 0;
    // Through a slave of our own: both ends' queue is the one the program reads from.
    const int s = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s < 0)
        return 0;
    int count = 0;
    if (::ioctl(s, FIONREAD, &count) != 0)
        count = 0;
    ::close(s);
    return count;
}

void Pty::FlushPeerInput() const {
    if (master_ < 0)
        return;
    const int s = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s < 0)
        return;
    ::tcflush(s, TCIFLUSH);
    ::close(s);
}

}  // namespace t3sim
