// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The one file writer on real file systems that fail: a full tmpfs (before
// the first byte and in the middle of the file), one remounted read-only,
// and a folder the writing user may not write in. Each failure says its
// own reason and leaves the old file byte for byte, with its mode.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <grp.h>
#include <fstream>
#include <functional>
#include <sstream>

#include "link/AtomicFile.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteOld(const std::string& path, mode_t mode) {
    std::ofstream(path, std::ios::binary) << "old\n";
    chmod(path.c_str(), mode);
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name != ".filler")
                out.push_back(name);
        }
        closedir(d);
    }
    return out;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The write as a user without root's right to write anywhere: in a child
// that has given root up. False with the reason when it could not be run.
bool WriteAsNobody(const std::string& path, const std::string& bytes, bool& ok,
                   std::string& error) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        std::string why;
        const bool done = WriteFileAtomically(path, bytes, why, TFileAccess::Private);
        (void)!write(out[1], why.data(), why.size());
        _exit(done ? 0 : 1);
    }
    close(out[1]);
    char buf[512];
    ssize_t n;
    error.clear();
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        error.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return false;
    ok = WEXITSTATUS(status) == 0;
    return true;
}

}  // namespace

TEST(AtomicFile, EachFailureSaysItsReasonAndLeavesTheOldFile) {
    const struct {
        const char* name;
        // Makes the disk fail; false when the case cannot be set up here.
        std::function<bool(TSmallDisk&)> fail;
        std::size_t size;  // bytes written
        const char* reason;
    } cases[] = {
        {"full", [](TSmallDisk& d) { return d.Fill(); }, 100, "нет места на диске"},
        {"full in the middle", [](TSmallDisk&) { return true; }, 200 * 1024, "нет места на диске"},
        {"read-only", [](TSmallDisk& d) { return d.MakeReadOnly(); }, 100,
         "диск доступен только для чтения"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSmallDisk disk;
        if (!disk.Skip().empty())
            GTEST_SKIP() << disk.Skip();
        const std::string path = disk.Path("a.ini");
        WriteOld(path, 0640);
        ASSERT_TRUE(c.fail(disk));
        std::string error;
        EXPECT_FALSE(
            WriteFileAtomically(path, std::string(c.size, 'n'), error, TFileAccess::Private));
        EXPECT_TRUE(Has(error, "Не удалось записать файл " + path + ": " + c.reason)) << error;
        EXPECT_TRUE(Has(error, "прежний файл не изменён")) << error;
        EXPECT_EQ(ReadFile(path), "old\n");
        EXPECT_EQ(ModeOf(path), 0640u);
        EXPECT_EQ(Names(disk.Path()), std::vector<std::string>{"a.ini"}) << "no temporary left";

        // With the space back the same write goes through.
        if (std::string(c.name) != "read-only") {
            disk.Empty();
            EXPECT_TRUE(WriteFileAtomically(path, "new\n", error, TFileAccess::Private)) << error;
            EXPECT_EQ(ReadFile(path), "new\n");
            EXPECT_EQ(ModeOf(path), 0600u) << "a private file is owner-only";
        }
    }
}

TEST(AtomicFile, AFolderTheUserMayNotWriteInSaysSo) {
    const TTempFolder temp("t3-locked");
    ASSERT_TRUE(temp.Made());
    const std::string folder = temp.Path();
    const std::string path = folder + "/a.ini";
    WriteOld(path, 0644);
    chmod(folder.c_str(), 0555);
    bool ok = true;
    std::string error;
    if (geteuid() == 0) {
        ASSERT_TRUE(WriteAsNobody(path, "new\n", ok, error)) << "no unprivileged child";
    } else {
        ok = WriteFileAtomically(path, "new\n", error, TFileAccess::Private);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Has(error, "Не удалось записать файл " + path + ": нет прав на запись")) << error;
    EXPECT_EQ(ReadFile(path), "old\n");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"a.ini"});
    chmod(folder.c_str(), 0700);
}

TEST(AtomicFile, ASymbolicLinkStaysAndItsTargetIsReplaced) {
    const TTempFolder temp("t3-link");
    ASSERT_TRUE(temp.Made());
    const std::string folder = temp.Path();
    const std::string target = folder + "/real.ini";
    const std::string link = folder + "/link.ini";
    WriteOld(target, 0644);
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(link, "new\n", error)) << error;
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(target), "new\n");
    EXPECT_EQ(ModeOf(target), 0644u);
}
