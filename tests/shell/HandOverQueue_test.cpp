// The hand-overs of later starts wait while the program is not free and run
// in their order once it is; one that arrives while another runs waits for
// it to end.
#include "shell/HandOverQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HandOverQueue, WaitsWhileTheProgramIsBusyThenRunsInOrder) {
    std::vector<std::string> ran;
    bool free = false;
    CHandOverQueue* self = nullptr;
    CHandOverQueue queue([&](const HAND_OVER& h) {
        ran.push_back(h.commandLine);
        // The first one's dialog is open: a hand-over arrives, and the
        // queue is asked again from inside (an idle moment of the dialog).
        if (h.commandLine == "a.lst") {
            self->Add("c.lst");
            self->RunWaiting([] { return true; });
            EXPECT_EQ(ran.size(), 1u);
            EXPECT_TRUE(self->Running());
        }
    });
    self = &queue;
    queue.Add("a.lst");
    queue.Add("b.lst");
    queue.RunWaiting([&] { return free; });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.Waiting(), 2u);
    free = true;
    queue.RunWaiting([&] { return free; });
    EXPECT_EQ(ran, (std::vector<std::string>{"a.lst", "b.lst", "c.lst"}));
    EXPECT_EQ(queue.Waiting(), 0u);
    EXPECT_FALSE(queue.Running());
}

TEST(HandOverQueue, StopsAsSoonAsTheProgramIsBusyAgain) {
    std::vector<std::string> ran;
    int allowed = 1;
    std::vector<bool> own;
    CHandOverQueue queue([&](const HAND_OVER& h) {
        ran.push_back(h.commandLine);
        own.push_back(h.ownStart);
    });
    queue.Add("a.lst", true);
    for (const char* text : {"b.ich", "c.lst"})
        queue.Add(text);
    queue.RunWaiting([&] { return allowed-- > 0; });
    EXPECT_EQ(ran, (std::vector<std::string>{"a.lst"}));
    EXPECT_EQ(queue.Waiting(), 2u);
    // Each keeps whether it came with this start's own command line.
    allowed = 2;
    queue.RunWaiting([&] { return allowed-- > 0; });
    EXPECT_EQ(own, (std::vector<bool>{true, false, false}));
}

} // namespace
