/*
 * Checks that a save either replaces a file whole or leaves the old one as it was, and that a
 * bounded read refuses what is over its limit. Each test works in its own TempDir, prepares files
 * there, makes the call and then reads back both the contents and the number of entries. The count
 * matters as much as the contents, because it shows whether a temporary file stayed behind. Some
 * tests change state of the whole process or of the folder, such as the file size limit or the
 * mode, and put it back before they check results.
 */
#include "platform/base/FileIO.h"

#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pvtest::ReadFile;
using pvtest::TempDir;
using pvtest::WriteFile;

namespace {

// Hidden names count too, so a leftover such as ".a.ini.tmp..." shows up in the total. A folder
// that cannot be opened gives 0, the same as an empty one.
int CountEntries(const std::string& folder) {
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                ++n;
        }
        ::closedir(d);
    }
    return n;
}

} // namespace

TEST(FileIO, SaveCreatesAndReplaces) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    std::string error;
    ASSERT_TRUE(pv::SaveFileAtomic(path, "first", &error)) << error;
    EXPECT_EQ(ReadFile(path), "first");
    ::chmod(path.c_str(), 0640);
    // The length 6 is needed: built from the bare literal, the string would stop at the zero byte
    // and hold only "sec".
    ASSERT_TRUE(pv::SaveFileAtomic(path, std::string("sec\0nd", 6), &error)) << error;
    EXPECT_EQ(ReadFile(path), std::string("sec\0nd", 6));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's permissions carry over
    EXPECT_EQ(CountEntries(dir.Path()), 1); // no temporary file left
}

TEST(FileIO, NewFileModeIsHonoured) {
    TempDir dir;
    const std::string path = dir / "private";
    ASSERT_TRUE(pv::SaveFileAtomic(path, "x", nullptr, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A save that cannot complete leaves what was there, leaves no temporary
// file behind, and says why.
TEST(FileIO, FailedSaveLeavesOldFile) {
    TempDir dir;
    ::mkdir((dir / "folder").c_str(), 0755);
    WriteFile(dir / "folder/inside", "keep");
    struct Case {
        const char* what;
        std::string path;
    };
    // Each path fails for a different reason, yet all must give false and a filled error text.
    const std::vector<Case> cases = {
        {"target is a folder", dir / "folder"},
        {"folder missing", dir / "missing/file"},
        {"empty path", ""},
        {"path ends in a slash", dir / "folder/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(pv::SaveFileAtomic(c.path, "new", &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ReadFile(dir / "folder/inside"), "keep");
    EXPECT_EQ(CountEntries(dir / "folder"), 1);
    // Only "folder" may be here: "missing" was not created, and no temporary file stayed beside
    // the target.
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST(FileIO, FailedSaveInReadOnlyFolderLeavesOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "old");
    ::chmod(dir.Path().c_str(), 0555);
    // The file itself is still writable; only its folder is not. A save that wrote straight into
    // the file would succeed here, while one that has to create or rename an entry cannot.
    std::string error;
    EXPECT_FALSE(pv::SaveFileAtomic(path, "new", &error));
    EXPECT_FALSE(error.empty());
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// A write cut short (here by the file size limit) leaves the old file whole.
TEST(FileIO, SaveCutShortLeavesOldFile) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "old");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error instead.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, so the old value can be set again without privileges. Four bytes
    // are fewer than the 27 of the new text.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked later, since the limit holds for the whole process and would
    // also cut test output that goes to a file.
    const bool saved = pv::SaveFileAtomic(path, "much longer than four bytes", &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// A save killed half way leaves its hidden temporary file; the next save of
// the same file removes it, and leaves those of live savers and of other
// files alone.
TEST(FileIO, NextSaveRemovesTemporariesOfKilledSaves) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The killed saver: its temporary file is written, the rename never comes.
        const std::string temp = dir / (".a.ini.tmp" + std::to_string(::getpid()) + ".0.12345");
        if (FILE* f = std::fopen(temp.c_str(), "w")) {
            std::fputs("half", f);
            std::fclose(f);
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    // Waiting also reaps the child; until then its id would still belong to a zombie process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = dir / (".a.ini.tmp" + std::to_string(child) + ".0.12345");
    ASSERT_EQ(ReadFile(dead), "half");
    // The parent of the test process is still running, so its id stands for a live saver.
    const std::string live = dir / (".a.ini.tmp" + std::to_string(::getppid()) + ".0.1");
    const std::string other = dir / (".b.ini.tmp" + std::to_string(child) + ".0.1");
    // It has the prefix of a temporary file of a.ini but no process id after it, so it must stay.
    const std::string odd = dir / ".a.ini.tmpx";
    for (const std::string& p : {live, other, odd}) WriteFile(p, "keep");
    // The five are a.ini, dead, live, other and odd; the save below takes away only dead.
    ASSERT_EQ(CountEntries(dir.Path()), 5);

    std::string error;
    ASSERT_TRUE(pv::SaveFileAtomic(path, "new", &error)) << error;
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(::access(dead.c_str(), F_OK), -1);
    for (const std::string& p : {live, other, odd}) EXPECT_EQ(ReadFile(p), "keep") << p;
    EXPECT_EQ(CountEntries(dir.Path()), 4);
}

TEST(FileIO, BoundedRead) {
    TempDir dir;
    const std::string path = dir / "f";
    WriteFile(path, "0123456789");
    std::string out = "junk", error;
    // The limit is inclusive: ten bytes pass with 10 and fail with 9. A failure empties the output
    // rather than handing back the first nine bytes.
    EXPECT_TRUE(pv::ReadFileBounded(path, out, 10, &error)) << error;
    EXPECT_EQ(out, "0123456789");
    EXPECT_FALSE(pv::ReadFileBounded(path, out, 9, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(pv::ReadFileBounded(dir / "none", out, 100, &error));
    EXPECT_FALSE(pv::ReadFileBounded(dir.Path(), out, 100, &error));
    WriteFile(path, "");
    // An empty file fits even a limit of 0, and the error pointer may be left out.
    EXPECT_TRUE(pv::ReadFileBounded(path, out, 0));
    EXPECT_TRUE(out.empty());
}
