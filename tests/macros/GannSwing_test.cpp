// Gann swing lines on small hand-checked series.
#include "series/GannSwing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// January 2024 trading days 2, 3, 4, 5, 8, then February 1, 2, 5, 6.
const int kDates[] = {20240102, 20240103, 20240104, 20240105, 20240108,
                      20240201, 20240202, 20240205, 20240206};

GannBarDate Dates() {
    return [](int i) { return CKestroDay(kDates[i]); };
}

struct Bars {
    std::vector<float> h, l, c;
};

// January ranges up to a high of 12 over a low of 9; February's lows follow.
Bars Monthly(std::vector<float> febLows) {
    Bars b;
    b.h = {10, 11, 12, 11.5f, 11, 10.5f, 9.5f, 9, 9.2f};
    b.l = {9, 10, 11, 10.5f, 10};
    b.l.insert(b.l.end(), febLows.begin(), febLows.end());
    b.c.assign(b.h.size(), 10.0f);
    return b;
}

std::vector<float> Swing(GannPeriod period, const Bars& b, int p1, const float* input = nullptr,
                         GannBarDate dates = Dates()) {
    std::vector<float> out(b.h.size(), -7.0f);
    CalcGannSwing(period, out.data(), static_cast<int>(out.size()), b.h.data(), b.l.data(),
                  b.c.data(), input, p1, dates, {});
    return out;
}

} // namespace

TEST(GannSwing, MonthlyTurnsOnTheFirstBreakOfTheLastMonthsLow) {
    const Bars b = Monthly({8.5f, 8, 7.5f, 8});
    // P1 = 1: bar 5 is the first February bar and breaks January's low of 9.
    EXPECT_EQ(Swing(GannPeriod::Monthly, b, 1),
              (std::vector<float>{12, 12, 12, 12, 12, 7.5f, 7.5f, 7.5f, 7.5f}));
    // P1 = 2: the second breaking bar turns it; the down-swing starts at its low.
    EXPECT_EQ(Swing(GannPeriod::Monthly, b, 2),
              (std::vector<float>{12, 12, 12, 12, 12, 12, 7.5f, 7.5f, 7.5f}));
    // P1 = 0 acts as 1.
    EXPECT_EQ(Swing(GannPeriod::Monthly, b, 0), Swing(GannPeriod::Monthly, b, 1));
}

TEST(GannSwing, ABarThatHoldsResetsTheBreakCount) {
    // Two breaks, a bar at 9.5 that holds January's low, one more break.
    const Bars held = Monthly({8.5f, 8, 9.5f, 8});
    EXPECT_EQ(Swing(GannPeriod::Monthly, held, 3), std::vector<float>(9, 12.0f));
    // Three breaks in a row turn it at the third.
    const Bars three = Monthly({8.5f, 8, 7.5f, 8});
    EXPECT_EQ(Swing(GannPeriod::Monthly, three, 3),
              (std::vector<float>{12, 12, 12, 12, 12, 12, 12, 7.5f, 7.5f}));
}

TEST(GannSwing, BarsBeforeTheFirstCloseKeepTheirValuesAndShortSeriesWriteNothing) {
    Bars b = Monthly({8.5f, 8, 7.5f, 8});
    b.c[0] = b.c[1] = 0;
    const std::vector<float> out = Swing(GannPeriod::Monthly, b, 1);
    EXPECT_EQ(out[0], -7.0f);
    EXPECT_EQ(out[1], -7.0f);
    EXPECT_EQ(out[2], 12.0f);
    EXPECT_EQ(out[8], 7.5f);

    // Only two bars with a close: nothing at all.
    std::fill(b.c.begin(), b.c.end() - 2, 0.0f);
    EXPECT_EQ(Swing(GannPeriod::Monthly, b, 1), std::vector<float>(9, -7.0f));
}

TEST(GannSwing, SingleBarSwingOnAnInputSeries) {
    // A steady fall: from bar 2 on every bar is a period of its own and
    // breaks the one before, so P1 bars of breaks turn the line.
    Bars b;
    for (int i = 0; i < 15; ++i)
        b.h.push_back(100.0f - i);
    b.l = b.c = b.h;
    auto x = [&](int p1) { return Swing(GannPeriod::X, b, p1, b.h.data(), GannBarDate()); };
    const std::vector<float> ten = x(10);
    // Breaks at bars 2 .. 11: the tenth (bar 11) turns it.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(ten[i], 100.0f) << i;
    for (int i = 11; i < 15; ++i)
        EXPECT_EQ(ten[i], 86.0f) << i;
    EXPECT_EQ(x(25), ten); // 25 acts as 10
    EXPECT_EQ(x(1)[1], 100.0f);
    EXPECT_EQ(x(1)[2], 86.0f);
}

TEST(GannSwing, PeriodBoundaries) {
    const CKestroDay fri(20240105), mon(20240108), tue(20240109), mar29(20240329),
        apr1(20240401), apr30(20240430);
    struct Case {
        GannPeriod period;
        CKestroDay a, b;
        int ta, tb;
        bool expected;
    } cases[] = {
        {GannPeriod::Monthly, mar29, apr1, 0, 0, true},
        {GannPeriod::Monthly, apr1, apr30, 0, 0, false},
        {GannPeriod::Quarterly, mar29, apr1, 0, 0, true},
        {GannPeriod::Quarterly, apr1, apr30, 0, 0, false},
        {GannPeriod::Weekly, fri, mon, 0, 0, true},
        {GannPeriod::Weekly, mon, tue, 0, 0, false},
        {GannPeriod::Daily, mon, tue, 0, 0, true},
        {GannPeriod::Daily, mon, mon, 1000, 1100, false},
        {GannPeriod::Hourly, mon, mon, 1459, 1500, true},
        {GannPeriod::Hourly, mon, mon, 1500, 1559, false},
        {GannPeriod::Hourly, mon, mon, 1559, 1600, true},  // 1600 reads as 930
        {GannPeriod::Hourly, mon, mon, 1600, 945, false},
        {GannPeriod::Hourly, mon, mon, 1530, 1615, false}, // hour 16 reads as 15
    };
    for (const Case& c : cases)
        EXPECT_EQ(GannNewPeriod(c.period, c.a, c.b, c.ta, c.tb), c.expected)
            << GannStudyKind(c.period) << " " << c.ta << " " << c.tb;
}

TEST(GannSwing, StudyKinds) {
    for (int kind = 0; kind < 54; ++kind) {
        GannPeriod p;
        const bool swing = GannPeriodOfKind(kind, p);
        EXPECT_EQ(swing, kind == 37 || kind == 38 || kind == 39 || kind == 43 || kind == 44 ||
                             kind == 45)
            << kind;
        if (swing) {
            EXPECT_EQ(GannStudyKind(p), kind);
        }
    }
}
