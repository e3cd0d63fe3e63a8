// Every tab strip of the program, at its default size and at the least size
// its user can give it, reaches every tab by mouse: the bars' strips (the
// stock profile, the quote monitors, the market watch, the intra-day
// charts) through their scroll buttons, the toolkit's notebooks of the
// windows (a chart's data table) and of the sheets and dialogs (Tools >
// Options, Edit File Lists, Edit Filter, the chart macro editor, the
// profile's Quote Properties) through their arrows, and the workspace's strip
// of windows in the tabbed mode.
#include "support/ChartFrameSuite.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/WxTestEnv.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/InterDayBar.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/StockProfile.h"
#include "multichart/DataTableWnd.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/aui/floatpane.h>
#include <wx/notebook.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The part of a window's client that shows within the windows around it
// (a body smaller than its contents clips them), in its client coordinates.
wxRect ShownPart(wxWindow* w) {
    wxRect shown(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
    for (wxWindow* p = w->GetParent(); p; p = p->GetParent()) {
        shown.Intersect(wxRect(p->ClientToScreen(wxPoint(0, 0)), p->GetClientSize()));
        if (p->IsTopLevel()) break;
    }
    shown.Offset(-w->ClientToScreen(wxPoint(0, 0)));
    return shown;
}

// The box of a notebook's tab label in the notebook's client coordinates,
// empty while it does not show whole (scrolled off, or clipped).
wxRect NotebookTabBox(wxNotebook* book, int index) {
    GtkNotebook* nb = GTK_NOTEBOOK(book->GetHandle());
    GtkWidget* label = gtk_notebook_get_tab_label(nb, book->GetPage(static_cast<size_t>(index))->m_widget);
    if (!label || !gtk_widget_get_mapped(label) || !gtk_widget_get_child_visible(label)) return wxRect();
    GtkAllocation a, self;
    gtk_widget_get_allocation(label, &a);
    gtk_widget_get_allocation(book->GetHandle(), &self);
    const wxRect box(a.x - self.x, a.y - self.y, a.width, a.height);
    return ShownPart(book).Contains(box) ? box : wxRect();
}

// Tab `index` of a toolkit notebook clicked, after its arrows were clicked
// as often as it takes to show it: true once it is the selected page.
bool ClickNotebookTab(wxNotebook* book, int index, std::string* why, int ms = 5000) {
    auto fail = [&](const std::string& text) {
        *why = text;
        return false;
    };
    for (int tries = 0; tries < 2 * static_cast<int>(book->GetPageCount()) + 2; ++tries) {
        if (const wxRect box = NotebookTabBox(book, index); !box.IsEmpty()) {
            uitest::Click(book, wxPoint(box.x + box.width / 2, box.y + box.height / 2));
            if (uitest::PumpUntil([&] { return book->GetSelection() == index; }, ms)) return true;
            continue;
        }
        // The arrows stand at the two ends of the tabs' row: the one towards
        // the tab turns the page on by one.
        wxRect row;
        for (int i = 0; i < static_cast<int>(book->GetPageCount()) && row.IsEmpty(); ++i)
            row = NotebookTabBox(book, i);
        if (row.IsEmpty()) return fail("no tab of the notebook shows");
        const int shown = book->GetSelection();
        const bool on = index > shown;
        const wxPoint arrow(on ? book->GetClientSize().x - 8 : 8, row.y + row.height / 2);
        if (!ShownPart(book).Contains(arrow))
            return fail(std::string("the notebook's ") + (on ? "forward" : "backward") +
                        " arrow is off its window");
        uitest::Click(book, arrow);
        if (!uitest::PumpUntil([&] { return book->GetSelection() != shown; }, ms))
            return fail("the notebook's arrow did not turn from page " + std::to_string(shown));
    }
    return fail("tab " + std::to_string(index) + " of the notebook does not come into view");
}

// Every tab clicked in turn, then the first again.
void WalkStrip(CITabCtrl* strip, const std::string& name) {
    ASSERT_GT(strip->GetTabCount(), 1) << name;
    for (int i : [&] {
             std::vector<int> order;
             for (int i = 0; i < strip->GetTabCount(); ++i)
                 order.push_back(i);
             order.push_back(0);
             return order;
         }()) {
        std::string why;
        EXPECT_TRUE(uitest::ClickStripTab(strip, i, &why)) << name << ": " << why;
    }
}

void WalkNotebook(wxNotebook* book, const std::string& name) {
    ASSERT_GT(book->GetPageCount(), 1u) << name;
    for (int i = 0; i <= static_cast<int>(book->GetPageCount()); ++i) {
        const int page = i % static_cast<int>(book->GetPageCount());
        std::string why;
        EXPECT_TRUE(ClickNotebookTab(book, page, &why)) << name << " page " << page << ": " << why;
    }
}

// The notebook among a window's descendants; null when it has none.
wxNotebook* NotebookIn(wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* book = dynamic_cast<wxNotebook*>(child)) return book;
        if (wxNotebook* inner = NotebookIn(child)) return inner;
    }
    return nullptr;
}

// Opens a dialog with `open` and, while it shows, walks its notebook at
// its size, then at the least size its border takes (a dialog of one size:
// that one), and cancels it; false when no dialog with tabs came.
bool WalkDialogOf(const std::function<void()>& open, const std::string& name) {
    bool walked = false;
    wxTimer inside;
    inside.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsShownOnScreen() && NotebookIn(d)) dialog = d;
        if (!dialog) return;
        inside.Stop();
        wxNotebook* book = NotebookIn(dialog);
        if (uitest::WaitPlaced(dialog)) {
            uitest::Pump(3);
            WalkNotebook(book, name);
            if (dialog->HasFlag(wxRESIZE_BORDER)) dialog->SetSize(dialog->GetEffectiveMinSize());
            if (uitest::WaitPlaced(dialog)) {
                uitest::Pump(3);
                WalkNotebook(book, name + " at " + std::to_string(dialog->GetSize().x) + "x" +
                                       std::to_string(dialog->GetSize().y));
                walked = true;
            }
        }
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            dialog->Close();
    });
    inside.Start(100);
    open();
    inside.Stop();
    uitest::Pump();
    return walked;
}

