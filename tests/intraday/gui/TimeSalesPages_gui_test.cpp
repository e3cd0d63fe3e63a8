// The older tick pages of time and sales, driven by the keys: with a session
// that keeps three pages of ticks, Page Down over the trades grid moves the
// rows in view, and each move puts the next older page below the rows until
// the oldest page is in; a minute chosen in the summary asks for none.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroConfig.h"
#include "app/ui/TosSplit.h"
#include "intraday/TimeSalesWnd.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kPerPage = 40;

// A summary of two minutes with their pages.
std::unique_ptr<CResultSet> TwoMinutes(const std::string&) {
    auto rs = std::make_unique<CResultSet>(2, 2);
    rs->AddName("Minute");
    rs->AddName("Page No");
    rs->BeginRow();
    rs->AddCell("09:30");
    rs->AddCell("1");
    rs->BeginRow();
    rs->AddCell("09:31");
    rs->AddCell("2");
    return rs;
}

class TimeSalesPagesGui : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "Time & Sales", wxPoint(20, 20), wxSize(900, 300));
        TOS_SERVICES s;
        s.query = TwoMinutes;
        s.formatPrice = [](float p) { return CKestroConfig::FormatPrice(p, 0); };
        // Three pages of 40 ticks: page p, tick i (oldest first) at
        // p * 10 + (i + 1) / 100, its time 10:(p * 10 + i / 4).
        s.loadTicks = [this](const std::string&, int, int* page, std::vector<TOS_TRADE>* out) {
            asked.push_back(*page);
            const int p = *page == 0 ? 3 : *page;
            for (int i = 0; i < kPerPage; ++i) {
                TOS_TRADE t;
                t.price = static_cast<float>(p * 10) + static_cast<float>(i + 1) / 100.0f;
                t.size = 100;
                t.bid = t.price - 0.01f;
                t.ask = t.price + 0.01f;
                t.hour = 10;
                t.minute = static_cast<uint8_t>(p * 10 + i / 4);
                out->push_back(t);
            }
            *page = p;
        };
        pane = new CTosSplit(s);
        ASSERT_TRUE(pane->Create(frame));
        frame->Show();
        ASSERT_TRUE(uitest::PumpUntil([&] { return pane->IsShownOnScreen(); }, 5000));
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        uitest::Pump();
    }
    wxPoint CellCentre(CTosGrid* grid, int row, int col) {
        const wxRect r = grid->Grid()->CellToRect(row, col);
        const wxPoint inGrid =
            grid->Grid()->GetGridWindow()->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
        return grid->ScreenToClient(inGrid);
    }

    std::vector<int> asked;
    uitest::ScratchProfile profile;
    wxFrame* frame = nullptr;
    CTosSplit* pane = nullptr;
};

} // namespace

TEST_F(TimeSalesPagesGui, PageDownBringsTheOlderPagesBelowTheRows) {
    pane->SetSymbol("ibm");
    CTosGrid* trades = pane->GetTradesGrid();
    wxGrid* grid = trades->Grid();
    ASSERT_EQ(grid->GetNumberRows(), kPerPage);
    EXPECT_EQ(asked, (std::vector<int>{0}));
    EXPECT_EQ(grid->GetCellValue(0, 1), "30.40");  // the newest on top
    // The rows in view are seen once before the keys move them.
    ASSERT_TRUE(uitest::PumpUntil([&] { return trades->VisibleRowsKnown(); }, 5000));
    const int inView = trades->VisibleRows().second - trades->VisibleRows().first + 1;
    ASSERT_LT(inView, kPerPage);  // the window shows part of a page
    EXPECT_EQ(asked.size(), 1u);

    uitest::Click(trades, CellCentre(trades, 0, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridCursorRow() == 0; }));
    // Page Down until the rows in view move: the page below comes.
    for (int press = 0; press < 10 && grid->GetNumberRows() == kPerPage; ++press) {
        uitest::PressKey(WXK_PAGEDOWN);
        uitest::PumpUntil([&] { return grid->GetNumberRows() > kPerPage; }, 2000);
    }
    ASSERT_EQ(grid->GetNumberRows(), 2 * kPerPage);
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    EXPECT_EQ(grid->GetCellValue(kPerPage - 1, 1), "30.01");
    EXPECT_EQ(grid->GetCellValue(kPerPage, 1), "20.40");  // page 2's newest right below
    EXPECT_EQ(grid->GetCellValue(kPerPage, 0), "10:29");
    EXPECT_EQ(grid->GetCellTextColour(kPerPage, 1), wxColour(0, 0, 128));  // inside the spread: navy

    // On down: page 1 comes, and with it the end.
    for (int press = 0; press < 20 && grid->GetNumberRows() == 2 * kPerPage; ++press) {
        uitest::PressKey(WXK_PAGEDOWN);
        uitest::PumpUntil([&] { return grid->GetNumberRows() > 2 * kPerPage; }, 2000);
    }
    ASSERT_EQ(grid->GetNumberRows(), 3 * kPerPage);
    EXPECT_EQ(grid->GetCellValue(3 * kPerPage - 1, 1), "10.01");
    EXPECT_EQ(asked, (std::vector<int>{0, 2, 1}));
    const std::pair<int, int> before = trades->VisibleRows();
    for (int press = 0; press < 20 && trades->VisibleRows().second < 3 * kPerPage - 1; ++press) {
        uitest::PressKey(WXK_PAGEDOWN);
        uitest::PumpUntil([&] { return trades->VisibleRows() != before; }, 2000);
    }
    ASSERT_EQ(trades->VisibleRows().second, 3 * kPerPage - 1);
    uitest::Pump(5);
    EXPECT_EQ(asked.size(), 3u);  // nothing older than page 1

    // A minute of the summary: its page, and no tick pages for it.
    CTosGrid* summary = pane->GetSummaryGrid();
    uitest::Click(summary, CellCentre(summary, 1, 0));
    ASSERT_TRUE(uitest::PumpUntil([&] { return trades->Core().m_pageMode == 1; }, 5000));
    EXPECT_EQ(trades->Core().Caption(), "Records - 09:30");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    uitest::Pump(5);
    EXPECT_EQ(asked.size(), 3u);
}
