// The report window in the running main frame against the stand-in: a report
// picked in the "Load Report" combo opens a tab per view, a tab loads when it
// is first shown, a row reaches the charts only when the user clicks or keys
// it (not as a tab opens), the popup sorts by the clicked column, a double
// click charts the row, the rows export and copy to the browse list, and closing a
// changed view asks to save it. A column header dragged with the mouse moves
// the column on the server, typing in the combo starts a symbol entry, and
// the popup's "Print..." prints the tab (to a PDF file here).
#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartFrameWnd.h"
#include "platform/base/Codepage.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ScrollBarRoom.h"
#include "platform/ui/WxEventLoop.h"
#include "reportwnd/QueryWnd.h"
#include "reportwnd/ReportWnd.h"
#include "reports/ReportPrint.h"
#include "res/CommandIds.h"
#include "server/KestroDay.h"
#include "tests/chartwnd/support/PdfPages.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/ChartDataScope.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/MainFrameSuite.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/vlbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// Runs `inside` once a modal dialog is up. A fatal failure inside leaves
// the dialog up: it is cancelled, so the test fails at once rather than at
// its time-out.
void WhenModal(std::function<void(wxDialog*)> inside) {
    wxTheApp->CallAfter([inside] {
        wxDialog* dlg = nullptr;
        uitest::PumpUntil([&] { return (dlg = ModalDialog()) != nullptr; }, 5000);
        ASSERT_NE(dlg, nullptr);
        inside(dlg);
        if (::testing::Test::HasFatalFailure() && ModalDialog() == dlg) dlg->EndModal(wxID_CANCEL);
    });
}

class ReportWindowPeer : public uitest::MainFrameSuite {
protected:
    ReportWindowPeer() { prompt_.answer = pv::IDNO; }
    void SetUp() override {
        MainFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(theApp.m_activeList.Load(14, true));  // "Tech Leaders", 25 securities
        theApp.UpdateListCaptions(1, 1, 1);
    }
    void TearDown() override {
        reportwnd::g_exportPathChooser = saved_;
        CloseFrame();
        charts_.reset();
        EndSession();
    }
    wxOwnerDrawnComboBox* ReportCombo() const {
        return dynamic_cast<wxOwnerDrawnComboBox*>(frame_->FindWindow(reportwnd::kLoadReport));
    }
    std::vector<CReportFrame*> Reports() const {
        std::vector<CReportFrame*> out;
        for (auto* child : frame_->GetMdiClient()->Children())
            if (auto* r = dynamic_cast<CReportFrame*>(child)) out.push_back(r);
        return out;
    }
    CReportFrame* OpenReport(const std::string& title) {
        auto* combo = ReportCombo();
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

    std::function<std::string(wxWindow*)> saved_ = reportwnd::g_exportPathChooser;
    std::unique_ptr<uitest::ChartDataScope> charts_;
};

TEST_F(ReportWindowPeer, PickSwitchSortAndChart) {
    charts_ = std::make_unique<uitest::ChartDataScope>(*standin_);
    // What the charts and the profile show (no chart is open: the current
    // security) stays until the user clicks or keys a row.
    theApp.m_currentSymbol = SYMBOL_REF{"ZEL", -1};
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
    uitest::Pump(5);
    EXPECT_EQ(theApp.m_currentSymbol.symbol, "ZEL");

    // The second tab reaches the server when it is first shown.
    wxPoint tab;
    ASSERT_TRUE(TabPoint(report->Tabs(), 1, &tab));
    uitest::Click(report->Tabs(), tab);
    CReportView* prices = report->View(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return prices->GetNumberRows() == 25; }, 8000));
    EXPECT_EQ(report->GetTitle(), "Prices");
    uitest::Pump(5);
    EXPECT_EQ(theApp.m_currentSymbol.symbol, "ZEL");
    // A click on a row browses it; Down browses the next one.
    uitest::Click(prices->GetGridWindow(), CellCentre(prices, 5, 1));
    EXPECT_TRUE(
        uitest::PumpUntil([&] { return theApp.m_currentSymbol.symbol == prices->Tab().SymbolOf(5); }, 8000))
        << theApp.m_currentSymbol.symbol;
    uitest::PressKey(WXK_DOWN);
    EXPECT_TRUE(
        uitest::PumpUntil([&] { return theApp.m_currentSymbol.symbol == prices->Tab().SymbolOf(6); }, 8000))
        << theApp.m_currentSymbol.symbol;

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

