// What a workspace paint costs: the group, comparison and composite windows
// of the running main frame against the stand-in, drawn again ten times as
// the toolkit draws a workspace that was uncovered. While no window's size
// or contents change, a paint makes no new picture (no full-size pixels)
// and shows what the window kept; a window that another covers whole is not
// painted at all; and what the screen shows is the window's picture.
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "multichart/CompositeWnd.h"
#include "multichart/ComparisonWnd.h"
#include "multichart/GroupWnd.h"
#include "platform/gfx/KeptPicture.h"
#include "tests/multichart/gui/MultiChartGui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using multichart::CCompareFrame;
using multichart::CCompositeFrame;
using multichart::CGroupFrame;

// One window of the workspace: its frame and how often its view painted.
struct Shown {
    pv::ui::MdiChildFrame* frame;
    wxWindow* view;
    std::function<int()> paints;
};

class WorkspacePaint : public MultiChartGui {
protected:
    void SetUp() override {
        savedChooser = multichart::g_compositeChooser;
        multichart::g_compositeChooser = [](wxWindow*, SELECT_ITEM_CHOICE& c) {
            c.currentBrowseList = 0;
            c.item = 1;
            c.seriesIndex = 0;
            return true;
        };
        MultiChartGui::SetUp();
    }
    void TearDown() override {
        MultiChartGui::TearDown();
        multichart::g_compositeChooser = savedChooser;
    }
    // Opens a group, two comparison and a composite window, each painted.
    void OpenWorkspace() {
        ASSERT_TRUE(frame->Router().Execute(multichart::kGroupChart));
        CGroupFrame* group = Active<CGroupFrame>();
        ASSERT_NE(group, nullptr);
        multichart::CGroupView* pie = group->View(0);
        windows.push_back({group, pie, [pie] { return pie->PaintCount(); }});
        for (int id : {multichart::kAbsCompareList, multichart::kRelCompareList}) {
            ASSERT_TRUE(frame->Router().Execute(id));
            CCompareFrame* cmp = Active<CCompareFrame>();
            ASSERT_NE(cmp, nullptr);
            multichart::CCompareView* view = cmp->View();
            windows.push_back({cmp, view, [view] { return view->PaintCount(); }});
        }
        ASSERT_TRUE(frame->Router().Execute(composite_cmd::kNewComposite));
        ASSERT_TRUE(uitest::PumpUntil([&] { return Active<CCompositeFrame>() != nullptr; }, 20000));
        multichart::CCompositeView* composite = Active<CCompositeFrame>()->View();
        windows.push_back(
            {Active<CCompositeFrame>(), composite, [composite] { return composite->Repaints(); }});
        frame->GetMdiClient()->CascadeChildren();
        for (const Shown& w : windows)
            ASSERT_TRUE(uitest::PumpUntil([&] { return w.paints() > 0; }));
        uitest::Pump(5);
    }
    // Draws the workspace again as the toolkit does when it was uncovered
    // and waits until `watched` has painted.
    void RepaintWorkspace(const Shown& watched) {
        const int before = watched.paints();
        frame->GetMdiClient()->Refresh();
        ASSERT_TRUE(uitest::PumpUntil([&] { return watched.paints() > before; }));
    }
    std::function<bool(wxWindow*, SELECT_ITEM_CHOICE&)> savedChooser;
    std::vector<Shown> windows;
};

// The screen shows the view's picture at a few points.
void ExpectScreenShowsPicture(wxWindow* view, const wxBitmap& picture) {
    const wxImage image = picture.ConvertToImage();
    const wxSize size = view->GetClientSize();
    for (const wxPoint p : {wxPoint(size.x / 2, size.y / 2), wxPoint(size.x / 4, size.y / 3),
                            wxPoint(size.x * 3 / 4, size.y * 2 / 3), wxPoint(2, 2)}) {
        const wxColour c(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        EXPECT_TRUE(uitest::ScreenComesToShow(view, p, c)) << "at " << p.x << "," << p.y;
    }
}

TEST_F(WorkspacePaint, ARepaintShowsWhatEachWindowKept) {
    OpenWorkspace();
    ASSERT_EQ(windows.size(), 4u);
    long smallest = -1;
    for (const Shown& w : windows) {
        const wxSize s = w.view->GetClientSize();
        if (smallest < 0 || long(s.x) * s.y < smallest) smallest = long(s.x) * s.y;
    }
    ASSERT_GT(smallest, 1000);
    std::vector<int> paintsBefore;
    for (const Shown& w : windows)
        paintsBefore.push_back(w.paints());
    const std::uint64_t pixelsBefore = pv::gfx::BitmapPixelsMade();
    for (int k = 0; k < 10; ++k)
        RepaintWorkspace(windows.back());
    uitest::Pump(5);
    // Every window painted (the cascade leaves a part of each in sight), and
    // all ten paints together made less than one window's pixels.
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_GE(windows[i].paints() - paintsBefore[i], 10) << "window " << i;
    EXPECT_LT(pv::gfx::BitmapPixelsMade() - pixelsBefore, static_cast<std::uint64_t>(smallest));
    // What the screen shows is each window's picture as it is now.
    auto* compare = dynamic_cast<multichart::CCompareView*>(windows[2].view);
    ASSERT_NE(compare, nullptr);
    windows[2].frame->Activate();
    uitest::Pump(5);
    ExpectScreenShowsPicture(compare, compare->Picture());
    EXPECT_TRUE(quiet.shown.empty());
}

TEST_F(WorkspacePaint, AWindowCoveredWholeIsNotPainted) {
    OpenWorkspace();
    ASSERT_EQ(windows.size(), 4u);
    // The group window on top, maximised: the others lie under it.
    windows[0].frame->Maximise();
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return windows[0].frame->GetState() == pv::ui::MdiChildFrame::State::Maximised; }));
    uitest::Pump(5);
    std::vector<int> paintsBefore;
    for (const Shown& w : windows)
        paintsBefore.push_back(w.paints());
    for (int k = 0; k < 10; ++k)
        RepaintWorkspace(windows[0]);
    uitest::Pump(5);
    EXPECT_GE(windows[0].paints() - paintsBefore[0], 10);
    for (std::size_t i = 1; i < windows.size(); ++i)
        EXPECT_EQ(windows[i].paints(), paintsBefore[i])
            << "window " << i << " painted under the maximised one";
    // A contents change is drawn again and shown.
    auto* pie = dynamic_cast<multichart::CGroupView*>(windows[0].view);
    ASSERT_NE(pie, nullptr);
    const int paints = pie->PaintCount();
    pie->Core().SetColorMode((pie->Core().MenuState(-1).colorChecked + 1) % 3);
    pie->Refresh(false);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pie->PaintCount() > paints; }));
    uitest::Pump(5);
    ExpectScreenShowsPicture(pie, pie->Picture());
    EXPECT_TRUE(quiet.shown.empty());
}

} // namespace
