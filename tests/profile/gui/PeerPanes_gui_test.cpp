// The stock profile's "Group", "Lists" and "Inst. Holdings" panes and its
// two dialogs in the running main frame against the stand-in, through the
// display's real input: the peers of the current stock listed, Copy To
// Browse List from the real pop-up with one and with several rows selected,
// a peer double-clicked opens its chart, typing starts the symbol entry; a
// stock's lists and one list's periods; Manager Holdings opens a query
// table; the industry dialog changes one code and the stand-in holds it; the
// set-up dialog sends its call and opens the EDGAR search.
#include "tests/profile/gui/ProfileFrameSuite.h"
#include "tests/filterwnd/ModalWaits.h"
#include "support/DialogChecks.h"
#include "support/RealInput.h"

#include "shell/KestroApp.h"
#include "app/ui/ISplitterWnd.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/StockProfile.h"
#include "app/ui/StockProfileNews.h"
#include "app/ui/StockProfilePeers.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "fundamentals/FundSplitWnd.h"
#include "fundamentals/FundViewWnd.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DockHost.h"
#include "profile/IndustryConfig.h"
#include "profile/IndustryConfigWnd.h"
#include "profile/SecuritySetupWnd.h"
#include "profile/SnapQuoteWnd.h"
#include "reportwnd/QueryWnd.h"
#include "res/CommandIds.h"
#include "server/ResultSet.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/listbox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>

using profile::Tab;

namespace {

class PeerPanesSuite : public ProfileFrameSuite {
protected:
    void SetUp() override {
        ProfileFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        profile_->Services().enterSymbol = [this](int ch) { typed_.push_back(ch); };
        FloatProfile(wxSize(1100, 360), wxSize(900, 250));
    }
    // The middle of a list row, in the list's own client points.
    static wxPoint RowPoint(wxListCtrl* list, long row) {
        wxRect r;
        list->GetItemRect(row, r);
        return wxPoint(std::min(r.x + r.width / 2, list->GetClientSize().x - 10), r.y + r.height / 2);
    }
    static void ClickRow(wxListCtrl* list, long row, bool control = false) {
        wxUIActionSimulator sim;
        if (control) sim.KeyDown(WXK_CONTROL);
        uitest::Click(list, RowPoint(list, row));
        if (control) sim.KeyUp(WXK_CONTROL);
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }));
    }
    std::vector<std::string> ActiveListSymbols() {
        std::vector<std::string> out;
        theApp.m_server.GetWorkListSymbols(&out, theApp.m_activeList.m_instanceId);
        return out;
    }
    CGroupWnd* Group() { return dynamic_cast<CGroupWnd*>(profile_->Page(Tab::Group)); }
    CListSplit* Lists() { return dynamic_cast<CListSplit*>(profile_->Page(Tab::Lists)); }

    std::vector<int> typed_;
};

class ProfileGroupPeer : public PeerPanesSuite {};
class ProfileGroupKeysPeer : public PeerPanesSuite {};
class ProfileListsPeer : public PeerPanesSuite {};
class ProfileDialogsPeer : public PeerPanesSuite {};
class ProfileKeysPeer : public PeerPanesSuite {};
// The bar docked in the main window, as it starts.
class ProfileCopyKeysPeer : public ProfileFrameSuite {};

} // namespace

