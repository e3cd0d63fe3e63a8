// The comparison and group membership windows in the running main frame
// against the stand-in, worked through real input: a comparison opens from
// the chart's "vs Mkt & Group" and from the Create menu's commands, F12
// shows the last 50 days, its context menu reads the range lengths and turns
// highlight mode on, a double click moves the compare date (a cancelled
// recompute keeps the earlier chart), Ctrl+C copies a picture and printing
// writes a PDF page (through the print dialog on its page's printable
// rectangle); after a longer daily time frame a relative comparison still
// draws every line. The group window opens from its command with a tab per
// breakdown, a click on another tab loads it, the context menu names the
// slice under the mouse and switches to the weight bar chart, a still mouse
// shows a tip, and the report window's "Group Pie Chart" opens one too.
#include "support/DialogChecks.h"
#include "support/PdfPrintJob.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "controls/ListBoxesWnd.h"
#include "data/KestroLocal.h"
#include "multichart/ComparisonWnd.h"
#include "multichart/GroupWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "reports/Report.h"
#include "reportwnd/ReportWnd.h"
#include "tests/chartwnd/support/PdfPages.h"
#include "tests/multichart/gui/MultiChartGui.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/timer.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using multichart::CCompareFrame;
using multichart::CCompareView;
using multichart::CGroupFrame;
using multichart::CGroupView;

// Cancels the first recompute at its first check.
struct CancelFirst : ICompareProgress {
    void Begin(int) override {}
    bool Cancelled() override { return true; }
    void Step() override {}
    void End() override {}
};

class CompareWindowPeer : public MultiChartGui {};
class GroupWindowPeer : public MultiChartGui {};

TEST_F(CompareWindowPeer, OpensFromTheChartAndWorksByKeysAndMenu) {
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    ASSERT_TRUE(frame->Router().Execute(34443));
    CCompareFrame* cmp = Active<CCompareFrame>();
    ASSERT_NE(cmp, nullptr);
    CCompareView* view = cmp->View();
    EXPECT_EQ(cmp->Doc().m_symbols.front(), "ZEL");
    EXPECT_TRUE(cmp->Doc().m_relative);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->PaintCount() > 0; }));
    cmp->Maximise();
    uitest::Pump();
    // F12: the last 50 days.
    view->SetFocus();
    uitest::PressKey(WXK_F12);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Core().TimeRange() == 3; }));
    EXPECT_EQ(view->Core().m_layout.m_firstBar, cmp->Doc().m_barCount[0] - 50);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Legend()->GetItemCount() == 2; }));
    uitest::Pump();
    uitest::SaveScreenBox(wxRect(view->GetScreenPosition(), view->GetSize()), "comparison-window");
    // The context menu names the lengths; Highlight Mode is chosen by keys.
    const wxPoint at(view->GetClientSize().x / 3, view->GetClientSize().y / 2);
    std::vector<std::string> ranges;
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, at, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        for (const auto& item : uitest::MenuItems(menu, view))
                                            if (item.id >= 32871 && item.id <= 32874) ranges.push_back(item.path);
                                        return uitest::ChooseByKeys(menu, multichart::kHighlightMode);
                                    }));
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_NE(ranges[0].find("5 Years"), std::string::npos) << ranges[0];
    EXPECT_NE(ranges[3].find("50 Days"), std::string::npos) << ranges[3];
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(multichart::kHighlightMode); }, 5000));
    EXPECT_FALSE(view->Core().m_colorMode);
    EXPECT_EQ(g_config.GetCompareHighlight(), 1);
    // A double click on the plot moves the compare date there.
    const int before = cmp->Doc().m_compareBar[0];
    const wxPoint plot(view->Core().m_layout.m_plotLeft + (view->Core().m_layout.m_plotRight - view->Core().m_layout.m_plotLeft) / 2,
                       (view->Core().m_layout.m_plotTop + view->Core().m_layout.m_plotBottom) / 2);
    uitest::DoubleClick(view, plot);
    ASSERT_TRUE(uitest::PumpUntil([&] { return cmp->Doc().m_compareBar[0] != before; }));
    const int bar = cmp->Doc().m_compareBar[0];
    EXPECT_GE(bar, cmp->Doc().m_barCount[0] - 50);
    EXPECT_EQ(g_config.GetCompareDate(0), cmp->Doc().BarToDate(0, bar).GetYmd());
    EXPECT_TRUE(quiet.shown.empty());
}

