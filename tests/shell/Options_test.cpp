// Tools > Options, the quick buttons, the time frame dialog and the file
// lists without windows: what each page shows, what OK writes and which
// windows hear of it.
#include "shell/KestroConfig.h"
#include "shell/OptionsCore.h"
#include "shell/OptionsFiles.h"
#include "shell/QuickButtons.h"
#include "shell/TimeFrameEdit.h"

#include "data/ViewBars.h"
#include "fixtures/KestroConfigEnv.h"
#include "server/KestroServer.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// What the apply sequence told the program, in order.
struct RecordingOptionsHost {
    std::vector<std::string> calls;
    OPTIONS_HOST host;
    // The callbacks hold this, so the recorder must stay where it was built: a copy's host would
    // still write into the first object's calls.
    RecordingOptionsHost() {
        host.updateChartWindows = [this](int code) { calls.push_back("charts " + std::to_string(code)); };
        host.setStatusBarOptions = [this](const STATUS_BAR_OPTIONS& p) {
            calls.push_back("status " + p.indexSymbol[0]);
        };
        host.refreshReportHeaders = [this] { calls.push_back("report headers"); };
        host.showServerMessagesTab = [this](int show) { calls.push_back("server tab " + std::to_string(show)); };
        host.applyMonitorOnTrade = [this](int flag) { calls.push_back("on trade " + std::to_string(flag)); };
        // The two numbers are joined without a space, so "poll 10" means 1 and 0.
        host.pollAlarms = [this](int r, int k) { calls.push_back("poll " + std::to_string(r) + std::to_string(k)); };
        host.serverSwitched = [this] { calls.push_back("switched"); };
        // Twenty characters are just enough for "Unable to connect to"; what follows in the
        // message is left out of the comparison.
        host.message = [this](const std::string& text) { calls.push_back("message " + text.substr(0, 20)); };
    }
    // Keeps the chart refreshes alone, in order, for tests that do not care what else the program
    // was told.
    std::vector<std::string> Charts() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("charts", 0) == 0) out.push_back(c);
        return out;
    }
};

class OptionsTest : public KestroConfigLoad {
protected:
    // Reads the current configuration, so LoadWith() has to come first. Calling it again gives
    // fresh pages that reflect what an earlier OK stored.
    OPTIONS_PAGES Pages() { return LoadOptionsPages(*m_config, m_server, STATUS_BAR_OPTIONS{}); }
    CKestroServer m_server;
};

TEST_F(OptionsTest, OkWithoutChangesWritesTheAlwaysWrittenKeysAndRefreshesNothing) {
    LoadWith("");
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"on trade 0"}));
    // These keys are written even though no page was opened or changed, with the values an empty
    // configuration gives.
    for (auto [section, key, value] : {std::tuple{"Quote Monitors", "Set Chart", "1"},
                                       {"Alarm Notify", "Sound and Popup on Monitored", "1"},
                                       {"Settings", "Auto-Browse Interval", "3"},
                                       {"Quote Monitors", "Set Profile Symbol", "1"},
                                       {"Quote Monitors", "Load/Save Mode", "0"},
                                       {"Quote Monitors", "Load When Live", "1"},
                                       {"Quote Monitors", "New On Trade", "3"}})
        EXPECT_EQ(Get(section, key), value) << key;
    // Nothing that only changes when changed.
    for (const char* key : {"Refresh Rate", "Show Vol At Price", "Report Live Quotes", "Debug", "Show EPS"})
        EXPECT_EQ(Get("Settings", key), "<absent>") << key;
}

