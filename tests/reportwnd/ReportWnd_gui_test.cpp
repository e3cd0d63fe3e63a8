// The report window in the running main frame against the stand-in: a report
// picked in the "Load Report" combo opens a tab per view, a tab loads when it
// is first shown, the popup sorts by the clicked column, a double click
// charts the row, the rows export and copy to the browse list, and closing a
// changed view asks to save it.
#include "app/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartFrameWnd.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WxEventLoop.h"
#include "reportwnd/QueryWnd.h"
#include "reportwnd/ReportWnd.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/ChartDataScope.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>

namespace {

using uitest::ClickButton;

using reportwnd::CReportFrame;
using reportwnd::CReportView;

// The first modal dialog other than `except`.
wxDialog* ModalDialog(const wxDialog* except = nullptr) {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(top); d && d != except && d->IsModal()) return d;
    return nullptr;
}

// Runs `inside` once a modal dialog is up.
void WhenModal(std::function<void(wxDialog*)> inside) {
    wxTheApp->CallAfter([inside] {
        wxDialog* dlg = nullptr;
        uitest::PumpUntil([&] { return (dlg = ModalDialog()) != nullptr; }, 5000);
        ASSERT_NE(dlg, nullptr);
        inside(dlg);
    });
}

class ReportWindowPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        uitest::LogOnToStandin(*standin_);
        previous_ = pv::SetPrompt(&prompt_);
        prompt_.answer = pv::IDNO;
        frame_ = new CMainFrame;
        ASSERT_TRUE(frame_->LoadFrame());
        frame_->SetSize(0, 0, 1024, 768);
        frame_->ShowPlaced();
        uitest::Pump();
        uitest::KeysFollowPointer();
        ASSERT_TRUE(theApp.m_activeList.Load(14, true));  // "Tech Leaders", 25 securities
        theApp.UpdateListCaptions(1, 1, 1);
    }
    void TearDown() override {
        reportwnd::g_exportPathChooser = saved_;
        if (frame_) frame_->Close(true);
        uitest::Pump();
        charts_.reset();
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        theApp.m_server.Logoff();
        pv::SetPrompt(previous_);
    }
    std::vector<CReportFrame*> Reports() const {
        std::vector<CReportFrame*> out;
        for (auto* child : frame_->GetMdiClient()->Children())
            if (auto* r = dynamic_cast<CReportFrame*>(child)) out.push_back(r);
        return out;
    }
    CReportFrame* OpenReport(const std::string& title) {
        auto* combo = dynamic_cast<wxComboBox*>(frame_->FindWindow(reportwnd::kLoadReport));
        EXPECT_NE(combo, nullptr);
        if (!combo) return nullptr;
        const int at = combo->FindString(title);
        EXPECT_GT(at, 0);
        // The entry before it, then Down on the combo: the user's choice.
        combo->SetSelection(at - 1);
        const std::size_t before = Reports().size();
        uitest::MovePointer(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
        combo->SetFocus();
        uitest::PressKey(WXK_DOWN);
        EXPECT_TRUE(uitest::PumpUntil([&] { return Reports().size() > before; }, 8000));
        return Reports().empty() ? nullptr : Reports().back();
    }
    // The point of a sheet tab of the strip.
    static bool TabPoint(wxNotebook* book, int page, wxPoint* out) {
        const wxSize s = book->GetSize();
        for (int y = s.y - 2; y > s.y - 60 && y > 0; y -= 3)
            for (int x = 2; x < s.x; x += 4)
                if (book->HitTest(wxPoint(x, y)) == page) {
                    *out = wxPoint(x + 8, y);
                    return true;
                }
        return false;
    }
    wxPoint CellCentre(CReportView* v, int row, int col) {
        const wxRect r = v->CellToRect(row, col);
        const wxPoint p = v->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
        return p;
    }

    pv::ui::WxEventLoop loop_;
    uitest::ScratchProfile profile_;
    uitest::RecordingPrompt prompt_;
    pv::Prompt* previous_ = nullptr;
    CMainFrame* frame_ = nullptr;
    std::function<std::string(wxWindow*)> saved_ = reportwnd::g_exportPathChooser;
    std::unique_ptr<uitest::ChartDataScope> charts_;
};

