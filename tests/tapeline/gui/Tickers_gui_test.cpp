// The Market Watch's tickers in the running main frame, fed by the quote hub
// and tools/feedsim, driven through real input: a typed symbol adds a
// stock-ticker row, its trades slide in, the tape shows trades, bid/ask
// items and an alarm, a new format from the tape's properties re-flows it,
// the context menus open with their items, and a restart brings back the
// rows and the options. Pictures of the windows go to PV_UI_IMAGES.
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/WxTestEnv.h"
#include "WatchWindows.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "libs/tapeline/StockTickerWnd.h"
#include "libs/tapeline/TickerPropWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>

#include <wx/filedlg.h>
#include <wx/uiaction.h>
#include <wx/timer.h>

#include "tests/platform_base/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <unistd.h>
#include <sstream>

namespace {

using uitest::Frame;
using uitest::SavePicture;
using uitest::WindowShot;

// Presses OK on the modal sheet of type T once it shows, after `change`.
template <class T>
void OkOnSheet(std::function<void(T&)> change) {
    wxTheApp->CallAfter([change] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* sheet = dynamic_cast<T*>(top); sheet && sheet->IsModal()) {
                change(*sheet);
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                press.SetEventObject(sheet->FindWindow(wxID_OK));
                sheet->FindWindow(wxID_OK)->ProcessWindowEvent(press);
            }
    });
}

// A main frame on a scratch profile whose hub is fed by tools/feedsim at
// `rate` updates a second.
struct FedFrame {
    explicit FedFrame(const char* rate, std::vector<std::string> more = {})
        : sim(Args(rate, std::move(more))) {
        loop.MakeCurrent();
        g_config.m_qsDtn = 1;
    }
    ~FedFrame() {
        f.Close();
        g_config.m_qsDtn = 0;
    }
    bool Open() { return sim.Start() && f.Open(sim); }
    static std::vector<std::string> Args(const char* rate, std::vector<std::string> more) {
        more.insert(more.begin(), {"--rate", rate});
        return more;
    }
    pv::test::FeedSimProcess sim;
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    Frame f;
};

// Answers the display's file chooser once it shows: the location entry
// (Ctrl+L) takes `name`, a file of the folder it opened in, and Return opens
// it. (The toolkit's chooser is no top-level window of its own: the display
// shows it.)
void OpenInFileChooser(const std::string& name) {
    auto* timer = new wxTimer;
    auto tries = std::make_shared<int>(0);
    timer->Bind(wxEVT_TIMER, [timer, tries, name](wxTimerEvent&) {
        wxRect box;
        if (uitest::ModalWindowShows())
            for (const uitest::ShownWindow& w : uitest::WindowsOf(static_cast<long>(getpid())))
                if (w.title == wxFileSelectorPromptStr) box = w.box;
        if (box.IsEmpty() && ++*tries < 500) return;
        timer->Stop();
        const std::string typed = name; // the timer (and this handler) goes while the keys are pumped
        wxTheApp->CallAfter([timer] { delete timer; });
        ASSERT_FALSE(box.IsEmpty()) << "no file chooser came up";
        uitest::Pump(10);
        wxUIActionSimulator().MouseMove(box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
        uitest::Pump(2);
        uitest::PressKey('L', wxMOD_CONTROL);
        uitest::TypeText(typed);
        uitest::PressKey(WXK_RETURN);
    });
    timer->Start(20);
}

// The rows' symbols in order.
std::vector<std::string> RowSymbols(const CStockTicker* ticker) {
    std::vector<std::string> out;
    for (int i = 0; i < ticker->GetRowCount(); ++i)
        out.push_back(ticker->GetRow(i) ? ticker->GetRow(i)->m_strSymbol : "");
    return out;
}

// Every row has taken at least `trades` more trades than `before` counted.
bool RowsTrade(const CStockTicker* ticker, const std::vector<std::size_t>& before, std::size_t trades) {
    for (int i = 0; i < ticker->GetRowCount(); ++i) {
        const CStockTickLine* row = ticker->GetRow(i);
        const std::size_t had =
            static_cast<std::size_t>(i) < before.size() ? before[static_cast<std::size_t>(i)] : 0;
        if (!row || !row->m_pQuote || row->m_items.size() < had + trades) return false;
    }
    return true;
}

// The symbols the feed watches for the program.
std::set<std::string> Watches(pv::test::FeedSimProcess& sim) {
    std::set<std::string> out;
    std::istringstream words(sim.Control("watches"));
    for (std::string w; words >> w;)
        out.insert(w);
    return out;
}

std::vector<std::size_t> TradeCounts(const CStockTicker* ticker) {
    std::vector<std::size_t> out;
    for (int i = 0; i < ticker->GetRowCount(); ++i)
        out.push_back(ticker->GetRow(i) ? ticker->GetRow(i)->m_items.size() : 0);
    return out;
}

} // namespace

