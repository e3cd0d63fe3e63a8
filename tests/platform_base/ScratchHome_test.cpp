// Each test process runs in a home of its own (tests/support/ScratchHome.cpp):
// what a test runs finds its home, settings, data, documents, runtime and
// temporary folders in a fresh folder under TMPDIR, never in the user's home.
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(ScratchHome, TheProcessRunsInAHomeOfItsOwn) {
    const std::string home = pv::HomeDir();
    const std::string root = std::filesystem::path(home).parent_path().string();
    ASSERT_EQ(std::filesystem::path(root).filename().string().rfind("pvtest-home.", 0), 0u) << home;
    EXPECT_EQ(home, root + "/home");
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        EXPECT_NE(home, account->pw_dir);
    const struct {
        const char* name;
        std::string path;
    } folders[] = {{"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"},
                   {"XDG_CACHE_HOME", home + "/.cache"},   {"XDG_STATE_HOME", home + "/.local/state"},
                   {"XDG_RUNTIME_DIR", root + "/run"},     {"TMPDIR", root + "/tmp"}};
    for (const auto& f : folders) {
        const char* value = std::getenv(f.name);
        EXPECT_EQ(value ? value : "", f.path) << f.name;
        struct stat st {};
        ASSERT_EQ(::stat(f.path.c_str(), &st), 0) << f.name;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << f.name;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << f.name;
    }
    // the program's settings and documents follow
    EXPECT_EQ(pv::UserRegistryPath(), home + "/.config/palvenor/registry");
    EXPECT_EQ(pv::DocumentsDir(), home + "/Documents");
}
