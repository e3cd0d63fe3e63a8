// Bit sets, 1-2-5 axis steps and the point & figure box scale.

#include "series/NiceStep.h"
#include "series/PnFScale.h"
#include "series/RangeExtremes.h"
#include "store/BitSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Pins down numeric helpers with hand-worked tables, round trips and a randomized comparison. The
// bit tests write through SetBit and read back both through TestBit and from the raw bytes, so the
// storage layout is fixed along with the behaviour. The step and box tests list exact results,
// including values on the edges of a band, and the box scale is also checked as a pair of inverse
// functions. The last test runs FoldRangeExtremes beside a plain loop whose results define what is
// correct. No state passes from one test to another.
TEST(BitSet, BitNumberSelectsByteAndMask)
{
    // Bit n lives in byte n / 8 under mask 1 << (n % 8), lowest bit first. Bit 9 is therefore byte
    // 1 with mask 0x02, and bit 23 is the top bit of byte 2.
    unsigned char bytes[3] = {0, 0, 0};
    SetBit(bytes, 9, 1);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(TestBit(bytes, 9), 1);
    // Bit 1 has the same mask as bit 9 but sits in byte 0, so this catches a lookup that ignores
    // the byte index.
    EXPECT_EQ(TestBit(bytes, 1), 0);
    SetBit(bytes, 0, 5);   // any non-zero flag sets
    SetBit(bytes, 23, 1);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[2], 0x80);
    SetBit(bytes, 9, 0);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(TestBit(bytes, 23), 1);
    // A negative bit number neither reads nor writes.
    SetBit(bytes, -1, 1);
    EXPECT_EQ(TestBit(bytes, -1), 0);
}

TEST(BitSet, CompareBitMasksModes)
{
    struct Case {
        unsigned char a[2], mask[2], b[2];
        int length, mode, expected;
    };
    // The length counts bytes, not bits. With no masked bit to look at, mode 0 answers 0 and mode
    // 1 answers 1, as "any" and "every" do over an empty set.
    const Case cases[] = {
        // mode 0: any masked bit differs
        {{0x0F, 0x00}, {0x01, 0x00}, {0x0F, 0x00}, 2, 0, 0},
        {{0x0F, 0x00}, {0x01, 0x00}, {0x0E, 0x00}, 2, 0, 1},
        {{0x0F, 0x00}, {0x10, 0x00}, {0x1F, 0x00}, 2, 0, 1},
        {{0x00, 0x01}, {0x00, 0x01}, {0x00, 0x00}, 2, 0, 1},
        {{0x00, 0x01}, {0x00, 0x01}, {0x00, 0x00}, 1, 0, 0},   // second byte beyond length
        {{0x00, 0x00}, {0xF0, 0xFF}, {0x0F, 0x00}, 2, 0, 0},   // differences outside the mask
        // mode 1: every masked bit differs
        {{0x03, 0x80}, {0x03, 0x80}, {0x00, 0x00}, 2, 1, 1},
        {{0x01, 0x80}, {0x03, 0x80}, {0x00, 0x00}, 2, 1, 0},
        {{0x03, 0x00}, {0x03, 0x80}, {0x00, 0x00}, 2, 1, 0},
        {{0x03, 0x00}, {0x03, 0x80}, {0x00, 0x00}, 1, 1, 1},
        {{0x00, 0x00}, {0x00, 0x00}, {0xFF, 0xFF}, 2, 1, 1},   // empty mask: nothing to differ
        {{0x00, 0x00}, {0xFF, 0xFF}, {0xFF, 0xFF}, 0, 1, 1},   // no byte compared
        {{0x00, 0x00}, {0xFF, 0xFF}, {0xFF, 0xFF}, 0, 0, 0},
    };
    // The int casts in the failure message matter: an unsigned char would be streamed as a
    // character instead of a number.
    for (const Case& c : cases)
        EXPECT_EQ(CompareBitMasks(c.a, c.mask, c.b, c.length, c.mode), c.expected)
            << "a=" << int(c.a[0]) << "," << int(c.a[1]) << " mask=" << int(c.mask[0]) << ","
            << int(c.mask[1]) << " b=" << int(c.b[0]) << "," << int(c.b[1]) << " len=" << c.length
            << " mode=" << c.mode;
}

