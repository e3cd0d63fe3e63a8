// The application's command table and what its commands decide without a
// server: every row and its update rule, the comparison file numbers, the
// instance a merge takes, the order in which a set of files opens, a custom
// filter picked by name and what each save question asks.
#include "commands/AppCommandTable.h"
#include "commands/AppCommands.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chartwnd/DocTemplates.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include "tests/support/PromptAnswers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using pv::test::Answers;

using appcmd::COMMAND_FACTS;
using appcmd::COMMAND_ROW;
using appcmd::Owner;
using appcmd::Rule;

class PromptScope {
public:
    PromptScope() : m_old(pv::SetPrompt(&answers)) {}
    ~PromptScope() { pv::SetPrompt(m_old); }
    Answers answers{pv::IDNO};

private:
    pv::Prompt* m_old;
};

// Every command id the application answers (a range by its ends).
const std::vector<int> kAllIds = {
    3007,  3044,  32877, 32878, 32884, 32885, 32886, 32887, 32888, 32889, 32890, 32891, 32892, 32893, 32894,
    32895, 32897, 32898, 32900, 32901, 32903, 32904, 32905, 32906, 32907, 32911, 32918, 32922, 32924, 32937,
    32939, 32974, 32992, 33476, 33585, 33606, 33609, 33610, 33611, 33616, 33630, 33733, 33740, 33741, 33743,
    33748, 33749, 33750, 33757, 33861, 33864, 33865, 33867, 33869, 33870, 33871, 33872, 33873, 33874, 33875,
    33876, 33877, 33927, 33928, 33978, 33979, 34096, 34278, 34279, 34281, 34282, 34283, 34288, 34289, 34290,
    34291, 34297, 34299, 34300, 34309, 34315, 34316, 34318, 34319, 34320, 34400, 34405, 34406, 34407, 34408,
    34409, 34410, 34411, 34412, 34414, 34420, 34437, 34438, 34439, 34441, 34442, 34444, 34445, 34447, 34583,
    34591, 34592, 34593, 34595, 34597, 36909, 36920, 36942, 36945, 36947, 57600, 57601, 57604, 57606, 57664,
    57666};

TEST(AppCommandTable, EveryCommandHasOneRowInIdOrder) {
    const auto rows = appcmd::CommandRows();
    // 119 rows: the two comparison ranges are a row each, the quick buttons
    // a row per button.
    EXPECT_EQ(rows.size(), 119u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].last, rows[i].first) << rows[i].first;
    for (const COMMAND_ROW& r : rows) EXPECT_LE(r.first, r.last);
    for (int id : kAllIds) EXPECT_NE(appcmd::FindCommandRow(id), nullptr) << id;
    EXPECT_EQ(appcmd::FindCommandRow(33900)->first, 33877);
    EXPECT_EQ(appcmd::FindCommandRow(32875), nullptr);
    EXPECT_EQ(appcmd::FindCommandRow(0), nullptr);
    // Rows that do nothing run no owner's code; rows that wait name what for.
    std::set<int> waiting;
    for (const COMMAND_ROW& r : rows) {
        if (r.owner == Owner::NoEffect) {
            EXPECT_EQ(r.waitsFor, nullptr) << r.first;
        }
        if (r.waitsFor) waiting.insert(r.first);
    }
    // Only the built-in scans, the annotation options and the chart editor
    // wait: nothing describes what they do.
    const std::set<int> unspecified = {33740, 33741, 33748, 33749, 33750, 33861, 34279, 34282, 34283,
                                       34288, 34289, 34290, 34291, 34297, 34299, 34300, 34414, 34420};
    EXPECT_EQ(waiting, unspecified);
    EXPECT_FALSE(waiting.count(36942)); // the application's exports are built
    EXPECT_FALSE(waiting.count(33743)); // the trendline tools are built
    EXPECT_FALSE(waiting.count(32974)); // the options sheet is built
    EXPECT_FALSE(waiting.count(32878));
    EXPECT_EQ(appcmd::PromptOf(*appcmd::FindCommandRow(32878)), "Load all symbols into the Active List\nTag All");
    EXPECT_EQ(appcmd::PromptOf(*appcmd::FindCommandRow(33585)), "Look for stocks with Trendline breaks");
}