TEST_F(ProfileGroupPeer, PeersListedCopiedToTheBrowseListAndCharted) {
    Show("ZEL");
    ClickTab(Tab::Group);
    CGroupWnd* group = Group();
    ASSERT_NE(group, nullptr);
    wxListCtrl* list = group->List();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() > 2; }));
    const profile::CSnapQuoteData& snap = profile_->Snap()->Data();
    EXPECT_EQ(CountSent("view_sic_industry(" + snap.m_sicCode + ", " + snap.m_industryCode + ", 1, 'DEFAULT')"), 1);
    EXPECT_NE(group->Header().find(snap.m_industryDesc), std::string::npos);
    EXPECT_NE(group->Header().find("SIC:" + snap.m_sicCode), std::string::npos);
    // The id column stays hidden; the tickers come from "security_name".
    EXPECT_EQ(list->GetColumnWidth(0), 0);
    EXPECT_EQ(group->TickerColumn(), 1);
    std::vector<std::string> all;
    for (long r = 0; r < list->GetItemCount(); ++r) all.push_back(group->TickerOf(r));
    EXPECT_NE(std::find(all.begin(), all.end(), "ZEL"), all.end());
    // A peer named with a letter outside ASCII (Windows-1252 on the wire) shows its name.
    const auto ran = std::find(all.begin(), all.end(), "RAN");
    ASSERT_NE(ran, all.end());
    const wxString accented = wxString::FromUTF8("Ranc\xC3\xB6r Industries");
    bool named = false;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        named |= list->GetItemText(ran - all.begin(), c) == accented;
    EXPECT_TRUE(named) << "no column of RAN's row reads \"Ranc\xC3\xB6r Industries\"";
    uitest::Snapshot(profile_, "profile-group");

    // One row selected: Copy To Browse List (the pop-up's second item) takes every peer.
    ClickRow(list, 1);
    ASSERT_TRUE(uitest::ChoosePopupItem(list, RowPoint(list, 1), 2, CGroupWnd::kCopyToBrowseList));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ActiveListSymbols() == all; }));
    EXPECT_EQ(theApp.m_activeList.m_name, group->Header());
    EXPECT_EQ(theApp.m_activeList.m_count, static_cast<int>(all.size()));
    // Two rows selected (the second with Control): just those two.
    ClickRow(list, 0);
    ClickRow(list, 2, true);
    ASSERT_EQ(group->SelectedRows(), (std::vector<int>{0, 2}));
    ASSERT_TRUE(uitest::ChoosePopupItem(list, RowPoint(list, 2), 2, CGroupWnd::kCopyToBrowseList));
    const std::vector<std::string> two{all[0], all[2]};
    ASSERT_TRUE(uitest::PumpUntil([&] { return ActiveListSymbols() == two; }));
    EXPECT_EQ(theApp.m_activeList.m_count, 2);

    // A peer double-clicked opens its chart.
    uitest::DoubleClick(list, RowPoint(list, 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartSymbol() == all[2]; }, 8000));
}

TEST_F(ProfileGroupKeysPeer, KeysAndTheEmptyPanesMenu) {
    Show("ZEL");
    ClickTab(Tab::Group);
    wxListCtrl* list = Group()->List();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() > 0; }));
    ClickRow(list, 0);
    // A letter and the Down arrow start the symbol entry; the space bar does not.
    uitest::MovePointer(list, RowPoint(list, 0));
    uitest::PressKey(WXK_SPACE);
    uitest::PressKey('A');
    uitest::PressKey(WXK_DOWN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return typed_.size() >= 2; }));
    EXPECT_EQ(typed_, (std::vector<int>{'A', 40}));
    // Another symbol empties the pane; without rows Chart and Copy are greyed.
    Group()->Clear();
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(list, wxPoint(30, 40), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, Group());
                                        return true;
                                    }));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].path, "KESTRO Chart");
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[1].path, "Copy To Browse List");
    EXPECT_FALSE(items[1].enabled);
    EXPECT_FALSE(items[2].enabled);  // the alert list's entries do nothing here
}

