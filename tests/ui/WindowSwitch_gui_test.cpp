// Switching between the windows of the workspace in the program's main frame,
// against the stand-in, by real keys and clicks: the Window menu by keys and
// by mouse, a click on a lower window, a chart opened from the List Viewer by
// Enter, Ctrl+M and a click, a new window and full screen, a title that
// changes while the Window menu is open, and more than nine windows (the
// active one always listed, "More Windows..." reaching every one). The window brought up is the active
// one, takes the input where windows overlap and is painted over the others;
// no toolkit check or GTK critical is raised on the way (the test environment
// fails a test on any).
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "listbar/IListView.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MdiClient.h"
#include "res/CommandIds.h"
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <vector>

namespace {

bool FocusIn(wxWindow* window) {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window) return true;
    return false;
}

class WindowSwitchPeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
        alive = frame;
        mdi = frame->GetMdiClient();
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (alive) {
            frame->Close(true);
            uitest::PumpUntil([this] { return !alive; });
        }
        theApp.m_activeList = CISList();
        theApp.m_listHistory.DeleteAll();
        ChartGuiSuite::TearDown();
    }

    // Two chart windows, cascaded: the second over the first and active.
    void OpenTwoCharts() {
        ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
        first = frame->GetTopChartFrame();
        frame->m_runSymbolDialog = [](int, SYMBOL_ENTRY& entry) {
            entry.symbol = "KALF";
            return true;
        };
        frame->EnterSymbol(0); // 0: a new window even with a chart active
        // The new chart window, activated before it was all there, never
        // took the Chart menu off the bar (the titles after it would have
        // moved under the pointer).
        EXPECT_NE(frame->GetMenuBar()->FindMenu("Chart"), wxNOT_FOUND);
        ASSERT_NE(chartwnd_gui::PaintedChart(frame), nullptr);
        second = frame->GetTopChartFrame();
        ASSERT_NE(first, second);
        frame->Router().Execute(ids::kWindowCascade);
        uitest::Pump();
        ASSERT_EQ(mdi->GetActiveChild(), second);
    }

    // A point of the workspace where the two windows overlap: inside the
    // second window's caption, which covers the first window's body.
    wxPoint Overlap() const {
        const wxRect r = second->GetRect();
        const wxPoint p(r.x + 20,
                        r.y + pv::ui::MdiChildFrame::kBorder + pv::ui::MdiClient::CaptionHeight() / 2);
        EXPECT_TRUE(first->GetRect().Contains(p));
        return p;
    }

    // Whether the screen comes to show an active caption at the overlap
    // point (the second window painted on top there), or with `onTop` false
    // comes to show something else.
    bool SecondPaintedOnTop(bool onTop = true) {
        return uitest::ScreenComesToShow(mdi, Overlap(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT),
                                         onTop);
    }

    // Opens the Window menu with Alt+W over the active chart, goes to its
    // last item, `up` items up, and chooses it with Enter.
    void ChooseFromWindowMenu(int up) {
        uitest::MovePointer(mdi->GetActiveChild()->GetBody(), wxPoint(40, 40));
        uitest::PressKey('w', wxMOD_ALT);
        ASSERT_TRUE(uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000));
        uitest::PressKey(WXK_END);
        for (int i = 0; i < up; ++i)
            uitest::PressKey(WXK_UP);
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000));
        uitest::Pump();
    }

    // Opens the Window menu with a click on its title.
    wxMenu* OpenWindowMenuByClick() {
        wxMenuBar* bar = frame->GetMenuBar();
        wxMenu* window = bar ? bar->GetMenu(static_cast<size_t>(bar->FindMenu("Window"))) : nullptr;
        if (!window) {
            ADD_FAILURE() << "no Window menu";
            return nullptr;
        }
        uitest::ClickScreen(uitest::MenuTitleBox(window));
        if (!uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000)) {
            ADD_FAILURE() << "the Window menu did not open";
            return nullptr;
        }
        return window;
    }

    // Where the open Window menu shows the item of the window listed at
    // `index` (0 for "1 ..."), once the menu shows the whole list (no part of
    // it behind a scroll arrow); empty if it never does. The item is looked up
    // on every pass: the list may change while the menu is open.
    static wxRect ShownItemBox(wxMenu* window, int index) {
        wxRect box;
        const bool shown = uitest::PumpUntil(
            [&] {
                const wxMenuItem* item = window->FindItem(pv::ui::MdiClient::kFirstChildMenuId + index);
                box = item ? uitest::MenuItemBox(item) : wxRect();
                return !box.IsEmpty() && uitest::TopPopupBox().Contains(box);
            },
            10000);
        return shown ? box : wxRect();
    }

    // Opens the Window menu with a click on its title and clicks the item of
    // the window listed at `index`.
    void ClickInWindowMenu(int index) {
        wxMenu* window = OpenWindowMenuByClick();
        ASSERT_NE(window, nullptr);
        const wxRect box = ShownItemBox(window, index);
        ASSERT_FALSE(box.IsEmpty()) << "item " << index + 1 << " of the Window menu never showed in it";
        uitest::ClickScreen(box);
        ASSERT_TRUE(uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000));
        uitest::Pump();
    }

    CMainFrame* frame = nullptr;
    wxWeakRef<CMainFrame> alive;
    CIMDIClient* mdi = nullptr;
    CChartFrame* first = nullptr;
    CChartFrame* second = nullptr;
};

} // namespace

