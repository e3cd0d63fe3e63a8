// The pattern signals and the quarterly earnings reports as annotations.
#include "chart/KestroChart.h"

#include <cstdio>
#include <memory>

// Turns the signal bars found in m_data and the quarterly earnings into CAnnotation objects and
// files both kinds in m_annotations through InsertAnnotationByDate. The bar lists must be filled
// first, which is why LoadFromLocal runs RecalcAll before it calls these methods. Neither method
// empties m_annotations; ClearAnnotations does that.
void CKestroChart::AddSignalAnnotations() {
    struct Source {
        const std::vector<int>* bars;
        const char* text;
        int bitmap;
        int category;
    };
    const Source sources[] = {
        {&m_data.m_buyingClimaxBars, "Buying Climax", 2750, 2},
        {&m_data.m_sellingClimaxBars, "Selling Climax", 2751, 2},
        {&m_data.m_bullBars, "Bull Vorlik", 3709, 3},
        {&m_data.m_bearBars, "Bear Vorlik", 3710, 3},
        {&m_data.m_rsBullBars, "RS Bull Vorlik", 3727, 4},
        {&m_data.m_rsBearBars, "RS Bear Vorlik", 3728, 4},
    };
    for (const Source& s : sources) {
        for (int bar : *s.bars) {
            auto a = std::make_unique<CAnnotation>();
            // The lists hold daily bar indexes, whatever time frame the chart shows.
            a->m_date = m_data.GetBarDate(TF_DAILY, bar).GetYmd();
            a->m_symbol = m_symbol;
            a->m_text = s.text;
            a->m_bitmap = s.bitmap;
            a->m_category = s.category;
            InsertAnnotationByDate(m_annotations, std::move(a));
        }
    }
}

void CKestroChart::AddEarningsAnnotations() {
    constexpr int kMax = 100;
    std::vector<float> actual(kMax), estimate(kMax);
    std::vector<int> code(kMax), date(kMax), flag(kMax);
    const int n = m_data.m_oldSeries.GetEarningsSeries(actual.data(), estimate.data(), date.data(), flag.data(),
                                                       code.data(), kMax);
    const int first = m_data.GetFirstValidBar(TF_MONTHLY, SLOT_CLOSE);
    for (int i = 0; i < n; ++i) {
        const CKestroDay day(date[static_cast<size_t>(i)]);
        // Reports from before the first month with a close have no bar to stand on and are left
        // out.
        if (m_data.GetBarIndex(TF_MONTHLY, day) < first) continue;
        auto a = std::make_unique<CAnnotation>();
        a->m_category = 1;
        a->m_access = 1;
        a->m_date = day.GetYmd();
        a->m_symbol = m_symbol;
        const double act = actual[static_cast<size_t>(i)], est = estimate[static_cast<size_t>(i)];
        const int c = code[static_cast<size_t>(i)];
        char text[160];
        // The last digit of the code is the quarter and the two before it the year: 19983 gives
        // "3Q 98".
        std::snprintf(text, sizeof text, "%dQ %02d Earnings $%0.2f/shr.\nFirst Call est. $%0.2f/shr.", c % 10,
                      (c / 10) % 100, act, est);
        a->m_text = text;
        // A percentage needs both figures positive, or the ratio would mislead or divide by zero.
        // 1.25 against 1.00 adds " +25%"; the cast cuts off the fraction, so a difference under
        // one percent adds nothing.
        if (act > 0.0001 && est > 0.0001 && act != est) {
            const int p = static_cast<int>((act / est - 1) * 100);
            if (p != 0) {
                std::snprintf(text, sizeof text, " %+d%%", p);
                a->m_text += text;
            }
        }
        // A report without its flag gets the same bitmap as one that equals the estimate.
        if (!flag[static_cast<size_t>(i)]) a->m_bitmap = 18;
        else if (act > est) a->m_bitmap = 19;
        else if (act < est) a->m_bitmap = 22;
        else a->m_bitmap = 18;
        InsertAnnotationByDate(m_annotations, std::move(a));
    }
}
