// The financial statements pane in the stock profile's "Fundamentals" tab of
// the running program, against the stand-in, driven through the display's
// real input: the current stock's statement with a row charted by a click,
// the pane's menu and its states, the switch to quarterly periods keeping
// the chosen row, typed letters and function keys leaving the grid, the
// grid printed to a PDF, and the dividend editor with an edit written and
// read back.
#include "tests/profile/gui/ProfileFrameSuite.h"
#include "support/DialogChecks.h"
#include "support/PdfPrintJob.h"
#include "support/RealInput.h"

#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/StockProfile.h"
#include "fundamentals/FChartWnd.h"
#include "fundamentals/FundPrint.h"
#include "fundamentals/FundSplitWnd.h"
#include "fundamentals/FundViewWnd.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/KeptPicture.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using profile::Tab;

namespace {

// A busy machine answers late: each wait allows ten seconds.
bool Wait(const std::function<bool()>& done, int ms = 10000) { return uitest::PumpUntil(done, std::max(ms, 10000)); }

class FundSuite : public ProfileFrameSuite {
protected:
    FundSuite() { waitMs_ = 10000; }
    void SetUp() override {
        ProfileFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        pane_ = profile_->Fundamentals();
        ASSERT_NE(pane_, nullptr);
        pane_->Hooks().enterSymbol = [this](int ch) { typed_.push_back(ch); };
        pane_->Hooks().functionKey = [this](int key, int) { keys_.push_back(key); };
        // The bar floats large enough for the grid and the chart.
        FloatProfile(wxSize(1250, 420), wxSize(1000, 330));
    }