TEST_F(WindowSwitchPeer, WindowMenuByKeysBringsTheChosenChartUp) {
    OpenTwoCharts();
    EXPECT_TRUE(SecondPaintedOnTop());

    // Alt+W, End, Up, Enter: the first chart ("1 ...") comes up.
    ChooseFromWindowMenu(1);
    EXPECT_EQ(mdi->GetActiveChild(), first);
    EXPECT_EQ(mdi->ZOrder().front(), first);
    EXPECT_TRUE(SecondPaintedOnTop(false));
    // The keys go on to the window that came up.
    EXPECT_TRUE(FocusIn(first));

    // Alt+W, End, Enter: the second chart again.
    ChooseFromWindowMenu(0);
    EXPECT_EQ(mdi->GetActiveChild(), second);
    EXPECT_EQ(mdi->ZOrder().front(), second);
    EXPECT_TRUE(SecondPaintedOnTop());
    EXPECT_TRUE(FocusIn(second));
}

TEST_F(WindowSwitchPeer, WindowMenuByMouseAndAClickOnALowerChart) {
    OpenTwoCharts();
    // Window > "1 ...": the first chart comes up.
    ClickInWindowMenu(0);
    EXPECT_EQ(mdi->GetActiveChild(), first);
    EXPECT_EQ(mdi->ZOrder().front(), first);
    EXPECT_TRUE(SecondPaintedOnTop(false));

    // A click on what shows of the second chart below the first brings it up
    // and the next click lands in it.
    const wxRect r1 = first->GetRect(), r2 = second->GetRect();
    ASSERT_GT(r2.GetBottom(), r1.GetBottom() + 10);
    const wxPoint below(r2.x + r2.width / 2, (r1.GetBottom() + r2.GetBottom()) / 2);
    uitest::Click(mdi, below);
    uitest::Pump();
    EXPECT_EQ(mdi->GetActiveChild(), second);
    EXPECT_EQ(mdi->ZOrder().front(), second);
    EXPECT_TRUE(SecondPaintedOnTop());
    int presses = 0;
    second->GetActiveView()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        ++presses;
        e.Skip();
    });
    // The second chart's view where it lies over the first window.
    wxRect view = second->GetActiveView()->GetScreenRect();
    view.Intersect(first->GetScreenRect());
    ASSERT_FALSE(view.IsEmpty());
    uitest::Click(mdi, mdi->ScreenToClient(view.GetPosition() + wxPoint(view.width / 2, view.height / 2)));
    uitest::Pump();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(mdi->GetActiveChild(), second);
}

