/*
 * Checks saving and loading the logon password in a file of its own, the permissions of that file
 * and its folder, and the move of an older clear-text entry out of the profile. The tests share
 * the global theApp and the password file setting, so each begins with a Scratch that points both
 * at a new folder.
 */
#include "shell/KestroApp.h"
#include "tests/platform_base/support/TempDir.h"
#include "shell/SavedPassword.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

struct Scratch {
    std::string folder;
    Scratch() {
        folder = pvtest::MakeTempFolder("pv_secret_");
        theApp.m_profile.Choose(folder, folder + "/registry");
        // The cfg folder does not exist yet; the first store has to create it.
        SetSavedPasswordFile(folder + "/cfg/logon.secret", false);
    }
    ~Scratch() { std::filesystem::remove_all(folder); }
};

} // namespace

TEST(SavedPassword, FileFormIsPrivateAndRoundTrips) {
    Scratch s;
    EXPECT_EQ(LoadSavedPassword(), "");
    // A byte above 127, a space, a line break and an equals sign must all come back unchanged.
    ASSERT_TRUE(StoreSavedPassword("p\xE4ss word\n=1"));
    EXPECT_EQ(LoadSavedPassword(), "p\xE4ss word\n=1");
    struct stat st {};
    ASSERT_EQ(stat((s.folder + "/cfg/logon.secret").c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(StoreSavedPassword(""));
    EXPECT_EQ(LoadSavedPassword(), "");
}

// A file and folder left readable by others (an older copy, a restore from a
// backup) are made private again when the password is written.
TEST(SavedPassword, ExistingOpenFileAndFolderBecomePrivate) {
    Scratch s;
    const std::string folder = s.folder + "/cfg";
    const std::string file = folder + "/logon.secret";
    ASSERT_TRUE(StoreSavedPassword("first"));
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(StoreSavedPassword("second"));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(LoadSavedPassword(), "second");
}

TEST(SavedPassword, LegacyClearTextMovesOnce) {
    Scratch s;
    theApp.WriteProfileString("Settings", "Password", "old-secret");
    EXPECT_EQ(LoadSavedPassword(), "old-secret");
    // The first load also removed the profile entry, so the second load below can only succeed
    // from the new place.
    EXPECT_EQ(theApp.GetProfileString("Settings", "Password", ""), "");
    EXPECT_EQ(LoadSavedPassword(), "old-secret");
}
