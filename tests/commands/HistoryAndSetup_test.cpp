// What the list history's export and the page setup decide without a
// server: the file name the export proposes for a list, and the page setup
// as the settings keep it (out-of-range values read as none chosen).
#include "commands/ListHistory.h"
#include "commands/PrintSetup.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name goes before the title, and the title before the fixed word "List". Of a name with
// slashes only the last part is kept, so "../../etc/passwd" gives "passwd"; ".." leaves nothing
// usable and counts as empty.
TEST(ListHistory, TheExportProposesTheListsNameMadeSafe) {
    struct Case {
        const char* name;
        const char* title;
        const char* file;
    };
    const Case cases[] = {
        {"Watch List", "Watch List", "Watch List History.txt"},
        {"", "Tech Leaders", "Tech Leaders History.txt"},
        {"../../etc/passwd", "x", "passwd History.txt"},
        {"", "", "List History.txt"},
        {"..", "", "List History.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appcmd::ListHistoryFileName(c.name, c.title), c.file) << c.name;
    // 300 letters and the 12 of " History.txt" would make 312, so the result is cut to 255.
    EXPECT_EQ(appcmd::ListHistoryFileName(std::string(300, 'w'), "").size(), 255u);
    EXPECT_EQ(appcmd::ListHistoryCall(12), "view_list_history_by_list(12)");
}

class PrintSetupStore : public ::testing::Test {
protected:
    // The profile is chosen first because the user name given to the config is read from it. Both
    // objects are global, so they are pointed at the new folder before each test.
    void SetUp() override {
        theApp.m_profile.Choose(dir.Path(), dir / "registry");
        g_config.SetUserName(theApp.m_profile.UserName());
        g_config.Load(dir.Path() + "/");
    }
    pvtest::TempDir dir;
};

TEST_F(PrintSetupStore, KeepsThePaperAndOrientation) {
    EXPECT_EQ(appcmd::LoadPrintSetup(), appcmd::PRINT_SETUP());
    const appcmd::PRINT_SETUP a4Landscape{9, 0, 0, 2};
    appcmd::SavePrintSetup(a4Landscape);
    EXPECT_EQ(appcmd::LoadPrintSetup(), a4Landscape);
    const appcmd::PRINT_SETUP ownPaper{0, 100, 150, 1};
    appcmd::SavePrintSetup(ownPaper);
    EXPECT_EQ(appcmd::LoadPrintSetup(), ownPaper);
}

TEST_F(PrintSetupStore, ValuesOutOfRangeReadAsNoneChosen) {
    struct Case {
        appcmd::PRINT_SETUP stored, read;
    };
    // A bad value resets only what belongs to it: 5000 as paper reads as 0 while the orientation 1
    // stays. The two middle values count as a pair, so 100 beside 0 loses both.
    const Case cases[] = {
        {{-3, 0, 0, 2}, {0, 0, 0, 2}},   {{5000, 0, 0, 1}, {0, 0, 0, 1}},    {{0, 100, 0, 1}, {0, 0, 0, 1}},
        {{0, -5, 200, 0}, {0, 0, 0, 0}}, {{0, 100, 99999, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 7}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        appcmd::SavePrintSetup(c.stored);
        EXPECT_EQ(appcmd::LoadPrintSetup(), c.read) << c.stored.paper << " " << c.stored.orientation;
    }
}

} // namespace