TEST_F(ReportWindowPeer, PickSwitchSortAndChart) {
    charts_ = std::make_unique<uitest::ChartDataScope>(*standin_);
    CReportFrame* report = OpenReport("Momentum Leaders");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->ViewCount(), 3);
    CReportView* first = report->View(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return first->GetNumberRows() == 25; }, 8000));
    EXPECT_EQ(report->GetTitle(), "Overview");
    // The key column is last and hidden.
    EXPECT_EQ(first->GetColLabelValue(first->GetNumberCols() - 1), "security_id");
    EXPECT_EQ(first->GetColSize(first->GetNumberCols() - 1), 0);
    EXPECT_FALSE(report->View(1)->Tab().m_loaded);
    uitest::Snapshot(report, "report-window");

    // The second tab reaches the server when it is first shown.
    wxPoint tab;
    ASSERT_TRUE(TabPoint(report->Tabs(), 1, &tab));
    uitest::Click(report->Tabs(), tab);
    CReportView* prices = report->View(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return prices->GetNumberRows() == 25; }, 8000));
    EXPECT_EQ(report->GetTitle(), "Prices");

    // A right click on a "Last" cell: the real popup names the column.
    const int last = 2;
    ASSERT_EQ(prices->GetColLabelValue(last), "Last");
    bool sortShown = false;
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(prices->GetGridWindow(), CellCentre(prices, 3, last), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        for (const uitest::MenuItemState& i : uitest::MenuItems(menu, prices))
                                            if (i.id == reportwnd::kSortAscending)
                                                sortShown = i.enabled && i.path.rfind("Sort by Last", 0) == 0;
                                        return true;
                                    }));
    EXPECT_TRUE(sortShown);
    EXPECT_EQ(prices->ClickedRow(), 4);
    EXPECT_EQ(prices->ClickedColumn(), last + 1);
    prices->RunCommand(reportwnd::kSortAscending);
    for (int r = 1; r < prices->GetNumberRows(); ++r)
        EXPECT_LE(std::stod(prices->Tab().m_grid.Raw(r - 1, last)), std::stod(prices->Tab().m_grid.Raw(r, last)));

    // A right click on the header grays the chart entry.
    EXPECT_TRUE(uitest::InsidePopup([&] {
        wxWindow* labels = prices->GetGridColLabelWindow();
        uitest::Click(labels, wxPoint(CellCentre(prices, 0, last).x, labels->GetSize().y / 2), wxMOUSE_BTN_RIGHT);
    }, [&](wxMenu& menu) {
        EXPECT_FALSE(menu.IsEnabled(reportwnd::kChart));
        return true;
    }));

    // A double click charts the row's security.
    const std::string key = prices->Tab().m_grid.Key(0);
    uitest::DoubleClick(prices->GetGridWindow(), CellCentre(prices, 0, 0));
    ASSERT_TRUE(uitest::PumpUntil([&] {
        for (auto* child : frame_->GetMdiClient()->Children())
            if (dynamic_cast<CChartFrame*>(child)) return true;
        return false;
    }, 8000)) << ::testing::PrintToString(prompt_.texts) << " key " << key;
}

// The commands of a loaded report, in a suite of their own.
class ReportCommandsPeer : public ReportWindowPeer {
protected:
    std::vector<std::string> Sent(const char* prefix) const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.rfind(prefix, 0) == 0) out.push_back(r.call);
        return out;
    }
    CReportView* OpenDefault() {
        frame_->Commands().Execute(reportwnd::kCreateReport);
        if (Reports().size() != 1u) return nullptr;
        CReportView* view = Reports().front()->View(0);
        return uitest::PumpUntil([&] { return view->GetNumberRows() == 25; }, 8000) ? view : nullptr;
    }
};

