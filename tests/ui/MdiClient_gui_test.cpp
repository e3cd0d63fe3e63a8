#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "platform/ui/MdiClient.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <memory>

namespace {

void Mouse(wxWindow* w, wxEventType type, wxPoint p, bool leftDown) {
    wxMouseEvent e(type);
    e.SetPosition(p);
    e.m_x = p.x;
    e.m_y = p.y;
    e.SetLeftDown(leftDown);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

struct Workspace {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "mdi", wxPoint(0, 0), wxSize(900, 700));
    pv::ui::MdiClient* client = new pv::ui::MdiClient(frame);
    Workspace() {
        frame->Show();
        client->SetSize(frame->GetClientSize());
        uitest::Pump();
    }
    ~Workspace() {
        frame->Destroy();
        uitest::Pump();
    }
    // Drags the bottom-right corner of `child`, a window of 300 x 200 at
    // (50, 40), as far in as it goes with the mouse, once the frame shows
    // where it was placed.
    void DragCornerIn(pv::ui::MdiChildFrame* child) {
        uitest::Pump();
        ASSERT_TRUE(uitest::WaitPlaced(frame));
        const wxPoint corner(299, 199);
        ASSERT_EQ(child->HitTestFrame(corner), pv::ui::MdiChildFrame::Hit::BottomRight);
        uitest::Drag(child, corner, corner - wxPoint(290, 190));
        uitest::Pump(5);
    }
};

} // namespace

TEST(MdiClientGui, CaptionDragMovesAndBorderDragResizes) {
    Workspace w;
    auto* child = new pv::ui::MdiChildFrame(w.client, "IBM", wxRect(50, 40, 300, 200));
    uitest::Pump();
    const int cap = pv::ui::MdiClient::CaptionHeight();
    const wxPoint onCaption(60, pv::ui::MdiChildFrame::kBorder + cap / 2);
    EXPECT_EQ(child->HitTestFrame(onCaption), pv::ui::MdiChildFrame::Hit::Caption);
    Mouse(child, wxEVT_LEFT_DOWN, onCaption, true);
    Mouse(child, wxEVT_MOTION, onCaption + wxPoint(30, 20), true);
    Mouse(child, wxEVT_LEFT_UP, onCaption + wxPoint(30, 20), false);
    EXPECT_EQ(child->GetRect(), wxRect(80, 60, 300, 200));

    // The bottom-right corner sizes the window.
    const wxPoint corner(299, 199);
    EXPECT_EQ(child->HitTestFrame(corner), pv::ui::MdiChildFrame::Hit::BottomRight);
    Mouse(child, wxEVT_LEFT_DOWN, corner, true);
    Mouse(child, wxEVT_MOTION, corner + wxPoint(50, 40), true);
    Mouse(child, wxEVT_LEFT_UP, corner + wxPoint(50, 40), false);
    EXPECT_EQ(child->GetRect(), wxRect(80, 60, 350, 240));
    // The body fills the inside below the caption.
    const wxRect body = child->GetBody()->GetRect();
    EXPECT_EQ(body.y, pv::ui::MdiChildFrame::kBorder + cap);
    EXPECT_EQ(body.width, 350 - 2 * pv::ui::MdiChildFrame::kBorder);

    // A double click on the caption maximises, another restores.
    wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
    dbl.SetPosition(onCaption);
    dbl.m_x = onCaption.x;
    dbl.m_y = onCaption.y;
    child->GetEventHandler()->ProcessEvent(dbl);
    EXPECT_EQ(child->GetState(), pv::ui::MdiChildFrame::State::Maximised);
    EXPECT_EQ(child->GetRect(), w.client->WorkArea());
    child->GetEventHandler()->ProcessEvent(dbl);
    EXPECT_EQ(child->GetState(), pv::ui::MdiChildFrame::State::Normal);
    EXPECT_EQ(child->GetRect(), wxRect(80, 60, 350, 240));
}

TEST(MdiClientGui, CaptionButtonsAndClosing) {
    Workspace w;
    auto* a = new pv::ui::MdiChildFrame(w.client, "A", wxRect(10, 10, 300, 200));
    auto* b = new pv::ui::MdiChildFrame(w.client, "B", wxRect(40, 40, 300, 200));
    uitest::Pump();
    // Minimise button: B becomes an icon and A takes the activation.
    const wxRect bRect = b->GetRect();
    wxPoint minButton;
    for (int x = 0; x < bRect.width; ++x)
        if (b->HitTestFrame(wxPoint(x, 10)) == pv::ui::MdiChildFrame::Hit::Minimise) {
            minButton = wxPoint(x, 10);
            break;
        }
    ASSERT_NE(minButton, wxPoint());
    Mouse(b, wxEVT_LEFT_DOWN, minButton, true);
    Mouse(b, wxEVT_LEFT_UP, minButton, false);
    EXPECT_EQ(b->GetState(), pv::ui::MdiChildFrame::State::Minimised);
    EXPECT_EQ(w.client->GetActiveChild(), a);
    EXPECT_FALSE(b->GetBody()->IsShown());

    // A child may refuse to close.
    bool allow = false;
    a->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        if (allow)
            e.Skip();
        else
            e.Veto();
    });
    EXPECT_FALSE(w.client->CloseAll());
    EXPECT_EQ(w.client->Children().size(), 1u);
    allow = true;
    EXPECT_TRUE(w.client->CloseAll());
    EXPECT_EQ(w.client->GetActiveChild(), nullptr);
}