// A view named at length (the Save View dialog takes any name) keeps its
// sheet in the window: the tab shows the name's start, the window's title all
// of it, and the strip never asks for more room than the window has. A window
// then made small clips the strip rather than squeezing it (the toolkit
// reports a notebook given less than it needs).
TEST_F(ReportWindowPeer, AViewNamedAtLengthKeepsItsSheetInTheWindow) {
    charts_ = std::make_unique<uitest::ChartDataScope>(*standin_);
    CReportFrame* report = OpenReport("Momentum Leaders");
    ASSERT_NE(report, nullptr);
    CReportView* first = report->View(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return first->GetNumberRows() == 25; }, 8000));
    wxNotebook* tabs = report->Tabs();
    const auto least = [tabs] { return pv::ui::ToolkitLeastSize(tabs); };
    report->SetNormalRect(wxRect(20, 20, 700, 420));
    uitest::Pump(5);
    const std::string name(200, 'W');
    // renamed, and a new view named so too (a page added with that name)
    report->SetTabName(first, name);
    first->RunCommand(reportwnd::kNewView);
    ASSERT_EQ(report->ViewCount(), 4);
    report->SetTabName(report->View(3), name + " 2");
    uitest::Pump(5);
    EXPECT_EQ(report->GetTitle(), name + " 2");
    EXPECT_EQ(tabs->GetPageText(0), name);
    const wxSize body = report->GetBody()->GetClientSize();
    EXPECT_LE(least().x, body.x);
    EXPECT_EQ(tabs->GetSize(), body);
    // the sheet and its scroll bars inside the window
    EXPECT_LE(report->View(3)->GetScreenRect().GetRight(), report->GetBody()->GetScreenRect().GetRight());

    // Made smaller than the strip, then as small as a window gets: the
    // strip keeps what it needs.
    for (const wxSize small : {wxSize(220, 160), wxSize(90, 80)}) {
        report->SetNormalRect(wxRect(wxPoint(20, 20), small));
        uitest::Pump(5);
        EXPECT_GE(tabs->GetSize().x, least().x) << small.x;
        EXPECT_GE(tabs->GetSize().y, least().y) << small.x;
    }
    report->SetNormalRect(wxRect(20, 20, 700, 420));
    uitest::Pump(5);
    EXPECT_EQ(tabs->GetSize(), report->GetBody()->GetClientSize());
    uitest::Snapshot(report, "report-long-view-name");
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