// A letter typed with Shift (a capital) starts the symbol entry wherever a
// letter does: the group and lists panes, the holdings grid, the summary
// and the fundamentals grid.
TEST_F(ProfileKeysPeer, AShiftedLetterStartsTheSymbolEntryInEveryPane) {
    Show("ZEL");
    // The panes that ask the main frame's symbol entry themselves.
    frame_->m_runSymbolDialog = [this](int ch, SYMBOL_ENTRY&) {
        typed_.push_back(ch);
        return false;
    };
    profile_->Services().enterSymbol = [this](int ch) { typed_.push_back(ch); };
    struct Case {
        const char* name;
        Tab tab;
        std::function<wxWindow*()> target;
    };
    const Case cases[] = {
        {"group", Tab::Group, [&] { return static_cast<wxWindow*>(Group()->List()); }},
        {"lists", Tab::Lists, [&] { return static_cast<wxWindow*>(Lists()->Lists()); }},
        {"holdings", Tab::InstHoldings,
         [&] { return dynamic_cast<wxGrid*>(profile_->Page(Tab::InstHoldings))->GetGridWindow(); }},
        {"summary", Tab::Summary, [&] { return profile_->Page(Tab::Summary); }},
        {"fundamentals", Tab::Fundamentals,
         [&] { return static_cast<wxWindow*>(dynamic_cast<CFundSplit*>(profile_->Page(Tab::Fundamentals))->Grid()->GetGridWindow()); }},
    };
    for (const Case& c : cases) {
        ClickTab(c.tab);
        wxWindow* w = c.target();
        ASSERT_NE(w, nullptr) << c.name;
        ASSERT_TRUE(uitest::PumpUntil([w] { return w->IsShownOnScreen(); })) << c.name;
        uitest::Click(
            w, wxPoint(std::min(40, w->GetClientSize().x / 2), std::min(30, w->GetClientSize().y / 2)));
        // The click gave the page the keyboard (a grid keeps it on itself
        // or on its cells).
        wxWindow* page = profile_->Page(c.tab);
        const bool focused = uitest::PumpUntil([page] {
            for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
                if (f == page) return true;
            return false;
        });
        EXPECT_TRUE(focused) << c.name;
        uitest::Pump(3);
        typed_.clear();
        uitest::PressKey('K', wxMOD_SHIFT);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !typed_.empty(); })) << c.name;
        EXPECT_EQ(typed_, std::vector<int>{'K'}) << c.name;
    }
}

TEST_F(ProfileListsPeer, ListsOfTheStockAndThePeriodsOfOne) {
    Show("ZEL");
    ClickTab(Tab::Lists);
    CListSplit* lists = Lists();
    ASSERT_NE(lists, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return lists->Lists()->GetItemCount() >= 2; }));
    EXPECT_EQ(CountSent("view_list_by_security(1)"), 1);
    EXPECT_FALSE(lists->HistoryShown());
    // The market list keeps no history: the pane stays hidden.
    const long market = lists->Lists()->GetItemCount() - 1;
    EXPECT_EQ(lists->Lists()->GetItemText(market), "All Stocks");
    ClickRow(lists->Lists(), market);
    EXPECT_FALSE(lists->HistoryShown());
    // A stored list shows its periods beside it, at half the width.
    ClickRow(lists->Lists(), 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return lists->HistoryShown() && lists->History()->GetItemCount() > 0; }));
    EXPECT_NEAR(lists->Splitter()->GetSashPosition(), lists->GetClientSize().x / 2, 8);
    EXPECT_FALSE(lists->History()->GetItemText(0, 2).empty());
    bool percent = false;
    for (long r = 0; r < lists->History()->GetItemCount(); ++r)
        percent = percent || lists->History()->GetItemText(r, 3).EndsWith("%");
    EXPECT_TRUE(percent);
    uitest::Snapshot(profile_, "profile-lists");
    // A letter typed in the lists starts the symbol entry.
    uitest::MovePointer(lists->Lists(), RowPoint(lists->Lists(), 0));
    uitest::PressKey('K');
    ASSERT_TRUE(uitest::PumpUntil([&] { return !typed_.empty(); }));
    EXPECT_EQ(typed_.back(), 'K');
}