TEST(AppCommandTable, UpdateRulesFollowTheState) {
    struct Case {
        int id;
        COMMAND_FACTS facts;
        bool enabled, checkable, checked;
    };
    COMMAND_FACTS none;
    COMMAND_FACTS listed;
    listed.activeListCount = 3;
    COMMAND_FACTS bound;
    bound.activeListId = 14;
    COMMAND_FACTS local;
    local.localListCount = 2;
    COMMAND_FACTS browsing = listed;
    browsing.autoBrowsing = true;
    COMMAND_FACTS linked;
    linked.chartsLinked = true;
    COMMAND_FACTS dde;
    dde.ddeConnected = true;
    dde.ddeChartQuote = true;
    COMMAND_FACTS shared;
    shared.reportOwner = false;
    shared.reportRights = 1;
    COMMAND_FACTS owned;
    owned.reportOwner = true;
    const Case cases[] = {
        {32884, none, false, false, false},   {32884, listed, true, false, false},
        {34096, none, false, false, false},   {34096, bound, true, false, false},
        {34096, listed, true, false, false},  {33610, none, false, false, false},
        {33610, local, true, false, false},   {33757, none, false, true, false},
        {33757, browsing, true, true, true},  {32911, none, true, true, false},
        {32911, linked, true, true, true},    {32898, none, true, true, false},
        {33869, none, false, true, false},    {33869, dde, true, true, true},
        {34318, none, false, false, false},   {34318, shared, true, false, false},
        {34318, owned, true, false, false},   {34316, none, false, false, false},
        {32878, none, true, false, false},    {3007, none, true, false, false},
        // rows that wait are disabled whatever the state
        {32922, none, false, false, false},   {32922, listed, true, false, false},
        {33606, none, true, false, false},    {32974, none, true, false, false},
        {33740, listed, false, false, false},
        // the list history's export wants a stored list; its report and the rest do not
        {34441, listed, false, false, false}, {34441, bound, true, false, false},
        {34445, none, true, false, false},    {36945, none, true, false, false},
        {57606, none, true, false, false},
    };
    for (const Case& c : cases) {
        const appcmd::RULE_STATE s = appcmd::StateOf(*appcmd::FindCommandRow(c.id), c.facts);
        EXPECT_EQ(s.enabled, c.enabled) << c.id;
        EXPECT_EQ(s.checkable, c.checkable) << c.id;
        EXPECT_EQ(s.checked, c.checked) << c.id;
    }
}

TEST(AppCommands, ComparisonFileNumbers) {
    EXPECT_EQ(appcmd::ComparisonFileIndex(33877, 33877, 3), 0);
    EXPECT_EQ(appcmd::ComparisonFileIndex(33879, 33877, 3), 2);
    EXPECT_EQ(appcmd::ComparisonFileIndex(33880, 33877, 3), -1);   // beyond the list
    EXPECT_EQ(appcmd::ComparisonFileIndex(33927, 33877, 60), -1);  // entry 50: never
    EXPECT_EQ(appcmd::ComparisonFileIndex(33926, 33877, 60), 49);
    EXPECT_EQ(appcmd::ComparisonFileIndex(33928, 33928, 1), 0);
    EXPECT_EQ(appcmd::ComparisonFileIndex(33927, 33928, 5), -1);
}

TEST(AppCommands, MergeTakesAnInstanceOfItsOwn) {
    // separate instances: the work list keeps its own
    EXPECT_EQ(appcmd::MergeTargetInstance(3, 2, [] { return 9; }), 3);
    // shared: a free one
    EXPECT_EQ(appcmd::MergeTargetInstance(2, 2, [] { return 5; }), 5);
    // shared, and the free one is the same: the next one
    EXPECT_EQ(appcmd::MergeTargetInstance(2, 2, [] { return 2; }), 3);
}