// A custom report chosen in the toolbar's "Custom Report" combo asks for its
// dates from the newest trading day the application knows (its trading
// dates run newest first): "Price History" from 1 January of that day's
// year to that day, "Most Active" on that day.
TEST_F(ReportWindowPeer, ACustomReportsDatesStartFromTheNewestTradingDay) {
    struct Dates {
        ~Dates() { theApp.m_tradeDates.clear(); }
    } dates;
    ASSERT_TRUE(pv::test::LoadCalendarFrom(theApp.m_server));
    theApp.m_tradeDates = g_tradeDates;
    ASSERT_GT(theApp.m_tradeDates.size(), 300u);
    ASSERT_GT(theApp.m_tradeDates.front(), theApp.m_tradeDates.back());
    const std::uint32_t newest = theApp.m_tradeDates.front();
    const wxDateTime day(static_cast<wxDateTime::wxDateTime_t>(newest % 100),
                         static_cast<wxDateTime::Month>(newest / 100 % 100 - 1), static_cast<int>(newest / 10000));
    wxComboBox* combo = frame_->m_customReportCombo;
    ASSERT_NE(combo, nullptr);
    struct Case {
        const char* report;
        bool range;
    };
    for (const Case c : {Case{"Price History", true}, Case{"Most Active", false}}) {
        const int at = combo->FindString(c.report);
        ASSERT_NE(at, wxNOT_FOUND) << c.report;
        bool seen = false;
        wxDateTime first, second;
        wxString label;
        WhenModal([&](wxDialog* dlg) {
            seen = true;
            auto* one = dynamic_cast<wxDatePickerCtrl*>(dlg->FindWindow(1310));
            auto* two = dynamic_cast<wxDatePickerCtrl*>(dlg->FindWindow(1693));
            if (one && two) {
                first = one->GetValue();
                second = two->GetValue();
            }
            label = dlg->FindWindow(2130) ? dlg->FindWindow(2130)->GetLabel() : wxString();
            ClickButton(dlg, wxID_CANCEL);
        });
        // The entry chosen as the combo reports a choice.
        combo->SetSelection(at);
        wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
        chosen.SetEventObject(combo);
        chosen.SetInt(at);
        combo->ProcessWindowEvent(chosen);
        ASSERT_TRUE(uitest::PumpUntil([&] { return seen; }, 8000)) << c.report;
        if (c.range) {
            EXPECT_EQ(label, "Start Date");
            EXPECT_TRUE(first.IsSameDate(wxDateTime(1, wxDateTime::Jan, day.GetYear()))) << first.FormatISODate();
            EXPECT_TRUE(second.IsSameDate(day)) << second.FormatISODate();
        } else {
            EXPECT_TRUE(first.IsSameDate(day)) << first.FormatISODate();
        }
    }
}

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

// Mouse and keys on a report and its combo, in a suite of their own.
class ReportInputPeer : public ReportCommandsPeer {
protected:
    // The point of a column's header in the header window, `dx` from its left edge.
    static wxPoint HeaderPoint(CReportView* v, int col, int dx) {
        const wxRect r = v->CellToRect(0, col);
        const wxWindow* labels = v->GetGridColLabelWindow();
        return wxPoint(v->CalcScrolledPosition(r.GetPosition()).x + dx, labels->GetSize().y / 2);
    }
    // Presses on a header, drags it to `to` and lets go, each step once the
    // header window saw it.
    static void DragHeader(CReportView* v, const wxPoint& from, const wxPoint& to) {
        wxWindow* labels = v->GetGridColLabelWindow();
        wxPoint seen(-1, -1);
        int downs = 0;
        auto motion = [&](wxMouseEvent& e) {
            seen = e.GetPosition();
            e.Skip();
        };
        auto down = [&](wxMouseEvent& e) {
            ++downs;
            e.Skip();
        };
        labels->Bind(wxEVT_MOTION, motion);
        labels->Bind(wxEVT_LEFT_DOWN, down);
        wxUIActionSimulator sim;
        sim.MouseMove(labels->ClientToScreen(from));
        EXPECT_TRUE(uitest::PumpUntil([&] { return seen == from; }, 3000));
        sim.MouseDown();
        EXPECT_TRUE(uitest::PumpUntil([&] { return downs == 1; }, 3000));
        // The grid takes the column under the first drag step: a small one first.
        const wxPoint start = from + wxPoint(to.x < from.x ? -3 : 3, 0);
        sim.MouseMove(labels->ClientToScreen(start));
        EXPECT_TRUE(uitest::PumpUntil([&] { return seen == start; }, 3000));
        for (int step = 1; step <= 4; ++step) {
            const wxPoint at = from + (to - from) * step / 4;
            sim.MouseMove(labels->ClientToScreen(at));
            EXPECT_TRUE(uitest::PumpUntil([&] { return seen == at; }, 3000));
        }
        sim.MouseUp();
        uitest::PumpUntil([&] { return !labels->HasCapture(); }, 3000);
        labels->Unbind(wxEVT_MOTION, motion);
        labels->Unbind(wxEVT_LEFT_DOWN, down);
    }
    static std::string PdfText(const std::string& path) {
        std::string out;
        if (FILE* p = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }
};

TEST_F(ReportInputPeer, DraggingAHeaderMovesTheColumnOnTheServer) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    const CReportGrid& g = view->Tab().m_grid;
    ASSERT_GE(g.Columns(), 4);
    const int result = view->Tab().ResultInstance();
    const std::string third = g.Header(3), first = g.Header(0), second = g.Header(1);

