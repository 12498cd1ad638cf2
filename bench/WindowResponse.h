// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace t3bench {

// The longest time the window thread does not answer while the window runs
// its long operations against the stand-in (read all, the whole-history
// download, a firmware write from the update dialog), each measured from
// inside by a 5 ms timer on the window thread and, when `pingProbe` names the
// X ping probe and there is an X display, from outside by the window
// manager's ping as well. Prints a table; false when an operation did not
// finish.
bool RunWindowResponse(int argc, char** argv, int latencyMs, int history,
                       const std::string& pingProbe);

}  // namespace t3bench