class TabStripsPeer : public uitest::ChartFrameSuite {};

} // namespace

TEST_F(TabStripsPeer, EveryStripReachesEveryTabByMouseAtItsLeastAndDefaultSizes) {
    uitest::KeysFollowPointer();
    frame->SetSize(0, 0, 1024, 768);
    uitest::Pump();

    // The bars, docked as they start, then floating at the least size their
    // frame takes.
    struct Bar {
        int id;
        const char* name;
        std::function<CITabWnd*()> tabs;
    };
    const Bar bars[] = {
        {ids::kBarStockProfile, "Stock Profile", [&] { return GetStockProfile(*frame)->Tabs(); }},
        {ids::kBarQuoteMonitors, "Quote Monitors", [&] { return GetMonitorBar(*frame)->GetTabWnd(); }},
        {ids::kBarMarketWatch, "Market Watch", [&] { return GetMarketWatch(*frame)->GetTabWnd(); }},
        {ids::kBarIntraday, "Intra-day Charts", [&] { return GetInterDayBar(*frame)->GetTabWnd(); }},
    };
    pv::ui::DockHost& docks = frame->Docks();
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        docks.ShowBar(bar.id, true);
        docks.Update();
        CITabWnd* tabs = bar.tabs();
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(uitest::PumpUntil([&] { return tabs->GetTabControl()->IsShownOnScreen(); }));
        uitest::Pump(3);
        WalkStrip(tabs->GetTabControl(), std::string(bar.name) + " docked");
        docks.FloatBar(bar.id, wxPoint(60, 60));
        wxWindow* floating = wxGetTopLevelParent(docks.GetBarWindow(bar.id));
        ASSERT_NE(floating, frame);
        floating->SetSize(floating->GetMinSize());
        ASSERT_TRUE(uitest::WaitPlaced(floating));
        uitest::Pump(3);
        WalkStrip(tabs->GetTabControl(), std::string(bar.name) + " at " +
                                             std::to_string(floating->GetSize().x) + "x" +
                                             std::to_string(floating->GetSize().y));
        docks.DockAtInitialPlace(bar.id);
        docks.ShowBar(bar.id, false);
        docks.Update();
        uitest::Pump();
    }

    // A window's notebook: a chart's data table, at the size it opens in,
    // then as small as a drag of its frame's corner makes it.
    CIMDIClient* mdi = frame->GetMdiClient();
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    ASSERT_TRUE(frame->Router().Execute(ids::kChartCreateDataTable));
    multichart::CDataTableFrame* table = nullptr;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            table = dynamic_cast<multichart::CDataTableFrame*>(mdi->GetActiveChild());
            return table != nullptr;
        },
        10000));
    ASSERT_TRUE(uitest::WaitPlaced(table));
    uitest::Pump(3);
    WalkNotebook(table->Tabs(), "data table");
    if (table->GetState() != pv::ui::MdiState::Normal) table->Restore();
    table->SetNormalRect(wxRect(20, 20, 500, 360));
    ASSERT_TRUE(uitest::WaitPlaced(table));
    uitest::Drag(table, wxPoint(table->GetSize().x - 2, table->GetSize().y - 2), wxPoint(2, 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return table->GetSize() == table->LeastSize(); }, 5000))
        << table->GetSize().x << "x" << table->GetSize().y << " for " << table->LeastSize().x << "x"
        << table->LeastSize().y;
    uitest::Pump(3);
    WalkNotebook(table->Tabs(), "data table at " + std::to_string(table->GetSize().x) + "x" +
                                    std::to_string(table->GetSize().y));

    // The workspace's strip: the chart and its data table in the tabbed
    // mode, the main window at its default size, then at its least.
    ASSERT_TRUE(frame->Router().Execute(ids::kViewWorkbookMode));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return mdi->IsTabbedMode() && mdi->GetTabStrip()->IsShownOnScreen(); }));
    ASSERT_EQ(mdi->TabLabels().size(), 2u);
    for (const wxSize size : {wxSize(1024, 768), wxSize(400, 300)}) {
        frame->SetSize(wxRect(wxPoint(0, 0), size));
        ASSERT_TRUE(uitest::WaitPlaced(frame));
        uitest::Pump(3);
        for (int i : {0, 1, 0}) {
            std::string why;
            EXPECT_TRUE(uitest::ClickWorkspaceTab(mdi, i, &why)) << size.x << "x" << size.y << ": " << why;
        }
    }
    ASSERT_TRUE(frame->Router().Execute(ids::kViewWorkbookMode));
    frame->SetSize(0, 0, 1024, 768);
    uitest::Pump();
    table->Close(true);
    uitest::Pump();

    // The sheets and dialogs with tabs, each at its size, then at its least.
    struct Dialog {
        const char* name;
        std::function<void()> open;
    };
    const Dialog dialogs[] = {
        {"Options", [&] { frame->Router().Execute(32974); }},
        {"Edit File Lists", [&] { frame->Router().Execute(33876); }},
        {"Edit Filter", [&] { frame->Router().Execute(32885); }},
        {"Chart Macro", [&] { frame->Router().Execute(ids::kEditChartMacro); }},
        {"Quote Properties", [&] { GetStockProfile(*frame)->RunCommand(CStockProfile::kProperties); }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        EXPECT_TRUE(WalkDialogOf(d.open, d.name));
    }
}
