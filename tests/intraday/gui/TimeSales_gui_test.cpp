// The time and sales pane on the live feed: the program's quote hub fed by
// tools/feedsim. Trades arrive newest on top, coloured against the bid and
// ask; a click on a summary minute stops them and "Show Current" from the
// grid's own pop-up resumes them; Ctrl+C copies the selected cells.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/TosSplit.h"
#include "intraday/TimeSalesWnd.h"
#include "platform/base/FileIO.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>

namespace {

// A summary reply of three minutes with their pages.
std::unique_ptr<CResultSet> SummaryReply(const std::string&) {
    auto rs = std::make_unique<CResultSet>(3, 13);
    for (const char* n : {"Minute", "Highest", "Lowest", "VWAP", "Total Volume", "Trade Count", "Largest Chg",
                          "Total Value", "Block Count", "Block Volume", "Largest Block", "Largest Block Chg", "Page No"})
        rs->AddName(n);
    const char* rows[][13] = {
        {"09:30", "24.45", "24.30", "24.38", "18200", "61", "0.15", "443716", "1", "10000", "10000", "0.05", "1"},
        {"09:31", "24.50", "24.36", "24.44", "9100", "30", "0.14", "222404", "0", "0", "0", "0", "2"},
        {"09:32", "24.48", "24.40", "24.43", "12500", "42", "0.08", "305375", "1", "10000", "10000", "-0.02", "3"}};
    for (const auto& row : rows) {
        rs->BeginRow();
        for (const char* cell : row) rs->AddCell(cell);
    }
    return rs;
}

class TimeSalesGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.Error();
        loop.MakeCurrent();
        g_config.m_qsDtn = 1;
        owner.On(WM_FEED_READY, [](pv::WPARAM hub, pv::LPARAM) -> pv::LRESULT {
            QuoteHubReady(reinterpret_cast<pv::HWND>(hub));
            return 0;
        });
        theApp.m_pMainWnd = owner.GetSafeHwnd();
        QuoteHubServices services = MakeQuoteHubServices();
        services.feedProgram.clear();
        services.query = [](const std::string&) { return std::unique_ptr<CResultSet>(); };
        services.showMessage = [](const std::string& text) { ADD_FAILURE() << text; };
        services.feedPortSetting = [this](const std::string& name) {
            const char* port = name == "AdminPort" ? "admin" : name == "Level1Port" ? "level1" : "lookup";
            return std::to_string(sim.Port(port));
        };
        ASSERT_NE(StartQuoteHub(services), nullptr);
        ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
        ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_quoteFactory->Level1() != nullptr; }, 10000));

        frame = new wxFrame(nullptr, wxID_ANY, "Time & Sales", wxPoint(20, 20), wxSize(900, 300));
        TOS_SERVICES s;
        s.query = SummaryReply;
        s.formatPrice = [](float p) { return CKestroConfig::FormatPrice(p, 0); };
        pane = new CTosSplit(s);
        ASSERT_TRUE(pane->Create(frame));
        frame->Show();
        ASSERT_TRUE(uitest::PumpUntil([&] { return pane->IsShownOnScreen(); }, 5000));
        uitest::KeysFollowPointer();
        pane->SetQuoteFactory(g_hQuoteFactory);
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        uitest::Pump();
        StopQuoteHub();
        theApp.m_pMainWnd = nullptr;
        g_config.m_qsDtn = 0;
    }
    CTosGrid* Trades() { return pane->GetTradesGrid(); }
    // One trade from the feed, waited for.
    void SendTrade(float last, int size, float bid, float ask) {
        const int changes = Trades()->QuoteChanges();
        char line[160];
        std::snprintf(line, sizeof line, "quote MSFT last=%.2f size=%d bid=%.2f ask=%.2f bidsize=%d asksize=%d",
                      last, size, bid, ask, 500, 800);
        ASSERT_EQ(sim.Control(line), "OK");
        ASSERT_TRUE(uitest::PumpUntil([&] { return Trades()->QuoteChanges() > changes; }, 10000));
    }
    wxPoint CellCentre(CTosGrid* grid, int row, int col) {
        const wxRect r = grid->Grid()->CellToRect(row, col);
        const wxPoint inGrid = grid->Grid()->GetGridWindow()->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        return grid->ScreenToClient(inGrid);
    }
    // Opens the grid's pop-up with a right click on a cell; `inside` sees it.
    bool Popup(CTosGrid* grid, const std::function<bool(wxMenu&)>& inside) {
        return uitest::InsidePopup([&] { uitest::Click(grid, CellCentre(grid, 0, 1), wxMOUSE_BTN_RIGHT); }, inside);
    }

    pvtest::TempDir dir;
    pv::test::FeedSimProcess sim{{"--rate", "0"}};
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    pv::ui::MessageWindow owner;
    wxFrame* frame = nullptr;
    CTosSplit* pane = nullptr;
};

} // namespace

