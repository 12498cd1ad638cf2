// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A program run as a child of a fleet run's line: standard input from
// /dev/null, standard output and error collected, and a pipe on one more
// descriptor whose lines are handed over as they come.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct TChildEnd {
    int status = -1;  // the exit code, 128 + the signal that ended it, -1 when it did not start
    std::string out, err;
    std::string startError;  // why it did not start
};

// Runs argv (argv[0] is the program's path) and waits for it. `eventsFd`
// (3 or more) is the child's descriptor for the lines `onLine` gets, on
// this thread. Once `stop` is set the child gets SIGINT, once, and is then
// waited for while it closes what it holds. Should this process die first,
// the child gets SIGTERM: it belongs to the calling thread, which waits.
TChildEnd RunChild(const std::vector<std::string>& argv, int eventsFd,
                   const std::function<void(const std::string& line)>& onLine,
                   const std::atomic<bool>& stop);