    int CountSentStarting(const std::string& prefix) const {
        int n = 0;
        for (const auto& r : standin_->Calls())
            if (r.call.rfind("wp_" + prefix, 0) == 0) ++n;
        return n;
    }
    // The middle of a cell (0-based) in the grid's cell window.
    wxPoint Cell(int row, int col) {
        CFundView* g = pane_->Grid();
        const wxRect r = g->CellToRect(row, col);
        return g->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
    }
    void ClickCell(int row, int col, int button = wxMOUSE_BTN_LEFT) {
        pane_->Grid()->MakeCellVisible(row, col);
        uitest::Pump();
        uitest::Click(pane_->Grid()->GetGridWindow(), Cell(row, col), button);
    }
    std::vector<uitest::MenuItemState> MenuAt(int row, int col) {
        std::vector<uitest::MenuItemState> items;
        EXPECT_TRUE(uitest::InsidePopup([&] { ClickCell(row, col, wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu& menu) {
                                            items = uitest::MenuItems(menu, pane_->Grid());
                                            return true;
                                        }));
        return items;
    }
    // Chooses the menu's n-th enabled top-level item with the arrow keys.
    void ChooseAt(int row, int col, int downs) {
        ASSERT_TRUE(uitest::InsidePopup([&] { ClickCell(row, col, wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu&) {
                                            uitest::PressKeys(WXK_DOWN, downs);
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
    }
    // The item of a path; a failure naming the menu's items when it is not there.
    static const uitest::MenuItemState& Item(const std::vector<uitest::MenuItemState>& items, const std::string& path) {
        static const uitest::MenuItemState none;
        for (const auto& item : items)
            if (item.path == path) return item;
        std::string all;
        for (const auto& item : items) all += "[" + item.path + "] ";
        ADD_FAILURE() << "no item " << path << " in " << all;
        return none;
    }
    static bool Has(const std::vector<uitest::MenuItemState>& items, const std::string& path) {
        for (const auto& item : items)
            if (item.path == path) return true;
        return false;
    }

    CFundSplit* pane_ = nullptr;
    std::vector<int> typed_, keys_;
};

// The statements; their periods and printing; the dividend editor.
class FundStatementsPeer : public FundSuite {};
class FundPeriodsPeer : public FundSuite {};
class FundDividendsPeer : public FundSuite {};

} // namespace

TEST_F(FundStatementsPeer, TheTabShowsTheStockAndChartsTheChosenRow) {
    Show("ZEL");
    EXPECT_EQ(CountSentStarting("xbrl("), 0);  // loaded on the tab's first selection
    ClickTab(Tab::Fundamentals);
    CFundSplitCore& core = pane_->Core();
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() == 9; }));
    EXPECT_EQ(CountSent("xbrl(1001,'IS','12M',NULL,1)"), 1);
    EXPECT_EQ(pane_->Grid()->GetRowLabelValue(2), "GrossProfit");
    EXPECT_EQ(core.Chart().m_graph.m_title, "Revenues - Annual");
    // Grid and chart share the pane half and half, however the pane was
    // sized before its tab first showed.
    auto halves = [&] {
        return std::abs(pane_->Splitter()->GetSashPosition() - pane_->Splitter()->GetClientSize().x / 2) <= 4;
    };
    EXPECT_TRUE(Wait(halves)) << pane_->Splitter()->GetSashPosition() << " of "
                              << pane_->Splitter()->GetClientSize().x;

    // A click on the third row charts it.
    const int paints = pane_->ChartWnd()->Paints();
    ClickCell(2, 0);
    ASSERT_TRUE(Wait([&] { return core.View().m_lastRow == 3 && pane_->ChartWnd()->Paints() > paints; }));
    EXPECT_EQ(core.Chart().m_graph.m_title, "GrossProfit - Annual");
    EXPECT_EQ(core.Chart().m_bars.size(), 6u);
    uitest::Snapshot(profile_, "fundamentals-annual");

    // The menu as the statement leaves it.
    const auto items = MenuAt(2, 0);
        EXPECT_TRUE(Item(items, "Statements > Income Statement").checked);
    EXPECT_FALSE(Item(items, "Statements > Balance Sheet").checked);
    EXPECT_FALSE(Item(items, "Statements > Merge Fields").enabled);
    EXPECT_TRUE(Item(items, "Hide Selected").enabled);
    EXPECT_TRUE(Item(items, "Annual").checked);
    EXPECT_FALSE(Item(items, "Quarterly").checked);
    EXPECT_FALSE(Item(items, "Dividends").checked);
    EXPECT_FALSE(Has(items, "Delete Rows"));
    EXPECT_FALSE(Has(items, "Add Row"));

    // A letter typed in the grid starts the symbol entry and changes no cell;
    // a function key goes to the main window.
    const std::string before = core.View().Cell(3, 1);
    ClickCell(2, 0);
    uitest::PressKey('Q');
    ASSERT_TRUE(Wait([&] { return !typed_.empty(); }));
    EXPECT_EQ(typed_[0] == 'Q' || typed_[0] == 'q', true);
    EXPECT_EQ(core.View().Cell(3, 1), before);
    EXPECT_FALSE(pane_->Grid()->IsCellEditControlEnabled());
    uitest::PressKey(WXK_F3);
    ASSERT_TRUE(Wait([&] { return !keys_.empty(); }));
    EXPECT_EQ(keys_[0], WXK_F3);
}

// A right click on the grid below its last row opens the pane's menu, as one
// on a cell does.
TEST_F(FundStatementsPeer, ARightClickBelowTheLastRowOpensTheMenu) {
    Show("ZEL");
    ClickTab(Tab::Fundamentals);
    CFundView* grid = pane_->Grid();
    ASSERT_TRUE(Wait([&] { return grid->GetNumberRows() == 9; }));
    grid->MakeCellVisible(0, 0);
    uitest::Pump();
    const wxRect last = grid->CellToRect(8, 0);
    const wxPoint below = grid->CalcScrolledPosition(wxPoint(last.x + last.width / 2, last.GetBottom() + 12));
    ASSERT_LT(below.y, grid->GetGridWindow()->GetClientSize().y);
    std::vector<uitest::MenuItemState> items;
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(grid->GetGridWindow(), below, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, grid);
                                        return true;
                                    }));
    EXPECT_TRUE(Has(items, "Annual"));
}

// The chart shows the picture it kept while what it shows stays: the bar
// drawn again ten times (as when a window moved off it) draws the graph no
// more and makes no picture; a row charted by a click draws it again, and
// the screen shows the chart's picture.
TEST_F(FundStatementsPeer, TheChartShowsWhatItKeptUntilAnotherRowIsCharted) {
    Show("ZEL");
    ClickTab(Tab::Fundamentals);
    CFundSplitCore& core = pane_->Core();
    CFChartWnd* chart = pane_->ChartWnd();
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() == 9 && chart->Paints() > 0; }));
    uitest::Pump(5);
    const wxSize size = chart->GetClientSize();
    ASSERT_GT(size.x * size.y, 1000);
    const int draws = chart->Draws();
    const std::uint64_t pixels = pv::gfx::BitmapPixelsMade();
    wxWindow* bar = wxGetTopLevelParent(chart);
    for (int k = 0; k < 10; ++k) {
        const int paints = chart->Paints();
        bar->Refresh();
        ASSERT_TRUE(Wait([&] { return chart->Paints() > paints; }));
    }
    EXPECT_LT(pv::gfx::BitmapPixelsMade() - pixels, static_cast<std::uint64_t>(size.x) * size.y);
    EXPECT_EQ(chart->Draws(), draws);
    ClickCell(2, 0);
    ASSERT_TRUE(Wait([&] { return core.View().m_lastRow == 3 && chart->Draws() > draws; }));
    EXPECT_EQ(core.Chart().m_graph.m_title, "GrossProfit - Annual");
    EXPECT_EQ(uitest::PixelsUnlikePicture(chart, chart->Picture().ConvertToImage()), 0);
}

