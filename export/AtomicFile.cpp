/*
 * Replaces a file in one step: the bytes go to a randomly named temporary file in the target's
 * folder, are synced to disk and only then renamed over the target. The order of mode, write,
 * fsync, close and rename matters, because the target's name must not point at data that is still
 * incomplete. Failures travel through errno, which Reason() turns into text, so it has to be read
 * before any cleanup call can change it. Each failure after the temporary file is created also
 * unlinks it.
 */
#include "export/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

std::string Reason() {
    return std::strerror(errno);
}

// A temporary name beside the file, hidden, that no one else has taken.
// O_EXCL with mode 0666 lets the umask decide the permissions, which
// mkstemp (always 0600) would not.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 rng(seed());
    // The bounds are inclusive and sizeof counts the closing NUL: 37 - 2 = 35 is the index of the
    // last character.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(8, 'x');
        for (char& c : suffix)
            c = kLetters[pick(rng)];
        name = dir + "." + base + "." + suffix + ".tmp";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors return at once with errno
        // intact for the caller's message.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    error.clear();
    const auto slash = path.rfind('/');
    // Keeps the trailing slash, so "/a.csv" gives "/" and a bare name gives an empty prefix, and
    // both join directly with the temporary name.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        error = "Не указано имя файла: " + path;
        return false;
    }
    std::string temp;
    const int fd = CreateTemporary(dir, base, temp);
    if (fd < 0) {
        error = "Не удалось создать файл " + path + ": " + Reason();
        return false;
    }
    // Builds the message first, since close and unlink may overwrite errno.
    auto fail = [&](const std::string& what) {
        error = what + " " + path + ": " + Reason();
        close(fd);
        unlink(temp.c_str());
        return false;
    };
    struct stat old {};
    // A failing stat is taken as no old file, and the umask's mode stays. fchmod ignores the
    // umask, so the old permission bits carry over exactly.
    if (stat(path.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0)
        return fail("Не удалось создать файл");
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        // A signal may interrupt the call before anything is written, which is no failure; a short
        // write just moves p on.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("Не удалось записать файл");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a crash could leave the new name on data that never reached
    // the disk.
    if (fsync(fd) != 0)
        return fail("Не удалось записать файл");
    // From here on `fail` must not be used: it would close the descriptor a second time.
    if (close(fd) != 0) {
        error = "Не удалось записать файл " + path + ": " + Reason();
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = "Не удалось записать файл " + path + ": " + Reason();
        unlink(temp.c_str());
        return false;
    }
    // The new name is durable once the folder is.
    const int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is already in place, so a folder that cannot be opened or synced does not change
    // the result.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