// Rows loaded from the context menu replace the rows there were: the old
// subscriptions end before the new ones are made, so every new row takes
// its quotes, also one whose symbol another window watched (the status bar
// and the stock profile watch the current symbol) and keeps them after that
// window let go.
TEST(TickersLoadGui, RowsFromAFileAndFromTheBrowseListTakeTheirQuotes) {
    pvtest::TempDir dir;
    const std::string log = dir.Path() + "/feed.log";
    FedFrame fed("80", {"--log", log});
    // The list folder the file chooser opens in: the scratch profile's.
    g_config.SetDocumentsPath(fed.profile.Folder(), 1);
    uitest::KeysFollowPointer();
    ASSERT_TRUE(fed.Open()) << fed.sim.Error();
    Frame& f = fed.f;
    CITabWnd* tabs = f.watch->GetTabWnd();
    CStockTicker* ticker = f.watch->GetStockTicker();
    ASSERT_TRUE(uitest::ClickStripTab(tabs->GetTabControl(), CMarketWatch::kTabStockTickers, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->IsShownOnScreen(); }));
    const auto rowPoint = [&](int row) {
        return wxPoint(6, row * ticker->m_nRowHeight + ticker->HeadingHeight() + 3);
    };

    // A typed DELL row, clicked: DELL becomes the current symbol, which the
    // status bar and the stock profile watch too.
    uitest::Click(ticker, rowPoint(0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetEditor() != nullptr; }));
    uitest::TypeText("dell");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetRowCount() == 1; }));
    uitest::Click(ticker, rowPoint(0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return f.frame->GetIStatusBar()->m_currentSymbol == "DELL"; }));

    // Load > File...: the chooser opens in the list folder.
    const std::string folder = ticker->m_strListFolder;
    ASSERT_EQ(folder.rfind(fed.profile.Folder(), 0), 0u) << folder;
    const std::string file = (std::filesystem::path(folder) / "chips.lst").string();
    std::ofstream(file) << "AMAT\nQCOM\nDELL\n";
    const auto chooseLoadItem = [&](int downs) {
        ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(ticker, rowPoint(0), wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu&) {
                                            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                            uitest::Pump(2);
                                            uitest::PressKey(WXK_DOWN);  // Load
                                            uitest::PressKey(WXK_RIGHT); // File...
                                            uitest::PressKeys(WXK_DOWN, downs);
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
    };
    OpenInFileChooser("chips.lst");
    chooseLoadItem(0);
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            return RowSymbols(ticker) == std::vector<std::string>{"AMAT", "QCOM", "DELL"};
        },
        15000))
        << ticker->GetRowCount() << " rows";
    // Every row's quotes arrive and its trades slide in.
    EXPECT_TRUE(uitest::PumpUntil([&] { return RowsTrade(ticker, {}, 2); }, 30000));
    std::set<std::string> watched = Watches(fed.sim);
    for (const char* symbol : {"AMAT", "QCOM", "DELL"})
        EXPECT_TRUE(watched.count(symbol)) << symbol;

    // The status bar and the profile let go of DELL (QCOM is current now):
    // the DELL row still takes its quotes from its own subscription.
    uitest::Click(ticker, rowPoint(1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return f.frame->GetIStatusBar()->m_currentSymbol == "QCOM"; }));
    std::vector<std::size_t> counts = TradeCounts(ticker);
    EXPECT_TRUE(uitest::PumpUntil([&] { return RowsTrade(ticker, counts, 2); }, 30000));
    EXPECT_TRUE(Watches(fed.sim).count("DELL"));

    // Load > Browse List: the browse list's symbols, one of them a row
    // already.
    theApp.m_localList.m_symbols = {"INTC", "AMAT", "GE"};
    chooseLoadItem(1);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return RowSymbols(ticker) == std::vector<std::string>{"INTC", "AMAT", "GE"};
    }));
    EXPECT_TRUE(uitest::PumpUntil([&] { return RowsTrade(ticker, {}, 2); }, 30000));
    // DELL left with its row; QCOM stays the current symbol.
    watched = Watches(fed.sim);
    for (const char* symbol : {"INTC", "AMAT", "GE", "QCOM"})
        EXPECT_TRUE(watched.count(symbol)) << symbol;
    EXPECT_FALSE(watched.count("DELL"));
    theApp.m_localList.m_symbols.clear();

    // What the program asked of the feed: no row's symbol was unwatched
    // after its row watched it.
    std::ifstream feed(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(feed, line);)
        lines.push_back(line);
    for (const std::string symbol : {"INTC", "AMAT", "GE"}) {
        int lastWatch = -1, lastUnwatch = -1;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            if (lines[static_cast<std::size_t>(i)].ends_with("> w" + symbol)) lastWatch = i;
            if (lines[static_cast<std::size_t>(i)].ends_with("> r" + symbol)) lastUnwatch = i;
        }
        EXPECT_GE(lastWatch, 0) << symbol;
        EXPECT_LT(lastUnwatch, lastWatch) << symbol;
    }
}