TEST_F(CompareWindowPeer, CancelKeepsTheEarlierComparisonAndItPrintsAndCopies) {
    if (!chartwnd_test::HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
    ASSERT_TRUE(frame->Router().Execute(multichart::kAbsCompareList));
    CCompareFrame* cmp = Active<CCompareFrame>();
    ASSERT_NE(cmp, nullptr);
    EXPECT_EQ(cmp->GetTitle(), "Comparison of Gui List");
    EXPECT_EQ(cmp->Doc().m_symbolCount, 4);
    CCompareView* view = cmp->View();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->PaintCount() > 0; }));
    EXPECT_EQ(view->Legend()->GetItemCount(), 4u);
    const int before = cmp->Doc().m_compareBar[0];
    const float last = cmp->Doc().GetLastValue(0, 0);
    view->m_progressFactory = [] { return std::make_unique<CancelFirst>(); };
    const wxPoint plot((view->Core().m_layout.m_plotLeft + view->Core().m_layout.m_plotRight) / 2,
                       (view->Core().m_layout.m_plotTop + view->Core().m_layout.m_plotBottom) / 2);
    uitest::EventWatch watch;
    uitest::DoubleClick(view, plot);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->PaintCount() > 0 && watch.popupsOpened == 0; }));
    uitest::Pump();
    EXPECT_EQ(cmp->Doc().m_compareBar[0], before);
    EXPECT_EQ(cmp->Doc().m_symbolCount, 4);
    EXPECT_FLOAT_EQ(cmp->Doc().GetLastValue(0, 0), last);
    EXPECT_EQ(view->Legend()->GetItemCount(), 4u);
    view->m_progressFactory = nullptr;
    // The legend has the keyboard: Ctrl+C copies its rows, Ctrl+Insert the
    // chart's picture.
    view->Legend()->SetFocus();
    uitest::PressKey('C', wxMOD_CONTROL);
    std::string rows;
    for (const std::string& row : view->Legend()->GetRows())
        rows += pv::ui::FromCp(row).ToStdString(wxConvUTF8) + "\r\n";
    EXPECT_TRUE(uitest::PumpUntil([&] { return uitest::ClipboardData("UTF8_STRING") == rows; }, 5000))
        << uitest::ClipboardData("UTF8_STRING");
    uitest::PressKey(WXK_INSERT, wxMOD_CONTROL);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        for (const std::string& t : uitest::ClipboardTargets())
            if (t.rfind("image/", 0) == 0) return true;
        return false;
    }, 5000));
    // Printing into a PDF file: one page.
    const std::string pdf = profile->Folder() + "/comparison.pdf";
    ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    EXPECT_TRUE(frame->Router().Execute(multichart::kPrint));
    ::unsetenv("PALVENOR_PRINT_PDF");
    EXPECT_EQ(chartwnd_test::PdfPages(pdf), 1);
    // Through the print dialog, the picture of the page on the printable
    // rectangle of the page the dialog has: no ink near the paper's edge.
    {
        const std::string printed = profile->Folder() + "/dialog.pdf";
        g_config.SetChartLandscape(1, 0);
        uitest::PdfPrintJob job(printed, wxPAPER_A4, wxPORTRAIT);
        EXPECT_TRUE(frame->Router().Execute(multichart::kPrint));
        const uitest::PdfPage page = job.Printed("");
        ASSERT_GT(page.width, 0) << "dialog seen " << job.DialogSeen();
        EXPECT_NEAR(page.width, 841.9, 1);
        EXPECT_NEAR(page.height, 595.3, 1);
        uitest::SavePdfPicture(printed, "comparison-printed-a4-landscape");
        const uitest::PdfInk ink = uitest::FirstPdfPageInk(printed, uitest::kPrintableEdge);
        EXPECT_GT(ink.all, 1000);
        EXPECT_EQ(ink.atTheEdge, 0);
    }
    // The weekly frame loads on first use.
    uitest::PressKey(WXK_F2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Core().TimeFrame() == 1; }));
    EXPECT_TRUE(cmp->Doc().m_loaded[1]);
    EXPECT_TRUE(quiet.shown.empty());
}

// The modal dialog of the given title once it shows; nullptr before.
wxDialog* ShownModal(const wxString& title) {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w);
            d && d->IsModal() && d->IsShownOnScreen() && d->GetTitle() == title)
            return d;
    return nullptr;
}