    // The fourth column to the first place: the block goes first.
    standin_->ClearLog();
    DragHeader(view, HeaderPoint(view, 3, view->GetColSize(3) / 2), HeaderPoint(view, 0, 4));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Sent("wp_report_move_column(").empty(); }, 5000));
    const std::vector<std::string> moved = Sent("wp_report_move_column(");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].rfind("wp_report_move_column(" + std::to_string(result) + ",", 0), 0u);
    EXPECT_NE(moved[0].find(",NULL)"), std::string::npos) << moved[0];
    EXPECT_EQ(g.Header(0), third);
    EXPECT_EQ(pv::ui::ToCp(view->GetColLabelValue(0)), third);
    EXPECT_EQ(pv::ui::ToCp(view->GetColLabelValue(1)), first);
    EXPECT_EQ(view->GetColPos(0), 0);  // the grid shows the model's order
    EXPECT_EQ(view->GetColSize(view->GetNumberCols() - 1), 0);
    EXPECT_TRUE(view->Tab().m_changed);
    ASSERT_NE(view->Tab().Definitions(), nullptr);
    EXPECT_EQ(view->Tab().Definitions()->GetField(0, "report_column_desc"), third);

    // The first column dropped on the right half of the third: after it.
    standin_->ClearLog();
    DragHeader(view, HeaderPoint(view, 0, view->GetColSize(0) / 2), HeaderPoint(view, 2, view->GetColSize(2) - 4));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Sent("wp_report_move_column(").empty(); }, 5000));
    EXPECT_EQ(g.Header(0), first);
    EXPECT_EQ(g.Header(1), second);
    EXPECT_EQ(g.Header(2), third);
    EXPECT_EQ(Sent("wp_report_move_column(").at(0).find(",NULL)"), std::string::npos);

    // A click on a header without a drag selects its column.
    uitest::Click(view->GetGridColLabelWindow(), HeaderPoint(view, 1, view->GetColSize(1) / 2));
    EXPECT_TRUE(uitest::PumpUntil([&] {
        const wxArrayInt cols = view->GetSelectedCols();
        return cols.size() == 1 && cols[0] == 1;
    }, 3000));

    // The stand-in holds the new order: the report run again shows it.
    view->Tab().Run();
    view->Sync();
    EXPECT_EQ(g.Header(0), first);
    EXPECT_EQ(g.Header(2), third);
}

// The filter dialog opened from the popup: conditions edited in four cells
// (each cell's editor used, then left), Ctrl with the wheel over its grid,
// the dialog closed from its button row, then Ctrl with the wheel, turned
// and tilted, over the report. A grid whose used editors stayed behind as
// hidden windows raised a GTK critical for each of them at every notch;
// the test environment fails on any.
TEST_F(ReportInputPeer, FilterDialogThenCtrlWheelOverTheReport) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    for (int button : {wxID_OK, wxID_CANCEL}) {
        // The dialog opens inside the popup's choice: a timer works it.
        bool shown = false;
        int edited = 0;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* dlg = ModalDialog();
            if (!dlg || shown) return;
            shown = true;
            auto* grid = dynamic_cast<wxGrid*>(wxWindow::FindWindowByName("Conditions", dlg));
            ASSERT_NE(grid, nullptr);
            auto cellAt = [&](int row, int col) {
                const wxRect r = grid->CellToRect(row, col);
                return grid->CalcScrolledPosition(r.GetPosition()) + wxPoint(r.width / 2, r.height / 2);
            };
            // A click on a cell chooses it, a second opens its editor.
            for (auto [row, col] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{1, 1}, std::pair{3, 2}}) {
                uitest::Click(grid->GetGridWindow(), cellAt(row, col));
                uitest::Click(grid->GetGridWindow(), cellAt(row, col));
                edited += uitest::PumpUntil([&] { return grid->IsCellEditControlShown(); }, 3000);
            }
            uitest::Click(grid->GetGridWindow(), cellAt(5, 1));
            uitest::TurnWheel(grid->GetGridWindow(), wxPoint(40, 40), -3, wxMOD_CONTROL);
            uitest::TurnWheel(grid->GetGridWindow(), wxPoint(40, 40), 3, wxMOD_CONTROL);
            ClickButton(dlg, button);
        });
        driver.Start(100);
        ASSERT_TRUE(uitest::InsidePopup(
            [&] { uitest::Click(view->GetGridWindow(), CellCentre(view, 2, 1), wxMOUSE_BTN_RIGHT); },
            [&](wxMenu& menu) {
                uitest::ClickScreen(uitest::MenuItemBox(menu.FindItem(reportwnd::kEditFilter)));
                return false;
            }));
        ASSERT_TRUE(uitest::PumpUntil([&] { return shown && !ModalDialog(); }, 15000));
        driver.Stop();
        EXPECT_EQ(edited, 4);
        const wxPoint middle(view->GetGridWindow()->GetSize().x / 2, view->GetGridWindow()->GetSize().y / 2);
        for (bool sideways : {false, true}) {
            uitest::TurnWheel(view->GetGridWindow(), middle, 3, wxMOD_CONTROL, sideways);
            uitest::TurnWheel(view->GetGridWindow(), middle, -3, wxMOD_CONTROL, sideways);
        }
        uitest::Pump();
        EXPECT_EQ(view->GetNumberRows(), 25);
        EXPECT_TRUE(view->GetGridWindow()->IsShownOnScreen());
    }
}

