// Many keys in one save: the file reads (and is byte for byte) as after the
// same writes one at a time; and a settings file too large to read is named.
#include "platform/base/IniFile.h"
#include "platform/base/IniBatch.h"

#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using pv::ProfileEdit;
using pvtest::ReadFile;
using pvtest::TempDir;
using pvtest::WriteFile;

namespace {

// Each case starts two files from the same bytes, applies the edits singly to one and in one batch
// to the other, then compares them. The single writes serve as the reference, so no expected text
// is spelled out here.
TEST(IniFileBatch, OneSaveGivesTheBytesOfWritesOneAtATime) {
    struct Case {
        const char* name;
        std::string start;  // empty: no file yet
        std::vector<ProfileEdit> edits;
    };
    // Edits for one section are not adjacent, and "VIEW 1" repeats "View 1" in another case. The
    // later value 4 must win over 3, as it would with writes in sequence.
    const std::vector<ProfileEdit> family = {
        {"Chart Templates", "Count", false, "2"},     {"Chart Template 1", "name", false, "One"},
        {"Chart Template 1", "View 1", false, "3"},   {"Chart Template 2", "name", false, "Two"},
        {"chart template 1", "VIEW 1", false, "4"},   {"Chart Template 2", "Pct 1", false, "0.50"},
    };
    const std::vector<Case> cases = {
        {"new file", "", family},
        {"existing sections keep their place and spelling",
         "; head\r\n[Chart Template 1]\r\nname=Old\r\n\r\n\r\n[Other]\r\nx=1\r\n[Chart Templates]\r\ncount=9",
         family},
        {"LF file, duplicate section, values with line breaks",
         "[A]\nk=1\n[a]\nk=2\n",
         {{"A", "k", false, "new\nline"}, {"A", "j", false, "5"}, {"B", "z", false, "6"}}},
        {"deletes and refused names",
         "[A]\r\nk=1\r\nm=2\r\n",
         {{"A", "k", true, ""}, {"A", "gone", true, ""}, {"", "x", false, "1"}, {"A", "a=b", false, "1"},
          {"A]", "x", false, "1"}, {"A", "m", false, "3"}}},
        {"a section with only blank lines", "[A]\r\n\r\n\r\n[B]\r\nb=1\r\n", {{"A", "k", false, "1"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string one = dir / "one.ini", batch = dir / "batch.ini";
        // An empty start leaves both files absent, so the first accepted edit has to create them.
        if (!c.start.empty()) {
            WriteFile(one, c.start);
            WriteFile(batch, c.start);
        }
        // A null value means delete. The result is not checked, because some cases hold names that
        // a single write refuses.
        for (const ProfileEdit& e : c.edits)
            pv::WritePrivateProfileString(e.section, e.key.c_str(), e.erase ? nullptr : e.value.c_str(), one);
        // The batch reports success even when it contains refused names: those edits are passed
        // over and the others still take effect.
        EXPECT_TRUE(pv::WritePrivateProfileStrings(c.edits, batch)) << c.name;
        EXPECT_EQ(ReadFile(batch), ReadFile(one)) << c.name;
    }
}

TEST(IniFileBatch, NothingToWriteLeavesTheFileAlone) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    EXPECT_TRUE(pv::WritePrivateProfileStrings({}, path));
    struct stat st {};
    // An empty list succeeds without creating the file, so stat has to fail.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

TEST(IniFileBatch, AFileOverTheCapIsNamedAsUnusable) {
    TempDir dir;
    const std::string path = dir / "KESTRO32.INI";
    std::string why;
    EXPECT_TRUE(pv::ProfileFileUsable(path, &why));  // missing is fine
    WriteFile(path, "[Settings]\r\nUse Ini File=1\r\n");
    EXPECT_TRUE(pv::ProfileFileUsable(path, &why));
    // Growing the file with truncate avoids writing 64 MiB of data. The size is 67108864 + 1
    // bytes, one over the cap, and the added part reads as zeros.
    ASSERT_EQ(::truncate(path.c_str(), (64LL << 20) + 1), 0);
    EXPECT_FALSE(pv::ProfileFileUsable(path, &why));
    // The message must carry the full path, so that a user can tell which settings file was turned
    // down.
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

}  // namespace