// One scenario of 20 to 35 s under the sanitizers on a loaded 8-core machine:
// the restart must find the tickers the earlier steps set up and fed; in
// parts, each would start the feed and build the main frame again.
TEST(TickersGui, TheMarketWatchShowsBothTickersLiveAndARestartKeepsThem) {
    FedFrame fed("60");
    uitest::KeysFollowPointer();
    ASSERT_TRUE(fed.Open()) << fed.sim.Error();
    Frame& f = fed.f;
    CITabWnd* tabs = f.watch->GetTabWnd();
    ASSERT_EQ(tabs->GetTabControl()->GetTabCount(), 6);
    EXPECT_EQ(tabs->GetTabControl()->GetLabel(CMarketWatch::kTabSelectTicker), "Select Ticker");
    EXPECT_EQ(tabs->GetTabControl()->GetLabel(CMarketWatch::kTabStockTickers), "Stock Tickers");
    CTickerWnd* tape = f.watch->GetTape();
    CStockTicker* ticker = f.watch->GetStockTicker();
    EXPECT_EQ(tape->GetId(), 3102);
    EXPECT_EQ(ticker->GetId(), 3106);
    EXPECT_EQ(tabs->GetTabControl()->GetCurrent(), CMarketWatch::kTabLeaderBoard);

    // The "Stock Tickers" tab, clicked.
    ASSERT_TRUE(uitest::ClickStripTab(tabs->GetTabControl(), CMarketWatch::kTabStockTickers, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->IsShownOnScreen(); }));
    // A click in the first (empty) row opens the editor; typed symbols add rows.
    for (const char* typed : {"ibm", "msft"}) {
        const int row = ticker->GetRowCount();
        uitest::Click(ticker, wxPoint(6, row * ticker->m_nRowHeight + ticker->HeadingHeight() + 3));
        ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetEditor() != nullptr; })) << typed;
        uitest::TypeText(typed);
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetRowCount() == row + 1; })) << typed;
    }
    EXPECT_EQ(ticker->GetRow(0)->m_strSymbol, "IBM");
    EXPECT_EQ(ticker->GetRow(1)->m_strSymbol, "MSFT");
    // Escape in the editor adds nothing.
    uitest::Click(ticker, wxPoint(6, 2 * ticker->m_nRowHeight + ticker->HeadingHeight() + 3));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetEditor() != nullptr; }));
    uitest::TypeText("ge");
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetEditor() == nullptr; }));
    EXPECT_EQ(ticker->GetRowCount(), 2);

    // The rows' quotes arrive and trades slide in.
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->GetRow(0)->m_pQuote && !ticker->GetRow(0)->m_items.empty(); },
                                  20000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->StripMoves() > 3; }, 10000));
    // Down moves the focus (and the application's symbol).
    uitest::Click(ticker, wxPoint(6, ticker->HeadingHeight() + 3));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->m_nFocusRow == 0; }));
    uitest::PressKey(WXK_DOWN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->m_nFocusRow == 1; }));
    SavePicture(ticker->Picture(), "stock-ticker-quote-left");

    // The rows' symbols feed the tape; bid/ask changes and an alarm too.
    pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(ticker->GetMessageHwnd()), 1);
    tape->m_bShowBidAskChange = 1;
    theApp.m_quoteFactory->m_bidAskTicker = 1;
    ASSERT_TRUE(uitest::ClickStripTab(tabs->GetTabControl(), CMarketWatch::kTabSelectTicker, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return tape->IsShownOnScreen(); }));
    tape->AddAlarm("IBM", "User Limit", 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tape->GetPage()->m_nItemCount > 12; }, 20000));
    bool bidAsk = false;
    for (int i = 0; i < tape->GetPage()->GetLineCount(); ++i)
        for (const CTickerItem* item : tape->GetPage()->GetLine(i)->m_items) bidAsk = bidAsk || item->m_nKind == 1;
    EXPECT_TRUE(bidAsk);
    SavePicture(tape->Picture(), "ticker-tape");

    // The tape's context menu, opened with the right button.
    wxMenu* shown = nullptr;
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(tape, wxPoint(30, 10), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        shown = &menu;
                                        items = uitest::MenuItems(menu, tape);
                                        return true;
                                    }));
    std::vector<std::string> paths;
    for (const auto& item : items) paths.push_back(item.path);
    // The data sources are the Quote Monitors bar's tabs (with no saved
    // monitors: "Monitor 1" and "Position 1").
    EXPECT_EQ(paths, (std::vector<std::string>{"Data Source > Monitor 1", "Data Source > Position 1", "Clear",
                                               "Symbol Font...", "Font...", "Properties"}));
    for (const auto& item : items)
        if (item.id != CTickerWnd::kFirstSourceId - 1) {
            EXPECT_TRUE(item.enabled) << item.path;
        }

    // From the keyboard (the menu key) the menu opens 5 pixels right of and
    // below the tape's top-left corner.
    const wxRect keyboardBox = uitest::KeyboardMenuBox(tape, wxPoint(40, 12));
    ASSERT_FALSE(keyboardBox.IsEmpty());
    const wxPoint corner = tape->ClientToScreen(wxPoint(5, 5));
    EXPECT_NEAR(keyboardBox.x, corner.x, 2);
    EXPECT_NEAR(keyboardBox.y, corner.y, 2);

    // A new format from the properties re-flows the tape and is kept.
    OkOnSheet<CTickerProp>([](CTickerProp& sheet) { sheet.m_format.m_format->SetSelection(5); });
    tape->OnCommand(CTickerWnd::kIdProperties);
    EXPECT_EQ(tape->m_nFormat, 5);
    const CTickerLine* bottom = tape->GetPage()->GetLine(0);
    ASSERT_NE(bottom, nullptr);
    for (const CTickerItem* item : bottom->m_items)
        if (item->m_nKind == 0) {
            EXPECT_EQ(item->m_strText.find(' '), std::string::npos) << item->m_strText;
        }
    EXPECT_EQ(g_config.GetProfileInt("Select Ticker", "Format Code", 0), 5);
    EXPECT_EQ(g_config.GetProfileInt("Select Ticker", "Show Bid/Ask Chg", 0), 1);

    // The stock ticker's menu names the row under the pointer.
    ASSERT_TRUE(uitest::ClickStripTab(tabs->GetTabControl(), CMarketWatch::kTabStockTickers, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ticker->IsShownOnScreen(); }));
    std::vector<uitest::MenuItemState> rowItems;
    ASSERT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(ticker, wxPoint(6, ticker->HeadingHeight() + 3), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            rowItems = uitest::MenuItems(menu, ticker);
            return true;
        }));
    std::vector<std::string> rowPaths;
    for (const auto& item : rowItems) rowPaths.push_back(item.path);
    EXPECT_EQ(rowPaths, (std::vector<std::string>{"Load > File...", "Load > Browse List", "Clear All", "Remove 'IBM'",
                                                  "Font...", "Properties"}));

    // The stock ticker's options from its sheet: the quote on the right.
    OkOnSheet<CSTickProp>([](CSTickProp& sheet) { sheet.m_format.m_right->SetValue(true); });
    ticker->OnCommand(CStockTicker::kIdProperties);
    EXPECT_EQ(ticker->m_bQuoteOnRight, 1);
    EXPECT_EQ(g_config.GetProfileInt("Stock Ticker", "Quote On Right", 0), 1);
}

