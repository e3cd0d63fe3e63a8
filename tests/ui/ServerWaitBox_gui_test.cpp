// A command of many short server requests (a list sent a batch at a time)
// keeps the window waiting as one long request does: once the requests that
// came one after the other without a turn of the event loop have taken
// kShowAfterMs, the box shows and handles the window's painting and its
// Cancel; it stays through the command's further requests and goes at the
// loop's next turn. (Each request alone stayed under the moment, so the
// window answered nothing for as long as the whole command took.)
#include "support/WxTestEnv.h"

#include "app/ui/ServerWaitBox.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include <chrono>

TEST(ServerWaitBoxGui, ManyShortRequestsShowTheBoxAsOneLongOneDoes) {
    CServerWaitBox box;
    int shownAt = -1;
    const auto start = std::chrono::steady_clock::now();
    // Requests of 20 ms each, one after the other, none alone near the moment.
    int request = 0;
    for (; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(CServerWaitBox::kShowAfterMs + 600);
         ++request) {
        ASSERT_TRUE(box.Waiting(0));
        wxMilliSleep(20);
        ASSERT_TRUE(box.Waiting(20));
        if (box.GetDialog() && shownAt < 0) shownAt = request;
        box.Ended();
        if (shownAt >= 0) EXPECT_NE(box.GetDialog(), nullptr) << "request " << request;
    }
    EXPECT_GE(shownAt, 1);
    EXPECT_EQ(box.m_shownCount, 1);
    EXPECT_GE(box.m_shownAfterMs, CServerWaitBox::kShowAfterMs);
    // The loop turns: the command is over.
    uitest::Pump();
    EXPECT_EQ(box.GetDialog(), nullptr);
    // A request of the next command starts its own wait.
    EXPECT_TRUE(box.Waiting(0));
    EXPECT_EQ(box.GetDialog(), nullptr);
    box.Ended();
    uitest::Pump();
}