// Which chart refreshes a set of changes gives: the kind-7 ones clear the
// annotation flag that switches before them set.
TEST_F(OptionsTest, ChartRefreshesFollowTheApplyOrder) {
    // Each case changes a few fields on freshly loaded pages and lists the refreshes expected, in
    // order. A kind-4 refresh may be swallowed by a later kind-7 one, so the result depends on
    // where ApplyOptions handles each field.
    const struct {
        const char* name;
        std::function<void(OPTIONS_PAGES&)> change;
        std::vector<std::string> refreshes;
    } cases[] = {
        {"volume at price", [](OPTIONS_PAGES& p) { p.chart.volAtPrice = 1; }, {"charts 7"}},
        {"grid and volume at price",
         [](OPTIONS_PAGES& p) {
             // The grid switch alone would ask for "charts 4", but volume at price is handled
             // after it and clears that request, which leaves the 7.
             p.chart.option[2] = 0;
             p.chart.volAtPrice = 1;
         },
         {"charts 7"}},
        {"volume at price and bold trendlines",
         [](OPTIONS_PAGES& p) {
             // The bold trendline switch is handled after volume at price, so its request survives
             // and both refreshes go out, 7 before 4.
             p.chart.volAtPrice = 1;
             p.chart.option[20] = 1;
         },
         {"charts 7", "charts 4"}},
        {"grid alone", [](OPTIONS_PAGES& p) { p.chart.option[3] = 0; }, {"charts 4"}},
        {"trailing EPS", [](OPTIONS_PAGES& p) { p.chart.option[14] = 1; }, {"charts 7"}},
        {"print quote line (no redraw)", [](OPTIONS_PAGES& p) { p.chart.option[11] = 0; }, {}},
        {"ridgeline then up colour",
         [](OPTIONS_PAGES& p) {
             // The colour is assigned last here, yet no "charts 4" follows: what counts is the
             // sequence inside ApplyOptions, not the order in which the page was filled.
             p.chart.rdgline = 1;
             p.chart.up = 0x123456;
         },
         {"charts 7"}},
        {"candle colour", [](OPTIONS_PAGES& p) { p.chart.candleDown = 0x0000FF; }, {"charts 4"}},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty configuration; otherwise values stored by an earlier case
        // would decide what counts as a change.
        LoadWith("");
        RecordingOptionsHost rec;
        OPTIONS_PAGES pages = Pages();
        c.change(pages);
        ApplyOptions(pages, *m_config, m_server, rec.host);
        EXPECT_EQ(rec.Charts(), c.refreshes) << c.name;
    }
    // Reads the configuration left by the last case, so the candle colour has to stay at the end
    // of the table. Colours are stored as decimal text: 0x0000FF becomes "255".
    EXPECT_EQ(Get("Settings", "Candle Down Color"), "255");
}

TEST_F(OptionsTest, GeneralPageStoresItsSwitchesAndReportsDisplayChanges) {
    LoadWith("");
    {
        RecordingOptionsHost rec;
        OPTIONS_PAGES pages = Pages();
        // Marks the page as opened. OK then writes its plain switches even when they are
        // unchanged, while a key such as "Zoom Data Available" still waits for a real change.
        pages.general.shown = 1;
        ApplyOptions(pages, *m_config, m_server, rec.host);
        EXPECT_EQ(Get("Settings", "Group By Mkt"), "1");
        EXPECT_EQ(Get("Settings", "Prompt Del Trends"), "1");
        EXPECT_EQ(Get("Settings", "Run Trendline Analysis At Startup"), "0");
        EXPECT_EQ(Get("Settings", "Zoom Data Available"), "<absent>");
        EXPECT_EQ(pages.general.displayChanged, 0);
        EXPECT_TRUE(rec.Charts().empty());
    }
    const struct {
        int item;
        const char* key;
        // Tells whether the switch affects what charts display; if so, OK sets displayChanged and
        // sends one "charts 4".
        bool flag;
    } toggles[] = {{7, "Zoom Data Available", false}, {8, "Show Commentary Date", true},
                   {5, "QS DTN", false},              {11, "Show RS Vorlik Annotations", true}};
    for (const auto& t : toggles) {
        RecordingOptionsHost rec;
        OPTIONS_PAGES pages = Pages();
        pages.general.shown = 1;
        // Flips the switch whatever its present value is, so the table need not know the defaults.
        // The configuration is not reloaded between rounds, and earlier flips stay stored.
        pages.general.checks[t.item] ^= 1;
        ApplyOptions(pages, *m_config, m_server, rec.host);
        EXPECT_NE(Get("Settings", t.key), "<absent>") << t.key;
        EXPECT_EQ(pages.general.displayChanged, t.flag ? 1 : 0) << t.key;
        EXPECT_EQ(rec.Charts(), t.flag ? std::vector<std::string>{"charts 4"} : std::vector<std::string>{}) << t.key;
    }
}

