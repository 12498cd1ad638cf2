// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Settings and data folders of the test process's own, made before main: a
// program the test starts (t3cli, t3config) inherits them, so no test reads
// or writes the user's settings, backups or unit registry.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class TTestHome {
  public:
    TTestHome() {
        char tmpl[] = "/tmp/t3-test-home.XXXXXX";
        if (!::mkdtemp(tmpl))
            return;
        root_ = tmpl;
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    }
    ~TTestHome() {
        // Only the process that made the folder removes it (not a forked child).
        if (!root_.empty() && ::getpid() == owner_) {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
        }
    }

  private:
    std::string root_;
    pid_t owner_ = ::getpid();
};

const TTestHome gHome;

}  // namespace
