/*
 * Runs WorkbookTabLabel over all four combinations of the two flags and checks which of three
 * texts becomes the tab's label.
 */
#include "shell/WorkbookTabs.h"

#include <gtest/gtest.h>

TEST(WorkbookTabs, LabelComesFromTheDocumentOrTheWindowText) {
    struct Case {
        bool hasDocument, isChart;
        const char* expected;
    } cases[] = {
        {true, true, "IBM"},             // chart document: its symbol
        {true, false, "Top Gainers"},    // any other document: its title
        {false, true, "IBM - Daily"},    // no document: the window text
        {false, false, "IBM - Daily"},
    };
    for (const Case& c : cases) {
        WORKBOOK_TAB_SOURCE s;
        s.hasDocument = c.hasDocument;
        s.isChart = c.isChart;
        // All three texts are filled in for every case and differ, so a label taken from the wrong
        // field fails the comparison.
        s.chartSymbol = "IBM";
        s.documentTitle = "Top Gainers";
        s.windowText = "IBM - Daily";
        EXPECT_EQ(WorkbookTabLabel(s), c.expected) << c.hasDocument << c.isChart;
    }
}