TEST_F(ReportCommandsPeer, TheDialogsAddAndFilterColumns) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    const int columns = view->Tab().m_grid.Columns();
    // Report Add Columns: the first column of the first category not shown yet.
    std::string picked;
    WhenModal([&](wxDialog* dlg) {
        auto* list = dynamic_cast<wxListBox*>(dlg->FindWindow(1935));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->GetCount(), 0u);
        uitest::ExpectNothingClipped(dlg);
        uitest::Snapshot(dlg, "report-add-columns");
        picked = pv::ui::ToCp(list->GetString(0));
        uitest::Click(list, wxPoint(20, 6));
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsSelected(0); }, 3000));
        ClickButton(dlg, wxID_OK);
    });
    view->RunCommand(reportwnd::kAddColumn);
    ASSERT_EQ(view->Tab().m_grid.Columns(), columns + 1);
    EXPECT_EQ(view->Tab().m_grid.Header(columns), picked);
    EXPECT_EQ(pv::ui::ToCp(view->GetColLabelValue(columns)), picked);

    // Edit Report Filter: a Max typed under the Min the view holds.
    view->Tab().ApplyFilter({{"Last", "100", ""}});
    standin_->ClearLog();
    WhenModal([&](wxDialog* dlg) {
        auto* grid = dynamic_cast<wxGrid*>(wxWindow::FindWindowByName("Conditions", dlg));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetCellValue(0, 0), "Last");
        EXPECT_EQ(grid->GetCellValue(0, 1), "100");
        uitest::Snapshot(dlg, "report-filter");
        const wxRect r = grid->CellToRect(0, 2);
        uitest::Click(grid->GetGridWindow(), grid->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridCursorCol() == 2; }, 3000));
        uitest::TypeText("1000");
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetCellValue(0, 2) == "1000"; }, 3000));
        ClickButton(dlg, wxID_OK);
    });
    view->RunCommand(reportwnd::kEditFilter);
    bool sent = false;
    for (const std::string& c : Sent("wp_report_modify_column("))
        sent |= c.find(",2,0,3,'<=','1000','','>=','100')") != std::string::npos;
    EXPECT_TRUE(sent) << ::testing::PrintToString(Sent("wp_report_modify_column("));
    EXPECT_TRUE(view->Tab().m_changed);

    // Save Report View Format shows the view's sort columns; Cancel sends nothing.
    standin_->ClearLog();
    WhenModal([&](wxDialog* dlg) {
        uitest::ExpectNothingClipped(dlg);
        EXPECT_LT(dlg->GetSize().x, 900);
        uitest::Snapshot(dlg, "report-save-view");
        ClickButton(dlg, wxID_CANCEL);
    });
    view->RunCommand(reportwnd::kSaveView);
    EXPECT_TRUE(Sent("wp_report_save(").empty());

    // "..." checks "Load List" and opens "Select List"; a double-clicked list
    // shows in the list box's edit.
    std::string chosen;
    wxString shown;
    bool loadChecked = false;
    WhenModal([&](wxDialog* dlg) {
        // "Select List" opens inside the click: a timer looks for it from the
        // chooser's own loop.
        wxTimer watch;
        bool busy = false;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* pick = ModalDialog(dlg);
            if (!pick || busy) return;
            busy = true;
            watch.Stop();
            auto* lists = dynamic_cast<wxListBox*>(pick->FindWindow(1794));
            if (lists && uitest::PumpUntil([&] { return lists->GetCount() > 0; }, 3000)) {
                chosen = lists->GetString(0).ToStdString();
                uitest::DoubleClick(lists, wxPoint(20, 6));
            }
            // Never leave the chooser open: a missed double click shows as a wrong title.
            if (!uitest::PumpUntil([&] { return ModalDialog(dlg) != pick; }, 3000)) ClickButton(pick, wxID_CANCEL);
        });
        watch.Start(50);
        ClickButton(dlg, 1832);
        auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1951));
        ASSERT_NE(edit, nullptr);
        uitest::PumpUntil([&] { return !edit->GetValue().empty(); }, 3000);
        shown = edit->GetValue();
        if (auto* load = dynamic_cast<wxRadioButton*>(dlg->FindWindow(1953))) loadChecked = load->GetValue();
        ClickButton(dlg, wxID_CANCEL);
    });
    view->RunCommand(reportwnd::kSaveView);
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(shown.ToStdString(), chosen);
    EXPECT_TRUE(loadChecked);
    EXPECT_TRUE(Sent("wp_report_save(").empty());
}