TEST(AppCommands, TemplatesAreFoundByTheirDocumentNames) {
    CDocTemplates templates;
    templates.RegisterAll();
    for (const char* name : {"Chart", "IReport", "Composite", "Group", "Comparison", "HTML Doc"})
        EXPECT_NE(appcmd::FindTemplateByName(templates, name), nullptr) << name;
    EXPECT_EQ(appcmd::FindTemplateByName(templates, "Comparison")->resource, 132);
    EXPECT_EQ(appcmd::FindTemplateByName(templates, "chart"), nullptr);  // exact, case and all
    EXPECT_EQ(appcmd::FindTemplateByName(templates, "Data"), nullptr);
}

TEST(AppCommands, ExtensionsAndFolders) {
    EXPECT_EQ(appcmd::ExtensionOf("/a/b/Tech.LST"), "lst");
    EXPECT_EQ(appcmd::ExtensionOf("/a.b/noext"), "");
    EXPECT_EQ(appcmd::ExtensionOf("plain"), "");
    EXPECT_EQ(appcmd::FolderOf("/a/b/Tech.lst"), "/a/b/");
    EXPECT_EQ(appcmd::FolderOf("Tech.lst"), "");
}

class FileSet : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder = g_config.GetDocumentsPath();
        g_config.m_documentsPath = docs.Path() + "/";
        theApp.m_localList.ResetContents();
    }
    void TearDown() override {
        g_config.m_documentsPath = savedFolder;
        theApp.m_localList.ResetContents();
        theApp.m_activeFilter.ResetContents();
        theApp.m_reportFormat.ResetContents();
        g_chartMacro.ResetContents();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = files / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    appcmd::FILE_SET_HOST Host() {
        appcmd::FILE_SET_HOST h;
        h.runFilter = [this] { steps.push_back("filter"); };
        h.runCustomFilter = [this] { steps.push_back("custom filter"); };
        h.defaultReport = [this] { steps.push_back("report"); };
        h.openQuoteMonitor = [this](const std::string&) {
            steps.push_back("monitor");
            return false;
        };
        h.updateChartWindows = [this](int code) { steps.push_back("charts " + std::to_string(code)); };
        return h;
    }
    pvtest::TempDir docs, files;
    std::string savedFolder;
    std::vector<std::string> steps;
};

// Two lists: the first replaces the local list, the second is appended.
TEST_F(FileSet, TwoListsLoadThenAppend) {
    PromptScope prompt;
    // the list rules of the settings (symbols outside the local database
    // dropped) are the list's own business
    theApp.m_localList.m_useListRules = false;
    theApp.m_localList.AddSymbol("OLD");
    const std::string a = Write("a.lst", "First List\r\nAAA\r\nBBB\r\n");
    const std::string b = Write("b.LST", "Second List\r\nCCC\r\n");
    EXPECT_TRUE(appcmd::OpenFileSet({a, b}, Host()));
    EXPECT_EQ(theApp.m_localList.m_symbols, (std::vector<std::string>{"AAA", "BBB", "CCC"}));
    EXPECT_TRUE(prompt.answers.shown.empty());
    // a file loaded: its folder is the documents folder now
    EXPECT_EQ(std::string(g_config.GetDocumentsPath()), files.Path() + "/");
    theApp.m_localList.m_useListRules = true;
}

// Every kind in its pass, whatever the order of the paths; each failure
// says so with the path; with nothing loaded the documents folder stays.
TEST_F(FileSet, PassesRunInKindOrderAndFailuresLeaveTheFolder) {
    PromptScope prompt;
    const std::string rpt = Write("r.rpt", "not a report");
    const std::string chm = Write("m.chm", "not a macro");
    const std::string qmn = Write("q.qmn", "x");
    const std::string cfi = Write("c.cfi", "x");
    const std::string flt = Write("f.flt", "x");
    const std::string lst = files / "missing.lst";
    EXPECT_TRUE(appcmd::OpenFileSet({rpt, chm, qmn, cfi, flt, lst, files / "noext"}, Host()));
    EXPECT_EQ(prompt.answers.shown,
              (std::vector<std::string>{"Unable to load stock list " + lst, "Unable to load filter " + flt,
                                        "Unable to load custom filter" + cfi, "Unable to load chart macro " + chm,
                                        "Unable to load quote monitor " + qmn, "Unable to load report format " + rpt}));
    EXPECT_EQ(steps, (std::vector<std::string>{"charts 0", "monitor"}));
    EXPECT_EQ(std::string(g_config.GetDocumentsPath()), docs.Path() + "/");
}

