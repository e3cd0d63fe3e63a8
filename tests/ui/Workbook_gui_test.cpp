#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/MdiLayout.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/settings.h>

using pv::ui::MdiRect;
using pv::ui::MdiState;

// ---------------------------------------------------------------- the rules

TEST(WorkbookLayout, TabsStandInOrderAndShrinkToFit) {
    const MdiRect strip{2, 0, 600, 24};
    // Room for all: text plus padding, kept between the limits, side by side.
    auto tabs = pv::ui::TabStripRects({30, 2, 500}, strip, 10, 40, 200);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0], (MdiRect{2, 0, 50, 24}));
    EXPECT_EQ(tabs[1], (MdiRect{52, 0, 40, 24}));  // the minimum
    EXPECT_EQ(tabs[2], (MdiRect{92, 0, 200, 24})); // the maximum
    // Too many: the wide ones give up width first, and all fit the strip.
    tabs = pv::ui::TabStripRects({180, 180, 20, 180, 180}, {0, 0, 500, 24}, 10, 40, 200);
    int right = 0;
    for (const MdiRect& r : tabs) {
        EXPECT_EQ(r.x, right);
        right = r.x + r.w;
    }
    EXPECT_LE(right, 500);
    EXPECT_GT(right, 490);
    EXPECT_EQ(tabs[2].w, 40);
    EXPECT_EQ(tabs[0].w, tabs[4].w);
    // Hits: inside a tab, on the boundary (the right one), past the tabs.
    EXPECT_EQ(pv::ui::TabAt(tabs, tabs[1].x, 5), 1);
    EXPECT_EQ(pv::ui::TabAt(tabs, tabs[1].x - 1, 5), 0);
    EXPECT_EQ(pv::ui::TabAt(tabs, right + 1, 5), -1);
    EXPECT_EQ(pv::ui::TabAt(tabs, 5, 24), -1);
    EXPECT_TRUE(pv::ui::TabStripRects({}, strip, 10, 40, 200).empty());
}

