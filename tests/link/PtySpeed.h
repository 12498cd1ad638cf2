// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sets any line speed on a terminal from the far end (termios2 lives in a
// header that cannot meet <termios.h>, hence its own file).
bool SetPtySpeed(int fd, unsigned speed);