// Types `text` into the field `id` of the modal dialog titled `title` once
// it shows, as a user does (a click into the field, Ctrl+A, the keys), waits
// until `took` says the field holds it, and clicks OK: from a timer, inside
// the dialog's own loop.
class ModalFieldTyper {
public:
    ModalFieldTyper(const wxString& title, int id, std::string text, std::function<bool(wxWindow*)> took) {
        m_drive.Bind(wxEVT_TIMER, [this, title, id, text, took](wxTimerEvent&) {
            wxDialog* dlg = ShownModal(title);
            if (!dlg || okClicked) return;
            m_drive.Stop();
            wxWindow* field = dlg->FindWindow(id);
            ASSERT_NE(field, nullptr);
            uitest::KeysFollowPointer();
            const int height = field->GetClientSize().y;
            uitest::Click(field, wxPoint(height, height / 2));
            uitest::PressKey('A', wxMOD_CONTROL);
            uitest::TypeText(text);
            typed = uitest::PumpUntil([&] { return took(field); });
            okClicked = true;
            uitest::ClickButton(dlg, wxID_OK);
        });
        m_drive.Start(100);
    }
    void Stop() { m_drive.Stop(); }
    bool typed = false, okClicked = false;

private:
    wxTimer m_drive;
};

// Properties from the context menu: a Daily date typed into its date field
// and OK recompute the chart under its progress box (the dialog is gone by
// then), and the date is the one a new start of the program takes.
TEST_F(CompareWindowPeer, PropertiesTakeATypedDailyDateThatANewStartKeeps) {
    ASSERT_TRUE(frame->Router().Execute(multichart::kAbsCompareList));
    CCompareFrame* cmp = Active<CCompareFrame>();
    ASSERT_NE(cmp, nullptr);
    CCompareView* view = cmp->View();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->PaintCount() > 0; }));
    const int target = cmp->Doc().m_barCount[0] - 20;
    ASSERT_NE(target, cmp->Doc().m_compareBar[0]);
    const CKestroDay day = cmp->Doc().BarToDate(0, target);
    const wxDateTime when(static_cast<wxDateTime::wxDateTime_t>(day.GetYmd() % 100),
                          static_cast<wxDateTime::Month>(day.GetYmd() / 100 % 100 - 1), day.GetYmd() / 10000);
    // The date field as the picker shows it: the locale's short date with
    // the century.
    wxString format = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT);
    format.Replace("%y", "%Y");
    ModalFieldTyper drive("Comparison Chart Properties", 1486, when.Format(format).ToStdString(),
                          [&](wxWindow* w) {
                              auto* picker = dynamic_cast<wxDatePickerCtrl*>(w);
                              return picker && picker->GetValue().IsSameDate(when);
                          });
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup(
        [&] {
            uitest::Click(view, wxPoint(view->GetClientSize().x / 3, view->GetClientSize().y / 2),
                          wxMOUSE_BTN_RIGHT);
        },
        [&](wxMenu& menu) { return uitest::ChooseByKeys(menu, multichart::kCompareProperties); }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return drive.okClicked && !uitest::ModalWindowShows(); }, 20000));
    drive.Stop();
    EXPECT_TRUE(drive.typed);
    ASSERT_TRUE(uitest::PumpUntil([&] { return cmp->Doc().m_compareBar[0] == target; }, 10000));
    uitest::Pump(5);
    EXPECT_EQ(g_config.GetCompareDate(0), day.GetYmd());
    EXPECT_TRUE(quiet.shown.empty());

    // File > Exit and a new start: the settings give the new window the date.
    frame->CloseAllChildren();
    frame->Destroy();
    uitest::Pump();
    profile->Reload();
    EXPECT_EQ(g_config.GetCompareDate(0), day.GetYmd());
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Router().Execute(multichart::kAbsCompareList));
    cmp = Active<CCompareFrame>();
    ASSERT_NE(cmp, nullptr);
    EXPECT_EQ(cmp->Doc().m_compareBar[0], target);
}