TEST_F(ReportInputPeer, TypingInTheReportComboStartsASymbolEntry) {
    auto* combo = ReportCombo();
    ASSERT_NE(combo, nullptr);
    std::vector<int> typed;
    frame_->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY&) {
        typed.push_back(ch);
        return false;
    };
    const int shown = combo->GetSelection();
    const std::size_t windows = Reports().size();
    uitest::MovePointer(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
    combo->SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == combo; }, 3000));
    uitest::TypeText("m");
    ASSERT_TRUE(uitest::PumpUntil([&] { return !typed.empty(); }, 5000));
    EXPECT_EQ(typed, std::vector<int>{'m'});
    // The combo is not searched: "Momentum Leaders" is not chosen.
    uitest::Pump();
    EXPECT_EQ(combo->GetSelection(), shown);
    EXPECT_EQ(Reports().size(), windows);
}

TEST_F(ReportInputPeer, PrintFromThePopupWritesThePages) {
    if (!chartwnd_test::HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    pvtest::TempDir dir;
    const std::string pdf = dir / "report.pdf";
    ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    uitest::EventWatch watch;
    // "Print..." is the popup's last entry: Up from the top, then Return.
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(view->GetGridWindow(), CellCentre(view, 2, 1), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        EXPECT_TRUE(menu.IsEnabled(reportwnd::kPrint));
                                        EXPECT_FALSE(menu.IsEnabled(reportwnd::kFont));
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKey(WXK_UP);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    const bool printed = uitest::PumpUntil([&] { return watch.Reached(reportwnd::kPrint); }, 8000);
    ::unsetenv("PALVENOR_PRINT_PDF");
    ASSERT_TRUE(printed);
    // Letter at 300 dots to the inch, the columns as wide as on screen.
    std::vector<int> widths;
    for (int c = 0; c < view->Tab().m_grid.Columns(); ++c) widths.push_back(view->GetColSize(c));
    const REPORT_PAGE_LAYOUT layout = LayoutReportPages(view->Tab().m_grid, widths, 2550, 3300, 300, true);
    EXPECT_EQ(layout.rowPages, 1);
    ASSERT_EQ(chartwnd_test::PdfPages(pdf), layout.Pages());
    const std::string text = PdfText(pdf);
    const std::string title = pv::ui::ToCp(Reports().front()->GetTitle());
    EXPECT_NE(text.find(title), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1"), std::string::npos);
    EXPECT_NE(text.find(view->Tab().m_grid.Header(0)), std::string::npos);
    EXPECT_NE(text.find(view->Tab().m_grid.Cell(24, 0)), std::string::npos);
    // The first page as a picture beside the window's.
    if (const char* shots = std::getenv("PV_UI_SCREENSHOT_DIR"))
        EXPECT_EQ(std::system(("pdftoppm -png -r 90 -x 0 -y 0 -W 765 -H 520 -singlefile '" + pdf + "' '" + shots + "/report-print'").c_str()), 0);
}

// A program on the display that takes the clipboard while the toolkit does
// not hear of it: the toolkit's news of the loss is held back until `Let`.
class ClipboardTakenUnheard {
public:
    ClipboardTakenUnheard() {
        gdk_window_add_filter(nullptr, &ClipboardTakenUnheard::HoldBack, nullptr);
        m_display = XOpenDisplay(nullptr);
        if (!m_display) return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
        XSync(m_display, False);
    }
    ~ClipboardTakenUnheard() {
        gdk_window_remove_filter(nullptr, &ClipboardTakenUnheard::HoldBack, nullptr);
        if (!m_display) return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    bool Owns() const { return m_display && XGetSelectionOwner(m_display, m_clipboard) == m_window; }

private:
    static GdkFilterReturn HoldBack(GdkXEvent* xevent, GdkEvent*, gpointer) {
        return static_cast<XEvent*>(xevent)->type == SelectionClear ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0;
};

// Copy on the pop-up puts the rows on the clipboard each time, also after
// another program took the clipboard without the toolkit hearing of it. The
// text the program held for the clipboard then is freed at the next Copy, not
// lost (the leak check at the test program's end would report it).
TEST_F(ReportInputPeer, CopyAfterTheClipboardWasTakenUnheard) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    const auto copy = [&] {
        uitest::EventWatch watch;
        // "Copy" is seven entries up from the pop-up's last.
        EXPECT_TRUE(uitest::InsidePopup(
            [&] { uitest::Click(view->GetGridWindow(), CellCentre(view, 2, 1), wxMOUSE_BTN_RIGHT); },
            [&](wxMenu&) {
                wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                uitest::Pump(2);
                for (int i = 0; i < 7; ++i)
                    uitest::PressKey(WXK_UP);
                uitest::PressKey(WXK_RETURN);
                return false;
            }));
        return uitest::PumpUntil([&] { return watch.Reached(reportwnd::kCopy); }, 8000);
    };
    // The grid's text is Windows-1252 ("N\xE9xel Networks"); the clipboard's UTF-8.
    const std::string rows = pv::Cp1252ToUtf8(view->Tab().m_grid.ExportText());
    ASSERT_TRUE(copy());
    EXPECT_EQ(uitest::ClipboardData("UTF8_STRING"), rows);
    {
        ClipboardTakenUnheard other;
        ASSERT_TRUE(other.Owns());
        uitest::Pump(2);
        ASSERT_TRUE(copy());
        EXPECT_FALSE(other.Owns());
    }
    EXPECT_EQ(uitest::ClipboardData("UTF8_STRING"), rows);
}

// The "Load Report" combo: every choice opens a window (the entry it shows
// too), a report the server holds since the combo read its list shows in
// it, and a report window always has a title.
class ReportComboPeer : public ReportCommandsPeer {
protected:
    // Opens the combo's list with a click on its button and takes the entry
    // the list shows selected with Return.
    void ChooseShownEntry() {
        wxOwnerDrawnComboBox* combo = ReportCombo();
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsShownOnScreen(); }));
        const wxRect r = combo->GetScreenRect();
        wxUIActionSimulator sim;
        sim.MouseMove(r.GetRight() - 6, r.y + r.height / 2);
        uitest::Pump(2);
        sim.MouseClick();
        ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsPopupShown(); }, 5000));
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !combo->IsPopupShown(); }, 5000));
    }
    // The title in the "Save Report View Format" dialog, then OK.
    void SaveViewAs(CReportView* view, const std::string& title) {
        WhenModal([title](wxDialog* dlg) {
            auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1007));
            if (!edit) {
                ADD_FAILURE() << "no title edit";
                ClickButton(dlg, wxID_CANCEL);
                return;
            }
            edit->SetValue(pv::ui::FromCp(title));
            ClickButton(dlg, wxID_OK);
        });
        view->RunCommand(reportwnd::kSaveView);
    }
};

