/*
 * Checks reading and writing of INI files through calls modelled on the Windows profile functions.
 * Most tests write exact bytes to a file, make a call and compare either the value returned or the
 * whole file afterwards. Reads are forgiving about case and blanks and take a default for what is
 * missing. Writes change as little as they can, keeping line ends, comments and the spelling of
 * existing names. Files are the only state that the calls share here, so a read after a write must
 * see the new contents. IniText gives the same answers from text in memory.
 */
#include "platform/base/IniFile.h"

#include "tests/platform_base/support/TempDir.h"

#include <cstdio>

#include <gtest/gtest.h>

using pv::GetPrivateProfileInt;
using pv::IniText;
using pv::GetPrivateProfileString;
using pv::WritePrivateProfileString;
using pvtest::ReadFile;
using pvtest::TempDir;
using pvtest::WriteFile;

TEST(IniFile, ReadsIgnoreCaseAndBlanks) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    // The blanks around "User Name" and "jdoe" are dropped, while those inside quotes are kept:
    // the outer quotes go and "a b " keeps its last blank. The second [settings] section holds
    // Late, which no lookup may find.
    WriteFile(path, "; comment\r\n[Settings]\r\n  User Name = jdoe  \r\nQuoted=\"a b \"\r\n"
                    "[ Other ]\r\nUser Name=other\r\n[settings]\r\nLate=1\r\n");
    EXPECT_EQ(GetPrivateProfileString("SETTINGS", "user name", "d", path), "jdoe");
    EXPECT_EQ(GetPrivateProfileString(" Settings ", " User Name ", "d", path), "jdoe");
    EXPECT_EQ(GetPrivateProfileString("Settings", "Quoted", "d", path), "a b ");
    EXPECT_EQ(GetPrivateProfileString("other", "User Name", "d", path), "other");
    // Only the first section of a name counts.
    EXPECT_EQ(GetPrivateProfileString("Settings", "Late", "d", path), "d");
    // A null default counts as an empty string, and a default loses its trailing blanks before it
    // is returned.
    EXPECT_EQ(GetPrivateProfileString("Settings", "Missing", nullptr, path), "");
    EXPECT_EQ(GetPrivateProfileString("Settings", "Missing", "def  ", path), "def");
    EXPECT_EQ(GetPrivateProfileString("Settings", "x", "none", dir / "absent.ini"), "none");
}

TEST(IniFile, LongValuesAreCutTo511) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    // The marks sit on both sides of the cut: index 510 holds L, the last character returned, and
    // index 511 holds X, the first one dropped.
    std::string value(600, 'v');
    value[510] = 'L';
    value[511] = 'X';
    ASSERT_TRUE(WritePrivateProfileString("S", "Long", value.c_str(), path));
    const std::string back = GetPrivateProfileString("S", "Long", nullptr, path);
    ASSERT_EQ(back.size(), 511u);
    EXPECT_EQ(back, value.substr(0, 511));
    // The file keeps the whole value.
    EXPECT_NE(ReadFile(path).find(value), std::string::npos);
    // The same cut applies to a default, not only to values from the file.
    EXPECT_EQ(GetPrivateProfileString("S", "None", std::string(600, 'd').c_str(), path).size(), 511u);
}

TEST(IniFile, IntegerReadsLikeTheWindowsCall) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    WriteFile(path, "[N]\nneg=-5\nplus=+12\nlead=  42abc\ntext=abc\nempty=\nsign=-\n"
                    "big=4294967295\nquoted='7'\nspace=- 3\n");
    struct Case {
        const char* key;
        int expected;
    };
    // Digits are read up to the first other character, so "42abc" gives 42. A key with an empty
    // value gives the default 99, but text without digits gives 0, as does a sign followed by a
    // blank or by nothing. 4294967295 wraps to -1 in 32 bits, and quotes are removed before the
    // number is read.
    const Case cases[] = {
        {"neg", -5}, {"plus", 12},  {"lead", 42}, {"text", 0},    {"empty", 99},
        {"sign", 0}, {"big", -1},   {"quoted", 7},  {"space", 0},
        {"missing", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, path), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("none", "neg", 99, path), 99);
}