// Edit > Time Frames with a longer daily view (F9 typed as 5000) and OK,
// then a relative comparison of the active list: the relative-strength
// series that start-up loaded for 1300 bars follows the new count, so every
// symbol gets its line and a change of its own.
TEST_F(CompareWindowPeer, ARelativeComparisonFollowsALongerDailyTimeFrame) {
    // What start-up's "Load RS Data" keeps: the series for the bars of then.
    auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(local->RefreshSecurity(g_config.GetRSSymbol()), 1);
    ASSERT_EQ(local->m_referenceSeries[0].size(), 1300u);
    // Time Frame 1 (F9) of Daily, the interval the dialog shows first.
    ModalFieldTyper drive("Edit Chart Time Frames", 1329, "5000", [](wxWindow* w) {
        auto* longest = dynamic_cast<wxSpinCtrl*>(w);
        return longest && longest->GetValue() == 5000;
    });
    frame->Router().Execute(32937);
    drive.Stop();
    ASSERT_TRUE(drive.okClicked);
    ASSERT_TRUE(drive.typed);
    ASSERT_EQ(g_pLocalData->GetMaxBars(0), 5000);

    ASSERT_TRUE(frame->Router().Execute(multichart::kRelCompareList));
    CCompareFrame* cmp = Active<CCompareFrame>();
    ASSERT_NE(cmp, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return cmp->View()->PaintCount() > 0; }));
    const CCompareDoc& doc = cmp->Doc();
    EXPECT_EQ(doc.m_barCount[0], 5000);
    EXPECT_EQ(local->m_referenceSeries[0].size(), 5000u);
    ASSERT_EQ(doc.m_symbolCount, 4);
    for (int j = 0; j < doc.m_symbolCount; ++j)
        EXPECT_NE(doc.GetLastValue(0, j), 0.0f) << doc.m_symbols[static_cast<std::size_t>(j)];
    EXPECT_TRUE(quiet.shown.empty());
    cmp->Maximise();
    uitest::Pump();
    uitest::SaveScreenBox(wxRect(cmp->View()->GetScreenPosition(), cmp->View()->GetSize()),
                          "comparison-long-daily-relative");
}

TEST_F(GroupWindowPeer, TabsSlicesWeightsAndTips) {
    ASSERT_TRUE(frame->Router().Execute(multichart::kGroupChart));
    CGroupFrame* group = Active<CGroupFrame>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->ViewCount(), 5);
    CGroupView* sectors = group->View(0);
    ASSERT_TRUE(sectors->Core().m_loaded);
    EXPECT_FALSE(group->View(1)->Core().m_loaded);
    EXPECT_EQ(group->GetTitle(), "Group Breakdown for Gui List");
    // A click on the "Groups" tab loads it.
    wxNotebook* tabs = group->Tabs();
    group->Maximise();
    uitest::Pump();
    wxRect tabRect;
    for (int x = 2; x < tabs->GetClientSize().x; x += 4) {
        const wxPoint p(x, tabs->GetClientSize().y - 8);
        long flags = 0;
        if (tabs->HitTest(p, &flags) == 2) {
            uitest::Click(tabs, p);
            break;
        }
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return group->View(2)->Core().m_loaded; }, 5000));
    CGroupView* groups = group->View(2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return groups->PaintCount() > 0 && !groups->Geometry().starts.empty(); }));
    chartwnd_gui::SavePicture(groups->Picture(), "group-pie.png");
    // The slice under the mouse names the menu's items.
    int x = 0, y = 0;
    int item = 0;
    const std::vector<GROUP_ITEM> items = groups->Core().PieItems();
    while (item < static_cast<int>(items.size()) && items[static_cast<size_t>(item)].value <= 0) ++item;
    ASSERT_TRUE(GroupItemPoint(groups->Geometry(), item, &x, &y));
    std::string chartText;
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(groups, wxPoint(x, y), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        for (const auto& it : uitest::MenuItems(menu, groups))
                                            if (it.id == multichart::kKestroGroupChart)
                                                chartText = menu.FindItem(it.id)->GetItemLabelText().ToStdString();
                                        return uitest::ChooseByKeys(menu, multichart::kWeightVsMarket);
                                    }));
    EXPECT_EQ(chartText, "Display " + items[static_cast<size_t>(item)].label + " Chart");
    ASSERT_TRUE(uitest::PumpUntil([&] { return groups->Core().m_weightMode; }, 5000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !groups->Geometry().pie && !groups->Geometry().bars.empty(); }));
    chartwnd_gui::SavePicture(groups->Picture(), "group-bars.png");
    // A still mouse over a bar shows its tip after a moment.
    ASSERT_TRUE(GroupItemPoint(groups->Geometry(), 0, &x, &y));
    uitest::MovePointer(groups, wxPoint(x, y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !groups->TipShown().empty(); }, 6000));
    EXPECT_NE(groups->TipShown().find(groups->Core().Bars()[0].label), std::string::npos);
    EXPECT_TRUE(quiet.shown.empty());
}

