// The weighted average's faster forms (one pass eight bars a step, with its
// fallbacks) give the defined floats bit for bit in every vector form: series
// built to reach each branch (certain quotients, quotients on a rounding
// boundary, products that outgrow the guessed bound, products of both signs,
// values and weights that are not finite, weights that are not whole, weight
// sums beyond the float range or at the 0.0001 threshold).

#include "series/Indicators.h"
#include "series/SeriesMath.h"
#include "SeriesTestUtil.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>

using namespace seriestest;
using pv::series::VectorForm;

namespace {

// The weighted average exactly as defined: the moving sum of the weights
// carried in double and stored as float, then each window term by term.
Series PlainWeightedAverage(const Series& values, const Series& weights, int p)
{
    auto in = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    auto out = [](double v) { return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f; };
    const int n = static_cast<int>(values.size());
    Series sums(n, 0.0f), result(n, 0.0f);
    if (n < p)
        return result;
    double sum = 0;
    for (int k = 0; k < p; ++k)
        sum += in(weights[k]);
    sums[p - 1] = out(sum);
    for (int j = p; j < n; ++j) {
        sum = sum + in(weights[j]) - in(weights[j - p]);
        sums[j] = out(sum);
    }
    for (int j = p - 1; j < n; ++j) {
        const float w = sums[j];
        if (!(std::fabs(static_cast<double>(w)) > 0.0001))
            continue;
        double acc = 0;
        for (int k = j - p + 1; k <= j; ++k)
            acc += static_cast<double>(in(weights[k])) / w * in(values[k]);
        result[j] = out(acc);
    }
    return result;
}

struct Case {
    const char* name;
    Series values, weights;
};

unsigned g_state = 1;
double Next()
{
    g_state = g_state * 1664525u + 1013904223u;
    return (g_state >> 8) / 16777216.0;
}

// A stock: prices in a random walk, whole volumes with gaps.
void Stock(int n, Series& values, Series& weights)
{
    values.resize(n), weights.resize(n);
    double price = 40;
    for (int i = 0; i < n; ++i) {
        price *= 1 + (Next() - 0.5) * 0.04;
        values[i] = static_cast<float>(price);
        weights[i] = i % 97 < 2 ? 0.0f : static_cast<float>(std::floor(1000 + Next() * 50000));
    }
    for (int i = 0; i < 5 && i < n; ++i)
        values[i] = weights[i] = 0.0f;
}

std::vector<Case> Cases(int n)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases;
    auto add = [&](const char* name, const std::function<void(Series&, Series&)>& change) {
        Case c{name, {}, {}};
        Stock(n, c.values, c.weights);
        change(c.values, c.weights);
        cases.push_back(std::move(c));
    };
    add("stock", [](Series&, Series&) {});
    // Weights of 1 and values one step apart: many window means lie exactly
    // half-way between two floats.
    add("half-way means", [](Series& v, Series& w) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            w[i] = 1.0f;
            v[i] = Next() < 0.5 ? 1000.0f : std::nextafter(1000.0f, 2000.0f);
        }
    });
    // The same among subnormal values, where the floats are coarser.
    add("half-way means of subnormal values", [](Series& v, Series& w) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            w[i] = 1.0f;
            v[i] = Next() < 0.5 ? 1e-40f : std::nextafter(1e-40f, 1.0f);
        }
    });
    // Values at the float range's end, whose defined sums may pass FLT_MAX.
    add("values of FLT_MAX", [](Series& v, Series&) {
        for (float& x : v)
            x = Next() < 0.5 ? FLT_MAX : std::nextafter(FLT_MAX, 0.0f);
    });
    // Prices that jump a thousandfold now and then, and volume spikes.
    add("jumps", [](Series& v, Series& w) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i] *= static_cast<float>(std::pow(1000.0, static_cast<double>(i / 1500 % 4)));
            if (i % 2100 == 700)
                w[i] = 4e9f;
        }
    });
    // Windows whose products add up to 0 after large ones that the running
    // sum rounds (it keeps only its error there).
    add("a run of zero prices", [](Series& v, Series& w) {
        for (float& x : w)   // whole, up to 23 significant bits, sizes over 2^8
            x = std::floor(static_cast<float>(std::ldexp(0x1p22 * (1 + Next()), -static_cast<int>(Next() * 9))));
        for (std::size_t i = v.size() / 3; i < v.size() / 3 + 300 && i < v.size(); ++i)
            v[i] = 0.0f;
    });
    // The same after prices scattered over 2^12, so that the products' sums
    // do round before the run.
    add("a run of zero prices after rounded sums", [](Series& v, Series& w) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            w[i] = std::floor(static_cast<float>(0x1p22 * (1 + Next())));
            v[i] = std::ldexp(v[i], static_cast<int>(Next() * 12));
        }
        for (std::size_t i = v.size() / 3; i < v.size() / 3 + 300 && i < v.size(); ++i)
            v[i] = 0.0f;
    });
    // Lone spikes a billion times the prices: the running sums keep an error
    // of their size after they leave the window.
    add("lone spikes", [](Series& v, Series&) {
        for (std::size_t i = 1000; i < v.size(); i += 1700)
            v[i] *= 1e9f;
    });
    // One late, after quiet stretches whose products set the bound.
    add("a lone spike late", [](Series& v, Series&) {
        if (v.size() > 16) v[v.size() - v.size() / 16] *= 1e9f;
    });
    add("huge lone spikes", [](Series& v, Series&) {
        for (std::size_t i = 700; i < v.size(); i += 1300)
            v[i] *= 1e15f;
    });
    add("a negative price", [](Series& v, Series&) { v[v.size() / 3] = -v[v.size() / 3]; });
    add("negative weights and prices", [](Series& v, Series& w) {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = -v[i], w[i] = -w[i];
    });
    add("negative weights", [](Series&, Series& w) {
        for (float& x : w)
            x = -x;
    });
    // Whole weights of both signs whose windows add up to 0 while their
    // products do not (alternate prices a thousandfold apart), amid bars of
    // one sign.
    add("weights of both signs adding up to 0", [](Series& v, Series& w) {
        for (std::size_t i = v.size() / 2; i < v.size() / 2 + 200 && i < v.size(); ++i) {
            w[i] = i % 2 == 0 ? 10000.0f : -10000.0f;
            v[i] = i % 2 == 0 ? 100.0f : 0.1f;
        }
    });
    add("values not finite", [&](Series& v, Series&) {
        v[v.size() / 4] = inf, v[v.size() / 2] = -inf, v[v.size() * 3 / 4] = nan;
    });
    add("weights not finite", [&](Series&, Series& w) { w[w.size() / 3] = nan, w[w.size() / 2] = inf; });
    add("quarter weights", [](Series&, Series& w) {
        for (float& x : w)
            x *= 0.25f;
    });
    add("a fractional weight first", [](Series&, Series& w) {
        if (w.size() > 2)
            w[2] = 2.5f;
    });
    add("a fractional weight late", [](Series&, Series& w) { w[w.size() - w.size() / 10 - 1] = 0.1f; });
    // A weight among the last bars so large that the running weight sum
    // rounds, and keeps its error after it leaves.
    add("a huge weight last", [](Series&, Series& w) {
        if (w.size() > 40) w[w.size() - 40] = 0x1p60f;
    });
    add("weights in tenths", [](Series&, Series& w) {
        for (float& x : w)
            x = std::round(x / 1000.0f) / 10.0f;
    });
    // Weight sums beyond the float range (stored as 0), one just above
    // FLT_MAX that rounds to it (2^127, 2^127 - 2^104 and 2^100, stored as 0
    // too), and sums within it.
    add("huge weights", [](Series&, Series& w) {
        const float cycle[] = {0x1p127f, 0x1p127f - 0x1p104f, 0x1p100f};
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = (i / 300) % 3 == 0 ? cycle[i % 3] : (i / 300) % 3 == 1 ? 1e38f : 3e38f;
    });
    // Weight sums on both sides of the 0.0001 threshold (6.55 x 2^-16).
    add("weight sums near 0.0001", [](Series&, Series& w) {
        for (std::size_t i = 0; i < w.size(); ++i)
            w[i] = std::ldexp(static_cast<float>(1 + i % 3), -16);
    });
    add("subnormal values", [](Series& v, Series&) {
        for (float& x : v)
            x *= 1e-42f;
    });
    add("products of both signs", [](Series& v, Series&) {
        for (std::size_t i = 0; i < v.size(); i += 2)
            v[i] = -v[i];
    });
    return cases;
}