TEST(IniFile, FirstWriteCreatesTheFileWithCrLf) {
    TempDir dir;
    const std::string path = dir / "new.ini";
    // Deleting from a missing file creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, path));
    // A null key asks to delete the whole section, and this too succeeds when there is no file.
    EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, path));
    EXPECT_FALSE(pvtest::Exists(path));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Value", "-5", path));
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Other", "x", path));
    // An empty value is stored as "A=", unlike a null one, which deletes the key. As the section
    // is new, a blank line goes in before its header.
    ASSERT_TRUE(WritePrivateProfileString("Next", "A", "", path));
    EXPECT_EQ(ReadFile(path), "[Settings]\r\nValue=-5\r\nOther=x\r\n\r\n[Next]\r\nA=\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Value", 0, path), -5);
    // A folder that does not exist is not made.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir / "no/such.ini"));
}

// Each write changes only its own line; comments, blank lines, odd spacing,
// other sections and LF line ends stay byte for byte.
TEST(IniFile, WritesPreserveTheRestOfTheFile) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    // The text ends without a line break on purpose, so that additions at the end must first
    // finish the line "x=1".
    const std::string original = "; top comment\n"
                                 "[Settings]\n"
                                 "Use Ini File = 1\n"
                                 "  ; indented comment\n"
                                 "Width=10\n"
                                 "\n"
                                 "[Colors]\n"
                                 "Back=255\n"
                                 "[Last]\n"
                                 "x=1";
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    };
    // A new key goes after the last line of its section that is not blank, so Height lands right
    // below Width and the blank line before [Colors] stays. A replaced line keeps the file's
    // spelling of the key: WIDTH still writes "Width=20". The value "1\n[Evil]\nx=2" is cut to
    // "1", so it cannot bring in a section of its own.
    const std::vector<Case> cases = {
        {"replace, key spelling kept", "settings", "WIDTH", "20",
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=20\n\n"
         "[Colors]\nBack=255\n[Last]\nx=1"},
        {"add after the section's last line", "Settings", "Height", "7",
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=10\nHeight=7\n\n"
         "[Colors]\nBack=255\n[Last]\nx=1"},
        {"add to a last section without line end", "last", "y", "2",
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=10\n\n"
         "[Colors]\nBack=255\n[Last]\nx=1\ny=2\n"},
        {"null value deletes the key", "SETTINGS", "use ini file", nullptr,
         "; top comment\n[Settings]\n  ; indented comment\nWidth=10\n\n"
         "[Colors]\nBack=255\n[Last]\nx=1"},
        {"null key deletes the section", "colors", nullptr, nullptr,
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=10\n\n"
         "[Last]\nx=1"},
        {"new section at the end", "Fonts", "Main", "Arial",
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=10\n\n"
         "[Colors]\nBack=255\n[Last]\nx=1\n\n[Fonts]\nMain=Arial\n"},
        {"deleting a missing key changes nothing", "Settings", "Nope", nullptr, original},
        {"same value changes nothing", "Colors", "Back", "255", original},
        {"a value ends at its first line break", "Colors", "Back", "1\n[Evil]\nx=2",
         "; top comment\n[Settings]\nUse Ini File = 1\n  ; indented comment\nWidth=10\n\n"
         "[Colors]\nBack=1\n[Last]\nx=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is reset for each case, so no edit builds on an earlier one.
        WriteFile(path, original);
        // True also stands for nothing to do: deleting a missing key or writing the same value
        // succeeds and leaves the bytes alone.
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path));
        EXPECT_EQ(ReadFile(path), c.expected);
    }
}