TEST_F(OptionsTest, DownloadFolderHostsAndTimeout) {
    // Keys placed before the first section header end up under "Settings", as the reads below
    // show.
    LoadWith("HTTP Backup=198.51.100.17\r\n[Paths]\r\nUser Download=/srv/Data/\r\n");
    OPTIONS_PAGES pages = Pages();
    // The stored backup host is not what the page shows: the default takes its place, and OK then
    // writes that default back.
    EXPECT_EQ(pages.general.backupHost, DefaultBackupHost());
    EXPECT_EQ(pages.general.primaryHost, DefaultPrimaryHost());
    pages.general.shown = 1;
    pages.general.downloadFolder = "/SRV/data";  // the same folder in another case
    pages.general.timeout = 61;                  // out of range: ignored
    RecordingOptionsHost rec;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    // A folder that differs only in case counts as unchanged, so the stored spelling stays.
    EXPECT_EQ(Get("Paths", "User Download"), "/srv/Data/");
    EXPECT_EQ(Get("Settings", "HTTP Backup"), DefaultBackupHost());
    EXPECT_EQ(Get("Settings", "HTTP Server"), "<absent>");
    // The key is still absent, so the rejected 61 was not replaced by a nearby value but dropped.
    EXPECT_EQ(Get("Settings", "Server Timeout"), "<absent>");

    pages = Pages();
    pages.general.shown = 1;
    pages.general.downloadFolder = "/home/u/Data";
    pages.general.timeout = 45;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    // The closing slash is added on storing.
    EXPECT_EQ(Get("Paths", "User Download"), "/home/u/Data/");
    EXPECT_EQ(m_config->m_serverTimeout, 45);
    // The new timeout reaches both the configuration and the running server object, so it applies
    // without a restart.
    EXPECT_EQ(m_server.m_timeoutFactor, 45);
}

// Switching to the backup host logs on there first: a backup host that does
// not answer leaves the session where it was.
TEST_F(OptionsTest, UseBackupServerLogsOnToTheBackupHostFirst) {
    LoadWith("");
    // No server is expected to answer on this port, so the logon attempt fails and the refusal
    // path is taken.
    m_server.m_backupHost = "http://127.0.0.1:1";
    m_server.m_connected = 0;
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    pages.general.shown = 1;
    ApplyOptions(pages, *m_config, m_server, rec.host); // unchanged: untouched
    // An OK without a change on this page must not count as a choice of server, so failover stays
    // allowed.
    EXPECT_EQ(m_server.m_failoverAllowed, 1);
    pages.general.useBackupSrv = 1;
    rec.calls.clear();
    ApplyOptions(pages, *m_config, m_server, rec.host);
    // The backup flag is set only after a successful logon. Here the logon failed, so the user
    // gets a message first and no "switched" notice.
    EXPECT_EQ(m_server.m_onBackup, 0);
    EXPECT_EQ(m_server.m_connected, 0);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls[0], "message Unable to connect to");
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "switched"), 0);
    // Back from the backup host: the flag goes, one notice.
    m_server.m_onBackup = 1;
    pages.general.useBackupSrv = 0;
    rec.calls.clear();
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(m_server.m_onBackup, 0);
    // Going back by hand also leaves failover off, whereas the unchanged OK above had left it on.
    EXPECT_EQ(m_server.m_failoverAllowed, 0);
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "switched"), 1);
}

TEST_F(OptionsTest, VerticalLineDays) {
    // Blanks around the numbers are skipped, and an empty text gives no days rather than a single
    // 0.
    EXPECT_EQ(ParseVerticalLineDays("5, 10,20"), (std::vector<uint16_t>{5, 10, 20}));
    EXPECT_EQ(ParseVerticalLineDays(""), (std::vector<uint16_t>{}));
    EXPECT_EQ(FormatVerticalLineDays({5, 10, 20}), "5, 10, 20");
    LoadWith("Vertical Lines - Days=7\r\n");
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    EXPECT_EQ(pages.chart.daysText, "7");
    // A text of 1024 characters is too long and is ignored as a whole: the days stay at 7 although
    // the page is marked as edited.
    pages.chart.daysText = std::string(1024, '1');
    pages.chart.daysEdited = 1;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(m_config->m_verticalLineDays, (std::vector<uint16_t>{7}));
    pages.chart.daysText = "5, 10,20";
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(m_config->m_verticalLineDays, (std::vector<uint16_t>{5, 10, 20}));
    // The text is stored as typed, without the blank that FormatVerticalLineDays() would put
    // before 20.
    EXPECT_EQ(Get("Settings", "Vertical Lines - Days"), "5, 10,20");
}

