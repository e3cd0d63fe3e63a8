/*
 * Checks the texts and choices behind the application's list, symbol, web link and filter
 * services. The first tests call free functions that get all their input as arguments. The later
 * ones drive theApp with a recording main frame in place of the real one, and compare the order of
 * the calls that reach it. Those tests share theApp and g_config, so a test that changes lists,
 * links or the current symbol puts them back at its end.
 */
#include "shell/AppServices.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The position counts from 0 and is shown from 1, so position 24 of 25 gives "25/25". A position
// outside 0 to count - 1, or one that isn't to be shown, falls back to the plain count.
TEST(AppServices, ListCountCaption) {
    const struct {
        int count, position;
        bool shown;
        const char* text;
    } cases[] = {
        {25, 0, true, "1/25"},     {25, 24, true, "25/25"}, {25, 25, true, "List 25"},
        {25, -1, true, "List 25"}, {25, 3, false, "List 25"}, {0, 0, true, "List 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListCountCaption(c.count, c.position, c.shown), c.text) << c.count << " " << c.position;
}

// The sources are tried in a fixed order: pending symbol, pending id, active list, default. Id 42
// wins although the list holds 10 entries.
TEST(AppServices, SymbolToOpen) {
    SYMBOL_TO_OPEN s = ChooseSymbolToOpen("IBM", 17, 0);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::Pending);
    EXPECT_EQ(s.symbol, "IBM");
    EXPECT_EQ(s.id, 17);
    s = ChooseSymbolToOpen("", 42, 10);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::PendingId);
    EXPECT_EQ(s.symbol, "");
    EXPECT_EQ(s.id, 42);
    // No pending symbol, no pending id and an empty active list.
    s = ChooseSymbolToOpen("", -1, 0);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::Default);
    EXPECT_EQ(s.symbol, "DJIA");
    EXPECT_EQ(s.id, -1);
    // An id of 0 doesn't count as pending, so the list with its 3 entries is used.
    EXPECT_EQ(ChooseSymbolToOpen("", 0, 3).source, SYMBOL_TO_OPEN::FromList);
}

// Symbols are compared with case. An id of 0 for the same symbol doesn't make it a new security.
TEST(AppServices, CurrentSecurityAgain) {
    EXPECT_TRUE(IsCurrentSecurity("IBM", 0, "IBM", 5, false, 0));
    EXPECT_TRUE(IsCurrentSecurity("IBM", 5, "IBM", 5, true, 5));
    EXPECT_FALSE(IsCurrentSecurity("ibm", 0, "IBM", 5, false, 0));
    // The same symbol with a larger id is a new security.
    EXPECT_FALSE(IsCurrentSecurity("IBM", 9, "IBM", 5, false, 0));
    // The id of -1 isn't larger than the current 5, but the 6 given with the flag is, so this is a
    // new security.
    EXPECT_FALSE(IsCurrentSecurity("IBM", -1, "IBM", 5, true, 6));
}

TEST(AppServices, WebLinks) {
    // An empty delimiter stands for "~", and each occurrence of the token is replaced.
    EXPECT_EQ(ExpandWebLink("https://q.example/~ticker~/x?s=~ticker~", "", "IBM", "", ""),
              "https://q.example/IBM/x?s=IBM");
    // The company token stays without a chart; the delimiter is the link's.
    EXPECT_EQ(ExpandWebLink("http://q.example/#company#/#ticker#", "#", "BRK/A", "", ""),
              "http://q.example/#company#/BRK%2FA");
    // Values are percent-encoded, so the "&" in the name becomes %26 and can't start another query
    // parameter.
    EXPECT_EQ(ExpandWebLink("https://q.example/?n=~company~&c=~cik~", "~", "T", "AT&T Inc.", "0000732717"),
              "https://q.example/?n=AT%26T%20Inc.&c=0000732717");
    // A value holding its own token is not expanded again.
    EXPECT_EQ(ExpandWebLink("https://q.example/~ticker~", "~", "~ticker~", "", ""),
              "https://q.example/~ticker~");
    // Only web addresses are opened.
    EXPECT_EQ(ExpandWebLink("file:///etc/passwd?~ticker~", "~", "IBM", "", ""), "");
    // An empty result means that there is nothing to open.
    EXPECT_EQ(ExpandWebLink("", "~", "IBM", "", ""), "");
}