TEST(IniFile, ReadsSeeEveryChangeOfTheFile) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    WriteFile(path, "[A]\nk=1\n[b]\nk=2\n[A]\nk=3\n");
    EXPECT_EQ(GetPrivateProfileString("a", "K", "", path), "1");  // the first section of a name
    EXPECT_EQ(GetPrivateProfileInt("B", "k", 0, path), 2);
    // Rewritten in place at once, same size: the next read sees it.
    WriteFile(path, "[A]\nk=7\n[b]\nk=8\n[A]\nk=9\n");
    // Both texts have the same length and may be written within one tick of the file clock, so a
    // reader that went by size and a coarse time alone could still answer 1.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", path), "7");
    ASSERT_TRUE(WritePrivateProfileString("b", "k", "5", path));
    EXPECT_EQ(GetPrivateProfileInt("B", "k", 0, path), 5);
    std::remove(path.c_str());
    // The removed file must not be answered from memory; the default comes back instead.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "gone", path), "gone");

    // The in-memory form answers as the file reads do.
    const IniText ini("[A]\r\nk = \"x y\" \r\n[C]\r\nn=-4z\r\n");
    EXPECT_EQ(ini.GetString("a", "k", ""), "x y");
    // "-4z" is read up to the z, as with the file calls.
    EXPECT_EQ(ini.GetInt("c", "n", 0), -4);
    EXPECT_EQ(ini.GetString("D", "k", "def  "), "def");
    EXPECT_EQ(ini.GetSection("C").size(), 1u);
}

TEST(IniFile, ByteOrderMarkIsSkipped) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    // Taken as text, the three bytes would sit before the bracket, and the first line would not
    // start as a section header.
    WriteFile(path, "\xEF\xBB\xBF[Settings]\r\nUse Ini File=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Settings", "Use Ini File", 0, path), 1);
    ASSERT_TRUE(WritePrivateProfileString("Settings", "x", "2", path));
    // The mark is still there exactly once, in front, and the added line follows the CRLF style of
    // the file.
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Settings]\r\nUse Ini File=1\r\nx=2\r\n");
}

TEST(IniFile, CrLfFilesStayCrLf) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    WriteFile(path, "[A]\r\nx=1\r\n");
    ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", path));
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", path));
    // Both the added key and the new section, with the blank line before it, use the line end
    // already found in the file.
    EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
}

TEST(IniFile, NamesThatWouldBreakTheFileAreRefused) {
    TempDir dir;
    const std::string path = dir / "k.ini";
    // A bracket would end the header early, and a line break would split it in two.
    EXPECT_FALSE(WritePrivateProfileString("A]", "k", "v", path));
    EXPECT_FALSE(WritePrivateProfileString("A\nB", "k", "v", path));
    EXPECT_FALSE(WritePrivateProfileString("", "k", "v", path));
    // Written out, "k=x=v" would read back as key k with the value "x=v", so the name is refused
    // instead.
    EXPECT_FALSE(WritePrivateProfileString("A", "k=x", "v", path));
    EXPECT_FALSE(WritePrivateProfileString("A", "k\r\n", "v", path));
    // A key that begins with a bracket would turn its line into something like a section header.
    EXPECT_FALSE(WritePrivateProfileString("A", "[B]", "v", path));
    // The refusal comes before any writing, so not even an empty file is made.
    EXPECT_FALSE(pvtest::Exists(path));
}

TEST(IniFile, SectionReadGivesPairsInFileOrder) {
    TempDir dir;
    const std::string path = dir / "d.ini";
    // The line "note" has no equals sign and yields no pair. A colon does not separate, so "I:SPX"
    // stays whole as a key.
    WriteFile(path, "[A]\r\nx=1\r\n[KESTROTODDE]\r\n IBM = IBM.NYSE \r\nnote\r\nI:SPX=$SPX\r\n[B]\r\ny=2\r\n");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(pv::GetPrivateProfileSection("kestrotodde", path),
              (Pairs{{"IBM", "IBM.NYSE"}, {"I:SPX", "$SPX"}}));
    EXPECT_TRUE(pv::GetPrivateProfileSection("Missing", path).empty());
    // An absent file gives an empty list, just like a missing section.
    EXPECT_TRUE(pv::GetPrivateProfileSection("A", dir / "absent.ini").empty());
}
