// The stock profile's layout under the test display: the snap quote's SIC
// description longer than its cell wraps onto the row below it, right
// aligned, instead of being cut on the left; every tab of the profile shown
// by a click on it in the bar docked, floated small and floated large lays
// out without a toolkit report (a GTK critical fails the test).
#include "ProfileFrameSuite.h"
#include "support/WxTestEnv.h"

#include "app/ui/TosSplit.h"
#include "intraday/TimeSalesWnd.h"
#include "profile/SnapQuoteWnd.h"
#include "support/DialogChecks.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/splitter.h>

#include <algorithm>

namespace {

// Pixels of a band of the panel's picture that are not the background.
int InkIn(const wxImage& picture, const wxRect& band) {
    const wxColour back(picture.GetRed(0, 0), picture.GetGreen(0, 0), picture.GetBlue(0, 0));
    int n = 0;
    for (int y = band.y; y < band.GetBottom() && y < picture.GetHeight(); ++y)
        for (int x = std::max(band.x, 0); x <= band.GetRight() && x < picture.GetWidth(); ++x)
            n += wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)) != back;
    return n;
}

} // namespace

TEST(SnapQuoteGui, ALongSicDescriptionWrapsInsideItsCell) {
    wxFrame frame(nullptr, wxID_ANY, "snap", wxPoint(20, 20), wxSize(1400, 200));
    auto* snap = new CSnapQuote(&frame);
    snap->m_flags = profile::SNAP_FLAGS{false, false, false, true, false}; // the classification alone
    profile::CDataBox& box = snap->Data().Get(profile::kClassification);
    box.SetValue(profile::rows::kSector, "Technology");
    box.SetValue(profile::rows::kSic, "3571");
    const std::string words = "Electronic Computers And Related Office Machinery Makers Of The World";
    box.SetValue(profile::rows::kDescr, words);
    snap->Measure();
    frame.Show();
    uitest::Pump();
    wxBitmap picture(snap->GetClientSize());
    {
        wxMemoryDC dc(picture);
        snap->PaintTo(dc);
    }
    const wxRect sic = snap->m_sicRect;
    ASSERT_FALSE(sic.IsEmpty()) << "the classification box is not drawn";
    {
        wxMemoryDC measure(picture);
        measure.SetFont(snap->GetTextFont());
        ASSERT_GT(measure.GetTextExtent(words).x, sic.width) << "the text fits without wrapping";
    }
    const int h = sic.height;
    const wxImage image = picture.ConvertToImage();
    // the row under "Descr:" (which has no label of its own) holds the rest
    EXPECT_GT(InkIn(image, wxRect(sic.x, sic.y + 2 * h, sic.width, h)), 0);
}

class ProfileLayoutPeer : public ProfileFrameSuite {};

TEST_F(ProfileLayoutPeer, EveryTabLaysOutDockedSmallAndLarge) {
    Show("ZEL");
    const profile::Tab tabs[] = {
        profile::Tab::Quote,         profile::Tab::Fundamentals, profile::Tab::StockNews,
        profile::Tab::Group,         profile::Tab::Summary,      profile::Tab::TimeSales,
        profile::Tab::Lists,         profile::Tab::Positions,    profile::Tab::InstHoldings,
        profile::Tab::FilterResults, profile::Tab::Quote};
    auto clickAll = [&] {
        for (profile::Tab tab : tabs) {
            if (profile_->TabIndex(tab) < 0) continue;
            SCOPED_TRACE(static_cast<int>(tab));
            // a click on the tab where the strip shows it, else as the program chooses it
            CITabCtrl* strip = profile_->Tabs()->GetTabControl();
            if (strip->TabRect(profile_->TabIndex(tab)).GetRight() < strip->GetClientSize().x)
                ClickTab(tab);
            else
                profile_->ActivateTab(tab);
            ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->ActiveTab() == tab; }, waitMs_));
            uitest::Pump();
        }
    };
    clickAll();
    FloatProfile(wxSize(1000, 420), wxSize(900, 300));
    clickAll();
    frame_->Docks().Pane(ids::kBarStockProfile).FloatingSize(wxSize(420, 150));
    frame_->Docks().Update();
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->GetSize().x <= 430; }, waitMs_));
    uitest::Pump();
    // small, some tabs are off the strip: chosen as the program chooses them
    for (profile::Tab tab : {profile::Tab::Lists, profile::Tab::Positions, profile::Tab::InstHoldings}) {
        profile_->ActivateTab(tab);
        uitest::Pump();
    }
}

// The trades grid of the "Time & Sales" tab starts 400 pixels wide (as much
// as the pane leaves beside the summary's least), its caption whole.
TEST_F(ProfileLayoutPeer, TheTradesGridStartsFourHundredPixelsWide) {
    profile_->ActivateTab(profile::Tab::TimeSales);
    Show("ZEL");
    CTosSplit* pane = GetProfileTimeSales(*frame_);
    ASSERT_NE(pane, nullptr);
    auto* splitter = dynamic_cast<wxSplitterWindow*>(pane->GetTradesGrid()->GetParent());
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return pane->IsShownOnScreen() && splitter->GetClientSize().x > 0; }));
    uitest::Pump();
    const int room = splitter->GetClientSize().x - splitter->GetSashSize() - CTosSplit::kMinimumColumn;
    ASSERT_GT(room, 200) << "the pane is too narrow to tell";
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return pane->GetTradesGrid()->GetSize().x == std::min(CTosSplit::kColumnWidth, room); }, 3000))
        << pane->GetTradesGrid()->GetSize().x << " of " << splitter->GetClientSize().x;
    uitest::Snapshot(pane, "time-and-sales");
}
