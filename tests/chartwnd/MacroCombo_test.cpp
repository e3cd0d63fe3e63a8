// The "Load Chart Macro" combo without a toolkit: entry order, the
// case-insensitive prefix match, the temporary entry and when it goes, the
// refresh, and loading a picked name only from inside the documents folder.
#include "chartwnd/MacroCombo.h"

#include "platform/base/Paths.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using Entries = std::vector<std::string>;

TEST(MacroCombo, EntriesPrefixMatchAndTheTemporaryEntry) {
    CMacroComboModel m;
    m.Fill({"Growth", "Swing"});
    EXPECT_EQ(m.m_entries, (Entries{" <kestro default>", "Growth", "Swing"}));
    EXPECT_EQ(m.Text(), " <kestro default>");
    m.ShowName("grow");
    EXPECT_EQ(m.Text(), "Growth");
    EXPECT_FALSE(m.m_temporary);
    m.ShowName("Saved");
    EXPECT_EQ(m.Text(), "Saved");
    EXPECT_TRUE(m.m_temporary);
    EXPECT_EQ(m.m_temporaryIndex, 3);
    m.ShowName("Saved"); // the same text: nothing changes
    EXPECT_EQ(m.m_entries.size(), 4u);
    // picking Growth loads it and the temporary entry goes
    EXPECT_EQ(m.Pick(1), "Growth");
    m.DropUnselectedTemporary();
    EXPECT_EQ(m.m_entries, (Entries{" <kestro default>", "Growth", "Swing"}));
    EXPECT_EQ(m.Text(), "Growth");
    m.ShowName("");
    EXPECT_EQ(m.m_selection, 0);
    EXPECT_EQ(m.Pick(9), "");
}

TEST(MacroCombo, RefreshShowsTheConfiguredName) {
    CMacroComboModel m;
    m.Refresh({"A"}, "");
    EXPECT_EQ(m.m_selection, 0);
    m.Refresh({"A"}, "Elsewhere");
    EXPECT_EQ(m.m_entries, (Entries{" <kestro default>", "A", "Elsewhere"}));
    EXPECT_TRUE(m.m_temporary);
    m.Refresh({"A"}, "a");
    EXPECT_EQ(m.Text(), "A");
    EXPECT_FALSE(m.m_temporary);
}

TEST(MacroCombo, FolderListingAndLoadingByName) {
    pvtest::TempDir dir;
    const std::string docs = dir.Path();
    CChartMacro growth;
    growth.GetView(0, 0)->m_name = "Growth View";
    ASSERT_TRUE(growth.SaveFile(pv::JoinPath(docs, "Growth.chm")));
    std::ofstream(pv::JoinPath(docs, "notes.txt")) << "x";
    std::ofstream(pv::JoinPath(docs, "Broken.chm")) << "not a macro";
    Entries files = ListMacroFiles(docs);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Entries{"Broken", "Growth"}));

    CChartMacro macro;
    std::string path;
    EXPECT_TRUE(LoadMacroByName(macro, docs, "Growth", &path));
    EXPECT_EQ(macro.GetView(0, 0)->m_name, "Growth View");
    EXPECT_EQ(path, pv::JoinPath(docs, "Growth.chm"));
    // the default entry, a file that does not read, and names that are not
    // base names of the folder all give the built-in default
    for (const char* name : {" <kestro default>", "Broken", "../x", "sub/Growth", "..\\Growth", "Missing"}) {
        macro.GetView(0, 0)->m_name = "changed";
        EXPECT_FALSE(LoadMacroByName(macro, docs, name, &path)) << name;
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(macro.GetView(0, 0)->m_name, CChartMacro().GetView(0, 0)->m_name) << name;
    }
}

// Save Chart Macro writes "NAME.CHM": the combo lists it and picking it
// loads that file; a folder holding both cases loads the one asked for.
TEST(MacroCombo, AMacroSavedWithTheUpperCaseExtensionIsListedAndLoaded) {
    pvtest::TempDir dir;
    const std::string docs = dir.Path();
    auto save = [&](const char* file, const char* view) {
        CChartMacro m;
        m.GetView(0, 0)->m_name = view;
        return m.SaveFile(pv::JoinPath(docs, file));
    };
    ASSERT_TRUE(save("Swing.CHM", "Swing View"));
    EXPECT_EQ(ListMacroFiles(docs), (Entries{"Swing"}));
    CChartMacro macro;
    std::string path;
    ASSERT_TRUE(LoadMacroByName(macro, docs, "Swing", &path));
    EXPECT_EQ(macro.GetView(0, 0)->m_name, "Swing View");
    EXPECT_EQ(path, pv::JoinPath(docs, "Swing.CHM"));
    EXPECT_EQ(macro.GetPath(), path);

    ASSERT_TRUE(save("Swing.chm", "Lower View"));
    ASSERT_TRUE(LoadMacroByName(macro, docs, "Swing", &path));
    EXPECT_EQ(macro.GetView(0, 0)->m_name, "Lower View");
    EXPECT_EQ(path, pv::JoinPath(docs, "Swing.chm"));
}

// A macro saved through the file chooser is named in UTF-8 ("Zürich.CHM"),
// one an earlier start saved by name in Windows-1252: the combo lists both
// as text, the macro's title is that text, and picking either loads its file.
TEST(MacroCombo, NamesOutsideAsciiAreListedAsTextAndLoaded) {
    pvtest::TempDir dir;
    const std::string docs = dir.Path();
    auto save = [&](const std::string& file, const char* view) {
        CChartMacro m;
        m.GetView(0, 0)->m_name = view;
        return m.SaveFile(pv::JoinPath(docs, file));
    };
    ASSERT_TRUE(save("Z\xC3\xBCrich.CHM", "chosen"));
    ASSERT_TRUE(save("G\xE9" "n\xE8ve.chm", "earlier"));
    Entries files = ListMacroFiles(docs);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Entries{"G\xE9" "n\xE8ve", "Z\xFCrich"}));

    CChartMacro macro;
    std::string path;
    ASSERT_TRUE(LoadMacroByName(macro, docs, "Z\xFCrich", &path));
    EXPECT_EQ(macro.GetView(0, 0)->m_name, "chosen");
    EXPECT_EQ(path, pv::JoinPath(docs, "Z\xC3\xBCrich.CHM"));
    EXPECT_EQ(macro.GetTitle(), "Z\xFCrich");
    ASSERT_TRUE(LoadMacroByName(macro, docs, "G\xE9" "n\xE8ve", &path));
    EXPECT_EQ(macro.GetView(0, 0)->m_name, "earlier");
    EXPECT_EQ(macro.GetTitle(), "G\xE9" "n\xE8ve");
}