TEST(WorkbookLayout, NextActiveAndStatesAfterTheTabs) {
    using S = MdiState;
    EXPECT_EQ(pv::ui::NextActiveIndex({}), -1);
    EXPECT_EQ(pv::ui::NextActiveIndex({S::Minimised, S::Normal, S::Maximised}), 1);
    EXPECT_EQ(pv::ui::NextActiveIndex({S::Minimised, S::Minimised}), 0);

    struct Case {
        std::vector<S> before;
        int active;
        std::vector<S> after;
    } cases[] = {
        // Each window gets its own state back.
        {{S::Normal, S::Minimised, S::Normal}, 0, {S::Normal, S::Minimised, S::Normal}},
        // The maximised state passes to the active window only.
        {{S::Maximised, S::Normal, S::Normal}, 2, {S::Normal, S::Normal, S::Maximised}},
        {{S::Maximised, S::Minimised}, 1, {S::Normal, S::Maximised}},
        // The active window does not go back to an icon.
        {{S::Normal, S::Minimised}, 1, {S::Normal, S::Normal}},
        {{}, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::ui::StatesAfterTabbedMode(c.before, c.active), c.after);
}

// ---------------------------------------------------------------- the frame

namespace {

struct WorkbookFrame {
    uitest::ScratchProfile profile;
    CMainFrame* frame = new CMainFrame;
    bool ok = false;
    WorkbookFrame() {
        ok = frame->LoadFrame();
        if (ok) {
            frame->ShowPlaced();
            uitest::Pump();
        }
    }
    ~WorkbookFrame() {
        frame->Close(true);
        uitest::Pump();
    }
    CMainFrame* operator->() { return frame; }
};

void ClickTab(pv::ui::MdiClient* mdi, int index) {
    const wxRect r = mdi->TabRect(index);
    ASSERT_FALSE(r.IsEmpty());
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.m_x = r.x + r.width / 2;
    e.m_y = r.y + r.height / 2;
    e.SetLeftDown(true);
    e.SetEventObject(mdi->GetTabStrip());
    mdi->GetTabStrip()->GetEventHandler()->ProcessEvent(e);
}

std::vector<wxString> Labels(std::initializer_list<const char*> l) {
    return std::vector<wxString>(l.begin(), l.end());
}

} // namespace

TEST(WorkbookGui, TabsFollowTheWindowsAndTheCommandToggles) {
    WorkbookFrame f;
    ASSERT_TRUE(f.ok);
    CIMDIClient* mdi = f->GetMdiClient();
    auto& router = f->Router();
    // Creation leaves the mode off; the command is there, unchecked.
    EXPECT_FALSE(mdi->IsTabbedMode());
    EXPECT_FALSE(mdi->GetTabStrip()->IsShown());
    auto state = router.QueryState(ids::kViewWorkbookMode);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checkable);
    EXPECT_FALSE(state.checked);

    auto* a = new pv::ui::MdiChildFrame(mdi, "IBM - Daily", wxRect(10, 10, 300, 200));
    auto* b = new pv::ui::MdiChildFrame(mdi, "MSFT - Weekly", wxRect(60, 50, 320, 220));
    auto* c = new pv::ui::MdiChildFrame(mdi, "Top Gainers", wxRect(100, 90, 250, 180));
    c->Minimise(); // b takes the activation
    uitest::Pump();
    const wxRect ra = a->GetRect(), rb = b->GetRect(), rc = c->GetRect();
    ASSERT_EQ(mdi->GetActiveChild(), b);

    router.Execute(ids::kViewWorkbookMode);
    uitest::Pump();
    EXPECT_TRUE(mdi->IsTabbedMode());
    EXPECT_TRUE(router.QueryState(ids::kViewWorkbookMode).checked);
    // The strip runs along the bottom; every window fills the space above it.
    const wxRect strip = mdi->GetTabStrip()->GetRect();
    EXPECT_TRUE(mdi->GetTabStrip()->IsShown());
    EXPECT_EQ(strip.GetBottom(), mdi->GetClientSize().y - 1);
    EXPECT_EQ(strip.width, mdi->GetClientSize().x);
    for (auto* w : {a, b, c}) {
        EXPECT_EQ(w->GetState(), MdiState::Maximised);
        EXPECT_EQ(w->GetRect(), mdi->WorkArea());
    }
    EXPECT_EQ(mdi->WorkArea().GetBottom(), strip.y - 1);
    EXPECT_EQ(mdi->TabLabels(), Labels({"IBM - Daily", "MSFT - Weekly", "Top Gainers"}));
    EXPECT_EQ(mdi->SelectedTab(), 1);

    // A press on a tab brings its window up, maximised.
    ClickTab(mdi, 2);
    EXPECT_EQ(mdi->GetActiveChild(), c);
    EXPECT_EQ(mdi->SelectedTab(), 2);
    EXPECT_EQ(mdi->ZOrder().front(), c);
    EXPECT_EQ(c->GetRect(), mdi->WorkArea());
    ClickTab(mdi, 0);
    EXPECT_EQ(mdi->GetActiveChild(), a);
    // It paints on top: the screen shows its active caption over the others.
    EXPECT_TRUE(uitest::ScreenComesToShow(
        mdi, mdi->WorkArea().GetPosition() + wxPoint(10, pv::ui::MdiClient::CaptionHeight() / 2),
        wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));

    // New windows get a tab and come up maximised; a new title shows at once.
    auto* d = new pv::ui::MdiChildFrame(mdi, "Chart4");
    EXPECT_EQ(d->GetState(), MdiState::Maximised);
    EXPECT_EQ(mdi->SelectedTab(), 3);
    d->SetTitle("DELL - Daily");
    EXPECT_EQ(mdi->TabLabels().back(), "DELL - Daily");
    // Documents name the tab: a chart its symbol.
    mdi->m_tabSource = [d](pv::ui::MdiChildFrame* w, WORKBOOK_TAB_SOURCE& s) {
        if (w == d) {
            s.hasDocument = true;
            s.isChart = true;
            s.chartSymbol = "DELL";
        }
    };
    EXPECT_EQ(mdi->TabLabels().back(), "DELL");
    mdi->m_tabSource = nullptr;

    // Closing the active window removes its tab; the window under it in the
    // stack (a, the one shown before) takes over.
    d->Close();
    uitest::Pump();
    EXPECT_EQ(mdi->TabLabels(), Labels({"IBM - Daily", "MSFT - Weekly", "Top Gainers"}));
    EXPECT_EQ(mdi->GetActiveChild(), a);
    EXPECT_EQ(mdi->SelectedTab(), 0);
    EXPECT_EQ(a->GetState(), MdiState::Maximised);

    // Off: the overlapping layout comes back as it was, the icon an icon
    // again, the active window (a) in its own place.
    router.Execute(ids::kViewWorkbookMode);
    uitest::Pump();
    EXPECT_FALSE(mdi->IsTabbedMode());
    EXPECT_FALSE(router.QueryState(ids::kViewWorkbookMode).checked);
    EXPECT_FALSE(mdi->GetTabStrip()->IsShown());
    EXPECT_EQ(a->GetState(), MdiState::Normal);
    EXPECT_EQ(b->GetState(), MdiState::Normal);
    EXPECT_EQ(c->GetState(), MdiState::Minimised);
    EXPECT_EQ(a->GetRect(), ra);
    EXPECT_EQ(b->GetRect(), rb);
    EXPECT_EQ(c->GetRect(), rc);
    EXPECT_EQ(mdi->GetActiveChild(), a);
}

TEST(WorkbookGui, MaximisedWindowAndLastClose) {
    WorkbookFrame f;
    ASSERT_TRUE(f.ok);
    CIMDIClient* mdi = f->GetMdiClient();
    auto* a = new pv::ui::MdiChildFrame(mdi, "A", wxRect(10, 10, 300, 200));
    auto* b = new pv::ui::MdiChildFrame(mdi, "B", wxRect(40, 40, 300, 200));
    b->Maximise();
    mdi->SetTabbedMode(true);
    mdi->ActivateTab(0);
    // Leaving the mode: the maximised state stays with the active window.
    mdi->SetTabbedMode(false);
    EXPECT_EQ(a->GetState(), MdiState::Maximised);
    EXPECT_EQ(a->GetRect(), mdi->WorkArea());
    EXPECT_EQ(b->GetState(), MdiState::Normal);
    EXPECT_EQ(b->GetRect(), wxRect(40, 40, 300, 200));

    // Closing every window leaves an empty strip and no selection.
    mdi->SetTabbedMode(true);
    f->Router().Execute(ids::kWindowCloseAll);
    uitest::Pump();
    EXPECT_TRUE(mdi->TabLabels().empty());
    EXPECT_EQ(mdi->SelectedTab(), -1);
    EXPECT_EQ(mdi->GetActiveChild(), nullptr);
    EXPECT_TRUE(mdi->TabRect(0).IsEmpty());
}
