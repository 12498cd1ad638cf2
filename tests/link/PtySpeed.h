#pragma once

// Sets any line speed on a terminal from the far end (termios2 lives in a
// header that cannot meet <termios.h>, hence its own file).
bool SetPtySpeed(int fd, unsigned speed);