TEST_F(OptionsTest, ReportStatusMessagesAndAutoBrowse) {
    LoadWith("Auto-Browse Interval=61\r\n");
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    EXPECT_EQ(pages.report.option[7], 0); // live quotes on: end-of-day pricing off
    // The symbol is changed while the status page still counts as not opened, so OK must not pass
    // it on.
    pages.status.values.indexSymbol[0] = "QQQ";
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(Get("Settings", "Report Live Quotes"), "<absent>");
    EXPECT_EQ(Get("Settings", "Auto-Browse Interval"), "61"); // tab never opened
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "status QQQ"), 0);

    rec.calls.clear();
    pages = Pages();
    // Stands for opening the chart tab. The stored 61 is out of range and becomes 3 on the page,
    // and only then does OK write the 3 back.
    InitChartPage(pages.chart);
    EXPECT_EQ(pages.chart.autoBrowse, 3);
    pages.status.shown = 1;
    pages.status.values.indexSymbol[0] = "QQQ";
    pages.report.option[6] = 1;
    // One switch with three effects: the "Debug" key, the server messages tab and the server's
    // message log. It works here without the general page being marked as opened.
    pages.general.showSrvMsgs = 1;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(Get("Settings", "Auto-Browse Interval"), "3");
    EXPECT_EQ(Get("Settings", "Report Print Center Title"), "1");
    EXPECT_EQ(Get("Settings", "Debug"), "1");
    // The order is part of the check: status bar, report headers, server tab, and the on-trade
    // call last.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"status QQQ", "report headers", "server tab 1", "on trade 0"}));
    EXPECT_EQ(m_server.m_msgLog.IsEnabled(), 1);
}

TEST_F(OptionsTest, MonitorsAndAlarms) {
    LoadWith("[Alarm Notify]\r\nAlarms Enabled=0\r\n");
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    EXPECT_EQ(pages.monitors.refreshRate, 5000);
    pages.monitors.refreshRate = 2500;
    pages.monitors.onTrade = 0;
    // The alarms were stored as off, so turning them on is a change and triggers one poll.
    pages.alarm.enableAlarms = 1;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(Get("Settings", "Refresh Rate"), "2500");
    EXPECT_EQ(Get("Alarm Notify", "Alarms Enabled"), "1");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"poll 10", "on trade 0"}));
    EXPECT_EQ(m_config->GetNewOnTrade(), 0);
}

// ---- quick buttons ----

QUICK_BUTTON With(const std::function<void(QUICK_BUTTON&)>& fill) {
    QUICK_BUTTON b;
    fill(b);
    return b;
}

struct RecordingRun {
    std::vector<std::string> calls;
    QUICK_RUN_HOST host;
    // The answers below are read when a callback runs, so a case's setup can change them after the
    // constructor has wired the host.
    int count = 5;
    // Shared by the list and the filter: setting it to false makes both fail.
    bool loads = true;
    // What browsing reports back. With false the recipe goes on to create a new chart.
    bool chartExists = false;
    RecordingRun() {
        host.saveModifiedFiles = [this](int k) { calls.push_back("save " + std::to_string(k)); return true; };
        host.editQuickButtons = [this](int s) { calls.push_back("edit " + std::to_string(s)); };
        host.resetReportFormat = [this] { calls.push_back("reset report"); };
        host.loadList = [this](const std::string& p) { calls.push_back("list " + p); return loads; };
        host.updateListCaptions = [this] { calls.push_back("captions"); };
        host.tagAll = [this] { calls.push_back("tag all"); };
        // The title comes back through the pointer. The three loaders return different letters, F,
        // C and R, so the combo calls show which title was passed on.
        host.loadFilter = [this](const std::string& p, std::string* t) {
            calls.push_back("filter " + p);
            *t = "F";
            return loads;
        };
        host.runFilter = [this] { calls.push_back("run filter"); };
        host.setFilterCombo = [this](const std::string& t) { calls.push_back("filter combo " + t); };
        host.refreshActiveList = [this] { calls.push_back("refresh"); };
        host.listCount = [this] { return count; };
        host.loadCustomFilter = [this](const std::string& p, std::string* t) {
            calls.push_back("custom " + p);
            *t = "C";
            return true;
        };
        host.setCustomFilterCombo = [this](const std::string& t) { calls.push_back("custom combo " + t); };
        host.runIndexFilter = [this] { calls.push_back("run custom"); return true; };
        host.openReports = [this](const std::vector<std::string>& p) {
            calls.push_back("reports " + std::to_string(p.size()));
            return true;
        };
        host.cascade = [this] { calls.push_back("cascade"); };
        host.loadReportFormat = [this](const std::string& p, std::string* t) {
            calls.push_back("format " + p);
            *t = "R";
            return true;
        };
        host.setReportCombo = [this](const std::string& t) { calls.push_back("report combo " + t); };
        host.browseTopChart = [this] { calls.push_back("browse"); return chartExists; };
        host.createChart = [this] { calls.push_back("new chart"); };
        // The icon number follows the text after " /", so the severity is compared along with the
        // wording.
        host.message = [this](const std::string& t, int icon) { calls.push_back(t + " /" + std::to_string(icon)); };
    }
};

