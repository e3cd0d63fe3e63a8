// The real-input helpers themselves (tests/ui/support/RealInput.h), where a
// busy machine changes what the display delivers. The toolkit makes a double
// click of two presses only when the display's clock has them within its
// double-click time (400 ms); whatever the program does between the two
// clicks (its timers, its paints, the first click itself) must not part them,
// as it takes far longer under a full load and the sanitizers.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

struct BusyClickSurface {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "double click", wxPoint(0, 0), wxSize(400, 300));
    wxWindow* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    // The program's own work, due 40 ms after the pointer came over the
    // window and taking `busyMs` (a live window's timer on a loaded
    // machine): it comes due while the clicks are made.
    wxTimer work;
    int doubleClicks = 0;
    explicit BusyClickSurface(int busyMs) {
        window->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (!work.IsRunning()) work.StartOnce(40);
            e.Skip();
        });
        window->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            ++doubleClicks;
            e.Skip();
        });
        work.Bind(wxEVT_TIMER, [busyMs](wxTimerEvent&) { wxMilliSleep(busyMs); });
        frame->Show();
    }
    ~BusyClickSurface() {
        work.Stop();
        frame->Destroy();
        uitest::Pump();
    }
};

} // namespace

TEST(RealInputGui, ADoubleClickStaysOneWhileTheProgramIsBusy) {
    for (int busyMs : {0, 500}) {
        BusyClickSurface s(busyMs);
        ASSERT_TRUE(uitest::WaitPlaced(s.frame)) << busyMs;
        ASSERT_TRUE(uitest::WaitPlaced(s.window)) << busyMs;
        // somewhere else each time: the pointer comes over the window anew
        uitest::DoubleClick(s.window, wxPoint(100 + busyMs / 10, 100));
        EXPECT_TRUE(uitest::PumpUntil([&] { return s.doubleClicks > 0; }, 5000))
            << "no double click with the program busy " << busyMs << " ms at a time";
        EXPECT_EQ(s.doubleClicks, 1) << busyMs;
    }
}

// A key whose release comes late (the test's process held up between the
// press and the release on a loaded machine) is pressed once: the test
// displays repeat no key. (With the display's repeat, an Enter that closed a
// file chooser pressed the list editor's button again and opened another.)
TEST(RealInputGui, AKeyReleasedLateIsPressedOnce) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "keys", wxPoint(0, 0), wxSize(400, 300));
    wxWindow* window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    int presses = 0;
    window->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_RETURN) ++presses;
    });
    frame->Show();
    ASSERT_TRUE(uitest::WaitPlaced(window));
    uitest::KeysFollowPointer();
    uitest::MovePointer(window, wxPoint(100, 100));
    window->SetFocus();
    uitest::Pump(5);
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_RETURN);
    // longer than any repeat delay a display starts with (660 ms)
    uitest::PumpUntil([] { return false; }, 1200);
    sim.KeyUp(WXK_RETURN);
    EXPECT_TRUE(uitest::PumpUntil([&] { return presses > 0; }, 3000));
    uitest::Pump(10);
    EXPECT_EQ(presses, 1);
    frame->Destroy();
    uitest::Pump();
}

// A message of the toolkit's own (here a file it cannot open) fails the test
// at once with its text: the toolkit would show it in a box at its next idle
// moment, which nobody answers, and the test would wait for its time-out.
TEST(TestEnvironmentGui, AToolkitMessageFailsTheTestAtOnce) {
    EXPECT_NONFATAL_FAILURE(
        {
            wxFile file;
            file.Open("/nonexistent/picture.png");
            uitest::Pump();
        },
        "toolkit message: can't open file '/nonexistent/picture.png'");
}
