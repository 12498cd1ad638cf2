// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder on a file system of its own, a 64 KB tmpfs, that a test can fill
// to the last byte or make read-only: the real ENOSPC and EROFS, not a
// simulated one. Mounting needs root; where the test cannot mount, Skip()
// says why and the test skips.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class TSmallDisk {
  public:
    TSmallDisk() {
        char folder[] = "/tmp/t3-small-disk-XXXXXX";
        if (!mkdtemp(folder)) {
            skip_ = std::string("no folder for the mount: ") + std::strerror(errno);
            return;
        }
        path_ = folder;
        if (geteuid() != 0) {
            skip_ = "mounting a small tmpfs needs root";
            return;
        }
        if (mount("t3-small-disk", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                  "size=64k,mode=0777") != 0) {
            skip_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~TSmallDisk() {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    // Empty when the disk is there; else why it is not.
    const std::string& Skip() const { return skip_; }
    std::string Path(const std::string& name = {}) const {
        return name.empty() ? path_ : path_ + "/" + name;
    }

    // Takes every free byte left, so the next write of a new file fails.
    bool Fill() {
        const int fd = open(Path(".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(4096, 'x');
        for (std::size_t size : {block.size(), std::size_t{1}})
            while (write(fd, block.data(), size) > 0) {
            }
        close(fd);
        return errno == ENOSPC;
    }
    // Gives the space back.
    void Empty() { unlink(Path(".filler").c_str()); }
    bool MakeReadOnly() {
        return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                     nullptr) == 0;
    }

  private:
    std::string path_;
    std::string skip_;
    bool mounted_ = false;
};
