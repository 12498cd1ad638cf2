// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "cli/Commands.h"
#include "cli/OutputStream.h"

int main(int argc, char** argv) {
    // A reader that went away shows as a failed write (EPIPE), so that the
    // session is still closed before the tool ends with 141.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    TFdOutBuf out(STDOUT_FILENO);
    std::streambuf* standard = std::cout.rdbuf(&out);
    const int code = CliMain(args, std::cout, std::cerr);
    std::cout.rdbuf(standard);
    return code;
}
