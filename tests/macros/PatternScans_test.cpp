// Climax and Vorlik scans on hand-built series.
#include "series/PatternScans.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Friday 28 June 2024: the newest bar ends a week. Without a holiday
// calendar the trading days are the weekdays.
const CKestroDay kLastDate(20240628);

struct Daily {
    explicit Daily(int n, float close0, float step) : c(n), h(n, 20.0f), l(n, 10.0f) {
        for (int i = 0; i < n; ++i)
            c[i] = close0 + step * i;
    }
    std::vector<float> c, h, l;
    void Scan(std::vector<int>& buying, std::vector<int>& selling) const {
        buying = selling = {-1};
        FindClimaxBars(c.data(), h.data(), l.data(), static_cast<int>(c.size()), kLastDate, buying,
                       selling);
    }
};

} // namespace

TEST(ClimaxScan, NewLowInAnUpWeekIsASellingClimax) {
    Daily d(300, 15.0f, 0.01f); // every week closes up
    d.l[280] = 5.0f;
    std::vector<int> buying, selling;
    d.Scan(buying, selling);
    EXPECT_TRUE(buying.empty());
    EXPECT_EQ(selling, std::vector<int>{280});

    // A later equal low is not strictly below the 250 bars before it.
    d.l[290] = 5.0f;
    d.Scan(buying, selling);
    EXPECT_EQ(selling, std::vector<int>{280});
}

TEST(ClimaxScan, NewHighInADownWeekIsABuyingClimax) {
    Daily d(300, 30.0f, -0.01f);
    d.h[270] = 30.0f;
    std::vector<int> buying, selling;
    d.Scan(buying, selling);
    EXPECT_EQ(buying, std::vector<int>{270});
    EXPECT_TRUE(selling.empty());
}

TEST(ClimaxScan, TheWeeksLastBarWinsATie) {
    // Bars 295-299 are the last week (Monday to Friday 28 June). On a tie
    // bar 299 is taken, and bar 296 lies in its look-back: no climax.
    Daily d(300, 15.0f, 0.01f);
    d.l[296] = 5.0f;
    d.l[299] = 5.0f;
    std::vector<int> buying, selling;
    d.Scan(buying, selling);
    EXPECT_TRUE(selling.empty());
    // Without the tie the earliest bar holding the low is taken.
    d.l[299] = 10.0f;
    d.l[297] = 5.0f;
    d.Scan(buying, selling);
    EXPECT_EQ(selling, std::vector<int>{296});
}

TEST(ClimaxScan, FlatWeeksAndShortSeriesFindNothing) {
    std::vector<int> buying, selling;
    Daily flat(300, 15.0f, 0.0f); // every week closes where the last closed
    flat.l[280] = 5.0f;
    flat.h[270] = 30.0f;
    flat.Scan(buying, selling);
    EXPECT_TRUE(buying.empty());
    EXPECT_TRUE(selling.empty());

    Daily short251(251, 15.0f, 0.01f);
    short251.l[250] = 1.0f;
    short251.Scan(buying, selling);
    EXPECT_TRUE(buying.empty());
    EXPECT_TRUE(selling.empty());
}

TEST(VorlikScan, BearAndBullPatterns) {
    // Levels in time order E D C B A P, two bars each.
    // Bear: a lower high A (13) under the peak C (15), trough B (8) broken by P (7).
    const std::vector<float> bear = {5, 12, 12, 10, 10, 15, 15, 8, 8, 13, 13, 7, 7};
    // Bull: the mirror, a higher low A (8) over the trough C (5), peak B (12) taken by P (14).
    const std::vector<float> bull = {3, 7, 7, 10, 10, 5, 5, 12, 12, 8, 8, 14, 14};
    std::vector<int> up, down;
    FindVorlikBars(bear.data(), static_cast<int>(bear.size()), up, down);
    EXPECT_EQ(down, std::vector<int>{10});
    EXPECT_TRUE(up.empty()); // its only step up runs out of levels at bar 0
    FindVorlikBars(bull.data(), static_cast<int>(bull.size()), up, down);
    EXPECT_EQ(up, std::vector<int>{10});
    EXPECT_TRUE(down.empty());

    // One level fewer before the pattern: E would be bar 0, so no signal.
    const std::vector<float> cut(bear.begin() + 2, bear.end());
    FindVorlikBars(cut.data(), static_cast<int>(cut.size()), up, down);
    EXPECT_TRUE(down.empty());

    // Breaking the trough only to B's level is not a signal.
    std::vector<float> noBreak = bear;
    noBreak[11] = noBreak[12] = 8;
    FindVorlikBars(noBreak.data(), static_cast<int>(noBreak.size()), up, down);
    EXPECT_TRUE(down.empty());
}

TEST(VorlikScan, AFlatSwingLineHasNoSignals) {
    const std::vector<float> flat(40, 10.0f);
    std::vector<int> bull = {1}, bear = {1};
    FindVorlikBars(flat.data(), 40, bull, bear);
    EXPECT_TRUE(bull.empty());
    EXPECT_TRUE(bear.empty());
    // From prices: constant high and low give a constant swing line.
    bull = bear = {1};
    FindVorlikSignals(flat.data(), flat.data(), flat.data(), nullptr, 40, bull, bear);
    EXPECT_TRUE(bull.empty());
    EXPECT_TRUE(bear.empty());
}

TEST(VorlikScan, SignalsFromAnInputSeries) {
    // An input series serves as high and low without any price series.
    const std::vector<float> rs = {20, 22, 24, 22, 20, 23, 26, 28, 24, 20, 18, 21, 25,
                                   22, 19, 16, 14, 12, 10, 9, 8};
    std::vector<int> bull, bear;
    FindVorlikSignals(nullptr, nullptr, nullptr, rs.data(), static_cast<int>(rs.size()), bull,
                      bear);
    // Same result as scanning the swing line directly.
    std::vector<int> bull2, bear2;
    FindVorlikSignals(rs.data(), rs.data(), rs.data(), nullptr, static_cast<int>(rs.size()), bull2,
                      bear2);
    EXPECT_EQ(bull, bull2);
    EXPECT_EQ(bear, bear2);
}