TEST_F(ProfileListsPeer, ManagerHoldingsOpensTheInstitutionsTable) {
    Show("ZEL");
    ClickTab(Tab::InstHoldings);
    auto* grid = dynamic_cast<CInstHldWnd*>(profile_->HoldingsGrid());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetNumberRows() > 1; }));
    EXPECT_EQ(grid->GetColLabelValue(7), "Institution ID");
    uitest::Snapshot(profile_, "profile-holdings");
    const std::string name = grid->GetCellValue(0, 0).ToStdString();
    const std::string key = grid->GetCellValue(0, 7).ToStdString();
    const wxRect cell = grid->CellToRect(0, 1);
    const wxPoint at = grid->GetGridWindow()->GetPosition() + cell.GetPosition() + wxPoint(10, cell.height / 2);
    uitest::Click(grid, at);
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridCursorRow() == 0; }));
    pv::ui::MdiChildFrame* before = frame_->GetMdiClient()->GetActiveChild();
    ASSERT_TRUE(uitest::ChoosePopupItem(grid, at, 1, CInstHldWnd::kManagerHoldings));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetMdiClient()->GetActiveChild() != before; }, 8000));
    auto* table = dynamic_cast<reportwnd::CSpreadFrame*>(frame_->GetMdiClient()->GetActiveChild());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTitle().ToStdString(), name + " Holdings");
    EXPECT_EQ(CountSent("view_institutional_holdings(" + key + ",NULL,NULL)"), 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return table->Grid()->GetNumberRows() > 0; }));
    table->Close(true);
}

TEST_F(ProfileDialogsPeer, TheIndustryDialogChangesOneCodeAndTheServerHoldsIt) {
    Show("OLBE");
    profile_->ActivateTab(Tab::Quote);
    profile_->RunCommand(CStockProfile::kClassification);  // the box with the SIC row
    CSnapQuote* snap = profile_->Snap();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !snap->m_sicRect.IsEmpty(); }));
    const std::string oldSic = snap->Data().m_sicCode;
    const std::string newSic = oldSic == "7372" ? "2834" : "7372";
    bool checked = false;
    WhenModalLater<CIndustryConfig>([&](CIndustryConfig* dlg) {
        // The waiter is gone once this pumps: what it captured is copied first.
        bool& done = checked;
        const std::string typed = newSic;
        EXPECT_EQ(dlg->GetTitle(), "OLBE Industry Config");
        EXPECT_GT(dlg->List()->GetItemCount(), 0);
        EXPECT_EQ(dlg->Caption()->GetLabel(), "Industry List for OLBE");
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "industry-config");
        // The SIC typed over.
        wxComboBox* sic = dlg->SicCombo();
        uitest::Click(sic, wxPoint(20, sic->GetSize().y / 2));
        uitest::PumpUntil([&] { return sic->HasFocus() || wxWindow::FindFocus() == sic; }, 2000);
        uitest::PressKey('A', wxMOD_CONTROL);  // the text selected, then typed over
        uitest::TypeText(typed);
        uitest::PumpUntil([&] { return profile::IndustryCodeOf(sic->GetValue().ToStdString()) == typed; }, 4000);
        EXPECT_EQ(sic->GetValue().ToStdString(), typed);
        done = true;
        uitest::ClickButton(dlg, wxID_OK);
    });
    uitest::DoubleClick(snap, snap->m_sicRect.GetPosition() + wxPoint(4, snap->m_sicRect.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return checked && !uitest::ModalWindowShows(); }, 15000));
    EXPECT_EQ(CountSent("set_properties(fn_get_company_id('OLBE'), 'SIC', " + newSic + ", NULL, NULL)"), 1);
    EXPECT_EQ(CountSent("set_properties(fn_get_company_id('OLBE'), 'INDUSTRY_CODE', " +
                        snap->Data().m_industryCode + ", NULL, NULL)"), 0);
    // The server holds the new code.
    std::unique_ptr<CResultSet> peers(
        profile_->Services().queryData(*profile::IndustryPeersCall("", "", "OLBE", false)));
    ASSERT_TRUE(peers);
    std::string held;
    for (const profile::INDUSTRY_PEER& p : profile::IndustryPeers(peers.get()))
        if (p.symbol == "OLBE") held = p.sic;
    EXPECT_EQ(held, newSic);
    // The reload that follows OK asks for the fundamentals again: the snap
    // quote shows the new code.
    EXPECT_TRUE(uitest::PumpUntil([&] { return snap->Data().m_sicCode == newSic; }, 5000))
        << snap->Data().m_sicCode;
    profile_->RunCommand(CStockProfile::kClassification);
}

