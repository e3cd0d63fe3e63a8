// The program's one rule for the mouse capture (platform/ui/MouseCapture.h)
// on real windows of the test display: the pointer is asked for only where
// the toolkit can grab it, asked for once, heard of when the toolkit takes
// it away, and let go before the window goes. The toolkit reports nothing on
// the way (a check it raised fails the test).
#include "support/WxTestEnv.h"

#include "platform/ui/MouseCapture.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>

using pv::ui::MouseCapture;

namespace {

struct CaptureSurface {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "capture", wxPoint(0, 0), wxSize(400, 300));
    wxWindow* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    ~CaptureSurface() {
        frame->Destroy();
        uitest::Pump();
    }
    bool Shown() {
        frame->Show();
        return uitest::PumpUntil([&] { return MouseCapture::CanGrab(window); });
    }
};

} // namespace

// Off the screen, and just moved to another parent (as a window brought to
// the front is), the window has no native window to grab on: nothing is
// asked of the toolkit, and a later capture of the same window is clean.
TEST(MouseCapture, OnlyAWindowOnTheScreenIsAskedForThePointer) {
    CaptureSurface s;
    MouseCapture capture(s.window);
    EXPECT_FALSE(capture.Take()) << "not shown yet";
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);

    ASSERT_TRUE(s.Shown());
    auto* parking = new wxWindow(s.frame, wxID_ANY);
    parking->Hide();
    s.window->Reparent(parking);
    s.window->Reparent(s.frame);
    EXPECT_FALSE(capture.Take()) << "moved, not yet on the screen again";
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return MouseCapture::CanGrab(s.window); }));
    EXPECT_TRUE(capture.Take());
    EXPECT_TRUE(capture.Take()) << "held already";
    EXPECT_EQ(wxWindow::GetCapture(), s.window);
    capture.Release();
    EXPECT_FALSE(capture.Held());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    capture.Release(); // nothing held: nothing to let go
}

// A modal dialog takes the pointer from the window that holds it: the
// window hears of it. A window that goes while it holds the pointer lets it
// go first, and its capture object outlives it harmlessly.
TEST(MouseCapture, ItIsLostToTheToolkitAndLetGoWhenTheWindowGoes) {
    CaptureSurface s;
    int lost = 0;
    MouseCapture capture(s.window, [&] { ++lost; });
    ASSERT_TRUE(s.Shown());
    ASSERT_TRUE(capture.Take());
    {
        wxDialog dialog(s.frame, wxID_ANY, "modal");
        wxTimer close;
        close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_CANCEL); });
        close.StartOnce(100);
        dialog.ShowModal();
    }
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(capture.Held());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);

    ASSERT_TRUE(capture.Take());
    delete s.window;
    s.window = nullptr;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_FALSE(capture.Held());
    EXPECT_FALSE(capture.Take());
    EXPECT_EQ(lost, 1);
}