TEST_F(FundPeriodsPeer, QuarterlyPeriodsKeepTheChosenRow) {
    Show("ZEL");
    ClickTab(Tab::Fundamentals);
    CFundSplitCore& core = pane_->Core();
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() == 9; }));
    ClickCell(2, 0);
    ASSERT_TRUE(Wait([&] { return core.View().m_lastRow == 3; }));
    // "Quarterly" (the eighth item): the quarters come, the row stays chosen.
    ChooseAt(2, 0, 8);
    ASSERT_TRUE(Wait([&] { return core.View().m_timeFrame == 1 && pane_->Grid()->GetNumberCols() == 20; }));
    EXPECT_EQ(CountSent("xbrl(1001,'IS','3M',NULL,1)"), 1);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Financial Time Frame", 0), 1);
    EXPECT_EQ(core.View().m_lastRow, 3);
    EXPECT_EQ(core.Chart().m_graph.m_title, "GrossProfit - Quarterly");
    ASSERT_TRUE(Wait([&] { return core.Chart().m_bars.size() == 20u; }));
    uitest::Snapshot(profile_, "fundamentals-quarterly");
    // ... and back to annual, still the same row.
    ChooseAt(2, 0, 7);
    ASSERT_TRUE(Wait([&] { return core.View().m_timeFrame == 0; }));
    EXPECT_EQ(core.Chart().m_graph.m_title, "GrossProfit - Annual");

}

// Whole rows chosen among the quarters, then the dividends shown (other and
// fewer columns): the choice goes with the columns, and a click on a cell
// chooses cleanly (the toolkit's column check failed on the column gone).
TEST_F(FundPeriodsPeer, RowsChosenAmongTheQuartersGoWhenTheDividendsShow) {
    Show("OLBE");
    ClickTab(Tab::Fundamentals);
    CFundSplitCore& core = pane_->Core();
    CFundView* grid = pane_->Grid();
    ASSERT_TRUE(Wait([&] { return grid->GetNumberRows() > 2; }));
    ChooseAt(0, 0, 8); // "Quarterly"
    ASSERT_TRUE(Wait([&] { return core.View().m_timeFrame == 1 && grid->GetNumberCols() > 10; }));
    // Rows 1 to 3 chosen by their labels.
    wxWindow* labels = grid->GetGridRowLabelWindow();
    auto label = [&](int row) {
        const wxRect r = grid->CellToRect(row, 0);
        return wxPoint(grid->GetRowLabelSize() / 2,
                       grid->CalcScrolledPosition(r.GetPosition()).y + r.height / 2);
    };
    uitest::Click(labels, label(0));
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_SHIFT);
    uitest::Click(labels, label(2));
    sim.KeyUp(WXK_SHIFT);
    const int last = grid->GetNumberCols() - 1;
    ASSERT_TRUE(Wait([&] { return grid->IsInSelection(2, last) && grid->IsInSelection(0, last); }));
    // "Dividends" by its letter.
    ASSERT_TRUE(uitest::InsidePopup([&] { ClickCell(0, 0, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        uitest::PressKey('D');
                                        return false;
                                    }));
    ASSERT_TRUE(Wait([&] { return core.DividendsMode() && grid->GetNumberCols() <= last; }));
    for (const wxGridBlockCoords& block : grid->GetSelectedBlocks())
        EXPECT_LT(block.GetRightCol(), grid->GetNumberCols());
    ASSERT_GT(grid->GetNumberRows(), 1);
    ClickCell(1, 1);
    EXPECT_TRUE(Wait([&] { return grid->GetGridCursorRow() == 1 && grid->GetGridCursorCol() == 1; }));
}

