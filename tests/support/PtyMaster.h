// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opens the master end of a new pseudo-terminal for a test peer; the code
// under test opens the slave by the returned path.

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <stdexcept>
#include <string>

inline int OpenRawPtyMaster(std::string& slavePath) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    slavePath = name;
    // Raw from the start, so nothing is echoed before the port sets its mode.
    termios t;
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    return master;
}