// The reload after Industry Config's OK keeps the notes of the chart that
// shows the security in the "Annotations" tree.
TEST_F(ProfileDialogsPeer, TheIndustryDialogsReloadKeepsTheChartsNotes) {
    frame_->ShowSymbolInChart("OLBE", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == "OLBE"; }, 8000));
    const CKestroChart& chart = frame_->GetTopChartFrame()->GetDocument()->m_chart;
    ASSERT_FALSE(chart.m_annotations.empty());
    CAnnotationTree* tree = profile_->AnnotationTree();
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return tree->RowTexts().size() == chart.m_annotations.size(); }, 8000));
    profile_->ActivateTab(Tab::Quote);
    profile_->RunCommand(CStockProfile::kClassification);
    CSnapQuote* snap = profile_->Snap();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !snap->m_sicRect.IsEmpty(); }));
    bool shown = false;
    WhenModalLater<CIndustryConfig>([&](CIndustryConfig* dlg) {
        bool& done = shown;
        done = true;
        uitest::ClickButton(dlg, wxID_OK);
    });
    uitest::DoubleClick(snap, snap->m_sicRect.GetPosition() + wxPoint(4, snap->m_sicRect.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return shown && !uitest::ModalWindowShows(); }, 15000));
    uitest::Pump();
    EXPECT_EQ(tree->RowTexts().size(), chart.m_annotations.size());
    profile_->RunCommand(CStockProfile::kClassification);
}

