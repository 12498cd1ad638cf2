// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder of a test's own under the system's temporary folder ($TMPDIR,
// else /tmp), removed with everything in it when the helper goes, also when
// the test stops at a failed assertion. A folder that cannot be made is a
// test failure, never a fall back to a shared folder.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class TTempFolder {
  public:
    explicit TTempFolder(const std::string& prefix = "t3test") {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            ADD_FAILURE() << "no temporary folder " << pattern << ": " << std::strerror(errno);
            return;
        }
        path_ = name.data();
    }
    ~TTempFolder() {
        if (path_.empty())
            return;
        std::error_code ec;
        // A test may have taken its own write right away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // False when the folder could not be made (already reported).
    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // A name inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
