// The stock profile's panes in the running main frame while every reply of
// the stand-in announces 2,147,483,647 columns: each pane shows the columns
// the reply sent (the peers list, the holdings grid, the query table that
// Manager Holdings opens from the real pop-up, and the dividend editor chosen
// from the Fundamentals tab's pop-up), never the count its header announces.
#include "tests/profile/gui/ProfileFrameSuite.h"
#include "support/RealInput.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/StockProfile.h"
#include "app/ui/StockProfilePeers.h"
#include "fundamentals/FundSplitWnd.h"
#include "fundamentals/FundViewWnd.h"
#include "reportwnd/QueryWnd.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

using profile::Tab;

namespace {

class HostileColumnsPeer : public ProfileFrameSuite {
protected:
    HostileColumnsPeer() { waitMs_ = 10000; }
    void SetUp() override {
        ProfileFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        FloatProfile(wxSize(1250, 420), wxSize(1000, 330));
        ASSERT_TRUE(standin_->AddFault("iproc:cols=2147483647"));
    }
    void TearDown() override {
        standin_->ClearFaults();
        ProfileFrameSuite::TearDown();
    }
};

} // namespace

TEST_F(HostileColumnsPeer, EveryPaneShowsTheColumnsTheReplySent) {
    Show("ZEL");

    // The peers: the eight columns the stand-in sends.
    ClickTab(Tab::Group);
    auto* group = dynamic_cast<CGroupWnd*>(profile_->Page(Tab::Group));
    ASSERT_NE(group, nullptr);
    wxListCtrl* list = group->List();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() > 2; }, waitMs_));
    EXPECT_EQ(list->GetColumnCount(), 8);
    EXPECT_EQ(group->TickerColumn(), 1);

    // The institutions holding the stock, and the table of one's holdings.
    ClickTab(Tab::InstHoldings);
    auto* grid = dynamic_cast<CInstHldWnd*>(profile_->HoldingsGrid());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetNumberRows() > 1; }, waitMs_));
    EXPECT_EQ(grid->GetNumberCols(), 8);
    EXPECT_EQ(grid->GetColLabelValue(7), "Institution ID");
    const wxRect cell = grid->CellToRect(0, 1);
    const wxPoint at =
        grid->GetGridWindow()->GetPosition() + cell.GetPosition() + wxPoint(10, cell.height / 2);
    uitest::Click(grid, at);
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridCursorRow() == 0; }, waitMs_));
    pv::ui::MdiChildFrame* before = frame_->GetMdiClient()->GetActiveChild();
    ASSERT_TRUE(uitest::ChoosePopupItem(grid, at, 1));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return frame_->GetMdiClient()->GetActiveChild() != before; }, waitMs_));
    auto* table = dynamic_cast<reportwnd::CSpreadFrame*>(frame_->GetMdiClient()->GetActiveChild());
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return table->Grid()->GetNumberRows() > 0; }, waitMs_));
    EXPECT_EQ(table->Grid()->GetNumberCols(), 5);
    EXPECT_EQ(table->Grid()->GetColLabelValue(1), "ticker");
    table->Close(true);
    uitest::Pump();
    // The table's frame came over the floating bar (the test display has no
    // window manager to keep a floating bar above its frame): bring it back.
    wxGetTopLevelParent(profile_)->Raise();
    uitest::Pump();

    // The dividend editor of a stock that pays dividends, chosen by its
    // letter from the Fundamentals tab's pop-up: the history's columns but
    // the hidden id.
    Show("OLBE");
    ClickTab(Tab::Fundamentals);
    CFundSplit* pane = profile_->Fundamentals();
    ASSERT_NE(pane, nullptr);
    CFundView* view = pane->Grid();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetNumberRows() > 0; }, waitMs_));
    const wxRect first = view->CellToRect(0, 0);
    ASSERT_TRUE(uitest::InsidePopup(
        [&] {
            uitest::Click(view->GetGridWindow(),
                          view->CalcScrolledPosition(first.GetPosition()) +
                              wxPoint(first.width / 2, first.height / 2),
                          wxMOUSE_BTN_RIGHT);
        },
        [](wxMenu&) {
            uitest::PressKey('D');
            return false;
        }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane->Core().DividendsMode() && view->GetNumberRows() > 1; },
                                  waitMs_));
    EXPECT_EQ(view->GetNumberCols(), 17);
    EXPECT_EQ(pane->Core().FindColumn("commentary"), 17);
    EXPECT_EQ(pane->Core().Chart().m_graph.m_title, "Amount");
}