TEST(QuickButtons, RecipesRunInOrderAndStopWhereTheyFail) {
    using V = std::vector<std::string>;
    // Each row gives a button, an optional change to the answers and the full log expected. A
    // recipe that stops early is recognised by its log ending there.
    const struct {
        const char* name;
        QUICK_BUTTON button;
        std::function<void(RecordingRun&)> setup;
        V calls;
    } cases[] = {
        {"quant rank only: unconfigured",
         With([](QUICK_BUTTON& b) { b.quantPath = "/q.rnk"; }),
         nullptr,
         {"save 0", "edit 4"}},
        {"list, filter, chart",
         With([](QUICK_BUTTON& b) {
             // Code 1 loads the list named by the path, and the captions are updated only once
             // that has worked.
             b.listCode = 1;
             b.listPath = "/l.lst";
             b.filterPath = "/f.flt";
             b.actionCode = 1;
         }),
         nullptr,
         {"save 0", "reset report", "list /l.lst", "captions", "filter /f.flt", "run filter",
          "filter combo F", "refresh", "browse", "new chart"}},
        {"filter leaves nothing",
         With([](QUICK_BUTTON& b) {
             // With a count of 0 after the filter the recipe ends with the message, so neither the
             // custom filter nor the report set here is reached.
             b.reportPath = "/r.rpt";
             b.filterPath = "/f.flt";
             b.customPath = "/c.cfi";
         }),
         [](RecordingRun& r) { r.count = 0; },
         {"save 0", "reset report", "filter /f.flt", "run filter", "filter combo F", "refresh",
          "No stocks passed the filter /2"}},
        {"list cannot load",
         With([](QUICK_BUTTON& b) {
             // The failed load ends the recipe before the captions, and the chart action is
             // dropped as well.
             b.listCode = 1;
             b.listPath = "/l.lst";
             b.actionCode = 1;
         }),
         [](RecordingRun& r) { r.loads = false; },
         {"save 0", "reset report", "list /l.lst", "Unable to load stock list /l.lst /1"}},
        {"default report opens nothing",
         With([](QUICK_BUTTON& b) {
             // Code 2 needs no list path: it tags everything instead.
             b.listCode = 2;
             // The word is recognised in capitals too, and stands for no report file. A chart
             // already exists in this case, so browsing is enough and none is created.
             b.reportPath = "DEFAULT";
             b.actionCode = 1;
         }),
         [](RecordingRun& r) { r.chartExists = true; },
         {"save 0", "reset report", "tag all", "browse"}},
        {"one report format becomes the active format and opens no window",
         With([](QUICK_BUTTON& b) {
             // A path without report names is a single format file. It is loaded after the custom
             // filter has run, whatever the order of the fields here.
             b.reportPath = "/r.rpt";
             b.customPath = "/c.cfi";
             b.actionCode = 1;
         }),
         nullptr,
         {"save 0", "reset report", "custom /c.cfi", "custom combo C", "run custom", "captions",
          "format /r.rpt", "report combo R", "browse", "new chart"}},
        {"three report files",
         With([](QUICK_BUTTON& b) {
             // With several names the path is only their folder, and the names carry the full
             // paths. No action code is set, so the recipe ends with the cascade.
             b.reportPath = "/rep/";
             b.reportNames = {"/rep/a.rpt", "/rep/b.rpt", "/rep/c.rpt"};
         }),
         nullptr,
         {"save 0", "reset report", "reports 3", "cascade"}},
    };
    for (const auto& c : cases) {
        RecordingRun run;
        // Runs before the recipe because it changes the answers that the callbacks give.
        if (c.setup) c.setup(run);
        std::array<QUICK_BUTTON, 9> buttons{};
        buttons[4] = c.button;
        // The recipe counts buttons from 1, so 5 runs buttons[4]. An unconfigured button opens the
        // editor with the index counted from 0, hence "edit 4" in the first row.
        RunQuickButtonRecipe(buttons, 5, run.host);
        EXPECT_EQ(run.calls, c.calls) << c.name;
    }
    RecordingRun run;
    std::array<QUICK_BUTTON, 9> buttons{};
    // Numbers outside 1 to 9 do nothing at all, not even the save question that opens each recipe.
    RunQuickButtonRecipe(buttons, 10, run.host);
    RunQuickButtonRecipe(buttons, 0, run.host);
    EXPECT_TRUE(run.calls.empty());
}