TEST_F(FundPeriodsPeer, PrintingToPdfGivesTheGridsPages) {
    Show("ZEL");
    ClickTab(Tab::Fundamentals);
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() == 9; }));
    pvtest::TempDir dir;
    pane_->m_printPdfPath = dir / "statement.pdf";
    // "Print..." is the sixth item.
    ChooseAt(0, 0, 6);
    ASSERT_TRUE(Wait([&] { return std::ifstream(pane_->m_printPdfPath).good(); }));
    std::ifstream in(pane_->m_printPdfPath, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    pv::gfx::ImageCanvas measure(1, 1, pv::gfx::kWhite, false, 300);
    EXPECT_EQ(pages, fund::PrintLayout(pane_->Core().View(), measure, 2550, 3300, 300).Pages());
    EXPECT_GE(pages, 1);
    EXPECT_EQ(fund::PrintTitle(pane_->Core().View()).rfind("ZEL", std::string::npos) != std::string::npos, true);
    // The first page as the paper shows it, at 100 dots an inch.
    if (const char* folder = std::getenv("PV_UI_SCREENSHOT_DIR"))
        EXPECT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pane_->m_printPdfPath + "' '" + folder +
                               "/fundamentals-printed' 2>/dev/null").c_str()),
                  0);

    // Through the print dialog, on the page it has (A4 landscape here): the
    // title, the cells and the page number inside the page's printable
    // rectangle, the number at its bottom.
    pane_->m_printPdfPath.clear();
    uitest::PdfPrintJob job(dir / "dialog.pdf", wxPAPER_A4, wxLANDSCAPE);
    ChooseAt(0, 0, 6);
    const uitest::PdfPage page = job.Printed("Income");
    ASSERT_NE(page.Find("Income"), nullptr) << "dialog seen " << job.DialogSeen();
    EXPECT_NEAR(page.width, 841.9, 1);
    EXPECT_NEAR(page.height, 595.3, 1);
    uitest::SavePdfPicture(dir / "dialog.pdf", "fundamentals-printed-a4-landscape");
    EXPECT_EQ(page.WordsAtTheEdge(uitest::kPrintableEdge), "");
    const uitest::PdfWord* number = page.Find("Page");
    ASSERT_NE(number, nullptr);
    EXPECT_GT(number->yMin, page.height * 0.8);
    EXPECT_NE(page.Find("GrossProfit"), nullptr);
}

TEST_F(FundDividendsPeer, TheDividendEditorWritesAnEditAndReadsItBack) {
    Show("OLBE");
    ClickTab(Tab::Fundamentals);
    CFundSplitCore& core = pane_->Core();
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() > 0; }));
    // "Dividends" by its letter.
    ASSERT_TRUE(uitest::InsidePopup([&] { ClickCell(0, 0, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        uitest::PressKey('D');
                                        return false;
                                    }));
    ASSERT_TRUE(Wait([&] { return core.DividendsMode() && pane_->Grid()->GetNumberRows() >= 12; }));
    EXPECT_EQ(CountSent("dividend_view(2)"), 1);
    // Start from the generated history whatever an earlier case left.
    pane_->RunCommand(fund::kIdDividendReset);
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetNumberRows() == 13; }));
    EXPECT_EQ(core.Chart().m_graph.m_title, "Amount");
    uitest::Snapshot(profile_, "fundamentals-dividends");
    const auto items = MenuAt(0, 0);
    EXPECT_TRUE(Item(items, "Dividends").checked);
    EXPECT_FALSE(Item(items, "Annual").enabled);
    EXPECT_FALSE(Item(items, "Quarterly").enabled);
    EXPECT_TRUE(Has(items, "Dividend Reset"));
    EXPECT_TRUE(Has(items, "Add Row"));
    EXPECT_FALSE(Has(items, "Delete Rows"));
    EXPECT_FALSE(Item(items, "Hide Selected").enabled);

    // The newest amount typed over: written when the edit ends, and read back.
    const int amount = core.FindColumn("Amount") - 1;
    ASSERT_GE(amount, 0);
    ClickCell(0, amount);
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetGridCursorCol() == amount; }));
    uitest::TypeText("15");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(Wait([&] { return CountSentStarting("dividend_set_properties(2, ") == 1; }, 5000));
    ASSERT_TRUE(Wait([&] { return core.View().Cell(1, amount + 1) == "15"; }, 5000));
    EXPECT_EQ(pane_->Grid()->GetCellValue(0, amount), "15");

    // Another numeric column charts it; a text column does not.
    const int last = core.FindColumn("last") - 1;
    ClickCell(1, last);
    ASSERT_TRUE(Wait([&] { return core.Chart().m_graph.m_title == "last"; }));
    ClickCell(1, core.FindColumn("Type") - 1);
    ASSERT_TRUE(Wait([&] { return pane_->Grid()->GetGridCursorCol() == core.FindColumn("Type") - 1; }));
    EXPECT_EQ(core.Chart().m_graph.m_title, "last");

    // Back to the statements by the submenu: Income Statement.
    ASSERT_TRUE(uitest::InsidePopup([&] { ClickCell(0, 0, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        uitest::PressKey(WXK_DOWN);
                                        uitest::PressKey(WXK_RIGHT);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(Wait([&] { return core.XbrlMode() && pane_->Grid()->GetNumberRows() == 9; }));
    EXPECT_FALSE(core.View().m_editMode);
    pane_->RunCommand(fund::kIdDividends);
    pane_->RunCommand(fund::kIdDividendReset);
}