TEST_F(ReportComboPeer, TheEntryShownAtStartOpensTheDefaultReportEachTime) {
    wxOwnerDrawnComboBox* combo = ReportCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetValue(), " <default report>");
    ChooseShownEntry();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Reports().size() == 1u; }, 8000));
    EXPECT_EQ(Reports().front()->GetTitle(), "Tech Leaders");
    // The same entry again: another window.
    ChooseShownEntry();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Reports().size() == 2u; }, 8000));
}

// Without an active list a report window is still named: after the report,
// else the list, else "(untitled)".
TEST_F(ReportComboPeer, AReportWindowWithoutAnActiveListHasATitle) {
    theApp.m_listHistory.Clear(theApp.m_activeList);
    theApp.m_activeList.ReleaseInstance();
    theApp.m_activeList = CISList();
    theApp.UpdateListCaptions(1, 1, 1);
    ChooseShownEntry();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Reports().size() == 1u; }, 8000));
    CReportFrame* report = Reports().front();
    EXPECT_FALSE(report->GetTitle().empty());
    EXPECT_FALSE(report->Tabs()->GetPageText(0).empty());
}

// A view of a new report saved under a title is a new report on the server:
// the combo lists and shows it at once, and after a restart.
TEST_F(ReportComboPeer, ASavedNewReportShowsInTheComboAndAfterARestart) {
    // " <new report>": the server's default columns in a report of its own.
    CReportFrame* made = OpenReport(" <new report>");
    ASSERT_NE(made, nullptr);
    CReportView* view = made->View(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetNumberRows() == 25; }, 8000));
    auto* combo = ReportCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->FindString("Swing Picks"), wxNOT_FOUND);
    SaveViewAs(view, "Swing Picks");
    EXPECT_EQ(made->GetTitle(), "Swing Picks");
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->FindString("Swing Picks") != wxNOT_FOUND; }, 3000));
    EXPECT_EQ(combo->GetValue(), "Swing Picks");
    uitest::Snapshot(combo->GetParent(), "report-combo");

    // File > Exit and a new start: the report is there to choose.
    frame_->Close(true);
    uitest::Pump();
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame());
    frame_->ShowPlaced();
    uitest::Pump();
    CReportFrame* again = OpenReport("Swing Picks");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTitle(), "Swing Picks");
}