// With a row of the stock ticker or the tape focused, a plain letter starts
// the symbol entry with that letter, and Alt with a letter is the menu bar's
// key: Alt+F opens the File menu (Escape closes it) and types no symbol.
TEST(TickersGui, AltWithALetterOpensTheMenuAndAPlainLetterStartsTheSymbolEntry) {
    FedFrame fed("20");
    uitest::KeysFollowPointer();
    ASSERT_TRUE(fed.Open()) << fed.sim.Error();
    Frame& f = fed.f;
    auto askedFor = std::make_shared<std::vector<int>>();
    std::vector<int>& asked = *askedFor;
    f.frame->m_runSymbolDialog = [askedFor](int ch, SYMBOL_ENTRY&) {
        askedFor->push_back(ch);
        return false;
    };
    CITabWnd* tabs = f.watch->GetTabWnd();
    CStockTicker* ticker = f.watch->GetStockTicker();
    for (const char* s : {"IBM", "MSFT"})
        ticker->AddTicker(s);
    ticker->ApplyOptions();
    wxMenuBar* bar = f.frame->GetMenuBar();
    const int fileAt = bar->FindMenu("File");
    ASSERT_NE(fileAt, wxNOT_FOUND);
    wxMenu* file = bar->GetMenu(static_cast<size_t>(fileAt));
    // Whether the File menu shows, as the frame hears of it opening and closing.
    // (Its own state: the frame outlives this test's locals when it stops early.)
    auto fileShows = std::make_shared<bool>(false);
    auto watchFile = [file, fileShows](wxMenuEvent& e) {
        if (e.GetMenu() == file) *fileShows = e.GetEventType() == wxEVT_MENU_OPEN;
        e.Skip();
    };
    f.frame->Bind(wxEVT_MENU_OPEN, watchFile);
    f.frame->Bind(wxEVT_MENU_CLOSE, watchFile);

    struct Case {
        const char* name;
        int tab;
        wxWindow* window;
        // Points in two rows that take the focus (a second click in the same
        // row would be a double click, which opens the row's editor).
        wxPoint rows[2];
    };
    const Case cases[] = {
        {"stock ticker",
         CMarketWatch::kTabStockTickers,
         ticker,
         {wxPoint(6, ticker->HeadingHeight() + 3),
          wxPoint(6, ticker->m_nRowHeight + ticker->HeadingHeight() + 3)}},
        {"ticker tape",
         CMarketWatch::kTabSelectTicker,
         f.watch->GetTape(),
         {wxPoint(30, 10), wxPoint(90, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(uitest::ClickStripTab(tabs->GetTabControl(), c.tab, nullptr));
        ASSERT_TRUE(uitest::PumpUntil([&] { return c.window->IsShownOnScreen(); }));
        auto focusRow = [&](int row) {
            uitest::Click(c.window, c.rows[row]);
            return uitest::PumpUntil([&] { return c.window->HasFocus(); }, 5000);
        };

        // A plain letter: the symbol entry with it.
        asked.clear();
        ASSERT_TRUE(focusRow(0));
        uitest::PressKey('G');
        ASSERT_TRUE(uitest::PumpUntil([&] { return !asked.empty(); }, 5000));
        EXPECT_EQ(asked, std::vector<int>{'g'});

        // Alt+F: the File menu, and no symbol entry.
        asked.clear();
        ASSERT_TRUE(focusRow(1));
        uitest::PressKey('F', wxMOD_ALT);
        EXPECT_TRUE(uitest::PumpUntil([&] { return *fileShows; }, 5000));
        uitest::Pump(5);
        EXPECT_TRUE(asked.empty()) << "Alt+F typed " << (asked.empty() ? 0 : asked.front());
        uitest::PressKey(WXK_ESCAPE);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !*fileShows; }, 5000));
        EXPECT_TRUE(asked.empty());
    }
}

