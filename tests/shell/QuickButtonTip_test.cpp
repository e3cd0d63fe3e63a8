/*
 * Checks how a quick button's tip is chosen: a title stands alone, otherwise the file names
 * without their folders, each followed by a space, otherwise the button's number.
 */
#include "shell/QuickButtonTip.h"

#include <gtest/gtest.h>

TEST(QuickButtonTip, TitleFilesOrNumber) {
    QUICK_BUTTON_TIP_SOURCE b;
    // Buttons count from 0, the shown number from 1.
    EXPECT_EQ(QuickButtonTip(b, 0), "Quick 1");
    b.listCode = 2;
    b.listPath = "C:\\Kestro\\Lists\\tech.lst";
    b.filterPath = "C:\\Kestro\\Filters\\breakout.flt";
    b.reportPath = "/home/u/Documents/daily.isr";
    // The list only counts with list code 1.
    EXPECT_EQ(QuickButtonTip(b, 4), "breakout.flt daily.isr ");
    b.listCode = 1;
    EXPECT_EQ(QuickButtonTip(b, 4), "tech.lst breakout.flt daily.isr ");
    b.title = "Morning scan";
    EXPECT_EQ(QuickButtonTip(b, 4), "Morning scan");
    b.title = std::string(120, 'x');
    // A 120-character title is cut to 79.
    EXPECT_EQ(QuickButtonTip(b, 4).size(), 79u);
}