// "" when the two agree bit for bit, else how many bars differ and the first.
std::string Difference(const Series& actual, const Series& expected)
{
    int count = 0;
    std::size_t first = 0;
    for (std::size_t i = actual.size(); i-- > 0;)
        if (std::bit_cast<std::uint32_t>(actual[i]) != std::bit_cast<std::uint32_t>(expected[i]))
            ++count, first = i;
    if (count == 0)
        return "";
    std::ostringstream text;
    text << std::setprecision(9) << count << " bars differ, the first " << first << ": " << actual[first]
         << " instead of " << expected[first];
    return text.str();
}

std::vector<VectorForm> WeightedVectorForms()
{
    std::vector<VectorForm> forms = {VectorForm::Sse2};
    for (VectorForm f : {VectorForm::Avx2, VectorForm::Avx512})
        if (pv::series::WidestVectorForm() >= f)
            forms.push_back(f);
    return forms;
}

// Every case (or those named) at every period in every vector form against
// the definition.
void ExpectDefinedFloats(int n, std::initializer_list<int> periods = {1, 2, 3, 14, 21, 50, 200},
                         std::initializer_list<std::string> only = {})
{
    for (const Case& c : Cases(n)) {
        if (only.size() != 0 && std::find(only.begin(), only.end(), c.name) == only.end())
            continue;
        for (int p : periods) {
            const Series expected = PlainWeightedAverage(c.values, c.weights, p);
            for (const VectorForm form : WeightedVectorForms()) {
                const VectorForm before = pv::series::UseVectorForm(form);
                Series out(n, kUntouched);
                CalcWeightedAverage(c.values.data(), c.weights.data(), out.data(), p, n);
                pv::series::UseVectorForm(before);
                EXPECT_EQ(Difference(out, expected), "")
                    << c.name << ", " << n << " bars, period " << p << ", form " << static_cast<int>(form);
            }
        }
    }
}

} // namespace

TEST(WeightedForms, LongSeriesGiveTheDefinedFloatsInEveryForm)
{
    // Several stretches of windows, and a last group of eight cut short.
    ExpectDefinedFloats(9005);
}

TEST(WeightedForms, ShortSeriesGiveTheDefinedFloatsInEveryForm)
{
    for (int n : {1, 2, 9, 15, 22, 60, 205, 211, 1030})
        ExpectDefinedFloats(n);
}

TEST(WeightedForms, PeriodsLongerThanABlockOfTheLanes)
{
    // Windows longer than the stretch between fresh sums, up to and past the
    // longest period the lanes take.
    ExpectDefinedFloats(9005, {600, 1024, 1025}, {"stock", "huge lone spikes", "products of both signs"});
}