TEST_F(TimeSalesGui, LiveTradesColouredAgainstTheSpreadAndThePagesOfTheSummary) {
    pane->SetSymbol("msft");
    EXPECT_EQ(Trades()->Core().Symbol(), "MSFT");
    ASSERT_TRUE(Trades()->Core().IsLive());
    ASSERT_EQ(pane->GetSummaryGrid()->Grid()->GetNumberRows(), 3);
    EXPECT_EQ(pane->GetSummaryGrid()->Grid()->GetCellValue(0, 0), "09:32");
    // The feed answers the watch with the symbol's quote first: whatever
    // row that gives comes before the trades below.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Trades()->QuoteChanges() > 0; }, 10000));
    uitest::Pump();
    const int first = Trades()->Grid()->GetNumberRows();

    SendTrade(24.41f, 300, 24.37f, 24.41f);  // at the ask: green
    SendTrade(24.39f, 200, 24.37f, 24.41f);  // inside: navy
    SendTrade(24.38f, 100, 24.38f, 24.42f);  // at the bid (bid and ask up): maroon
    SendTrade(24.40f, 900, 24.38f, 24.41f);  // bid unchanged (keeps up), ask down
    const wxGrid* grid = Trades()->Grid();
    ASSERT_EQ(grid->GetNumberRows(), first + 4);
    const wxColour green(0, 128, 0), navy(0, 0, 128), maroon(128, 0, 0);
    EXPECT_EQ(grid->GetCellValue(0, 1), "24.40");
    EXPECT_EQ(grid->GetCellValue(0, 2), "900");
    EXPECT_EQ(grid->GetCellValue(0, 3), "+24.38");
    EXPECT_EQ(grid->GetCellValue(0, 5), "-24.41");
    EXPECT_EQ(grid->GetCellTextColour(0, 1), navy);
    EXPECT_EQ(grid->GetCellTextColour(0, 3), green);
    EXPECT_EQ(grid->GetCellTextColour(0, 5), maroon);
    EXPECT_EQ(grid->GetCellTextColour(1, 0), maroon);
    EXPECT_EQ(grid->GetCellTextColour(2, 2), navy);
    EXPECT_EQ(grid->GetCellTextColour(3, 1), green);
    EXPECT_EQ(grid->GetCellValue(3, 1), "24.41");

    // What the pane shows (docs/images/time-and-sales.png is a copy).
    uitest::Pump();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage screen = uitest::ScreenImage();
    const wxRect box(pane->GetScreenPosition(), pane->GetSize());
    EXPECT_TRUE(screen.GetSubImage(box.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight())))
                    .SaveFile(std::string(PV_BINARY_DIR) + "/time-and-sales.png", wxBITMAP_TYPE_PNG));

    // The pop-up of the trades grid, as its update pass leaves it.
    ASSERT_TRUE(Popup(Trades(), [&](wxMenu& menu) {
        const auto items = uitest::MenuItems(menu, Trades());
        EXPECT_EQ(items.size(), 3u);
        for (const auto& item : items) {
            EXPECT_TRUE(item.enabled) << item.path;
            if (item.id == tos::kIdTradesOnly) EXPECT_TRUE(item.checkable && item.checked);
        }
        EXPECT_EQ(menu.GetLabelText(tos::kIdRefresh), "Show Current");
        return true;
    }));

    // Ctrl+C over the grid copies the selected cells.
    uitest::Click(Trades(), CellCentre(Trades(), 0, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridCursorRow() == 0 && grid->GetGridCursorCol() == 1; }));
    uitest::PressKey('C', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::PumpUntil([] { return uitest::ClipboardData("UTF8_STRING") == "24.40\n"; }, 5000))
        << uitest::ClipboardData("UTF8_STRING");

    // A click on a summary minute: its page, no more live trades.
    CTosGrid* summary = pane->GetSummaryGrid();
    uitest::Click(summary, CellCentre(summary, 2, 0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Trades()->Core().m_pageMode == 1; }, 5000));
    EXPECT_EQ(Trades()->Core().Caption(), "Records - 09:30");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_FALSE(Trades()->Core().IsLive());
    EXPECT_EQ(theApp.m_quoteFactory->FindQuote("MSFT"), nullptr);  // the page let go of the hub

    // "Show Current" (the second item) from the trades grid's pop-up: live again.
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(Trades(), wxPoint(60, 60), wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        uitest::PressKey(WXK_DOWN);
                                        uitest::PressKey(WXK_DOWN);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Trades()->Core().m_pageMode == 0 && Trades()->Core().IsLive(); }, 5000));
    EXPECT_EQ(Trades()->Core().Caption(), "Records - Current");
    // The feed takes the new watch in its own time (and may answer it with a
    // row of its own): the trade is sent again until a row shows it.
    auto shown = [&] {
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 2) == "400") return true;
        return false;
    };
    for (int attempt = 0; attempt < 10 && !shown(); ++attempt) {
        ASSERT_EQ(sim.Control("quote MSFT last=24.43 size=400 bid=24.39 ask=24.43 bidsize=500 asksize=800"), "OK");
        uitest::PumpUntil(shown, 2000);
    }
    ASSERT_TRUE(shown());

    // Destroyed, the trades grid leaves the hub.
    const pv::HWND handle = Trades()->GetMessageHwnd();
    ASSERT_GE(theApp.m_quoteFactory->FindClient(handle), 0);
    frame->Destroy();
    frame = nullptr;
    uitest::Pump();
    EXPECT_EQ(theApp.m_quoteFactory->FindClient(handle), -1);
}
