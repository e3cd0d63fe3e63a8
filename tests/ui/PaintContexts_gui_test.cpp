// The windows that draw strips and lists of their own measure their text
// with the paint's own context while they paint: the monitor bar's and the
// market watch's tab strip, the workspace's window tabs, Symbol Entry's
// search list. A client context made for a window while it paints costs the
// display a round of its own (one per tab held the window thread under load).
#include "support/PaintWatch.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "app/ui/ITabWnd.h"
#include "app/ui/SymbolDlg.h"
#include "platform/ui/MdiClient.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <functional>
#include <string>

namespace {

struct PaintCase {
    const char* name;
    // Fills the frame; returns the window that draws.
    std::function<wxWindow*(wxFrame*)> make;
};

class PaintContexts : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintContexts, APaintMakesNoOtherContext) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "paint", wxPoint(30, 30), wxSize(700, 400));
    wxWindow* drawn = GetParam().make(frame);
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    ASSERT_TRUE(uitest::PumpUntil([&] { return drawn->IsShownOnScreen(); }));
    uitest::Pump();
    {
        uitest::PaintContextWatch watch;
        int paints = 0;
        drawn->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++paints;
            e.Skip();
        });
        drawn->Refresh();
        ASSERT_TRUE(uitest::PumpUntil([&] { return paints > 0; }));
        uitest::Pump();
        const std::vector<std::string> seen = watch.ClientContextsInPaint();
        EXPECT_TRUE(seen.empty()) << seen.size() << " contexts, the first for " << seen.front();
    }
    frame->Destroy();
    uitest::Pump();
}

INSTANTIATE_TEST_SUITE_P(
    PaintContextsGui, PaintContexts,
    ::testing::Values(PaintCase{"TabStrip",
                                [](wxFrame* frame) -> wxWindow* {
                                    auto* tabs =
                                        new CITabWnd(frame, wxID_ANY, CITabCtrl::kStyleTwoScrollButtons);
                                    for (int i = 0; i < 12; ++i)
                                        tabs->AddTab(new wxWindow(tabs, wxID_ANY),
                                                     "Monitor " + std::to_string(i + 1));
                                    tabs->ActivateTab(3);
                                    tabs->SetSize(frame->GetClientSize());
                                    return tabs->GetTabControl();
                                }},
                      PaintCase{"WindowTabs",
                                [](wxFrame* frame) -> wxWindow* {
                                    auto* client = new pv::ui::MdiClient(frame);
                                    client->SetSize(frame->GetClientSize());
                                    for (const char* title : {"IBM", "MSFT", "INTC"})
                                        new pv::ui::MdiChildFrame(client, title, wxRect(20, 20, 300, 200));
                                    client->SetTabbedMode(true);
                                    return client->GetTabStrip();
                                }},
                      PaintCase{"SymbolSearchList",
                                [](wxFrame* frame) -> wxWindow* {
                                    auto* list = new CSearchLB(frame, wxID_ANY);
                                    for (const char* item : {"IBM", "INTC", "MSFT", "QQQ", "AAPL"})
                                        list->AddString(item);
                                    return list;
                                }}),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

} // namespace
