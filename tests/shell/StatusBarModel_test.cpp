/*
 * Pins the texts, colours, pane lists and averages of the status bar by calling free functions
 * with plain values, without a window. Settings are read through a StatusProfile of two callables,
 * which a map answers here. The current symbol's numbers live in a STATUS_CURRENT_VALUES that is
 * filled from daily bars, changed in place by live quotes and turned into text according to the
 * switches.
 */
#include "shell/StatusBarModel.h"

#include <gtest/gtest.h>

#include <map>

TEST(StatusBarModel, IndexPaneTextAndColours) {
    // A last price of 0 leaves the symbol alone. Style 0 adds the signed change, style 1 the
    // change as a share of the previous close: 10 / 100 gives +10.00%.
    EXPECT_EQ(StatusIndexText("I:DJI", 0, 0, 0, 0), "I:DJI");
    EXPECT_EQ(StatusIndexText("I:DJI", 100.5f, 1.25f, 99.25f, 0), "I:DJI 100.50 +1.25");
    EXPECT_EQ(StatusIndexText("I:DJI", 100.5f, -1.25f, 101.75f, 0), "I:DJI 100.50 -1.25");
    EXPECT_EQ(StatusIndexText("QQQ", 110, 10, 100, 1), "QQQ 110.00 +10.00%");
    // Style 1 without a previous close shows no percentage.
    EXPECT_EQ(StatusIndexText("QQQ", 110, 10, 0, 1), "QQQ 110.00");

    // No last price means grey even with a change of 1, and so does a price with a change of 0;
    // only a real move picks green or red.
    const auto grey = StatusQuoteColours(0, 1);
    EXPECT_EQ(grey.background, StatusRgb(192, 192, 192));
    EXPECT_EQ(grey.text, StatusRgb(0, 0, 0));
    EXPECT_EQ(StatusQuoteColours(10, 0).background, StatusRgb(192, 192, 192));
    EXPECT_EQ(StatusQuoteColours(10, 0.5f).background, StatusRgb(0, 128, 0));
    EXPECT_EQ(StatusQuoteColours(10, 0.5f).text, StatusRgb(255, 255, 255));
    EXPECT_EQ(StatusQuoteColours(10, -0.5f).background, StatusRgb(128, 0, 0));
}

TEST(StatusBarModel, CurrentSymbolText) {
    STATUS_SWITCHES s;
    STATUS_CURRENT_VALUES v;
    // Shortens from a million up by cutting to tenths: 1200000 / 1e5 is 12, which splits into 1
    // and 2 and gives "1.2M".
    auto large = [](double x) { return x >= 1e6 ? std::to_string(int(x / 1e5) / 10) + "." + std::to_string(int(x / 1e5) % 10) + "M" : std::to_string(int(x)); };
    EXPECT_EQ(StatusCurrentText("", v, s, large), "    ");
    EXPECT_EQ(StatusCurrentText("IBM", v, s, large), "IBM");
    v.last = 120.5f;
    v.change = -1.5f;
    v.ma200 = 110;
    v.ma50 = 115;
    v.ma21 = 118;
    v.volume = 1200000;
    v.avgVolume = 1000000;
    v.volumePct = 120;
    s.lastPrice = s.priceChange = s.ma = s.volume = 1;
    EXPECT_EQ(StatusCurrentText("IBM", v, s, large),
              "IBM 120.50 -1.50 ma 110.00/115.00/118.00 v 1.2M av 1.0M 120%");
}

TEST(StatusBarModel, PaneLayoutAndSwitches) {
    STATUS_SWITCHES s; // alert 1, list 1, work list 1, values off
    EXPECT_EQ(StatusLeadingPanes(s, false), (std::vector<int>{0, 136, 139}));
    EXPECT_EQ(StatusLeadingPanes(s, true), (std::vector<int>{0, 32975, 136, 139}));
    // "Last Price" on with "Current Symbol" off still shows the pane.
    s.currentSymbol = 0;
    s.lastPrice = 1;
    EXPECT_EQ(StatusLeadingPanes(s, false), (std::vector<int>{0, 136, 139, 34090}));
    // A quarter of 1024 but a sixth of 1920: the pane is not a fixed share of the width passed in.
    EXPECT_EQ(StatusFirstPaneWidth(1024), 256);
    EXPECT_EQ(StatusFirstPaneWidth(1920), 320);
    EXPECT_EQ(StatusListText(0), "List 0");
    EXPECT_EQ(StatusWorkListText(12), "Wk List 12");
    EXPECT_EQ(StatusListPosText(3, 40), "3/40");
}

