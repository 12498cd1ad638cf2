// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/PtySpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

// Reads the terminal's termios2 settings, swaps the fixed baud codes for BOTHER in both directions
// and writes speed back; false means an ioctl failed.
bool SetPtySpeed(int fd, unsigned speed) {
    termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed;
    t.c_ospeed = speed;
    return ioctl(fd, TCSETS2, &t) == 0;
}