// A chart's title that changes while the Window menu is open (the program
// retitles the window meanwhile) changes its item in place: the item the user
// is about to click stays, with the new title, and still brings its chart up.
TEST_F(WindowSwitchPeer, ATitleComingInWhileTheWindowMenuIsOpenKeepsItsItem) {
    OpenTwoCharts();
    wxMenu* window = OpenWindowMenuByClick();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(ShownItemBox(window, 0).IsEmpty());
    const wxMenuItem* item = window->FindItem(pv::ui::MdiClient::kFirstChildMenuId);
    first->GetDocument()->SetTitle("Zelora Holdings ZEL");
    uitest::Pump();
    const bool same = window->FindItem(pv::ui::MdiClient::kFirstChildMenuId) == item;
    EXPECT_TRUE(same) << "the item was made again under the pointer";
    if (same) {
        EXPECT_EQ(item->GetItemLabelText(), "1 Zelora Holdings ZEL");
    }
    const wxRect box = ShownItemBox(window, 0);
    ASSERT_FALSE(box.IsEmpty());
    uitest::ClickScreen(box);
    ASSERT_TRUE(uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000));
    uitest::Pump();
    EXPECT_EQ(mdi->GetActiveChild(), first);
    EXPECT_EQ(mdi->ZOrder().front(), first);
}

// With more than nine windows the Window menu lists nine, the active one
// always among them (in the ninth place when it is a later one), and ends in
// "More Windows...", whose dialog lists every window: the one chosen there
// comes up.
TEST_F(WindowSwitchPeer, MoreThanNineWindowsKeepTheActiveOneListedAndAllReachable) {
    const wxRect area = mdi->WorkArea();
    std::vector<pv::ui::MdiChildFrame*> windows;
    for (int i = 1; i <= 11; ++i)
        windows.push_back(new pv::ui::MdiChildFrame(mdi, wxString::Format("Notes %d", i),
                                                    wxRect(10 * i, 10 * i, area.width / 2, area.height / 2)));
    uitest::Pump();
    ASSERT_EQ(mdi->GetActiveChild(), windows[10]);
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* menu = bar->GetMenu(static_cast<size_t>(bar->FindMenu("Window")));
    ASSERT_NE(menu, nullptr);
    auto listed = [&](int n) {
        const wxMenuItem* item = menu->FindItem(pv::ui::MdiClient::kFirstChildMenuId + n - 1);
        return item ? item->GetItemLabelText().ToStdString() + (item->IsChecked() ? " (checked)" : "")
                    : std::string();
    };
    EXPECT_EQ(listed(1), "1 Notes 1");
    EXPECT_EQ(listed(9), "9 Notes 11 (checked)");
    const wxMenuItem* more = menu->FindItem(pv::ui::MdiClient::kMoreWindowsMenuId);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetItemLabelText(), "More Windows...");
    EXPECT_EQ(menu->GetMenuItems().GetLast()->GetData(), more);

    // Alt+W, End ("More Windows..."), Enter: the dialog lists all eleven,
    // the active one chosen; Up and Enter bring the tenth up.
    std::vector<std::string> shown;
    int selected = -1;
    class WhenShown : public wxTimer {
    public:
        explicit WhenShown(std::function<void(wxDialog*)> inside) : m_inside(std::move(inside)) { Start(50); }
        void Notify() override {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShownOnScreen()) {
                    Stop();
                    m_inside(d);
                    return;
                }
        }

    private:
        std::function<void(wxDialog*)> m_inside;
    } choose([&](wxDialog* dlg) {
        EXPECT_EQ(dlg->GetTitle(), "Select Window");
        wxListBox* list = nullptr;
        if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dlg)) {
            selected = choice->GetSelection();
            for (wxWindow* c : dlg->GetChildren())
                if ((list = dynamic_cast<wxListBox*>(c)) != nullptr) break;
        }
        ASSERT_NE(list, nullptr);
        for (unsigned i = 0; i < list->GetCount(); ++i)
            shown.push_back(list->GetString(i).ToStdString());
        uitest::Snapshot(dlg, "select-window");
        // The keys go where the pointer is: on the list, which has them.
        uitest::MovePointer(list, wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2));
        EXPECT_TRUE(uitest::PumpUntil([list] { return list->HasFocus(); }, 3000));
        uitest::PressKey(WXK_UP);
        uitest::PressKey(WXK_RETURN);
        if (!uitest::PumpUntil([dlg] { return !dlg->IsModal(); }, 3000)) dlg->EndModal(wxID_CANCEL);
    });
    ChooseFromWindowMenu(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mdi->GetActiveChild() == windows[9]; }, 5000))
        << mdi->GetActiveChild()->GetTitle() << " shown " << shown.size() << " selected " << selected;
    EXPECT_EQ(shown.size(), 11u);
    EXPECT_EQ(selected, 10);
    EXPECT_EQ(mdi->ZOrder().front(), windows[9]);
    // The tenth now stands in the ninth place, checked.
    EXPECT_EQ(listed(9), "9 Notes 10 (checked)");
    // Nine windows again: no "More Windows...".
    windows[0]->Close();
    windows[1]->Close();
    uitest::Pump();
    EXPECT_EQ(menu->FindItem(pv::ui::MdiClient::kMoreWindowsMenuId), nullptr);
    EXPECT_EQ(listed(9), "9 Notes 11");
}