TEST(StatusBarModel, WebLinksAtMostHundred) {
    // 149 of the 150 cells say yes in either case, and the result holds their indexes. Cell 0 is
    // skipped, so the hundred rows kept are 1 to 100.
    std::vector<std::string> cells(150, "y");
    cells[0] = "n";
    cells[1] = "Y";
    const auto rows = StatusWebLinkRows(cells);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front(), 1);
    EXPECT_EQ(rows.back(), 100);
}

TEST(StatusBarModel, SettingsAndSymbolForms) {
    // Keys count from 1, so "Symbol 2" fills entries[1].
    std::map<std::string, std::string> profile{{"Symbol 2", "NASDAQ"}, {"Symbol 3", "spx.x"},
                                               {"Enable Symbol 4", "1"}, {"Symbol 1", "nasdaq"}};
    StatusProfile p;
    p.getInt = [&](const char* k, int d) { return profile.count(k) ? std::stoi(profile[k]) : d; };
    p.getString = [&](const char* k, const char* d) { return profile.count(k) ? profile[k] : std::string(d); };
    STATUS_SWITCHES s;
    auto entries = DefaultStatusEntries();
    // The "feed:" prefix shows that the conversion gets the symbol after "NASDAQ" has become
    // "QQQ", not the text of the profile.
    LoadStatusSettings(p, s, entries, [](const std::string& x) { return "feed:" + x; });
    EXPECT_EQ(entries[1].symbol, "QQQ");
    EXPECT_EQ(entries[1].feedSymbol, "feed:QQQ");
    EXPECT_EQ(entries[2].symbol, "I:SPX");
    EXPECT_EQ(entries[0].symbol, "QQQ"); // "NASDAQ" in any case
    EXPECT_EQ(StatusDisplaySymbol("Nasdaq"), "NQCMP");
    EXPECT_EQ(entries[3].enabled, 1);
    // Entry 4 is switched on but has no "Symbol 4" key, so its display text stays empty.
    EXPECT_EQ(entries[3].displaySymbol, "");
}

// A live quote moves the averages from the stored sums and recomputes the
// volume's share of the 50-day average; a quote without a last keeps the
// history's last and averages but takes its volume.
TEST(StatusBarModel, LiveQuoteRecomputesAveragesAndVolumeShare) {
    // Volumes are in hundreds of shares, and 250 bars are enough for the 200-day average.
    std::vector<float> closes(250, 10.0f), volumes(250, 20.0f); // 2,000 shares a day
    STATUS_CURRENT_VALUES v = StatusCurrentFromBars(closes, volumes, false);
    EXPECT_FLOAT_EQ(v.ma21, 10.0f);
    EXPECT_FLOAT_EQ(v.avgVolume, 2000.0f);
    // The new last takes the place of one day in each average: (31 + 199 x 10) / 200 = 10.105. The
    // volume share is 3000 / 2000 = 150%.
    StatusApplyLiveQuote(&v, 31.0f, 21.0f, 3000.0f);
    EXPECT_FLOAT_EQ(v.last, 31.0f);
    EXPECT_FLOAT_EQ(v.change, 21.0f);
    EXPECT_FLOAT_EQ(v.ma21, 11.0f);   // (31 + 20 x 10) / 21
    EXPECT_FLOAT_EQ(v.ma50, 10.42f);  // (31 + 49 x 10) x 0.02
    EXPECT_FLOAT_EQ(v.ma200, 10.105f);
    EXPECT_FLOAT_EQ(v.volumePct, 150.0f);
    StatusApplyLiveQuote(&v, 0.0f, 5.0f, 1000.0f);
    EXPECT_FLOAT_EQ(v.last, 31.0f);
    EXPECT_FLOAT_EQ(v.ma21, 11.0f);
    EXPECT_FLOAT_EQ(v.volumePct, 50.0f);
}
