// The main window with the quote hub fed by tools/feedsim: the status bar's
// index panes show live quotes; the quote source dialog.
#include "support/FeedHub.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/QuoteServerDlg.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/app.h>
#include <wx/radiobut.h>

#include <cstdlib>

namespace {

// The status bar as it shows, into PV_UI_IMAGES when that names a folder.
void SnapshotStatusBar(CIStatusBar* sb, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    sb->Refresh();
    uitest::Pump(20);
    const wxSize size = sb->GetClientSize();
    wxBitmap shot(size.x, size.y);
    {
        wxClientDC dc(sb);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    }
    EXPECT_TRUE(shot.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

} // namespace

TEST(LiveQuotesGui, StatusBarIndexPanesFollowTheFeed) {
    pv::test::FeedSimProcess sim({"--rate", "100"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    uitest::ScratchProfile profile;
    // The message layer runs on the toolkit's loop, as in the program.
    pv::ui::WxEventLoop loop;
    CMainFrame* frame = uitest::ShowQuoteFrame(loop);
    ASSERT_NE(frame, nullptr);

    // The hub announces itself to the main window, which rebuilds the status
    // bar with subscriptions; the one-second pass paints the panes.
    ASSERT_TRUE(uitest::StartHubOn(sim));
    CIStatusBar* sb = frame->GetIStatusBar();
    const int dji = sb->CommandToIndex(34091), qqq = sb->CommandToIndex(34092);
    ASSERT_GE(dji, 0);
    ASSERT_GE(qqq, 0);
    ASSERT_NE(sb->m_entryQuotes[1], nullptr);
    auto live = [&] {
        const auto c = sb->GetPaneColours(qqq);
        return c && c->background != StatusRgb(192, 192, 192) && sb->GetPaneText(qqq) != "QQQ";
    };
    ASSERT_TRUE(uitest::PumpUntil(live, 15000)) << sb->GetPaneText(qqq);
    const std::string first = sb->GetPaneText(qqq);
    EXPECT_EQ(first.rfind("QQQ", 0), 0u);
    EXPECT_NE(sb->GetPaneText(dji).find("DJI"), std::string::npos);
    // The price moves on.
    EXPECT_TRUE(uitest::PumpUntil([&] { return sb->GetPaneText(qqq) != first; }, 15000));

    SnapshotStatusBar(sb, "status-bar-live-quotes");

    // The feed drops the connection: the message pane says so, and so does
    // the quote source dialog that the Edit menu's command opens.
    sim.Control("drop");
    ASSERT_TRUE(uitest::PumpUntil([&] { return sb->GetPaneText(0) == "Quote feed connection lost"; }, 10000))
        << sb->GetPaneText(0);
    std::string dialogState;
    bool pressed = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<CQuoteServerDlg*>(top); dlg && dlg->IsModal()) {
                dialogState = dlg->GetFeedState();
                wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
                press.SetEventObject(dlg->FindWindow(wxID_CANCEL));
                dlg->FindWindow(wxID_CANCEL)->ProcessWindowEvent(press);
                pressed = true;
            }
    });
    frame->Router().Execute(ids::kEditQuoteServer);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialogState, "Quote feed connection lost");
    SnapshotStatusBar(sb, "status-bar-feed-lost");
    frame->Close(true);
    uitest::Pump();
    EXPECT_EQ(g_hQuoteFactory, nullptr);
    EXPECT_EQ(theApp.m_quoteFactory, nullptr);
    theApp.m_pMainWnd = nullptr;
    g_config.m_qsDtn = 0;
}

TEST(LiveQuotesGui, QuoteServerDialogOffersBothSources) {
    uitest::ScratchProfile profile;
    wxFrame parent(nullptr, wxID_ANY, "parent");
    CQuoteServerDlg dlg;
    ASSERT_TRUE(dlg.CreateFromTemplate(&parent, 1));
    EXPECT_EQ(dlg.GetTitle(), "Quote Server Connection");
    auto* delayed = dynamic_cast<wxRadioButton*>(dlg.FindWindow(CQuoteServerDlg::kDelayed));
    auto* feed = dynamic_cast<wxRadioButton*>(dlg.FindWindow(CQuoteServerDlg::kFeed));
    ASSERT_TRUE(delayed && feed);
    EXPECT_EQ(delayed->GetLabel(), "Kestro Delayed");
    EXPECT_EQ(feed->GetLabel(), "DTN IQFeed");
    EXPECT_EQ(dlg.FeedChecked(), 1);
    delayed->SetValue(true);
    EXPECT_EQ(dlg.FeedChecked(), 0);
    // The line that tells how the running feed is connected.
    dlg.SetFeedState(FeedLinkText(FeedLink::Connected));
    EXPECT_EQ(dlg.GetFeedState(), "Quote feed connected");
    if (const char* folder = std::getenv("PV_UI_IMAGES")) {
        dlg.Show();
        uitest::Pump(20);
        const wxSize size = dlg.GetClientSize();
        wxBitmap shot(size.x, size.y);
        {
            wxClientDC dc(&dlg);
            wxMemoryDC mem(shot);
            mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
        }
        EXPECT_TRUE(shot.SaveFile(std::string(folder) + "/quote-server-dialog.png", wxBITMAP_TYPE_PNG));
        dlg.Hide();
    }
}
