// List-membership bands: the call texts, band and period texts, colours,
// stop losses, percentages from the closes, filter bands and HideBand rows.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/lists/support/ListSets.h"

#include "lists/BandSet.h"
#include "server/ResultSet.h"

namespace {

const auto& Set = pv::test::MakeSet;

// A record with closes on 15 March (10), 1 June (12) and a last bar (8).
BAND_SECURITY Security() {
    BAND_SECURITY s;
    s.symbol = "IBM";
    s.securityId = 0;
    // -1 stands for a date without a bar, so there is no close to measure from.
    s.barIndexOfDate = [](int date) { return date == 20040315 ? 0 : date == 20040601 ? 1 : -1; };
    // Each index but 0 and 1 gives 8, -1 included, so a percentage worked out for a date without a
    // bar would show up in the text. A period still open runs to the last bar: (8 - 10) / 10 is
    // -20.0%.
    s.closeAt = [](int bar) { return bar == 0 ? 10.0f : bar == 1 ? 12.0f : 8.0f; };
    return s;
}

const std::vector<std::string> kListColumns = {"list_name", "sticky", "color", "list_id", "stop_loss_pct",
                                               "date_on", "date_off", "Trigger On", "Trigger Off"};

// A security id other than 0 replaces the whole symbol lookup: the secondary key 7 is still set
// when 4242 is written alone. Without a secondary key the lookup gets NULL. The quote in the
// symbol gets a backslash, which keeps it inside the SQL string.
TEST(BandSet, CallTextsForIdsSymbolsAndKeys) {
    BAND_SECURITY s;
    s.symbol = "O'Neil";
    EXPECT_EQ(CBandSet::ListHistoryCall(s), "view_list_history_by_security(fn_security_id('O\\'Neil',NULL))");
    s.secondaryKey = 7;
    EXPECT_EQ(CBandSet::FilterHistoryCall(s, 70001),
              "view_filter_history_by_security(fn_security_id('O\\'Neil',7),70001)");
    s.securityId = 4242;
    EXPECT_EQ(CBandSet::ListHistoryCall(s), "view_list_history_by_security(4242)");
    EXPECT_EQ(CBandSet::FilterHistoryCall(s, 3), "view_filter_history_by_security(4242,3)");
}

TEST(BandSet, DatesAndPeriodTexts) {
    for (const char* cell : {"2004-03-15 00:00:00", "2004-03-15", "20040315"})
        EXPECT_EQ(CBandSet::ReadBandDate(cell), 20040315) << cell;
    EXPECT_EQ(CBandSet::ReadBandDate("2004031"), 0);
    // Five rows make three bands. The second Leaders row has an empty sticky cell but joins the
    // band already there; Skipped has an empty one too and no band to join, so it makes none.
    auto reply = Set(kListColumns, {{"Leaders", "y", "0", "12", "0", "2004-03-15", "", "Open", ""},
                                    {"Leaders", "", "", "", "", "20040315", "2004-06-01", "", ""},
                                    {"Breakouts", "n", "", "-4", "7.5", "2004-03-15", "2004-06-01", "Cross", ""},
                                    {"Skipped", "", "255", "3", "", "2004-03-15", "", "", ""},
                                    {"Unknown", "y", "255", "9", "0.05", "", "", "", ""}});
    CBandSet bands;
    bands.ReadListHistory(reply.get(), Security());
    ASSERT_EQ(bands.GetBandCount(), 3);
    const BAND_INFO* leaders = bands.GetBand(0);
    // A color cell of 0 gives the default color, while the 255 of Unknown is taken as it stands.
    EXPECT_EQ(leaders->m_color, 0x00FFFF00u);
    EXPECT_EQ(leaders->m_key, 12);
    EXPECT_TRUE(leaders->m_sticky);
    // Stop losses of 0 and 0.05 count as none; 7.5 counts as one.
    EXPECT_FALSE(leaders->m_hasStopLoss);
    ASSERT_EQ(leaders->GetItemCount(), 2);
    EXPECT_EQ(leaders->GetItem(0)->m_text, "Leaders Added - 03/15/04 -20.0%");
    // A closed period is measured between its two closes: (12 - 10) / 10 is +20.0%.
    EXPECT_EQ(leaders->GetItem(1)->m_text, "Leaders 03/15/04 - 06/01/04 +20.0%");
    const BAND_INFO* breakouts = bands.GetBand(1);
    // The list id -4 is no usable key and becomes 0.
    EXPECT_EQ(breakouts->m_key, 0);
    EXPECT_FALSE(breakouts->m_sticky);
    EXPECT_TRUE(breakouts->m_hasStopLoss);
    EXPECT_FLOAT_EQ(breakouts->m_stopLossPct, 7.5f);
    // A band that is not sticky words its periods as On and Off, with the trigger after its date.
    EXPECT_EQ(breakouts->GetItem(0)->m_text, "Breakouts On - 03/15/04 (Cross), Off - 06/01/04 +20.0%");
    const BAND_INFO* unknown = bands.GetBand(2);
    EXPECT_EQ(unknown->m_color, 255u);
    EXPECT_FALSE(unknown->m_hasStopLoss);
    // Without a start date the text stops after the dash, trailing space included, and has no
    // percentage.
    EXPECT_EQ(unknown->GetItem(0)->m_text, "Unknown Added - ");
    // Rows are numbered over the bands made, so the skipped row leaves no gap.
    EXPECT_EQ(unknown->m_row, 2);
    EXPECT_EQ(bands.m_rowCount, 3);
    EXPECT_EQ(bands.GetBand(3), nullptr);
}

TEST(BandSet, ChangesReadAsPrintfWouldWriteThemAndNamesMatchInAnyCase) {
    // 9.996 is a change of -0.04%, which must keep its sign as -0.0%, while 10.004 gives +0.0%.
    // 10.005 and 9.995 lie next to a change of 0.05%, where the float value decides which way the
    // last digit rounds.
    const float offs[] = {10.004f, 9.996f, 10.0f, 11.2345f, 0.5f, 1234.5f, 10.005f, 9.995f};
    for (float off : offs) {
        BAND_SECURITY s = Security();
        s.closeAt = [off](int bar) { return bar == 0 ? 10.0f : off; };
        auto reply = Set(kListColumns, {{"Leaders", "y", "", "", "", "2004-03-15", "", "", ""},
                                        {"LEADERS", "", "", "", "", "2004-03-15", "", "", ""}});
        CBandSet bands;
        bands.ReadListHistory(reply.get(), s);
        ASSERT_EQ(bands.GetBandCount(), 1);
        char want[64];
        // Worked out in float, in this order of steps: another order could round differently near
        // a half. The name is spelled as in the first row although item 1 comes from the LEADERS
        // row, so the text uses the band's name.
        std::snprintf(want, sizeof want, "Leaders Added - 03/15/04 %+0.1f%%", (off - 10.0f) / 10.0f * 100);
        ASSERT_EQ(bands.GetBand(0)->GetItemCount(), 2);
        EXPECT_EQ(bands.GetBand(0)->GetItem(1)->m_text, want) << off;
    }
}

TEST(BandSet, APeriodOffTheRecordGetsNoPercentage) {
    auto reply = Set(kListColumns, {{"Watch", "y", "", "1", "", "2004-03-15", "2004-07-01", "", ""},
                                    {"Watch", "y", "", "1", "", "2003-01-02", "", "", ""}});
    CBandSet bands;
    bands.ReadListHistory(reply.get(), Security());
    EXPECT_EQ(bands.GetBand(0)->GetItem(0)->m_text, "Watch 03/15/04 - 07/01/04");
    EXPECT_EQ(bands.GetBand(0)->GetItem(1)->m_text, "Watch Added - 01/02/03");
}

TEST(BandSet, ReloadKeepsBandsAndFilterBandsShowAndHideByKey) {
    CBandSet bands;
    std::vector<std::string> calls;
    bands.m_query = [&](const std::string& call) -> std::unique_ptr<CResultSet> {
        calls.push_back(call);
        // The reply also holds filter 6, which must not become a band when filter 5 is asked for.
        if (call.rfind("view_filter", 0) == 0)
            return Set({"filter_id", "filter_name", "date_on", "date_off"},
                       {{"5", "Golden Cross", "2004-03-15", ""}, {"6", "Other", "2004-03-15", ""}});
        return Set(kListColumns, {{"Leaders", "y", "", "12", "", "2004-03-15", "", "", ""}});
    };
    const BAND_SECURITY s = Security();
    EXPECT_TRUE(bands.LoadListBands(s));
    EXPECT_TRUE(bands.ShowFilterBand(s, 5, 0x00FF00));
    ASSERT_EQ(bands.GetBandCount(), 2);
    EXPECT_EQ(bands.GetBand(1)->GetItem(0)->m_text, "Golden Cross Added - 03/15/04 -20.0%");
    EXPECT_TRUE(bands.GetBand(1)->m_sticky);
    EXPECT_TRUE(bands.LoadListBands(s));  // periods again, bands kept
    EXPECT_EQ(bands.GetBandCount(), 2);
    EXPECT_EQ(bands.GetBand(0)->GetItemCount(), 1);
    // A reload empties the periods of each band, but the list reply refills only the list bands.
    EXPECT_EQ(bands.GetBand(1)->GetItemCount(), 0);

    EXPECT_TRUE(bands.HideBand(12));
    EXPECT_FALSE(bands.GetBand(0)->m_visible);
    EXPECT_EQ(bands.GetBand(1)->m_row, 1);  // keeps its place
    // The row count is one more than the highest row of a visible band, not the number of visible
    // bands: with only row 1 showing it is 2.
    EXPECT_EQ(bands.m_rowCount, 2);
    EXPECT_TRUE(bands.HideBand(99));  // no band: rows counted again all the same
    EXPECT_EQ(bands.m_rowCount, 2);
    EXPECT_TRUE(bands.HideBand(5));
    EXPECT_EQ(bands.m_rowCount, 0);

    // A band already in the set is shown again with its new color, without asking the server.
    const std::size_t asked = calls.size();
    EXPECT_TRUE(bands.ShowFilterBand(s, 5, 0x0000FF));  // known: no server call
    EXPECT_EQ(calls.size(), asked);
    EXPECT_TRUE(bands.GetBand(1)->m_visible);
    EXPECT_EQ(bands.GetBand(1)->m_color, 0x0000FFu);
    EXPECT_EQ(bands.m_rowCount, 2);
    bands.RemoveAll();
    EXPECT_EQ(bands.GetBandCount(), 0);
    EXPECT_EQ(bands.m_rowCount, 0);
}

}  // namespace