TEST(QuickButtons, TheDialogStoresWhatItsFormSays) {
    CEditQuick dlg;
    // The start index counts from 0 while the heading counts from 1.
    dlg.m_start = 4;
    dlg.Init();
    EXPECT_EQ(dlg.Heading(), "Configuration For Quick Button 5");
    dlg.m_form.loadSymbols = 1;
    dlg.m_form.listFileRadio = 1; // "List File:" with no path
    dlg.m_form.runReport = 1;     // empty report edit
    dlg.Store();
    // "List File:" without a path falls back to code 0, no list, so the button does not keep a
    // load that could only fail.
    EXPECT_EQ(dlg.m_buttons[4].listCode, 0);
    EXPECT_EQ(dlg.m_buttons[4].reportPath, "Default");
    EXPECT_FALSE(dlg.Enabled().filter);

    dlg.ChooseReports({"/rep/a.rpt", "/rep/b.rpt", "/rep/c.rpt"});
    // The edit shows the names without their folder, each in quotes and followed by a blank.
    EXPECT_EQ(dlg.m_form.reportText, "\"a.rpt\" \"b.rpt\" \"c.rpt\" ");
    dlg.m_form.listFileRadio = 0;
    // Moving to another button first stores the form into the one being left, which is why button
    // 4 is up to date without a Store() call.
    dlg.Select(0);
    EXPECT_EQ(dlg.m_buttons[4].reportPath, "/rep/");
    EXPECT_EQ(dlg.m_buttons[4].reportNames.size(), 3u);
    // Radio 0 with symbols to load gives code 2, the one that tags all when the recipe runs.
    EXPECT_EQ(dlg.m_buttons[4].listCode, 2);
    dlg.Select(4);
    // The text is built again from the stored folder and names, so switching away and back loses
    // nothing.
    EXPECT_EQ(dlg.m_form.reportText, "\"a.rpt\" \"b.rpt\" \"c.rpt\" ");
    EXPECT_EQ(dlg.m_form.listFileRadio, 0);
    dlg.ChooseReports({"/rep/one.rpt"});
    dlg.Store();
    // A single file goes into the path itself, and the name list of the earlier choice has to be
    // emptied or the button would still count as one with several files.
    EXPECT_EQ(dlg.m_buttons[4].reportPath, "/rep/one.rpt");
    EXPECT_TRUE(dlg.m_buttons[4].reportNames.empty());

    CEditQuick out;
    out.m_start = 12;
    out.Init();
    // A start index beyond the nine buttons falls back to the first one.
    EXPECT_EQ(out.m_current, 0);
}

class QuickButtonStore : public OptionsTest {};

TEST_F(QuickButtonStore, TheStoredFormRoundTrips) {
    LoadWith("");
    std::array<QUICK_BUTTON, 9> buttons{};
    // The values follow the member order of QUICK_BUTTON: list code and path, report, filter,
    // custom and quant paths, action code, title, report names. Reordering the members would mix
    // up paths without a compile error.
    buttons[2] = {1, "/l.lst", "/rep/", "/f.flt", "/c.cfi", "/q.rnk", 1, "Morning", {"/rep/a.rpt", "/rep/b.rpt"}};
    SaveQuickButtons(*m_config, buttons);
    // Sections and report keys count from 1: buttons[2] is "Quick Button 3", and its second name
    // is "Report 2".
    EXPECT_EQ(Get("Quick Button 3", "Report Count"), "2");
    EXPECT_EQ(Get("Quick Button 3", "Report 2"), "/rep/b.rpt");
    EXPECT_EQ(Get("Quick Button 3", "Custom Path"), "/c.cfi");
    std::array<QUICK_BUTTON, 9> back{};
    LoadQuickButtons(*m_config, back);
    EXPECT_EQ(back[2].title, "Morning");
    EXPECT_EQ(back[2].reportNames, buttons[2].reportNames);
    EXPECT_EQ(back[2].quantPath, "/q.rnk");
    EXPECT_FALSE(IsQuickButtonConfigured(back[0]));
    EXPECT_TRUE(IsQuickButtonConfigured(back[2]));
}

// ---- time frames ----

class TimeFrameEditTest : public OptionsTest {};

