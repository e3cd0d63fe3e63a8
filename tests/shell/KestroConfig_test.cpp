// The settings object's keys: defaults, load-time corrections, fonts, folders,
// the setter rule, and a byte-exact round trip of a whole settings file.
#include "shell/KestroConfig.h"

#include "data/ViewBars.h"
#include "fixtures/KestroConfigEnv.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using KestroConfigTest = KestroConfigLoad;

// Checks how CKestroConfig turns ini text into settings and how its setters turn settings back
// into ini text. Most tests pass a few lines to LoadWith, which puts them under the [Settings]
// header and returns the loaded object; they then compare its fields and getters with expected
// values. Ini() gives the text of the whole file and Get() the value of one key, so a write is
// seen in the file itself and not only in memory. The setter test calls UseIni and builds its own
// objects, because it also needs a read-only profile. The last test loads a complete fixture file,
// saves it back piece by piece and compares the bytes.
bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

TEST_F(KestroConfigTest, DefaultsOfAnEmptyProfile) {
    CKestroConfig& c = LoadWith("");
    // Integers, flags, floats and colours are widened to double so that one table can hold them
    // all. The float margins compare cleanly because 0.125 is an exact binary fraction; a default
    // such as 0.1f would widen to a slightly different double and fail.
    const struct {
        // Only labels a failure. It is not looked up in the profile, so a wrong name here would
        // not fail the test.
        const char* name;
        double actual;
        double expected;
    } cases[] = {
        {"history mode", double(c.m_historyMode), 1},
        {"history length", double(c.m_historyLength), 1300},
        {"history from server", double(c.m_historyFromServer), 1},
        {"Default Time Frame", double(c.m_defaultTimeFrame), 3},
        {"Charts Linked", double(c.m_chartsLinked), 1},
        {"Show BCs", double(c.m_showBCs), 1},
        {"Interval Read Only", double(c.m_intervalReadOnly), 1},
        {"StopLoss Pct", double(c.m_stopLossPct), 20},
        {"Prompt Del Trends", double(c.GetStartupOption(6)), 1},
        {"Group By Mkt", double(c.m_groupByMkt), 1},
        {"Up Color", double(c.m_upColor), 0x00FF00},
        {"Down Color", double(c.m_downColor), 0x0000FF},
        {"Candle Up Color", double(c.m_candleUpColor), 0xFFFFFF},
        {"Vertical Lines - Color", double(c.m_verticalLinesColor), 0xFFFF00},
        {"Markup Font Size", double(c.m_markupFontSize), 8},
        {"PF Extra Cols", double(c.GetPFExtraCols()), 30},
        {"PF Box Size", double(c.GetPFBoxSize()), 0},
        {"PF Reversal", double(c.GetPFReversal()), 3},
        {"PF Data Years", double(c.GetPFDataYears()), 10},
        {"Print Left Marg", double(c.m_marginLeft), 0.125},
        {"Print Bottom Marg", double(c.m_marginBottom), 0.125},
        {"Print List Rows", double(c.GetPrintListRows()), 2},
        {"New On Trade", double(c.GetNewOnTrade()), 3},
        {"Alarms Enabled", double(c.m_alarmsEnabled), 1},
        {"Vol Use Default", double(c.m_volUseDefault), 1},
        {"Auto-Browse Interval", double(c.m_autoBrowseInterval), 3},
        {"Last Doc Num", double(c.m_lastDocNum), 5000},
        {"Decimalize", double(c.m_decimalize), 1},
        {"Server Timeout", double(c.m_serverTimeout), 20},
        {"QS DTN", double(c.m_qsDtn), 0},
        {"Chart Only", double(c.m_snapChartOnly), 1},
        {"View Expanded Weekly", double(c.m_viewExpanded[1]), 1},
        {"last document set", double(c.m_lastDocumentSet), 1},
        {"chart activation", double(c.m_chartActivation), 1},
        {"macro reload", double(c.m_macroReload), 1},
    };
    for (const auto& k : cases) EXPECT_DOUBLE_EQ(k.actual, k.expected) << k.name;
    // Strings, fonts and list sizes do not fit the table of numbers and are checked one by one.
    EXPECT_EQ(c.GetRSSymbol(), "I:SPX");
    EXPECT_EQ(c.m_snapSubFolder, "images");
    EXPECT_EQ(c.m_listFont.m_faceName, "MS Sans Serif");
    EXPECT_EQ(c.m_listFontBold.m_weight, 700);
    EXPECT_EQ(c.m_listFontUnderline.m_underline, 1);
    EXPECT_TRUE(c.m_mruSymbols.empty());
    EXPECT_EQ(c.m_alarmNotifyCount, 0);
    // The load writes nothing back.
    EXPECT_EQ(Ini(), "[Settings]\r\nUse Ini File=1\r\n");
}