// A suite of its own: a restart takes two frames and two hub starts.
TEST(TickersRestartGui, ARestartBringsBackTheRowsAndTheOptions) {
    FedFrame fed("60");
    // Older settings keep the size-change switch under the other key: it is
    // read when the key the properties write is missing.
    g_config.WriteProfileInt("Select Ticker", "Show Bid Size/Ask Size Chg", 1);
    ASSERT_TRUE(fed.Open()) << fed.sim.Error();
    Frame& f = fed.f;
    auto& sim = fed.sim;
    auto& profile = fed.profile;
    EXPECT_EQ(f.watch->GetTape()->m_bShowSizeChange, 1);
    CStockTicker* ticker = f.watch->GetStockTicker();
    for (const char* s : {"IBM", "MSFT"}) ticker->AddTicker(s);
    ticker->ApplyOptions();
    // The options from both sheets, through their commands.
    OkOnSheet<CTickerProp>([](CTickerProp& sheet) {
        sheet.m_format.m_format->SetSelection(5);
        sheet.m_format.m_bidAsk->SetValue(true);
        sheet.m_format.m_sizes->SetValue(false);
    });
    f.watch->GetTape()->OnCommand(CTickerWnd::kIdProperties);
    OkOnSheet<CSTickProp>([](CSTickProp& sheet) { sheet.m_format.m_right->SetValue(true); });
    ticker->OnCommand(CStockTicker::kIdProperties);
    ASSERT_EQ(f.watch->GetTape()->m_nFormat, 5);
    ASSERT_EQ(ticker->m_bQuoteOnRight, 1);

    // A restart: the rows and the options come back.
    f.Close();
    EXPECT_EQ(g_config.GetTickerCount(), 2);
    profile.Reload();
    Frame again;
    ASSERT_TRUE(again.Open(sim));
    CStockTicker* restored = again.watch->GetStockTicker();
    ASSERT_EQ(restored->GetRowCount(), 2);
    EXPECT_EQ(restored->GetRow(0)->m_strSymbol, "IBM");
    EXPECT_EQ(restored->GetRow(1)->m_strSymbol, "MSFT");
    EXPECT_EQ(restored->m_bQuoteOnRight, 1);
    EXPECT_EQ(again.watch->GetTape()->m_nFormat, 5);
    EXPECT_EQ(again.watch->GetTape()->m_bShowBidAskChange, 1);
    // The switch written by the properties is the one read at the restart.
    EXPECT_EQ(again.watch->GetTape()->m_bShowSizeChange, 0);
    again.Close();
}

