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

// Lines that went through CR-adding tools once, twice or three times: the run
// of CRs is the line end, and a save followed by a load gives back every key,
// value and line not understood where it was, the new write included.
TEST(UserRegistry, RunsOfCarriageReturnsEndTheLine) {
    for (int crs = 1; crs <= 3; ++crs) {
        SCOPED_TRACE(crs);
        const std::string cr(crs, '\r');
        TempDir dir;
        const std::string path = dir / "registry";
        WriteFile(path, "odd start" + cr + "\n[A]" + cr + "\n\"a\"=int:1" + cr + "\nsomething odd" + cr +
                            "\n[]" + cr + "\n\"e\"=\"in the empty key\"" + cr + "\n[B]" + cr + "\n\"b\"=\"x\"" +
                            cr + "\n");
        UserRegistry reg(path);
        int n = 0;
        ASSERT_TRUE(reg.GetInt("A", "a", n));
        EXPECT_EQ(n, 1);
        std::string text;
        ASSERT_TRUE(reg.GetString("B", "b", text));
        EXPECT_EQ(text, "x");
        const std::vector<UserRegistry::Key> before = reg.Contents();
        ASSERT_EQ(before.size(), 4u);
        EXPECT_EQ(before[0].values[0].rawLine, "odd start");
        EXPECT_EQ(before[1].values[1].rawLine, "something odd");
        EXPECT_EQ(before[2].path, "");
        EXPECT_EQ(before[2].values[0].name, "e");

        ASSERT_TRUE(reg.WriteInt("B", "new", 7));
        ASSERT_TRUE(reg.WriteInt("A", "a", 2));
        EXPECT_EQ(ReadFile(path), "; palvenor per-user registry\nodd start\n[A]\n\"a\"=int:2\nsomething odd\n"
                                  "[]\n\"e\"=\"in the empty key\"\n[B]\n\"b\"=\"x\"\n\"new\"=int:7\n");
        UserRegistry fresh(path);
        ASSERT_TRUE(fresh.GetInt("B", "new", n));
        EXPECT_EQ(n, 7);
        ASSERT_TRUE(fresh.GetInt("A", "a", n));
        EXPECT_EQ(n, 2);
        const std::vector<UserRegistry::Key>& after = fresh.Contents();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].path, before[k].path);
            EXPECT_EQ(after[k].values.size(), before[k].values.size() + (k == 3 ? 1 : 0));
        }
    }
}

// A key header with an empty name after the first key keeps its header, so
// the values under it stay there and a write to the key before is not lost.
TEST(UserRegistry, EmptyKeyHeaderKeepsItsValues) {
    TempDir dir;
    const std::string path = dir / "registry";
    WriteFile(path, "[A]\n\"v\"=int:1\n[]\r\r\n\"v\"=int:2\n");
    UserRegistry reg(path);
    ASSERT_TRUE(reg.WriteInt("A", "v", 3));
    ASSERT_TRUE(reg.WriteInt("A", "w", 4));
    UserRegistry fresh(path);
    int n = 0;
    ASSERT_TRUE(fresh.GetInt("A", "v", n));
    EXPECT_EQ(n, 3);
    ASSERT_TRUE(fresh.GetInt("A", "w", n));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ReadFile(path), "; palvenor per-user registry\n[A]\n\"v\"=int:3\n\"w\"=int:4\n[]\n\"v\"=int:2\n");
}

// Lines before the file's first key header are kept as text, even those that
// look like values: a save writes them back before the first header, where
// the next load reads them the same way.
TEST(UserRegistry, LinesBeforeTheFirstKeyStayText) {
    TempDir dir;
    const std::string path = dir / "registry";
    WriteFile(path, "odd\n\"n\"=\"a\"\n[K]\n\"v\"=int:1\n");
    UserRegistry reg(path);
    ASSERT_EQ(reg.Contents().size(), 2u);
    EXPECT_EQ(reg.Contents()[0].values[1].rawLine, "\"n\"=\"a\"");
    ASSERT_TRUE(reg.WriteInt("K", "w", 2));
    EXPECT_EQ(ReadFile(path), "; palvenor per-user registry\nodd\n\"n\"=\"a\"\n[K]\n\"v\"=int:1\n\"w\"=int:2\n");
    UserRegistry fresh(path);
    ASSERT_EQ(fresh.Contents().size(), 2u);
    EXPECT_EQ(fresh.Contents()[0].values[1].rawLine, "\"n\"=\"a\"");
}
