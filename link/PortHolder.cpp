// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortHolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool AllDigits(const char* s) {
    if (!*s)
        return false;
    for (; *s; ++s)
        if (!std::isdigit(static_cast<unsigned char>(*s)))
            return false;
    return true;
}

// Whether one of the process's open files is the node `st`.
bool HoldsNode(const std::string& fdDir, const struct stat& node) {
    DIR* d = opendir(fdDir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = readdir(d)) {
        if (!AllDigits(e->d_name))
            continue;
        struct stat st {};
        // stat follows the link to the open file itself: a by-id name and
        // the device it points at are the same node.
        if (stat((fdDir + "/" + e->d_name).c_str(), &st) == 0 && st.st_rdev == node.st_rdev &&
            S_ISCHR(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

// The process whose lock keeps the port busy, from /proc/locks
// ("1: FLOCK ADVISORY WRITE PID MAJ:MIN:INODE ..."; the numbers in hex).
std::string LockHolder(const std::string& procRoot, const struct stat& file) {
    std::ifstream in(procRoot + "/locks");
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long>(file.st_ino));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, node;
        words >> number >> kind;
        if (kind == "->")  // a waiter, not the holder
            continue;
        words >> mode >> access >> pid >> node;
        if (node == want && AllDigits(pid.c_str()))
            return pid;
    }
    return {};
}

std::string Named(const std::string& procRoot, const std::string& pid) {
    std::string name;
    std::getline(std::ifstream(procRoot + "/" + pid + "/comm"), name);
    return (name.empty() ? std::string("?") : name) + " (pid " + pid + ")";
}

}  // namespace

std::string PortHolder(const std::string& device, const std::string& procRoot) {
    struct stat node {};
    if (stat(device.c_str(), &node) != 0 || !S_ISCHR(node.st_mode))
        return {};
    const std::string self = std::to_string(getpid());
    // The lock's owner is the one that keeps others out; anyone else may
    // merely have it open.
    const std::string locker = LockHolder(procRoot, node);
    if (!locker.empty() && locker != self)
        return Named(procRoot, locker);
    DIR* proc = opendir(procRoot.c_str());
    if (!proc)
        return {};
    std::string holder;
    while (const dirent* e = readdir(proc)) {
        if (!AllDigits(e->d_name) || e->d_name == self)
            continue;
        const std::string dir = procRoot + "/" + e->d_name;
        if (!HoldsNode(dir + "/fd", node))
            continue;
        holder = Named(procRoot, e->d_name);
        break;
    }
    closedir(proc);
    return holder;
}