TEST_F(TimeFrameEditTest, IntervalsKeepTheirEditsAndOkRecomputesTheTable) {
    LoadWith("");
    CViewBars bars;
    m_config->LoadTimeFrames(&bars);
    CTimeFrameEdit dlg;
    dlg.Init(bars);
    // Positions are numbered from 1 and start with the longest view.
    EXPECT_EQ(dlg.Position(1), 1300);
    EXPECT_EQ(dlg.Position(4), 50);
    EXPECT_EQ(dlg.UnitsText(), "Units: Days");
    EXPECT_TRUE(dlg.ShowYearNote());
    // Takes the interval to show next and the positions as they are now. The positions are kept
    // under the interval being left, so each call saves one set and shows another.
    dlg.ChangeInterval(1, {1300, 260, 130, 50});
    EXPECT_EQ(dlg.UnitsText(), "Units: Weeks");
    EXPECT_FALSE(dlg.ShowYearNote());
    dlg.ChangeInterval(2, {600, 364, 260, 156});
    dlg.ChangeInterval(1, {240, 180, 120, 60}); // monthly as shown
    // The weekly edit made two calls earlier comes back, which shows that each interval keeps its
    // own set.
    EXPECT_EQ(dlg.Position(1), 600);
    dlg.ChangeInterval(0, {600, 364, 260, 156});
    // An error reading (-1) or a count beyond the range keeps the entry.
    dlg.Apply({400, 300, -1, 30001}, bars);
    // The positions map to the table in reverse: the fourth goes to entry 0 and the first to entry
    // 3. So 30001 leaves entry 0 at 50, -1 leaves entry 1 at 130, and 400 lands in entry 3.
    EXPECT_EQ(bars.GetViewBars(0, 0), 50);
    EXPECT_EQ(bars.GetViewBars(1, 0), 130);
    EXPECT_EQ(bars.GetViewBars(3, 0), 400);
    // OK also writes intervals that are not on show: the weekly 600 was kept when the dialog moved
    // on.
    EXPECT_EQ(bars.GetViewBars(3, 1), 600);

    dlg.Init(bars);
    dlg.Apply({400, 300, 200, 100}, bars);
    // The longest view sets the number of bars held for the interval.
    EXPECT_EQ(bars.GetMaxBars(0), 400);
    // The offset is the maximum less the entry's own bars: 400 - 100 = 300 for entry 0, down to
    // 400 - 400 = 0 for entry 3.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(bars.GetStartOffset(j, 0), 300 - 100 * j);
}

// ---- file lists and the snapshot page ----

TEST(FileLists, SendToRowsBecomePaths) {
    // A bare name gets the folder and ".lst", a name with an extension keeps it, and a full path
    // keeps its folder. ".." is no file name and gives an empty path.
    const struct {
        const char* row;
        const char* path;
    } cases[] = {{"MyList", "/docs/MyList.lst"},
                 {"/lists/a.lst", "/lists/a.lst"},
                 {"/lists/b", "/lists/b.lst"},
                 {"..", ""},
                 {"old.txt", "/docs/old.txt"}};
    for (const auto& c : cases) EXPECT_EQ(SendToPath(c.row, "/docs"), c.path) << c.row;
    EXPECT_EQ(FileListStartPage(33875), kComparisonPage);
    EXPECT_EQ(FileListStartPage(33876), kSendToPage);
    EXPECT_EQ(FileListStartPage(33733), kPatternPage);
    // A command that belongs to none of the pages gives -1.
    EXPECT_EQ(FileListStartPage(1), -1);
    std::vector<std::string> rows = {"/a.flt", "", ""};
    // New files fill the empty rows first, so three rows stay three.
    AddFileRows(rows, {"/x/b.flt", "/x/c.flt"});
    EXPECT_EQ(rows, (std::vector<std::string>{"/a.flt", "/x/b.flt", "/x/c.flt"}));
}

TEST_F(OptionsTest, FileListsStoreTheirNonEmptyRows) {
    LoadWith("");
    StoreFileList(*m_config, kComparisonPage, {"/l/a.lst", "", "/l/b.lst", ""});
    // Empty rows are skipped and the rest closed up: the third row is stored as number 2. The
    // count must match the numbered keys.
    EXPECT_EQ(Get("Comparison List Files", "Num Compare"), "2");
    EXPECT_EQ(Get("Comparison List Files", "Comparison 2"), "/l/b.lst");
    StoreFileList(*m_config, kSendToPage, {"Mine"});
    // A bare send-to name is turned into a full path on storing. The documents path already ends
    // in a slash, since the name is simply appended.
    EXPECT_EQ(Get("Send To Files", "File 1"), std::string(m_config->GetDocumentsPath()) + "Mine.lst");
}