// NiceStepCeil gives the smallest 1, 2 or 5 times a power of ten that is not below the value, so
// exact steps stay put. NiceStepRound moves on even from an exact step: 2 gives 5 and 5 gives 10.
// It can also pass over a step, as 37 gives 100 where the ceiling is 50.
TEST(NiceStep, CeilAndRoundTables)
{
    const struct {
        double value, ceil, round;
    } cases[] = {
        {37, 50, 100},    {0.037, 0.05, 0.1}, {1, 1, 2},      {1.2, 2, 2},  {7, 10, 10},
        {14, 20, 20},     {0.2, 0.2, 0.5},    {10, 10, 20},   {2, 2, 5},    {5, 5, 10},
        {5.01, 10, 10},   {250, 500, 1000},    {9.6, 10, 10},  {0.001, 0.001, 0.002},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(NiceStepCeil(c.value), c.ceil) << c.value;
        EXPECT_DOUBLE_EQ(NiceStepRound(c.value), c.round) << c.value;
    }
}

TEST(NiceStep, NonPositiveComesBackAndNonFiniteGivesZero)
{
    EXPECT_EQ(NiceStepCeil(0.0), 0.0);
    EXPECT_EQ(NiceStepCeil(-3.0), -3.0);
    EXPECT_EQ(NiceStepRound(-0.5), -0.5);
    EXPECT_EQ(NiceStepCeil(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(NiceStepRound(std::numeric_limits<double>::infinity()), 0.0);
    // Values far outside the hundred powers of ten stop scaling but stay finite.
    EXPECT_TRUE(std::isfinite(NiceStepCeil(1e300)));
    // Only the sign is checked here, as no exact step is promised this far down.
    EXPECT_GT(NiceStepCeil(1e-300), 0.0);
}

// With fixed at 0 the box height grows with the price: 0.25 up to 5 (box 20), 0.5 up to 20 (box
// 50), 1 up to 100 (box 130), 2 up to 1000 (box 580), then step. A price of 21.3 lies at 50 + 1.3,
// which is box 51 rounded down and 52 rounded up.
TEST(PnFScale, PriceToBoxTable)
{
    // A non-zero fixed replaces the bands with one height: 10.2 / 0.5 = 20.4, hence box 20 or 21.
    // The step counts only above 1000, so 1450 with step 50 is 580 + 9 = 589.
    const struct {
        float price;
        int roundDown;
        float fixed;
        int step, box;
    } cases[] = {
        {21.3f, 1, 0, 0, 51},   {21.3f, 0, 0, 0, 52},   {10.2f, 0, 0.5f, 0, 21},
        {10.2f, 1, 0.5f, 0, 20}, {5.0f, 0, 0, 0, 20},    {4.9f, 0, 0, 0, 20},
        {4.9f, 1, 0, 0, 19},    {20.0f, 1, 0, 0, 50},   {100.0f, 0, 0, 0, 130},
        {101.0f, 0, 0, 0, 131}, {101.0f, 1, 0, 0, 130}, {1000.0f, 0, 0, 0, 580},
        {1000.5f, 0, 0, 0, 581}, {1000.5f, 1, 0, 0, 580}, {1400.0f, 1, 0, 20, 600},
        {1450.0f, 1, 0, 50, 589}, {0.0f, 0, 0, 0, 0},    {7.25f, 0, 0, 0, 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PnFPriceToBox(c.price, c.roundDown, c.fixed, c.step), c.box)
            << c.price << " down=" << c.roundDown << " fixed=" << c.fixed << " step=" << c.step;
}

TEST(PnFScale, BoxToPriceTableAndRoundTrip)
{
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(580, 0, 20), 1000.0);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(600, 0, 20), 1400.0);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(600, 0, 0), 1400.0);   // step 0 means 20
    // Twenty boxes above box 580 at 50 each add 1000 to the 1000 reached there.
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(600, 0, 50), 2000.0);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(131, 0, 0), 102.0);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(51, 0, 0), 21.0);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(21, 0, 0), 5.5);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(19, 0, 0), 4.75);
    EXPECT_DOUBLE_EQ(PnFBoxToPrice(21, 0.5f, 0), 10.5);
    // Every box of the banded scale maps to a price that maps back to it, both ways.
    for (int box = 0; box <= 800; ++box) {
        // These prices are multiples of 0.25 small enough for a float to hold exactly. That is why
        // rounding down and rounding up must both return the same box; an inexact price could land
        // one box off.
        const float price = static_cast<float>(PnFBoxToPrice(box, 0, 20));
        EXPECT_EQ(PnFPriceToBox(price, 1, 0, 20), box) << box;
        EXPECT_EQ(PnFPriceToBox(price, 0, 0, 20), box) << box;
    }
    for (int box = 0; box <= 400; ++box) {
        const float price = static_cast<float>(PnFBoxToPrice(box, 0.25f, 0));
        EXPECT_EQ(PnFPriceToBox(price, 0, 0.25f, 0), box) << box;
    }
}