// A filter and a report format: the filter runs before the report window.
TEST_F(FileSet, FilterRunsBeforeTheReport) {
    PromptScope prompt;
    CLocalFilter filter;
    ASSERT_TRUE(filter.SaveFile(files / "f.flt"));
    CKestroReportFormat format;
    ASSERT_TRUE(format.SaveFile(files / "r.rpt"));
    EXPECT_TRUE(appcmd::OpenFileSet({files / "r.rpt", files / "f.flt"}, Host()));
    EXPECT_EQ(steps, (std::vector<std::string>{"filter", "report"}));
    EXPECT_TRUE(prompt.answers.shown.empty());
}

// What each kind of save question asks about (every flag set, every answer
// No), and nothing at all with the questions switched off.
TEST(SavePrompt, KindsAskTheirQuestions) {
    const std::string list = "Current Stock List has changed.  Save Stock List?";
    const std::string filter = "Current Filter has changed.  Save Filter?";
    const std::string macro = "Current Chart Macro has changed.  Save Chart Macro?";
    struct Case {
        int kind;
        std::vector<std::string> asked;
    };
    const Case cases[] = {{0, {list, filter, macro}}, {1, {list}}, {2, {filter}}, {3, {}}, {-1, {}}};
    const int option = g_config.GetStartupOption(2);
    g_config.SetStartupOption(2, 1, 0);
    for (const Case& c : cases) {
        PromptScope prompt;
        theApp.m_activeList.m_modified = true;
        theApp.m_activeFilter.m_modified = true;
        g_chartMacro.m_modified = true;
        g_chartMacro.m_path = "/tmp/unused.chm";
        EXPECT_TRUE(theApp.SaveModifiedFiles(c.kind)) << c.kind;
        EXPECT_EQ(prompt.answers.shown, c.asked) << c.kind;
    }
    // Cancel stops at the first question.
    {
        PromptScope prompt;
        prompt.answers.answer = pv::IDCANCEL;
        EXPECT_FALSE(theApp.SaveModifiedFiles(0));
        EXPECT_EQ(prompt.answers.shown, (std::vector<std::string>{list}));
    }
    g_config.SetStartupOption(2, 0, 0);
    {
        PromptScope prompt;
        EXPECT_TRUE(theApp.SaveModifiedFiles(0));
        EXPECT_TRUE(prompt.answers.shown.empty());
    }
    g_config.SetStartupOption(2, option, 0);
    theApp.m_activeList.m_modified = false;
    theApp.m_activeFilter.m_modified = false;
    g_chartMacro.m_modified = false;
    g_chartMacro.m_path.clear();
}