TEST_F(OptionsTest, SnapshotAddressComboAndSession) {
    LoadWith("");
    const std::vector<SNAPSHOT_PROFILE> profiles = {{"Office", "10.1.1.5", 8080}, {"Home", "10.2.2.2", 80}};
    SNAPSHOT_PAGE page = LoadSnapshotPage(*m_config);
    EXPECT_EQ(page.subFolder, "images");
    // The choice counts "Default" as 0, so 1 is the first profile. The port is appended unless it
    // is 80, as the second profile shows.
    page.serverChoice = 1;
    EXPECT_EQ(SnapshotAddress(page, profiles), "10.1.1.5:8080");
    page.serverChoice = 2;
    EXPECT_EQ(SnapshotAddress(page, profiles), "10.2.2.2");
    // -1 means that the text was typed and not picked. The typed default, in any case, gives an
    // empty address.
    page.serverChoice = -1;
    page.serverText = "DEFAULT";
    EXPECT_EQ(SnapshotAddress(page, profiles), "");

    SNAPSHOT_COMBO combo = SnapshotCombo(profiles, "10.1.1.5:8080");
    EXPECT_EQ(combo.entries, (std::vector<std::string>{"Default", "Office", "Home"}));
    // The way back from a stored address: it matches the first profile with its port, which is
    // entry 1 behind "Default".
    EXPECT_EQ(combo.selection, 1);
    combo = SnapshotCombo({}, "");
    EXPECT_EQ(combo.entries, (std::vector<std::string>{"Default", "127.0.0.1"}));
    EXPECT_EQ(combo.selection, 0);
    // An address that fits no entry is shown as plain text, so a hand-typed server is not lost.
    EXPECT_EQ(SnapshotCombo({}, "up.example:81").text, "up.example:81");

    m_server.m_snapshotHost = "10.2.2.2";
    m_server.m_snapshotSession = "s1";
    // Choosing the address already in use must keep the session, or each OK on this page would
    // force a new logon.
    page.serverChoice = 2; // the address already in use
    page.localFolder = "/tmp/img";
    StoreSnapshotPage(page, profiles, *m_config, m_server);
    EXPECT_EQ(m_server.m_snapshotSession, "s1");
    EXPECT_EQ(Get("Snapshot", "Local Path"), "/tmp/img/");
    page.serverChoice = 0; // "Default"
    page.serverText = "Default";
    StoreSnapshotPage(page, profiles, *m_config, m_server);
    // The default differs from the host in use, so the session belonging to that host is dropped.
    EXPECT_EQ(m_server.m_snapshotSession, "");
    EXPECT_EQ(Get("Snapshot", "Server Address"), "");

    // With no snapshot address the data server's host is used, the scheme becomes http and the
    // number is padded to six digits: 42 gives 000042.
    EXPECT_EQ(SnapshotLinkText("", "https://data.example", 42), "http://data.example/000042/myscreen.html");
    EXPECT_TRUE(IsWebLink("https://x/"));
    EXPECT_FALSE(IsWebLink("file:///etc/passwd"));
    EXPECT_FALSE(IsWebLink("javascript:alert(1)"));
}

TEST_F(OptionsTest, SnapshotProfilesCarryNoCredentials) {
    const std::string path = RunDir() + "/palvenor.cfg";
    WriteFile(path, "[Office]\r\nuser=me\r\npassword=secret\r\nip_address=10.1.1.5\r\nport=8080\r\n[Bare]\r\n");
    const std::vector<SNAPSHOT_PROFILE> profiles = ReadSnapshotProfiles(path);
    // A section without any keys still counts as a profile and keeps its name.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0].address, "10.1.1.5");
    EXPECT_EQ(profiles[0].port, 8080);
    EXPECT_EQ(profiles[1].name, "Bare");
    // A missing file is no error and gives an empty list.
    EXPECT_TRUE(ReadSnapshotProfiles(RunDir() + "/missing.cfg").empty());
}

} // namespace

namespace {

TEST_F(OptionsTest, PnFPageStoresItsSettingsOnlyWhenShown) {
    LoadWith("");
    RecordingOptionsHost rec;
    OPTIONS_PAGES pages = Pages();
    EXPECT_EQ(pages.pnf.extraCols, 30);
    // Changed while the page still counts as not opened, so the first OK leaves the key absent.
    pages.pnf.extraCols = 12;
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(Get("Settings", "PF Extra Cols"), "<absent>");
    // The same pages are applied again, now as opened: the pending 12 is written along with the
    // new switch, and both changes share one refresh of kind 2.
    pages.pnf.shown = 1;
    pages.pnf.fitVert = 0;
    rec.calls.clear();
    ApplyOptions(pages, *m_config, m_server, rec.host);
    EXPECT_EQ(Get("Settings", "PF Extra Cols"), "12");
    EXPECT_EQ(Get("Settings", "PF Fit Vert"), "0");
    EXPECT_EQ(rec.Charts(), (std::vector<std::string>{"charts 2"}));
}

} // namespace