TEST(AppServices, AboutLinesAndFiles) {
    // The backup host is passed here too, but with its flag off it has no effect on the data
    // server line.
    ABOUT_LINES a = AboutServerLines(true, true, "logon.example", false, "backup.example", "data.example");
    EXPECT_EQ(a.quoteServer, "Quote Server: DTN IQFeed");
    EXPECT_EQ(a.logonServer, "Logon Server: logon.example");
    EXPECT_EQ(a.dataServer, "Data Server: data.example");
    // The second flag picks the quote server text. The backup flag replaces the whole data server
    // line.
    a = AboutServerLines(true, false, "l", true, "backup.example", "d");
    EXPECT_EQ(a.quoteServer, "Quote Server: KESTRO Delayed");
    EXPECT_EQ(a.dataServer, "Using Backup Server - backup.example");

    // The extension is matched without regard to case and has to end the path: ".lst2" fails, and
    // so does a file named "lst" with no dot.
    EXPECT_TRUE(IsListFilePath("/home/u/Tech.LST"));
    EXPECT_TRUE(IsListFilePath("a.b/tech.lst"));
    EXPECT_FALSE(IsListFilePath("/home/u/chart.ich"));
    EXPECT_FALSE(IsListFilePath("/home/u/list.lst2"));
    EXPECT_FALSE(IsListFilePath("/home/u/lst"));
}

TEST(AppServices, FilterRunTexts) {
    EXPECT_EQ(FilterRunTitle("New Highs", ""), "New Highs");
    EXPECT_EQ(FilterRunTitle("New Highs", "Tech"), "Tech - New Highs");
    // A filter without a name of its own gives an empty title, even when the list has one.
    EXPECT_EQ(FilterRunTitle("(untitled)", "Tech"), "");
    EXPECT_EQ(FilterRunTitle("", "Tech"), "");
    EXPECT_EQ(FilterPassedText(1), "1 Stock passed the filter");
    EXPECT_EQ(FilterPassedText(0), "0 Stocks passed the filter");
    EXPECT_EQ(FilterPassedText(12), "12 Stocks passed the filter");
}

namespace {

// The main frame's side of the services, recorded.
struct FrameRecord {
    // Holds the latest text of each pane by its number, with " (sized)" added when the caller
    // asked for a resize.
    std::map<int, std::string> panes;
    // Holds the calls in the order they came. Pane texts aren't among them.
    std::vector<std::string> events;
    // Read at each call, so a test can change it after Install.
    bool showPosition = true;
    // The callbacks keep a pointer to this record, so it must outlive their use. The destructor
    // takes them out of theApp again.
    void Install() {
        APP_FRAME_SERVICES& f = theApp.m_frame;
        // Starts from an empty set, so callbacks that aren't recorded here stay unset.
        f = APP_FRAME_SERVICES();
        f.listPositionShown = [this] { return showPosition; };
        f.setStatusPaneText = [this](int pane, const std::string& text, bool resize) {
            panes[pane] = text + (resize ? " (sized)" : "");
        };
        f.refreshListViewer = [this](bool reset) { events.push_back(reset ? "viewer reset" : "viewer"); };
        f.setListViewerTitle = [this](const std::string& t) { events.push_back("title " + t); };
        f.setListComboFile = [this](const std::string& n) { events.push_back("combo " + n); };
        f.closeAllChildren = [this] {
            // Takes the setting at the moment of the call, which shows a value that is in force
            // only while the children close.
            events.push_back("close all, activation " + std::to_string(g_config.m_chartActivation));
        };
        f.openUrl = [this](const std::string& url) { events.push_back("open " + url); };
        f.onCurrentSymbolChanged = [this](const std::string& s, int id) {
            events.push_back("current " + s + " " + std::to_string(id));
        };
    }
    ~FrameRecord() { theApp.m_frame = APP_FRAME_SERVICES(); }
};

} // namespace