TEST_F(WindowSwitchPeer, EnterInTheListViewerBringsTheChartUpOverAnotherWindow) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    ASSERT_GT(viewer->GetList()->GetItemCount(), 1);
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();
    // A window of another kind over the chart, active; each shows a part.
    const wxRect area = mdi->WorkArea();
    const wxRect c(0, 0, area.width * 2 / 3, area.height * 2 / 3);
    chart->SetNormalRect(c);
    auto* notes = new pv::ui::MdiChildFrame(
        mdi, "Notes", wxRect(area.width / 3, area.height / 3, c.width - 10, c.height - 10));
    uitest::Pump();
    ASSERT_EQ(mdi->GetActiveChild(), notes);

    // A row of the List Viewer chosen, then Enter: its chart loads in the
    // chart window, which comes up over the other window.
    wxListCtrl* list = viewer->GetList();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    uitest::Click(list, row.GetPosition() + wxPoint(10, row.height / 2));
    uitest::Pump();
    const std::string symbol = pv::ui::ToCp(list->GetItemText(1));
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mdi->GetActiveChild() == chart; }));
    EXPECT_EQ(mdi->ZOrder().front(), chart);
    std::string shown;
    chart->GetDocument()->GetSymbol(shown);
    EXPECT_EQ(shown, symbol);

    // Ctrl+M, then a click on what shows of the other window below the chart
    // takes it back up.
    uitest::PressKey('m', wxMOD_CONTROL);
    const wxRect n = notes->GetRect();
    ASSERT_GT(n.GetBottom(), c.GetBottom() + 10);
    uitest::Click(mdi, wxPoint(n.x + 30, (c.GetBottom() + n.GetBottom()) / 2));
    uitest::Pump();
    EXPECT_EQ(mdi->GetActiveChild(), notes);
    EXPECT_EQ(mdi->ZOrder().front(), notes);
}

TEST_F(WindowSwitchPeer, FullScreenKeepsTheStackAndTheWindowMenuWorks) {
    OpenTwoCharts();
    uitest::MovePointer(second->GetBody(), wxPoint(40, 40));
    uitest::PressKey('s', wxMOD_ALT); // View > Full Screen
    ASSERT_TRUE(uitest::PumpUntil([this] { return frame->IsFullScreen(); }));
    uitest::Pump();
    EXPECT_EQ(mdi->ZOrder().front(), second);
    EXPECT_TRUE(SecondPaintedOnTop());
    ChooseFromWindowMenu(1);
    EXPECT_EQ(mdi->GetActiveChild(), first);
    EXPECT_TRUE(SecondPaintedOnTop(false));
    uitest::MovePointer(first->GetBody(), wxPoint(40, 40));
    uitest::PressKey('s', wxMOD_ALT);
    ASSERT_TRUE(uitest::PumpUntil([this] { return !frame->IsFullScreen(); }));
    uitest::Pump();
    EXPECT_EQ(mdi->ZOrder().front(), first);
    EXPECT_TRUE(SecondPaintedOnTop(false));
}