TEST_F(ProfileDialogsPeer, SetupSecuritySendsItsCallAndLooksUpEdgar) {
    std::vector<std::string> opened;
    CSecuritySetupDlg dlg(frame_);
    dlg.m_services.openAddress = [&](const std::string& a) { opened.push_back(a); };
    dlg.m_symbol = "";
    dlg.m_name = "Zeller Works";
    dlg.m_cik = "";
    bool ran = false;
    WhenModalLater<CSecuritySetupDlg>([&](CSecuritySetupDlg* d) {
        // The waiter is gone once this pumps: what it captured is taken first.
        std::vector<std::string>& links = opened;
        bool& done = ran;
        uitest::ExpectNothingClipped(d);
        auto* symbol = dynamic_cast<wxTextCtrl*>(d->FindWindow(CSecuritySetupDlg::kSymbol));
        uitest::Click(symbol, wxPoint(10, symbol->GetSize().y / 2));
        uitest::TypeText("zel");
        uitest::PumpUntil([&] { return symbol->GetValue() == "zel"; }, 4000);
        uitest::Snapshot(d, "setup-security");
        uitest::Click(d->Link(), wxPoint(5, d->Link()->GetSize().y / 2));
        uitest::PumpUntil([&] { return !links.empty(); }, 4000);
        done = true;
        uitest::ClickButton(d, wxID_OK);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    EXPECT_TRUE(ran);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("&ticker=zel&"), std::string::npos) << opened[0];
    EXPECT_EQ(CountSent("setup_security('ZEL','Zeller Works','')"), 1);
    EXPECT_EQ(dlg.m_symbol, "ZEL");
}

// With a chart window open, its keys are the main window's: Ctrl+C over a
// pane of the docked profile copies what that pane holds (the holdings and
// fundamentals grids their cell, the server messages their lines, the
// read-only summary its chosen words), never the chart's picture.
TEST_F(ProfileCopyKeysPeer, CtrlCCopiesThePaneWithTheKeyboardNotTheOpenChart) {
    profile_->ShowServerMessagesTab(1);
    Show("ZEL");
    theApp.OpenChart("ZEL", -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame_->GetTopChartFrame() != nullptr; }, 15000));
    wxKeyEvent ctrlC(wxEVT_KEY_DOWN);
    ctrlC.m_keyCode = 'C';
    ctrlC.SetControlDown(true);
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return frame_->GetAcceleratorTable()->GetCommand(ctrlC) == ids::kEditCopy; }));
    wxListBox* messages = profile_->ServerMessages();
    ASSERT_TRUE(uitest::PumpUntil([&] { return messages->GetCount() > 0; }, 5000));

    auto cellOf = [](wxGrid* grid, int row, int col) {
        const wxRect r = grid->CellToRect(row, col);
        return grid->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
    };
    struct Case {
        const char* name;
        Tab tab;
        std::function<wxWindow*()> control;
        std::function<wxPoint()> at;       // where the click gives it the keyboard
        std::function<std::string()> text; // what Ctrl+C copies
    };
    auto holdings = [&] { return dynamic_cast<wxGrid*>(profile_->Page(Tab::InstHoldings)); };
    auto fund = [&] { return static_cast<wxGrid*>(profile_->Fundamentals()->Grid()); };
    const Case cases[] = {
        {"holdings", Tab::InstHoldings, [&] { return holdings()->GetGridWindow(); },
         [&] { return cellOf(holdings(), 0, 0); },
         [&] { return holdings()->GetCellValue(0, 0).ToStdString() + "\r\n"; }},
        {"fundamentals", Tab::Fundamentals, [&] { return fund()->GetGridWindow(); },
         [&] { return cellOf(fund(), 0, 0); },
         [&] { return profile_->Fundamentals()->Core().View().Shown(1, 1) + "\n"; }},
        {"server messages", Tab::ServerMessages, [&] { return static_cast<wxWindow*>(messages); },
         [] { return wxPoint(10, 8); },
         [&] {
             std::string all;
             for (unsigned i = 0; i < messages->GetCount(); ++i)
                 all += messages->GetString(i).ToStdString() + "\r\n";
             return all;
         }},
        {"summary", Tab::Summary, [&] { return static_cast<wxWindow*>(profile_->SummaryEdit()); },
         [] { return wxPoint(20, 10); },
         [&] {
             profile_->SummaryEdit()->SetSelection(0, 6);
             return profile_->SummaryEdit()->GetStringSelection().ToStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(c.tab);
        wxWindow* w = c.control();
        ASSERT_TRUE(uitest::PumpUntil([&] { return w->IsShownOnScreen(); }));
        if (auto* grid = dynamic_cast<wxGrid*>(w->GetParent()))
            ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetNumberRows() > 0; }, 10000));
        uitest::Click(w, c.at());
        ASSERT_TRUE(uitest::PumpUntil([&] {
            for (wxWindow* f = wxWindow::FindFocus(); f; f = f->GetParent())
                if (f == w || f == w->GetParent()) return true;
            return false;
        }));
        const std::string expected = c.text();
        ASSERT_FALSE(expected.empty());
        pv::ui::PutOnClipboard(new wxTextDataObject("-"));
        uitest::PressKey('C', wxMOD_CONTROL);
        EXPECT_TRUE(uitest::PumpUntil([&] { return uitest::ClipboardData("UTF8_STRING") == expected; }, 5000))
            << uitest::ClipboardData("UTF8_STRING");
        for (const std::string& target : uitest::ClipboardTargets())
            EXPECT_NE(target.rfind("image/", 0), 0u) << target;
        // The docked bar's strip, scrolled on to its last tabs.
        if (c.tab == Tab::ServerMessages)
            uitest::SaveScreenBox(wxRect(profile_->GetScreenPosition(), profile_->GetSize()),
                                  "profile-docked-tabs");
    }
    profile_->ShowServerMessagesTab(0);
}