TEST_F(GroupWindowPeer, RecalcRebuildsTheBarChartAndTheReportOpensAGroupPie) {
    ASSERT_TRUE(frame->Router().Execute(multichart::kGroupChart));
    CGroupFrame* group = Active<CGroupFrame>();
    ASSERT_NE(group, nullptr);
    CGroupView* sectors = group->View(0);
    ASSERT_TRUE(sectors->Core().m_loaded);
    const bool byCap = sectors->Core().m_byMktCap;
    ASSERT_TRUE(sectors->Commands().Execute(multichart::kWeightVsMarket));
    ASSERT_TRUE(sectors->Core().m_weightMode);
    ASSERT_TRUE(sectors->Commands().Execute(multichart::kRecalcMktCap));
    EXPECT_NE(sectors->Core().m_byMktCap, byCap);
    EXPECT_TRUE(sectors->Core().m_weightMode);
    EXPECT_FALSE(sectors->Core().Bars().empty());
    sectors->Commands().Execute(multichart::kRecalcMktCap);
    // The report window's "Group Pie Chart": the report's securities by count.
    g_report.Reset();
    g_report.m_reportId = -1;
    g_report.m_viewId = -1;
    reportwnd::CReportFrame* report = reportwnd::OpenReportWindow(frame->GetMdiClient());
    ASSERT_NE(report, nullptr);
    reportwnd::CReportView* grid = report->View(0);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetNumberRows() > 0; }, 5000));
    report->Maximise();
    uitest::Pump();
    const wxRect cell = grid->CellToRect(0, 0);
    const wxPoint on = cell.GetPosition() + wxPoint(4, 4);
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(grid->GetGridWindow(), on, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) { return uitest::ChooseByKeys(menu, reportwnd::kGroupPie); }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Active<CGroupFrame>() && Active<CGroupFrame>() != group; }, 8000));
    CGroupFrame* pie = Active<CGroupFrame>();
    EXPECT_FALSE(pie->View(0)->Core().m_byMktCap);
    EXPECT_EQ(g_groupReportListInstance, 0);
    EXPECT_EQ(g_config.m_groupByMkt != 0, byCap);
    EXPECT_TRUE(quiet.shown.empty());
}

} // namespace

// ---- a window's first layout inside a new frame

namespace {

// Whether the shown children of the frame's body cover all of it.
bool BodyFilled(pv::ui::MdiChildFrame* child) {
    wxWindow* body = child->GetBody();
    wxRect cover;
    for (wxWindow* w : body->GetChildren())
        if (w->IsShown()) cover.Union(w->GetRect());
    return cover == wxRect(body->GetClientSize());
}

class FirstLayoutPeer : public MultiChartGui {};

} // namespace

// A group or comparison window opened from the Create menu by its keys while
// a chart window is active fills its frame at once, maximised or not.
TEST_F(FirstLayoutPeer, AWindowOpenedOverAnotherFillsItsFrame) {
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    struct Case {
        const char* name;
        std::vector<int> keys; // after Alt+C
        bool maximised;        // the chart window's state before
    };
    const Case cases[] = {{"group", {'g'}, true},
                          {"group", {'g'}, false},
                          {"comparison", {'m', 'l'}, true},
                          {"comparison", {'m', 'l'}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.maximised ? " over a maximised chart" : " over a chart"));
        CChartFrame* chart = frame->GetTopChartFrame();
        ASSERT_NE(chart, nullptr);
        chart->Activate();
        c.maximised ? chart->Maximise() : chart->Restore();
        uitest::Pump();
        pv::ui::MdiClient* mdi = frame->GetMdiClient();
        const size_t before = mdi->Children().size();
        uitest::MovePointer(chart->GetBody(), wxPoint(40, 40));
        uitest::PressKey('c', wxMOD_ALT);
        ASSERT_TRUE(uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000));
        for (int key : c.keys)
            uitest::PressKey(key);
        ASSERT_TRUE(uitest::PumpUntil([&] { return mdi->Children().size() == before + 1; }, 15000));
        pv::ui::MdiChildFrame* opened = mdi->GetActiveChild();
        ASSERT_NE(opened, chart);
        EXPECT_TRUE(uitest::PumpUntil([&] { return BodyFilled(opened); }, 5000))
            << "body " << opened->GetBody()->GetClientSize().x << "x" << opened->GetBody()->GetClientSize().y;
        if (!c.maximised)
            uitest::Snapshot(opened, (std::string(c.name) + "-window-opened-over-a-chart").c_str());
        opened->Close();
        uitest::Pump();
    }
}