// A name becomes a file only as a plain file name in the documents folder;
// the filter's own name keeps its own path.
TEST(AppCommands, CustomFilterPathsStayInTheDocumentsFolder) {
    struct Case {
        const char* name;
        const char* title;
        const char* path;
        const char* expected;
    } cases[] = {
        {"Value", "(untitled)", "", "/docs/Value.cfi"},
        {"Value", "Value", "/elsewhere/Value.cfi", "/elsewhere/Value.cfi"},
        {"Growth Picks", "Value", "/elsewhere/Value.cfi", "/docs/Growth Picks.cfi"},
        {"Z\xFCrich", "Value", "", "/docs/Z\xC3\xBCrich.cfi"}, // a typed name, as the system spells it
        {"../../etc/passwd", "Value", "", ""},
        {"sub/Value", "Value", "", ""},
        {"sub\\Value", "Value", "", ""},
        {"..", "Value", "", ""},
        {".profile", "Value", "", ""},
        {"bad\x01name", "Value", "", ""},
        {"", "Value", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appcmd::CustomFilterPathFor(c.name, "/docs/", c.title, c.path), c.expected) << c.name;
    EXPECT_EQ(appcmd::CustomFilterPathFor("Value", "/docs", "x", ""), "/docs/Value.cfi");
}

// Picking custom filters by name: the file of that name loads and runs over
// the local list (results or the failure shown), the empty entry resets the
// filter, a refused save question stops everything; the combo shows the
// name.
TEST_F(FileSet, CustomFiltersRunByName) {
    CKestroLocal local;  // no data folder: a filter with items cannot run
    struct DataScope {
        explicit DataScope(CKestroData* d) : previous(g_pLocalData) { g_pLocalData = d; }
        ~DataScope() {
            g_pLocalData = previous;
            theApp.m_activeCustomFilter.ResetContents();
            theApp.m_localList.m_useListRules = true;
        }
        CKestroData* previous;
    } data(&local);
    CCustomFilter value;
    value.m_items = {{3, 1, 0, 1500000000.0f, 0}};
    ASSERT_TRUE(value.SaveFile(docs / "Value.cfi"));
    theApp.m_activeCustomFilter.ResetContents();
    std::vector<std::string> combo;
    std::vector<int> results;
    appcmd::FILE_SET_HOST host = Host();
    host.setCustomFilterComboFile = [&](const std::string& name) { combo.push_back(name); };
    host.showCustomFilterResults = [&](int passed) { results.push_back(passed); };
    theApp.m_localList.m_useListRules = false;
    theApp.m_localList.AddSymbol("AAA");
    {
        PromptScope prompt;
        appcmd::RunCustomFilterByName("Value", host);
        EXPECT_EQ(theApp.m_activeCustomFilter.GetPath(), docs / "Value.cfi");
        EXPECT_EQ(theApp.m_activeCustomFilter.GetItemCount(), 1);
        EXPECT_EQ(prompt.answers.shown, std::vector<std::string>{"Unable to run custom filter"});
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(combo, std::vector<std::string>{"Value"});
    }
    {
        // Nothing to filter: the run works and shows its count.
        PromptScope prompt;
        theApp.m_localList.ResetContents();
        appcmd::RunCustomFilterByName("Value", host);
        EXPECT_TRUE(prompt.answers.shown.empty());
        EXPECT_EQ(results, std::vector<int>{0});
    }
    {
        // A name with a folder part loads nothing: the filter stays.
        PromptScope prompt;
        const std::string escape = "Escape" + std::to_string(::getpid());
        ASSERT_TRUE(value.SaveFile(docs.Path() + "/../" + escape + ".cfi"));
        appcmd::RunCustomFilterByName("../" + escape, host);
        EXPECT_EQ(theApp.m_activeCustomFilter.GetPath(), docs / "Value.cfi");
        std::remove((docs.Path() + "/../" + escape + ".cfi").c_str());
    }
    {
        PromptScope prompt;
        appcmd::RunCustomFilterByName(appcmd::kNoCustomFilter, host);
        EXPECT_EQ(theApp.m_activeCustomFilter.GetItemCount(), 0);
        EXPECT_EQ(theApp.m_activeCustomFilter.GetPath(), "");
        EXPECT_TRUE(prompt.answers.shown.empty());
        EXPECT_EQ(combo.back(), " <no custom filter>");
        EXPECT_EQ(results.size(), 2u);
    }
    {
        // The stock list's save question cancelled: nothing loads or shows.
        const int option = g_config.GetStartupOption(2);
        g_config.SetStartupOption(2, 1, 0);
        theApp.m_activeList.m_modified = true;
        PromptScope prompt;
        prompt.answers.answer = pv::IDCANCEL;
        const std::size_t shown = combo.size();
        appcmd::RunCustomFilterByName("Value", host);
        EXPECT_EQ(theApp.m_activeCustomFilter.GetItemCount(), 0);
        EXPECT_EQ(combo.size(), shown);
        theApp.m_activeList.m_modified = false;
        g_config.SetStartupOption(2, option, 0);
    }
}

}  // namespace