TEST(TickersPicturesGui, PicturesOfTheStockTickerLayoutsAndThePropertyPages) {
    FedFrame fed("80");
    ASSERT_TRUE(fed.Open()) << fed.sim.Error();
    Frame& f = fed.f;
    CStockTicker* ticker = f.watch->GetStockTicker();
    f.watch->GetTabWnd()->ActivateTab(CMarketWatch::kTabStockTickers);
    for (const char* s : {"IBM", "MSFT", "INTC", "AAPL", "GE"}) ticker->AddTicker(s);
    ticker->ApplyOptions();
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            for (int i = 0; i < 3; ++i)
                if (ticker->GetRow(i)->m_items.empty()) return false;
            return true;
        },
        30000));
    struct Layout {
        const char* name;
        int right, lines, headings;
    } layouts[] = {{"stock-ticker-quote-right", 1, 1, 0},
                   {"stock-ticker-two-lines", 0, 2, 0},
                   {"stock-ticker-headings", 0, 1, 1}};
    for (const Layout& l : layouts) {
        ticker->m_bQuoteOnRight = l.right;
        ticker->m_nLinesPerQuote = l.lines;
        ticker->m_bFieldHeadings = l.headings;
        ticker->m_arrFields = l.headings ? std::vector<int>{0, 4, 5, 7, 12} : std::vector<int>{0, 4, 5, 15};
        ticker->ApplyOptions();
        uitest::Pump(10);
        SavePicture(ticker->Picture(), l.name);
    }
    // The sheets' pages.
    auto pages = [](wxPropertySheetDialog& sheet, const std::vector<const char*>& names) {
        sheet.Show();
        for (std::size_t i = 0; i < names.size(); ++i) {
            sheet.GetBookCtrl()->SetSelection(i);
            uitest::Pump(10);
            SavePicture(WindowShot(&sheet), names[i]);
        }
        sheet.Hide();
    };
    {
        CTickerProp sheet("Select Ticker Properties", f.frame);
        sheet.m_format.m_nFormat = 1;
        sheet.m_format.m_bShowTrades = 1;
        sheet.m_format.m_fMinTradeSize = 100;
        sheet.m_format.Fill();
        sheet.m_color.Fill();
        sheet.LayoutDialog();
        EXPECT_FALSE(sheet.m_color.m_page->FindWindow(7028)->IsShown());  // no grid colour for the tape
        pages(sheet, {"ticker-properties-format", "ticker-properties-colors"});
    }
    {
        CSTickProp sheet("Stock Ticker Properties", f.frame);
        sheet.m_format.m_selected = {4, 5, 15};
        sheet.m_color.m_colors.m_bShowGrid = 1;
        sheet.m_format.Fill();
        sheet.m_color.Fill();
        sheet.m_quote.Fill();
        sheet.LayoutDialog();
        EXPECT_TRUE(sheet.m_color.m_page->FindWindow(7028)->IsShown());
        EXPECT_EQ(sheet.m_format.m_chosen->GetCount(), 3u);
        EXPECT_EQ(sheet.m_format.m_chosen->GetString(2), "Bid X Ask");
        EXPECT_EQ(sheet.m_format.m_available->GetCount(), 12u);
        pages(sheet, {"stock-ticker-properties-format", "stock-ticker-properties-colors",
                      "stock-ticker-properties-quote-colors"});
    }
}
