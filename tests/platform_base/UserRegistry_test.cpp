#include "platform/base/UserRegistry.h"

#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using pv::UserRegistry;
using pvtest::ReadFile;
using pvtest::TempDir;
using pvtest::WriteFile;

namespace {
const std::string kKey = "Software\\Kestro\\KESTRO\\Profiles\\jdoe\\Settings";
}

TEST(UserRegistry, TypedValuesRoundTripThroughTheFile) {
    TempDir dir;
    const std::string path = dir / "palvenor/registry";
    {
        UserRegistry reg(path);
        ASSERT_TRUE(reg.WriteInt(kKey, "Width", -5));
        ASSERT_TRUE(reg.WriteString(kKey, "User Name", "jdoe"));
        // Every byte value, including quotes, backslashes, controls and the
        // high half of the code page.
        std::string all;
        for (int i = 1; i < 256; ++i)
            all.push_back(static_cast<char>(i));
        ASSERT_TRUE(reg.WriteString(kKey, "All", all));
        ASSERT_TRUE(reg.WriteString("Software\\Kestro\\KESTRO\\Settings", "Path", "C:\\data\\"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("[Software\\Kestro\\KESTRO\\Profiles\\jdoe\\Settings]\n"), std::string::npos);
    EXPECT_NE(text.find("\"Width\"=int:-5\n"), std::string::npos);
    EXPECT_NE(text.find("\"User Name\"=\"jdoe\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Path\"=\"C:\\\\data\\\\\"\n"), std::string::npos);

    UserRegistry again(path);
    int n = 0;
    std::string s;
    ASSERT_TRUE(again.GetInt(kKey, "WIDTH", n));
    EXPECT_EQ(n, -5);
    ASSERT_TRUE(again.GetString(kKey, "user name", s));
    EXPECT_EQ(s, "jdoe");
    ASSERT_TRUE(again.GetString(kKey, "All", s));
    EXPECT_EQ(s.size(), 255u);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(static_cast<unsigned char>(s[i - 1]), i);
    // Key paths ignore case too; types do not mix.
    EXPECT_TRUE(again.GetInt("software\\kestro\\kestro\\profiles\\JDOE\\settings", "width", n));
    EXPECT_FALSE(again.GetString(kKey, "Width", s));
    EXPECT_FALSE(again.GetInt(kKey, "User Name", n));
    EXPECT_FALSE(again.GetInt(kKey, "Missing", n));
}

TEST(UserRegistry, DeletesAndReloadsAfterOutsideChange) {
    TempDir dir;
    const std::string path = dir / "registry";
    UserRegistry reg(path);
    ASSERT_TRUE(reg.WriteInt(kKey, "A", 1));
    ASSERT_TRUE(reg.WriteInt(kKey + "\\Sub", "B", 2));
    ASSERT_TRUE(reg.WriteInt(kKey + "X", "C", 3));
    ASSERT_TRUE(reg.DeleteValue(kKey, "a"));
    ASSERT_TRUE(reg.DeleteValue(kKey, "never there"));
    int n = 0;
    EXPECT_FALSE(reg.GetInt(kKey, "A", n));
    ASSERT_TRUE(reg.DeleteKey(kKey));
    EXPECT_FALSE(reg.GetInt(kKey + "\\Sub", "B", n));
    EXPECT_TRUE(reg.GetInt(kKey + "X", "C", n)); // a sibling with a longer name stays

    // Another writer changes the file: the next read sees it.
    WriteFile(path, "[K]\n\"v\"=int:77\n");
    EXPECT_TRUE(reg.GetInt("K", "v", n));
    EXPECT_EQ(n, 77);
}

TEST(UserRegistry, LinesNotUnderstoodAreKept) {
    TempDir dir;
    const std::string path = dir / "registry";
    WriteFile(path, "; palvenor per-user registry\n[K]\n\"a\"=int:1\nsomething odd\n\"b\"=int:99999999999\n");
    UserRegistry reg(path);
    ASSERT_TRUE(reg.WriteString("K", "c", "x"));
    EXPECT_EQ(ReadFile(path), "; palvenor per-user registry\n[K]\n\"a\"=int:1\nsomething odd\n"
                              "\"b\"=int:99999999999\n\"c\"=\"x\"\n");
    int n = 0;
    EXPECT_FALSE(reg.GetInt("K", "b", n));
}

TEST(UserRegistry, ValueNamedTwiceWritesTheOneReadFinds) {
    TempDir dir;
    const std::string path = dir / "registry";
    WriteFile(path, "[K]\n\"n\"=\"a\"\n\"N\"=\"b\"\n");
    UserRegistry reg(path);
    std::string text;
    ASSERT_TRUE(reg.GetString("K", "n", text));
    EXPECT_EQ(text, "a");
    ASSERT_TRUE(reg.WriteString("K", "n", "c"));
    ASSERT_TRUE(reg.GetString("K", "n", text));
    EXPECT_EQ(text, "c");
    UserRegistry fresh(path);
    ASSERT_TRUE(fresh.GetString("K", "n", text));
    EXPECT_EQ(text, "c");
}

TEST(UserRegistry, FailedSaveKeepsFileAndMemoryInStep) {
    TempDir dir;
    // The registry's folder cannot be made: a file is in the way.
    WriteFile(dir / "palvenor", "not a folder");
    UserRegistry reg(dir / "palvenor/registry");
    EXPECT_FALSE(reg.WriteInt("K", "v", 1));
    int n = 0;
    EXPECT_FALSE(reg.GetInt("K", "v", n));
    EXPECT_FALSE(reg.WriteInt("K\nX", "v", 1));
    EXPECT_FALSE(reg.WriteInt("", "v", 1));
}