TEST(PnFScale, NonFinitePriceGivesBoxZero)
{
    EXPECT_EQ(PnFPriceToBox(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0), 0);
    EXPECT_EQ(PnFPriceToBox(std::numeric_limits<float>::infinity(), 1, 0, 0), 0);
    // The quotient, about 3e40, does not fit an int, so the result is held at the largest int. A
    // finite price that is too large is thus treated differently from an infinite one, which gives
    // box 0.
    EXPECT_EQ(PnFPriceToBox(3e38f, 0, 0.01f, 0), std::numeric_limits<int>::max());
}

TEST(RangeExtremes, FoldEqualsTheLoopBitForBit) {
    // Series drawn from a few values that make the order matter (zeros of
    // both signs, values that are not a number or infinite, repeats) beside
    // plain ones; every start, stretch and mode compared bit for bit with
    // the loop.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> special = {0.0f, -0.0f, nan, inf, -inf, 1.5f, -1.5f, 3e38f, -3e38f, 1e-40f};
    std::mt19937 rng(73);
    // Comparing bits tells 0.0 from -0.0, which == treats as equal, and lets a NaN match itself,
    // which == never does.
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (int round = 0; round < 400; ++round) {
        const int n = static_cast<int>(rng() % 300);
        // The chance of a special value is mix * mix in 16, so series range from none at all to
        // about nine in sixteen.
        const int mix = static_cast<int>(rng() % 4); // how often a special value comes
        std::vector<float> s(static_cast<std::size_t>(n));
        for (float& v : s) {
            if (mix > 0 && static_cast<int>(rng() % 16) < mix * mix)
                v = special[rng() % special.size()];
            else
                v = static_cast<float>(static_cast<int>(rng() % 2001) - 1000) * (round % 2 ? 0.25f : 1.0f);
            if (round % 5 == 0) v = std::fabs(v); // all at or above zero
        }
        const int from = n ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0;
        // The range is half open, and the + 1 lets to equal from or n, so empty ranges and ranges
        // reaching the end both occur. An empty series takes 0 for both, which also avoids a
        // modulo by zero.
        const int to = n ? from + static_cast<int>(rng() % static_cast<unsigned>(n - from + 1)) : 0;
        const float starts[] = {n ? s[static_cast<std::size_t>(from)] : 0.0f, 0.0f, -0.0f, nan, 7.0f, -7.0f};
        for (float start : starts)
            for (bool finiteOnly : {false, true}) {
                float hi = start, lo = start;
                // hi and lo go in as starting values and come out folded, so an empty range must
                // leave them as they were.
                FoldRangeExtremes(s.data(), from, to, hi, lo, finiteOnly);
                float wantHi = start, wantLo = start;
                for (int i = from; i < to; ++i) {
                    const float x = s[static_cast<std::size_t>(i)];
                    // The filter applies to the samples alone; a start that is NaN is still used
                    // in both modes.
                    if (finiteOnly && !std::isfinite(x)) continue;
                    // The argument order is part of the contract. std::max and std::min return
                    // their first argument on a tie or when a NaN is involved, so a NaN sample is
                    // passed over, a NaN start persists, and the earlier of two zeros keeps its
                    // sign.
                    wantHi = std::max(wantHi, x);
                    wantLo = std::min(wantLo, x);
                }
                ASSERT_EQ(bits(hi), bits(wantHi)) << round << " " << start << " " << finiteOnly;
                ASSERT_EQ(bits(lo), bits(wantLo)) << round << " " << start << " " << finiteOnly;
            }
    }
}