TEST(MdiClientGui, PressOnEmptyWorkspaceGoesToTheOwner) {
    Workspace w;
    int presses = 0;
    w.client->onEmptyAreaClick = [&] { ++presses; };
    Mouse(w.client, wxEVT_LEFT_DOWN, wxPoint(5, 5), true);
    Mouse(w.client, wxEVT_RIGHT_DOWN, wxPoint(5, 5), false);
    EXPECT_EQ(presses, 2);
}

// A window whose body holds one notebook (a report's sheets, a group's
// tabs), its corner dragged by the mouse as far in as it goes: the drag
// stops where the body still holds the notebook whole (its tabs and arrows
// stay in the window). Made smaller still (as tiling many windows makes
// it), the body is smaller than the tab strip, and the notebook keeps the
// least size the toolkit can lay it out in (it is clipped by the body, not
// crushed).
TEST(MdiClientGui, ABodyTooSmallForItsOnlyChildLeavesTheChildItsLeastSize) {
    Workspace w;
    auto* child = new pv::ui::MdiChildFrame(w.client, "tabs", wxRect(50, 40, 300, 200));
    auto* tabs = new wxNotebook(child->GetBody(), wxID_ANY, wxDefaultPosition, wxSize(200, 150), wxNB_BOTTOM);
    tabs->AddPage(new wxWindow(tabs, wxID_ANY), "Sheet 1", true);
    ASSERT_NO_FATAL_FAILURE(w.DragCornerIn(child));
    int leastWidth = 0, leastHeight = 0;
    gtk_widget_get_preferred_width(tabs->m_widget, &leastWidth, nullptr);
    gtk_widget_get_preferred_height(tabs->m_widget, &leastHeight, nullptr);
    EXPECT_GE(child->GetBody()->GetClientSize().x, leastWidth);
    EXPECT_GE(child->GetBody()->GetClientSize().y, leastHeight);
    child->SetNormalRect(wxRect(50, 40, 120, 50));
    uitest::Pump(5);
    const wxSize body = child->GetBody()->GetClientSize();
    ASSERT_LT(body.y, leastHeight);
    EXPECT_GE(tabs->GetSize().x, leastWidth);
    EXPECT_GE(tabs->GetSize().y, leastHeight);
    // Made large again, it fills the body.
    child->SetNormalRect(wxRect(0, 0, 500, 400));
    uitest::Pump(5);
    EXPECT_EQ(tabs->GetSize(), child->GetBody()->GetClientSize());
}

// A window whose body holds a panel laid out by a sizer (a web page's
// window: its page keeps a least size for its scroll bars), made smaller
// than that (a drag of its corner stops at it; tiling does not): the panel
// keeps what its sizer needs, so the page is never squeezed below its own
// least size.
TEST(MdiClientGui, ABodyTooSmallForItsPanelLeavesThePanelWhatItsSizerNeeds) {
    Workspace w;
    auto* child = new pv::ui::MdiChildFrame(w.client, "page", wxRect(50, 40, 300, 200));
    // both made at the page's least size, room for both of its scroll bars
    const wxSize least(120, 120);
    auto* panel = new wxPanel(child->GetBody(), wxID_ANY, wxDefaultPosition, least);
    auto* page = new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, least);
    page->SetScrollbars(10, 10, 100, 100);
    page->SetMinSize(least);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    panel->SetSizer(sizer);
    ASSERT_NO_FATAL_FAILURE(w.DragCornerIn(child));
    EXPECT_GE(child->GetBody()->GetClientSize().y, least.y);
    child->SetNormalRect(wxRect(50, 40, 120, 50));
    uitest::Pump(5);
    ASSERT_LT(child->GetBody()->GetClientSize().y, least.y);
    EXPECT_GE(page->GetSize().x, least.x);
    EXPECT_GE(page->GetSize().y, least.y);
    child->SetNormalRect(wxRect(0, 0, 500, 400));
    uitest::Pump(5);
    EXPECT_EQ(panel->GetSize(), child->GetBody()->GetClientSize());
}

// A child going while another takes the activation, whose owner paints at
// once (the profile's quote line does, for the chart that became active):
// the going child's windows are not painted once its own parts are gone
// (a report window's grid read the freed reply of its frame).
TEST(MdiClientGui, AChildGoingIsNotPaintedWhileTheNextTakesTheActivation) {
    Workspace w;
    struct Report : pv::ui::MdiChildFrame {
        using MdiChildFrame::MdiChildFrame;
        ~Report() override { *gone = true; }
        std::shared_ptr<bool> gone = std::make_shared<bool>(false);
    };
    new pv::ui::MdiChildFrame(w.client, "Chart", wxRect(10, 10, 300, 200));
    auto* report = new Report(w.client, "Report", wxRect(40, 40, 300, 200));
    auto* sheet = new wxWindow(report->GetBody(), wxID_ANY, wxPoint(0, 0), wxSize(200, 120));
    bool paintedGone = false;
    sheet->Bind(wxEVT_PAINT, [sheet, gone = report->gone, &paintedGone](wxPaintEvent&) {
        wxPaintDC dc(sheet);
        if (*gone) paintedGone = true;
    });
    uitest::Pump();
    ASSERT_EQ(w.client->GetActiveChild(), report);
    w.client->Bind(pv::ui::EVT_MDI_ACTIVATED, [&](wxCommandEvent& e) {
        w.frame->Refresh();
        w.frame->Update();
        e.Skip();
    });
    report->Destroy();
    uitest::Pump();
    EXPECT_FALSE(paintedGone);
}