TEST(AppServicesApp, ListCaptionsAndHistory) {
    FrameRecord frame;
    theApp.m_activeList = CISList();
    theApp.m_activeList.m_title = "Tech Leaders";
    theApp.m_activeList.m_count = 25;
    theApp.m_activeList.m_position = 0;
    theApp.m_workList.m_count = 3;

    // Without a main frame nothing happens at all.
    theApp.UpdateListCaptions(1, 0, 1);
    EXPECT_EQ(theApp.m_listHistory.Count(), 0);

    frame.Install();
    // With all arguments 0 only the captions are renewed: the viewer isn't refreshed, the combo
    // isn't set and the history stays empty.
    theApp.UpdateListCaptions(0, 0, 0);
    EXPECT_EQ(frame.panes[136], "1/25");
    EXPECT_EQ(frame.panes[139], "Wk List 3 (sized)");
    EXPECT_EQ(frame.events, std::vector<std::string>{"title Tech Leaders"});

    frame.events.clear();
    frame.showPosition = false;
    theApp.UpdateListCaptions(1, 0, 1);
    EXPECT_EQ(frame.panes[136], "List 25");
    EXPECT_EQ(frame.events, (std::vector<std::string>{"viewer", "combo Tech Leaders"}));
    EXPECT_EQ(theApp.m_listHistory.Count(), 1);
    // The same list is pushed again, so the history doesn't drop duplicates.
    theApp.UpdateListCaptions(1, 0, 1);
    EXPECT_EQ(theApp.m_listHistory.Count(), 2);

    // Browsing moves the newest entry's position with the active list.
    theApp.m_activeList.m_position = 7;
    theApp.SaveListHistoryPosition();
    // Entries are numbered from the oldest, so of the two, entry 1 is the newest.
    EXPECT_EQ(theApp.m_listHistory.Entry(1)->m_position, 7);

    frame.events.clear();
    // With the second argument set the viewer is reset, and the history goes from two entries to
    // none.
    theApp.UpdateListCaptions(1, 1, 0);
    EXPECT_EQ(theApp.m_listHistory.Count(), 0);
    EXPECT_EQ(frame.events, (std::vector<std::string>{"viewer reset", "combo Tech Leaders"}));
    theApp.m_activeList = CISList();
    theApp.m_workList.m_count = 0;
}

TEST(AppServicesApp, CloseAllKeepsTheCurrentSecurity) {
    FrameRecord frame;
    frame.Install();
    g_config.m_chartActivation = 1;
    theApp.OnCloseAll();
    EXPECT_EQ(frame.events, std::vector<std::string>{"close all, activation 0"});
    // The setting is 0 only while the children close, and is back at 1 afterwards.
    EXPECT_EQ(g_config.m_chartActivation, 1);
}

TEST(AppServicesApp, NewCurrentSecurityOpensWebLinks) {
    FrameRecord frame;
    frame.Install();
    theApp.m_currentSymbol = SYMBOL_REF();
    g_config.m_enableWebLink = 1;
    // Links and delimiters are paired by index. The first delimiter is empty, and the fourth link
    // has none at all.
    g_config.m_webLinks = {"https://q.example/~ticker~", "", "https://n.example/#company#", "mailto:~ticker~"};
    g_config.m_webLinkDelimiters = {"", "~", "#"};

    CKESTROApp::CURRENT_CHART chart;
    chart.hasRecord = true;
    chart.recordId = 77;
    chart.securityName = "Big Blue";
    // The id passed is 0, so the chart's record id of 77 becomes the current one.
    theApp.SetCurrentSymbol("IBM", 0, &chart);
    EXPECT_EQ(theApp.m_currentSymbol.symbol, "IBM");
    EXPECT_EQ(theApp.m_currentSymbol.id, 77);
    EXPECT_EQ(frame.events, (std::vector<std::string>{"current IBM 77", "open https://q.example/IBM",
                                                      "open https://n.example/Big%20Blue"}));
    // The "mailto:" link is not opened, and the status bar says why.
    EXPECT_EQ(frame.panes[0], "A web link that is not an http or https address was not opened");
    // The same security again opens nothing.
    frame.events.clear();
    theApp.SetCurrentSymbol("IBM", 77, nullptr);
    EXPECT_TRUE(frame.events.empty());
    // A larger id is a new security.
    theApp.SetCurrentSymbol("IBM", 80, nullptr);
    EXPECT_EQ(theApp.m_currentSymbol.id, 80);
    EXPECT_EQ(frame.events.front(), "current IBM 80");
    // An empty symbol is ignored, so IBM stays current.
    theApp.SetCurrentSymbol("", 5, nullptr);
    EXPECT_EQ(theApp.m_currentSymbol.symbol, "IBM");

    g_config.m_enableWebLink = 0;
    g_config.m_webLinks.clear();
    g_config.m_webLinkDelimiters.clear();
    theApp.m_currentSymbol = SYMBOL_REF();
}

TEST(AppServicesApp, PopupQuotePlace) {
    int x = -1, y = -1;
    theApp.SetPopupQuote(5, 100, 200, 1);
    EXPECT_TRUE(theApp.GetPopupQuotePos(5, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    // Kinds of 10 and more are not remembered.
    theApp.SetPopupQuote(6, 1, 2, 10);
    EXPECT_FALSE(theApp.GetPopupQuotePos(6, &x, &y));
    // A failed lookup leaves the output untouched: x still holds the 100 of the first one.
    EXPECT_EQ(x, 100);
}
