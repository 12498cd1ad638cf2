// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// A temporary name beside the file, hidden, that no one else has taken.
// O_EXCL with mode 0666 lets the umask decide the permissions of a shared
// file, which mkstemp (always 0600) would not.
int CreateTemporary(const std::string& dir, const std::string& base, mode_t mode,
                    std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 rng(seed());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(8, 'x');
        for (char& c : suffix)
            c = kLetters[pick(rng)];
        name = dir + "." + base + "." + suffix + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The file a symbolic link points to, so that saving through the link
// replaces its target and keeps the link; anything else as it is.
std::string Target(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // A write that takes nothing and names no error: the medium is full.
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string FileErrorReason(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EDQUOT:
            return "нет места на диске";
        case EROFS:
            return "диск доступен только для чтения";
        case EACCES:
        case EPERM:
            return "нет прав на запись";
        default:
            return std::strerror(errorNumber);
    }
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         TFileAccess access) {
    error.clear();
    const std::string target = Target(path);
    const auto slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        error = "Не указано имя файла: " + path;
        return false;
    }
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;
    auto say = [&](const char* what, int reason) {
        error = std::string(what) + " " + path + ": " + FileErrorReason(reason);
        if (existed)
            error += "; прежний файл не изменён";
        return false;
    };

    const bool ownerOnly =
        access == TFileAccess::Private || (access == TFileAccess::NewPrivate && !existed);
    std::string temp;
    // A file for secrets is never readable by others, not even for a moment.
    const int fd = CreateTemporary(dir, base, ownerOnly ? 0600 : 0666, temp);
    if (fd < 0)
        return say("Не удалось записать файл", errno);
    auto fail = [&](const char* what) {
        const int reason = errno;
        close(fd);
        unlink(temp.c_str());
        return say(what, reason);
    };
    const bool setMode = ownerOnly || existed;
    const mode_t mode = ownerOnly ? 0600 : old.st_mode & 07777;
    if (setMode && fchmod(fd, mode) != 0)
        return fail("Не удалось записать файл");
    if (!WriteAll(fd, bytes))
        return fail("Не удалось записать файл");
    // On the disk before the rename: after a crash the name holds the old
    // file or the whole new one, never an empty one.
    if (fsync(fd) != 0)
        return fail("Не удалось записать файл");
    if (close(fd) != 0) {
        const int reason = errno;
        unlink(temp.c_str());
        return say("Не удалось записать файл", reason);
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        const int reason = errno;
        unlink(temp.c_str());
        return say("Не удалось заменить файл", reason);
    }
    // The new name is durable once the folder is.
    const int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
