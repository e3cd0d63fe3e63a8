/*
 * Checks how file names are matched when the case of their extension varies, as it does for files
 * brought to a file system that tells cases apart. The first test covers plain string comparison;
 * the next two create real files and look them up by folder scan and by single name. The last
 * turns chooser filter strings into patterns that match either case. Only the extension is treated
 * loosely; the rest of a name must match exactly.
 */
#include "platform/base/FileNames.h"

#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using pvtest::TempDir;
using pvtest::WriteFile;

TEST(FileNames, ExtensionsCompareWithoutRegardToCase) {
    struct Case {
        const char* path;
        const char* ext;
        bool has;
    };
    // Only a dot in the last path component starts an extension, so "/a.b/tech" has none. An empty
    // extension matches both a name without a dot and one that ends in a dot.
    const Case cases[] = {
        {"/docs/TECH.LST", "lst", true},
        {"/docs/tech.lst", "LST", true},
        {"tech.Lst", "lst", true},
        {"C:\\lists\\X.PMN", "pmn", true},
        {"/a.b/tech", "b", false},
        {"/a.b/tech", "", true},
        {"tech.lst.bak", "lst", false},
        {"/docs/Swing.CHM", "chm", true},
        {"tech.", "", true},
        {"tech.lstx", "lst", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::HasExtension(c.path, c.ext), c.has) << c.path << " " << c.ext;
    EXPECT_EQ(pv::FileExtension("/a.b/Swing.CHM"), "CHM");
    EXPECT_EQ(pv::FileExtension("/a.b/Swing"), "");
}

TEST(FileNames, AFolderScanListsEveryCaseOfTheExtension) {
    TempDir dir;
    for (const char* name : {"Growth.chm", "SWING.CHM", "Mixed.Chm", "notes.txt", "chm", "x.chmx"})
        WriteFile(dir / name, "x");
    ::mkdir((dir / "Folder.chm").c_str(), 0700);
    std::vector<std::string> names = pv::FilesWithExtension(dir.Path(), "chm");
    // The scan promises no order, so the names are sorted first; bytewise, "SWING.CHM" comes after
    // "Mixed.Chm".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Growth.chm", "Mixed.Chm", "SWING.CHM"}));
    EXPECT_TRUE(pv::FilesWithExtension(dir / "missing", "chm").empty());
}

TEST(FileNames, AnOpenFindsTheFileWhateverTheCaseOfItsExtension) {
    TempDir dir;
    WriteFile(dir / "Swing.CHM", "upper");
    // These two names need a file system that tells cases apart; elsewhere the second write would
    // replace the first file.
    WriteFile(dir / "both.lst", "lower");
    WriteFile(dir / "both.LST", "upper");
    ::mkdir((dir / "Folder.PMN").c_str(), 0700);
    // Only the upper-case file: found.
    EXPECT_EQ(pv::FindFileAnyCase(dir / "Swing.chm"), dir / "Swing.CHM");
    EXPECT_EQ(pv::FindFileAnyCase(dir / "Swing.Chm"), dir / "Swing.CHM");
    // The exact name wins when it exists.
    EXPECT_EQ(pv::FindFileAnyCase(dir / "both.lst"), dir / "both.lst");
    EXPECT_EQ(pv::FindFileAnyCase(dir / "both.LST"), dir / "both.LST");
    // The name itself keeps its case; folders and missing files stay as asked.
    EXPECT_EQ(pv::FindFileAnyCase(dir / "swing.chm"), dir / "swing.chm");
    // The entry on disk is "Folder.PMN", but since it is a folder the asked spelling comes back.
    EXPECT_EQ(pv::FindFileAnyCase(dir / "Folder.pmn"), dir / "Folder.pmn");
    EXPECT_EQ(pv::FindFileAnyCase(dir / "none.lst"), dir / "none.lst");
    EXPECT_EQ(pv::FindFileAnyCase(dir / "Swing"), dir / "Swing");
}

TEST(FileNames, ChooserPatternsMatchEveryCase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The given pattern stays first and the any-case form follows it, so "*.mp3" becomes
    // "*.mp3;*.[mM][pP]3" with the digit bare. Patterns without letters gain nothing, labels
    // before a bar stay untouched, and text without a bar is taken as a pattern.
    const Case cases[] = {
        {"Stock List (*.LST)|*.LST", "Stock List (*.LST)|*.LST;*.[lL][sS][tT]"},
        {"Stock List (*.LST)|*.lst|All Files (*.*)|*.*",
         "Stock List (*.LST)|*.lst;*.[lL][sS][tT]|All Files (*.*)|*.*"},
        {"HTML File (*.htm;*.html)|*.htm;*.html",
         "HTML File (*.htm;*.html)|*.htm;*.[hH][tT][mM];*.html;*.[hH][tT][mM][lL]"},
        {"Sound (*.mp3)|*.mp3", "Sound (*.mp3)|*.mp3;*.[mM][pP]3"},
        {"Numbers|*.123", "Numbers|*.123"},
        {"*.qmn", "*.qmn;*.[qQ][mM][nN]"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::AnyCaseWildcard(c.in), c.out) << c.in;
}