// Each row loads its own lines and checks the value that comes out. A corrected value need not be
// the default: a Server Timeout of 5 or -3 becomes 10, neither the default 20 nor the nearest
// accepted value, while 6 is kept. The RS Symbol is matched as a whole and without regard to case,
// so spx becomes I:SPX but SPXL stays. A User Number of 258 comes back as 2, which is 258 less
// 256.
TEST_F(KestroConfigTest, LoadTimeCorrections) {
    const struct {
        const char* lines;
        // Takes the object as const, so a check can only read it and cannot cause the writes that
        // the loop looks for afterwards.
        std::function<void(const CKestroConfig&)> check;
    } cases[] = {
        {"RS Symbol=SPX.X\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetRSSymbol(), "I:SPX"); }},
        {"RS Symbol=spx\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetRSSymbol(), "I:SPX"); }},
        {"RS Symbol=SPXL\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetRSSymbol(), "SPXL"); }},
        {"Server Timeout=5\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.m_serverTimeout, 10); }},
        {"Server Timeout=-3\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.m_serverTimeout, 10); }},
        {"Server Timeout=6\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.m_serverTimeout, 6); }},
        {"PF Box Size=0\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetPFBoxSize(), 0.0f); }},
        {"PF Box Size=0.000\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetPFBoxSize(), 0.0f); }},
        {"PF Box Size=2.5\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetPFBoxSize(), 2.5f); }},
        {"PF Box Size=abc\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.GetPFBoxSize(), 0.0f); }},
        {"Vertical Lines - Days=5, 10,,20,\r\n",
         [](const CKestroConfig& c) {
             // Blanks around a number and empty items are skipped, not read as 0: "5, 10,,20," has
             // five comma-separated places but yields three days.
             EXPECT_EQ(c.m_verticalLineDays, (std::vector<uint16_t>{5, 10, 20}));
         }},
        {"User Number=258\r\n", [](const CKestroConfig& c) { EXPECT_EQ(c.m_userNumber, 2); }},
        {"Last Doc Num=7001\r\nLast Trend Date=20240105\r\n",
         [](const CKestroConfig& c) {
             // Two keys in one row show that each reaches its own field; 7001 also differs from
             // the default of 5000.
             EXPECT_EQ(c.m_lastDocNum, 7001);
             EXPECT_EQ(c.GetLastTrendDate(), 20240105);
         }},
        {"Up Color=\r\nDown Color=255\r\n",
         [](const CKestroConfig& c) {
             EXPECT_EQ(c.m_upColor, 0x00FF00u); // empty keeps the initial colour
             EXPECT_EQ(c.m_downColor, 255u);
         }},
        {"Show Chart Horiz Grid=0\r\nReport Print Center Title=1\r\nAlpha List Open=1\r\n",
         [](const CKestroConfig& c) {
             // Options are reached by number, counted from 1, so the number given to a getter has
             // to stay tied to its key: chart option 2 is Show Chart Horiz Grid, report print
             // option 6 is Report Print Center Title and list rule 1 is Alpha List Open.
             // Renumbering would silently redirect callers that pass plain numbers.
             EXPECT_EQ(c.GetChartOption(2), 0);
             EXPECT_EQ(c.GetReportPrintOption(6), 1);
             EXPECT_EQ(c.GetListRule(1), 1);
         }},
    };
    for (const auto& k : cases) {
        // The expectations sit inside the lambdas, so the trace adds the ini lines that were being
        // loaded to a failure message.
        SCOPED_TRACE(k.lines);
        k.check(LoadWith(k.lines));
        // A corrected value is not written back.
        EXPECT_EQ(Ini(), std::string("[Settings]\r\nUse Ini File=1\r\n") + k.lines);
    }
}

// A font is stored as a face name and six numbers, separated by commas. Empty fields are dropped
// before counting, so ",,Tahoma,,-11,,400,0,0,0,0," still holds seven, and fields after the
// seventh are ignored. A face name may have 31 characters; the row with 32 falls back to Arial but
// keeps its numbers.
TEST_F(KestroConfigTest, FontText) {
    const struct {
        const char* text;
        // The expected return value: true once seven fields were found. With six fields the result
        // is false, yet those six are still stored and the last one is 0, so a caller that ignores
        // the result gets a partly filled font.
        bool complete;
        FontSpec font;
    } cases[] = {
        {"Arial,-13,700,1,0,1,900", true, {"Arial", -13, 700, 1, 0, 1, 900}},
        {"Arial,-13,700,1,0,1", false, {"Arial", -13, 700, 1, 0, 1, 0}},
        {",,Tahoma,,-11,,400,0,0,0,0,", true, {"Tahoma", -11, 400, 0, 0, 0, 0}},
        {"Courier,-11,400,0,0,0,0,99,98", true, {"Courier", -11, 400, 0, 0, 0, 0}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,-8,400,0,0,0,0", true, {"Arial", -8, 400, 0, 0, 0, 0}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234,-8,400,0,0,0,0", true,
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", -8, 400, 0, 0, 0, 0}},
        {"", false, {}},
        // a size past what fonts are made at (a chooser's eleven nines, a
        // hand-edited file) comes back at the largest
        {"Arial,-2097151,400,0,0,0,0", true, {"Arial", -16384, 400, 0, 0, 0, 0}},
        {"Arial,99999999999,400,0,0,0,0", true, {"Arial", 16384, 400, 0, 0, 0, 0}},
    };
    CKestroConfig& c = LoadWith("");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // All rows reuse one key of the same object. A failed write would leave the text of the
        // row before to be read, so the test stops here instead of checking the wrong text.
        ASSERT_TRUE(c.WriteProfileString("Fonts", "Chart", k.text));
        // Starts with a value other than the empty or zero default in each field, so that a field
        // the read leaves untouched shows up. The empty text depends on this: it has to clear the
        // whole font, not just return false.
        FontSpec font{"stale", 1, 2, 3, 4, 5, 6};
        EXPECT_EQ(c.GetProfileFont("Fonts", "Chart", &font), k.complete);
        EXPECT_EQ(font, k.font);
    }
    // The other direction: a font written by WriteProfileFont has to read back equal.
    FontSpec font{"MS Sans Serif", -11, 400, 1, 0, 0, 0};
    ASSERT_TRUE(c.WriteProfileFont("Fonts", "List", font));
    // The stored text is checked as well as the round trip, because a writer and a reader that
    // swapped the same two fields would still agree with each other.
    EXPECT_EQ(Get("Fonts", "List"), "MS Sans Serif,-11,400,1,0,0,0");
    FontSpec back;
    EXPECT_TRUE(c.GetProfileFont("Fonts", "List", &back));
    EXPECT_EQ(back, font);
}

TEST_F(KestroConfigTest, FolderDefaultsCreateTheDownloadFolders) {
    // The folder must be absent before the load; otherwise the checks below could pass on a folder
    // that was already there.
    ASSERT_FALSE(IsFolder(DocumentsDir()));
    CKestroConfig& c = LoadWith("User Name=jdoe\r\n");
    // The trailing slash is part of the expected value, since further names are appended straight
    // to it, as with "Images/" below.
    const std::string download = DocumentsDir() + "/Kestro/";
    EXPECT_EQ(c.m_userDownloadFolder, download);
    EXPECT_EQ(std::string(c.GetDocumentsPath()), download);
    EXPECT_TRUE(IsFolder(download));
    EXPECT_EQ(c.m_snapLocalPath, download + "Images/");
    EXPECT_TRUE(IsFolder(download + "Images/"));
    // Data, user, group and service folders hang off the data home, apart from the download folder
    // in the user's documents. The program folder of this test has no part named "kestro", so the
    // rule for keeping data beside the program does not apply.
    const std::string base = DataHome() + "/palvenor/";
    EXPECT_EQ(std::string(c.GetDataPath()), base + "DATA/");
    // The user name from the ini lines becomes the last folder of the path.
    EXPECT_EQ(std::string(c.GetUserPath()), base + "USERS/jdoe/");
    EXPECT_EQ(c.m_groupPath, base + "LISTS/GROUPS/");
    EXPECT_EQ(c.m_servicesPath, base + "SERVICES/");
    EXPECT_EQ(c.m_programPath, "/opt/palvenor/bin/");
    EXPECT_EQ(c.GetHelpFilePath(), "/opt/palvenor/bin/Kestro.chm");
}

TEST_F(KestroConfigTest, FolderRules) {
    const struct {
        // The folder name has to match in full, though in any case: /opt/KeStRo/bin leads to
        // /opt/KeStRo/DATA/ with its spelling kept, while /opt/kestrel/bin does not match. The
        // program folder may itself be the match, as in /kestro/, and a trailing slash makes no
        // difference.
        const char* program;
        // The lines follow the [Settings] header, so a row can open another section itself. The
        // last row does, which places its three keys under [Paths].
        const char* lines;
        // Null stands for the usual place, DATA/ under palvenor in the data home.
        const char* data;
        // The expected folder name only, not a path; null skips the check. "../../etc" is cut down
        // to "etc", and "..", which leaves no usable name, becomes "KESTRO".
        const char* user;
    } cases[] = {
        // A program folder inside a folder named "kestro" (any case) keeps its data beside it.
        {"/opt/KeStRo/bin", "", "/opt/KeStRo/DATA/", nullptr},
        {"/opt/kestro/bin/", "", "/opt/kestro/DATA/", nullptr},
        {"/kestro/", "", "/kestro/DATA/", nullptr},
        {"/opt/kestrel/bin", "", nullptr, nullptr},
        // A user name is reduced to one safe folder name.
        {"/opt/x", "User Name=../../etc\r\n", nullptr, "etc"},
        {"/opt/x", "User Name=..\r\n", nullptr, "KESTRO"},
        // Values stored in the profile are used as stored.
        {"/opt/x", "[Paths]\r\nData=/srv/data\r\nUser=/srv/u\r\nDocuments=/srv/docs\r\n", "/srv/data",
         nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.program) + " " + k.lines);
        // The second argument replaces the program folder that LoadWith otherwise uses.
        CKestroConfig& c = LoadWith(k.lines, k.program);
        std::string data = k.data ? k.data : DataHome() + "/palvenor/DATA/";
        EXPECT_EQ(std::string(c.GetDataPath()), data);
        if (k.user) {
            EXPECT_EQ(std::string(c.GetUserPath()), DataHome() + "/palvenor/USERS/" + k.user + "/");
        }
    }
    // These checks read what the final row of the table left in the fixture, so the row with the
    // [Paths] section has to stay last.
    CKestroConfig& c = *m_config; // the last case
    // A stored folder gets no slash added on loading, whereas SetDocumentsPath in the setter test
    // below does add one.
    EXPECT_EQ(std::string(c.GetUserPath()), "/srv/u");
    EXPECT_EQ(std::string(c.GetDocumentsPath()), "/srv/docs");
    // The parent is found even though the stored "/srv/data" lacks a trailing slash, and it is
    // returned with one.
    EXPECT_EQ(c.GetDataParentPath(), "/srv/");
}

// Runs each setter in all four combinations of save flag and read-only profile. The value has to
// change in memory every time, but the file may change only when saving is asked for and the
// profile can be written.
TEST_F(KestroConfigTest, SettersWriteOnlyWithTheirSaveFlag) {
    const struct {
        const char* section;
        const char* key;
        // The second argument is handed on as the setter's save flag.
        std::function<void(CKestroConfig&, int)> set;
        // Looks at memory only. A row should set something other than the default, or a setter
        // that does nothing would pass: 2.5 against a box size of 0, 5 against time frame 3, 7
        // against 3 for New On Trade.
        std::function<bool(const CKestroConfig&)> applied;
        // The exact text expected in the file. Floats are written with three decimals, so 2.5
        // becomes "2.500"; the documents folder is stored with the slash that was added; the macro
        // is stored as a full path, although its name drops the folder and the last extension,
        // giving "my.macro".
        const char* written;
    } cases[] = {
        {"Settings", "Semi-Log", [](CKestroConfig& c, int s) { c.SetSemiLog(1, s); },
         [](const CKestroConfig& c) { return c.GetSemiLog() == 1; }, "1"},
        {"Settings", "PF Box Size", [](CKestroConfig& c, int s) { c.SetPFBoxSize(2.5f, s); },
         [](const CKestroConfig& c) { return c.GetPFBoxSize() == 2.5f; }, "2.500"},
        {"Settings", "Print Top Marg", [](CKestroConfig& c, int s) { c.SetPrintMargins(1, 0.25f, 1, 1, s); },
         [](const CKestroConfig& c) { return c.m_marginTop == 0.25f; }, "0.250"},
        {"Paths", "Documents", [](CKestroConfig& c, int s) { c.SetDocumentsPath("/home/u/lists", s); },
         [](const CKestroConfig& c) { return std::string(c.GetDocumentsPath()) == "/home/u/lists/"; },
         "/home/u/lists/"},
        {"Settings", "Default Time Frame", [](CKestroConfig& c, int s) { c.SetDefaultView(2, 1, 5, s); },
         [](const CKestroConfig& c) { return c.m_defaultTimeFrame == 5 && c.m_defaultView == 2; }, "5"},
        {"Quote Monitors", "New On Trade", [](CKestroConfig& c, int s) { c.SetNewOnTrade(7, s); },
         [](const CKestroConfig& c) { return c.GetNewOnTrade() == 7; }, "7"},
        {"Settings", "Paint RS", [](CKestroConfig& c, int s) { c.SetChartOption(12, 1, s); },
         [](const CKestroConfig& c) { return c.m_paintRS == 1; }, "1"},
        {"Settings", "Prompt Del Trends", [](CKestroConfig& c, int s) { c.SetStartupOption(6, 0, s); },
         [](const CKestroConfig& c) { return c.m_promptDelTrends == 0; }, "0"},
        {"Settings", "Chart Macro", [](CKestroConfig& c, int s) { c.SetChartMacro("/m/my.macro.chm", s); },
         [](const CKestroConfig& c) { return c.GetChartMacroName() == "my.macro"; }, "/m/my.macro.chm"},
    };
    for (int readOnly = 0; readOnly <= 1; ++readOnly) {
        for (int save = 0; save <= 1; ++save) {
            for (const auto& k : cases) {
                SCOPED_TRACE(std::string(k.key) + " save=" + std::to_string(save) +
                             " readOnly=" + std::to_string(readOnly));
                // The profile is set up again and a new object built for each row and combination,
                // so a value left by an earlier setter cannot satisfy the checks.
                UseIni("", readOnly);
                CKestroConfig c;
                c.Load("/opt/x");
                // Taken after the load, so that the comparison below covers the setter alone.
                const std::string before = Ini();
                k.set(c, save);
                EXPECT_TRUE(k.applied(c));
                if (save && !readOnly) {
                    EXPECT_EQ(Get(k.section, k.key), k.written);
                } else {
                    EXPECT_EQ(Ini(), before);
                }
            }
        }
    }
}

// Covers setters that have no save flag and write at once, then window geometry and the chart
// tool.
TEST_F(KestroConfigTest, AlwaysWritingSettersAndPlacements) {
    CKestroConfig& c = LoadWith("Window x=40\r\n");
    // The first argument picks the colour, 1 for up and 0 for down. Colours are stored as unsigned
    // decimal numbers: 0x123456 is 1193046, and 0xFFFFFFFF has to appear as 4294967295, not as -1.
    c.SetUpDownColor(1, 0x123456);
    c.SetUpDownColor(0, 0xFFFFFFFF);
    c.SetLastDocNum(-7);
    c.SetCompareHighlight(1);
    EXPECT_EQ(Get("Settings", "Up Color"), "1193046");
    EXPECT_EQ(Get("Settings", "Down Color"), "4294967295");
    EXPECT_EQ(Get("Settings", "Last Doc Num"), "-7");
    EXPECT_EQ(Get("Settings", "Compare Highlight"), "1");
    EXPECT_EQ(c.m_downColor, 0xFFFFFFFFu);

    // The values passed in double as defaults. Only "Window x" is in the file, so x becomes 40
    // while the others keep 2, 3 and 4, and the maximized value of 5 is also what the call
    // returns.
    int x = 1, y = 2, w = 3, h = 4, maximized = 5;
    EXPECT_EQ(c.GetMainWindowPlacement(&x, &y, &w, &h, &maximized), 5);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{40, 2, 3, 4}));
    // Each number gets its own key, made of the window's name and a suffix such as " width", so
    // windows can share one section.
    c.WriteWindowPlacement("Windows", "Alerts", 10, 20, 300, 400);
    int a = 0, b = 0, cw = 0, ch = 0;
    c.ReadWindowPlacement("Windows", "Alerts", &a, &b, &cw, &ch);
    EXPECT_EQ((std::vector<int>{a, b, cw, ch}), (std::vector<int>{10, 20, 300, 400}));
    EXPECT_EQ(Get("Windows", "Alerts width"), "300");

    // Damaged geometry comes back within a screen's range, so that a centre
    // or a right edge computed from it cannot overflow.
    c.WriteWindowPlacement("Windows", "Alerts", 2147483647, -2147483647 - 1, 2147483647, -5);
    // Positions come back between -32767 and 32767 and sizes between 0 and 32767, so the height of
    // -5 becomes 0. A position plus a size is then at most 65534, far inside an int.
    c.ReadWindowPlacement("Windows", "Alerts", &a, &b, &cw, &ch);
    EXPECT_EQ((std::vector<int>{a, b, cw, ch}), (std::vector<int>{32767, -32767, 32767, 0}));
    // The main window goes through its own pair of methods and has to keep the same limits.
    c.SetMainWindowPlacement(2147483647, 2147483647, 2147483647, 2147483647, 0);
    c.GetMainWindowPlacement(&x, &y, &w, &h, &maximized);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{32767, 32767, 32767, 32767}));

    c.SetChartTool(5);
    c.m_chartToolMode = 2;
    // Choosing the tool that is already active leaves its mode alone, so the 2 survives. Changing
    // to another tool, as with 3 below, puts the mode back to 0.
    c.SetChartTool(5);
    EXPECT_EQ(c.m_chartToolMode, 2);
    c.SetChartTool(3);
    EXPECT_EQ(c.m_chartToolMode, 0);
}

// The whole settings file of a user, loaded and saved back through every
// saving setter and save operation, comes out byte for byte as expected.
TEST_F(KestroConfigTest, GoldenRoundTrip) {
    // An environment variable takes precedence over the path compiled in, so the fixtures can be
    // found in another source folder without a rebuild.
    const char* source = std::getenv("PV_SOURCE_DIR");
    const std::string fixtures = std::string(source ? source : PV_SOURCE_DIR) + "/tests/shell/fixtures/";
    WriteFile(IniPath(), ReadFile(fixtures + "KESTRO32.INI"));
    // Without any text the rest would only exercise the defaults, so the test stops.
    ASSERT_FALSE(Ini().empty());
    // The ini file has to be in place first, as this step settles whether the profile uses it; the
    // next line makes sure that it does.
    Choose();
    ASSERT_EQ(theApp.m_profile.UseIniFile(), 1);
    CKestroConfig c;
    // Given before the load because the user's folder is named after it.
    c.SetUserName(theApp.m_profile.UserName());
    c.Load("/opt/palvenor/bin");
    CViewBars bars;
    // Time frames are kept in a separate object, and the same one is handed to SaveTimeFrames
    // below.
    c.LoadTimeFrames(&bars);

    // From here on each setter receives the value that the load produced. A setting that is read
    // and written by different rules changes its text and shows up in the final comparison.
    c.SetDocumentsPath(c.GetDocumentsPath(), 1);
    c.SetChartMacro(c.GetChartMacro(), 1);
    c.SetRSSymbol(c.GetRSSymbol(), 1);
    // One call stores all three values, so the two that a caller does not mean to change have to
    // be passed as they are.
    c.SetDefaultView(c.m_defaultView, c.m_defaultInterval, c.m_defaultTimeFrame, 1);
    c.SetSemiLog(c.GetSemiLog(), 1);
    c.SetChartsLinked(c.GetChartsLinked(), 1);
    c.SetCandleStick(c.GetCandleStick(), 1);
    c.SetShowAnnotations(c.GetShowAnnotations(), 1);
    c.SetPrintTrendlines(c.GetPrintTrendlines(), 1);
    c.SetUpDownColor(1, c.m_upColor);
    c.SetUpDownColor(0, c.m_downColor);
    c.SetAllPFLines(c.GetAllPFLines(), 1);
    c.SetPFTrendLines(c.GetPFTrendLines(), 1);
    c.SetPFExtraCols(c.GetPFExtraCols(), 1);
    c.SetAddPFCols(c.GetAddPFCols(), 1);
    c.SetShowPFDots(c.GetShowPFDots(), 1);
    c.SetPFBoxSize(c.GetPFBoxSize(), 1);
    c.SetPFReversal(c.GetPFReversal(), 1);
    c.SetPFDataYears(c.GetPFDataYears(), 1);
    float l, t, r, b;
    c.GetPrintMargins(&l, &t, &r, &b);
    c.SetPrintMargins(l, t, r, b, 1);
    c.SetPrintListMode(c.GetPrintListMode(), 1);
    c.SetShowPgFrame(c.GetShowPgFrame(), 1);
    c.SetShowPgNums(c.GetShowPgNums(), 1);
    c.SetShowListTitle(c.GetShowListTitle(), 1);
    c.SetPrintListRows(c.GetPrintListRows(), 1);
    c.SetPrintListCols(c.GetPrintListCols(), 1);
    c.SetChartLandscape(c.GetChartLandscape(), 1);
    c.SetSetProfileSymbol(c.GetSetProfileSymbol(), 1);
    c.SetLoadSaveMode(c.GetLoadSaveMode(), 1);
    c.SetLoadWhenLive(c.GetLoadWhenLive(), 1);
    c.SetNewOnTrade(c.GetNewOnTrade(), 1);
    c.SetAlarmSoundsEnabled(c.GetAlarmSoundsEnabled(), 1);
    // This setter and the three after it take no save flag.
    c.SetAutoBrowseInterval(c.m_autoBrowseInterval);
    c.SetStatBarQuoteStyle(c.GetStatBarQuoteStyle());
    c.SetCompareHighlight(c.GetCompareHighlight());
    c.SetLastDocNum(c.m_lastDocNum);
    // Numbers start at 1 and the count itself is included; stopping one short would leave the last
    // option untested. The bounds come from the class, so an option added there is picked up here.
    for (int n = 1; n <= CKestroConfig::kChartOptions; ++n) c.SetChartOption(n, c.GetChartOption(n), 1);
    for (int n = 1; n <= CKestroConfig::kReportPrintOptions; ++n)
        c.SetReportPrintOption(n, c.GetReportPrintOption(n), 1);
    for (int n = 1; n <= CKestroConfig::kStartupOptions; ++n) c.SetStartupOption(n, c.GetStartupOption(n), 1);
    for (int n = 1; n <= CKestroConfig::kListRules; ++n) c.SetListRule(n, c.GetListRule(n), 1);
    // Counts from 0, unlike the options above, and the index is the second argument, after the
    // date.
    for (int tf = 0; tf <= 2; ++tf) c.SetCompareDate(c.GetCompareDate(tf), tf);
    c.SaveDefaultChartTemplates();
    c.SaveChartTemplates();
    c.SetTickChartInterval(0, c.GetTickChartInterval(0), 1);
    c.SaveMruSymbols();
    c.SaveSendToFiles();
    c.SavePatternMatchFiles();
    c.SaveComparisonListFiles();
    c.SaveTimeFrames(&bars);
    // The getter keeps these zeros for keys that the file lacks, and the setter would then store
    // them.
    int x = 0, y = 0, w = 0, h = 0, maximized = 0;
    c.GetMainWindowPlacement(&x, &y, &w, &h, &maximized);
    c.SetMainWindowPlacement(x, y, w, h, maximized);
    DDE_PROFILE dde;
    c.LoadDdeSettings(&dde, "DDE Settings");
    c.SaveDdeSettings(&dde, "DDE Settings");

    const std::string actual = Ini();
    // The expected text is a file of its own because saving can change the form of a value, as
    // when 2.5 is written as 2.500.
    const std::string golden = ReadFile(fixtures + "KESTRO32.golden.INI");
    // On a mismatch the whole result is kept in a file, where it can be compared with the golden
    // one by a diff tool.
    if (actual != golden) {
        const char* binary = std::getenv("PV_BINARY_DIR");
        WriteFile(std::string(binary ? binary : PV_BINARY_DIR) + "/KESTRO32.actual.INI", actual);
    }
    EXPECT_EQ(actual, golden) << "actual file written to KESTRO32.actual.INI in the build folder";
}

} // namespace