// "Run  Trend Report" after a trendline analysis opens the server's
// "Trendline Report", which the combo shows though it read its list before
// the analysis made it.
TEST_F(ReportComboPeer, TheTrendReportShowsInTheCombo) {
    wxOwnerDrawnComboBox* combo = ReportCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->FindString("Trendline Report"), wxNOT_FOUND);
    // "Trendline Analysis": OK; "Analysis Results": "Run  Trend Report". A
    // timer looks for each from the dialogs' own loops.
    bool analysed = false, reported = false, busy = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dlg = ModalDialog();
        if (!dlg || busy || !dlg->IsShownOnScreen()) return;
        busy = true;
        if (!analysed && dlg->GetTitle() == "Trendline Analysis") {
            analysed = true;
            ClickButton(dlg, wxID_OK);
        } else if (!reported && dlg->GetTitle() == "Analysis Results") {
            reported = true;
            watch.Stop();
            ClickButton(dlg, 1311);
        }
        busy = false;
    });
    watch.Start(50);
    frame_->Router().Execute(ids::kRunTrendlineAnalysis);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Reports().empty(); }, 8000))
        << ::testing::PrintToString(prompt_.texts);
    EXPECT_EQ(Reports().back()->GetTitle(), "Trendline Report");
    EXPECT_EQ(combo->GetValue(), "Trendline Report");
}