TEST_F(ReportCommandsPeer, ExportCopyAndCloseThroughTheSaveQuestion) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    CReportFrame* report = Reports().front();

    pvtest::TempDir dir;
    const std::string path = dir / "report.txt";
    reportwnd::g_exportPathChooser = [&](wxWindow*) { return path; };
    view->RunCommand(reportwnd::kExport);
    const std::string text = pvtest::ReadFile(path);
    EXPECT_EQ(text, view->Tab().m_grid.ExportText());
    EXPECT_EQ(text.rfind("Ticker\tCompany Name\tLast", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);

    // Two rows picked by their labels: only those go to the browse list.
    wxWindow* rows = view->GetGridRowLabelWindow();
    uitest::Click(rows, wxPoint(rows->GetSize().x / 2, CellCentre(view, 3, 0).y));
    ASSERT_TRUE(uitest::PumpUntil([&] {
        const wxArrayInt picked = view->GetSelectedRows();
        return picked.size() == 1 && picked[0] == 3;
    }, 3000));
    view->SelectRow(1, true);
    view->RunCommand(reportwnd::kCopyToList);
    EXPECT_EQ(view->GetSelectedRows().size(), 2u);
    EXPECT_EQ(theApp.m_activeList.m_count, 2) << ::testing::PrintToString(prompt_.texts);

    // A removed column changes the view: closing asks to save it.
    view->SetGridCursor(0, 1);
    view->RunCommand(reportwnd::kRemoveColumn);
    EXPECT_TRUE(view->Tab().m_changed);
    EXPECT_EQ(view->GetColLabelValue(1), "Last");
    report->Close(true);
    uitest::Pump();
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.back(), "Save changes to Report View 'Tech Leaders'");
}

// The custom report combo and the query table, in a suite of their own.
class QueryTablePeer : public ReportWindowPeer {};

TEST_F(QueryTablePeer, ACustomReportOpensAQueryTable) {
    auto* combo = dynamic_cast<wxComboBox*>(frame_->FindWindow(36905));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->FindString("Instance Members") != wxNOT_FOUND; }, 5000));
    const int at = combo->FindString("Instance Members");
    ASSERT_GT(at, 0);
    combo->SetSelection(at - 1);
    uitest::MovePointer(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
    combo->SetFocus();
    uitest::PressKey(WXK_DOWN);
    reportwnd::CSpreadFrame* table = nullptr;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        for (auto* child : frame_->GetMdiClient()->Children())
            if ((table = dynamic_cast<reportwnd::CSpreadFrame*>(child))) return table->Reply() != nullptr;
        return false;
    }, 8000));
    EXPECT_EQ(table->GetTitle(), "Instance Members");
    EXPECT_EQ(table->Grid()->GetNumberRows(), 25);
    EXPECT_EQ(table->Grid()->GetColLabelValue(0), "ticker");
    uitest::Snapshot(table, "query-table");
}

// The document manager's Load hands the application a stored report by id:
// the main frame opens it with every visible view.
TEST_F(QueryTablePeer, AStoredReportOpensByIdThroughTheApplication) {
    ASSERT_TRUE(theApp.m_frame.openServerReport);
    theApp.m_frame.openServerReport(7, -1);  // "Momentum Leaders"
    ASSERT_EQ(Reports().size(), 1u);
    CReportFrame* report = Reports().front();
    EXPECT_EQ(report->ViewCount(), 3);
    CReportView* first = report->View(0);
    EXPECT_TRUE(uitest::PumpUntil([&] { return first->GetNumberRows() == 25; }, 8000));
    EXPECT_EQ(report->GetTitle(), "Overview");
}

} // namespace
