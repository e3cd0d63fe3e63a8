/*
 * Checks the path helpers by the strings they return: an outside name is cut to its last component
 * before it is joined to a folder, text names become UTF-8 file names and back, and the XDG
 * folders follow the environment. Tests that touch the disk work in a TempDir, and EnvVar puts
 * each variable back at the end of its scope.
 */
#include "platform/base/Paths.h"

#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

using pvtest::EnvVar;
using pvtest::TempDir;
using pvtest::WriteFile;

TEST(Paths, SafeBaseName) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Both slashes separate. Leading dots and spaces and control bytes go, inner dots stay, and a
    // name ends at 255 bytes. The literal with \x7F is split because the c after it would be read
    // as one more hex digit.
    const std::vector<Case> cases = {
        {"tech.lst", "tech.lst"},
        {"/etc/passwd", "passwd"},
        {"../../x.chm", "x.chm"},
        {"..\\..\\Windows\\win.ini", "win.ini"},
        {"C:\\lists\\tech.lst", "tech.lst"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"", ""},
        {".hidden", "hidden"},
        {" . .x", "x"},
        {std::string("a\nb\x01\x7F" "c", 6), "abc"},
        {"a..b.txt", "a..b.txt"},
        {std::string(300, 'n'), std::string(255, 'n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::SafeBaseName(c.in), c.out) << c.in;
    EXPECT_EQ(pv::JoinSafe("/home/u", "../../etc/passwd"), "/home/u/passwd");
    // A name with nothing left gives an empty path, not the folder itself.
    EXPECT_EQ(pv::JoinSafe("/home/u", ".."), "");
}

// A name of the program's text becomes a file spelled in UTF-8, and a file's
// name becomes text again; a file an earlier start named in Windows-1252 is
// still found under its name.
TEST(Paths, NamesOfTextAndTheFilesTheyName) {
    const std::string zurichText = "Z\xFCrich";         // Windows-1252
    const std::string zurichFile = "Z\xC3\xBCrich";     // UTF-8
    EXPECT_EQ(pv::FileNameText(zurichFile + ".lst"), zurichText + ".lst");
    EXPECT_EQ(pv::FileNameText(zurichText), zurichText); // not UTF-8: as it is
    EXPECT_EQ(pv::FileNameText("\xE6\x97\xA5.chm"), "\xE6\x97\xA5.chm"); // no place in Windows-1252
    EXPECT_EQ(pv::FileNameText("plain.flt"), "plain.flt");

    TempDir dir;
    EXPECT_EQ(pv::JoinText(dir.Path(), zurichText + ".lst"), dir / (zurichFile + ".lst"));
    EXPECT_EQ(pv::JoinText(dir.Path(), "plain.lst"), dir / "plain.lst");
    WriteFile(dir / (zurichText + ".cfi"), "old");
    EXPECT_EQ(pv::JoinText(dir.Path(), zurichText + ".cfi"), dir / (zurichText + ".cfi"));
    // With both spellings on disk the UTF-8 one wins, so the Windows-1252 file has to be tested
    // first, alone.
    WriteFile(dir / (zurichFile + ".cfi"), "new");
    EXPECT_EQ(pv::JoinText(dir.Path(), zurichText + ".cfi"), dir / (zurichFile + ".cfi"));
    // A name of 255 bytes that UTF-8 makes longer is cut at a character's end.
    std::string cut;
    // The 255 characters take two bytes each in UTF-8. 127 of them make 254 bytes; one more would
    // end at 256.
    for (int i = 0; i < 127; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(pv::JoinText(dir.Path(), std::string(255, '\xE9')), dir / cut);
    EXPECT_EQ(pv::JoinSafe(dir.Path(), "C:\\lists\\" + zurichText + ".lst"), dir / (zurichFile + ".lst"));
}

TEST(Paths, JoinAndSplit) {
    EXPECT_EQ(pv::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(pv::JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(pv::JoinPath("/a/", "/b"), "/a/b");
    // An empty folder adds no slash, which would turn a relative name into an absolute one.
    EXPECT_EQ(pv::JoinPath("", "b"), "b");
    EXPECT_EQ(pv::JoinPath("/", "b"), "/b");
    EXPECT_EQ(pv::FileNamePart("/x/y.lst"), "y.lst");
    EXPECT_EQ(pv::FileNamePart("C:\\x\\y.lst"), "y.lst");
    EXPECT_EQ(pv::FolderPart("/x/y.lst"), "/x/");
    EXPECT_EQ(pv::FolderPart("y.lst"), "");
}

TEST(Paths, XdgFolders) {
    TempDir dir;
    EnvVar home("HOME", dir.Path().c_str());
    {
        EnvVar config("XDG_CONFIG_HOME", nullptr);
        // A relative value does not count, so the default under HOME is used.
        EnvVar data("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(pv::ConfigHome(), dir / ".config");
        EXPECT_EQ(pv::DataHome(), dir / ".local/share");
        EXPECT_EQ(pv::UserRegistryPath(), dir / ".config/palvenor/registry");
        EXPECT_EQ(pv::DocumentsDir(), dir / "Documents");
    }
    EnvVar config("XDG_CONFIG_HOME", (dir / "cfg").c_str());
    EXPECT_EQ(pv::UserRegistryPath(), dir / "cfg/palvenor/registry");
    ASSERT_TRUE(pv::MakeDirs(dir / "cfg"));
    WriteFile(dir / "cfg/user-dirs.dirs",
              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(pv::DocumentsDir(), dir / "Dokumente");
    // The rewritten file is seen by the next call, and the closing slash is dropped.
    WriteFile(dir / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_EQ(pv::DocumentsDir(), "/srv/docs");
    EXPECT_FALSE(pv::ExecutableDir().empty());
}

TEST(Paths, MakeDirs) {
    TempDir dir;
    EXPECT_TRUE(pv::MakeDirs(dir / "a/b/c"));
    // Folders that already exist count as success.
    EXPECT_TRUE(pv::MakeDirs(dir / "a/b/c"));
    WriteFile(dir / "file", "x");
    EXPECT_FALSE(pv::MakeDirs(dir / "file"));
    EXPECT_FALSE(pv::MakeDirs(dir / "file/sub"));
}