// With whole columns picked by their headers the popup offers "Delete Row"
// (the current row), and deleting keeps every other row.
TEST_F(ReportComboPeer, WholeColumnsSelectedDeleteOnlyTheCurrentRow) {
    CReportView* view = OpenDefault();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->IsShownOnScreen(); }));
    uitest::Click(view->GetGridWindow(), CellCentre(view, 2, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetGridCursorRow() == 2; }, 3000));
    wxWindow* labels = view->GetGridColLabelWindow();
    uitest::Click(labels, wxPoint(CellCentre(view, 0, 1).x, labels->GetSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetSelectedCols().size() == 1u; }, 3000));
    wxString caption;
    EXPECT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(view->GetGridWindow(), CellCentre(view, 4, 1), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            caption = menu.GetLabelText(reportwnd::kDeleteRow);
            return true;
        }));
    EXPECT_EQ(caption, "Delete Row");
    view->RunCommand(reportwnd::kDeleteRow);
    EXPECT_EQ(view->GetNumberRows(), 24);
}

// The custom report combo and the query table, in a suite of their own.
class QueryTablePeer : public ReportWindowPeer {
protected:
    // The custom report "Instance Members" (a ticker a row) chosen from its
    // combo with the Down key, as a user does; its query table once the
    // reply is in, or nullptr (with a failure).
    reportwnd::CSpreadFrame* OpenInstanceMembers() {
        auto* combo = dynamic_cast<wxComboBox*>(frame_->FindWindow(36905));
        if (!combo) {
            ADD_FAILURE() << "no custom report combo";
            return nullptr;
        }
        if (!uitest::PumpUntil([&] { return combo->FindString("Instance Members") > 0; }, 5000)) {
            ADD_FAILURE() << "no \"Instance Members\" after the first item of the combo";
            return nullptr;
        }
        combo->SetSelection(combo->FindString("Instance Members") - 1);
        uitest::MovePointer(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2));
        combo->SetFocus();
        uitest::PressKey(WXK_DOWN);
        reportwnd::CSpreadFrame* table = nullptr;
        if (!uitest::PumpUntil([&] {
                for (auto* child : frame_->GetMdiClient()->Children())
                    if ((table = dynamic_cast<reportwnd::CSpreadFrame*>(child))) return table->Reply() != nullptr;
                return false;
            }, 8000)) {
            ADD_FAILURE() << "no query table with its reply";
            return nullptr;
        }
        return table;
    }
};

TEST_F(QueryTablePeer, ACustomReportOpensAQueryTable) {
    reportwnd::CSpreadFrame* table = OpenInstanceMembers();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTitle(), "Instance Members");
    EXPECT_EQ(table->Grid()->GetNumberRows(), 25);
    EXPECT_EQ(table->Grid()->GetColLabelValue(0), "ticker");
    uitest::Snapshot(table, "query-table");
}

// A right click on a row of a query table offers "Setup Security", which
// opens the set-up dialog over the row's ticker.
TEST_F(QueryTablePeer, SetupSecurityOpensTheDialogOverTheRow) {
    ASSERT_TRUE(reportwnd::g_securitySetupDialog);
    reportwnd::CSpreadFrame* table = OpenInstanceMembers();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return table->Grid()->IsShownOnScreen(); }));
    wxGrid* grid = table->Grid();
    ASSERT_GT(grid->GetNumberRows(), 0);
    const wxRect cell = grid->CellToRect(0, 0);
    const wxPoint at = grid->CalcScrolledPosition(cell.GetPosition()) + wxPoint(cell.width / 2, cell.height / 2);
    bool offered = false;
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(grid->GetGridWindow(), at, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        offered = menu.IsEnabled(reportwnd::kSpreadSetupSecurity);
                                        return true;
                                    }));
    EXPECT_TRUE(offered);
    ASSERT_EQ(table->ClickedRow(), 1);
    // The dialog is modal: a timer finds it, notes its symbol and cancels it.
    std::string title;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<wxDialog*>(top); dlg && dlg->IsModal() && dlg->IsShownOnScreen()) {
                timer.Stop();
                title = dlg->GetTitle().utf8_string();
                dlg->EndModal(wxID_CANCEL);
                return;
            }
    });
    timer.Start(20);
    table->RunCommand(reportwnd::kSpreadSetupSecurity);
    timer.Stop();
    EXPECT_EQ(title, "Setup Security") << ::testing::PrintToString(prompt_.texts);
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
