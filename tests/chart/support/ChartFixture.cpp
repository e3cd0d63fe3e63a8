/*
 * Builds charts in memory from generated bars, with no server. ChartScope replaces the global
 * settings, macro and view table and has to exist before MakeChart, since a chart's data takes its
 * bar counts from the table behind g_pViewBars when it is constructed. MakeChart then fills the
 * chart's record through FillBars, loads the frames and recomputes. LoadIntradayDays adds intraday
 * bars to such a chart, counting back from its last daily date.
 */
#include "tests/chart/support/ChartFixture.h"

#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "series/ChartMacro.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace chart_test {

// The high is 0.4 above the larger of open and close and the low 0.4 below the smaller, so the
// prices are in order for every k. Bar 0 opens and closes at 20, with 20.4 and 19.6 as its high
// and low.
Bar WaveBar(int k) {
    const float c = 20.0f + 8.0f * std::sin(k * 0.05f) + 2.0f * std::sin(k * 0.31f);
    const float o = c - 0.3f * std::sin(k * 0.7f);
    return Bar{o, std::max(o, c) + 0.4f, std::min(o, c) - 0.4f, c, 1000.0f + 300.0f * std::fabs(std::sin(k * 0.2f))};
}

ChartScope::ChartScope() {
    ClearTradingCalendar();
    g_chartDataSettings = ChartDataSettings();
    g_chartSettings = ChartSettings();
    g_chartMacro.ResetContents();
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    saved_ = g_pViewBars;
    g_pViewBars = &table;
}

ChartScope::~ChartScope() {
    // Has to happen before table is destroyed with the scope, or the global would point at a dead
    // object.
    g_pViewBars = saved_;
    g_chartSettings = ChartSettings();
}

void FillBars(CKestroBlock& b, int n, int lastYmd, const std::function<Bar(int)>& bar) {
    b.m_barCount = n;
    b.m_fromServer = 1;
    for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
        s->assign(static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
        const Bar v = bar ? bar(k) : WaveBar(k);
        b.m_opens[k] = v.open;
        b.m_highs[k] = v.high;
        b.m_lows[k] = v.low;
        b.m_closes[k] = v.close;
        b.m_volumes[k] = v.volume;
    }
    b.m_validBars = n;
    b.m_lastDate.SetYmd(lastYmd);
}

std::unique_ptr<CKestroChart> MakeChart(int n, int lastYmd, const std::function<Bar(int)>& bar) {
    auto chart = std::make_unique<CKestroChart>();
    CKestroBlock& b = *chart->m_record;
    b.m_ticker = "TEST";
    b.m_companyName = "Test Company";
    FillBars(b, n, lastYmd, bar);
    chart->m_symbol = "TEST";
    chart->m_companyName = "Test Company";
    // Reply lines are matched against this symbol, so it has to equal the chart's, which
    // LoadIntradayDays writes into them.
    chart->m_data.m_symbol = "TEST";
    chart->LoadDaily(nullptr, 0);
    chart->LoadTimeFrame(TF_WEEKLY);
    chart->LoadTimeFrame(TF_MONTHLY);
    chart->RecalcAll();
    chart->BuildAxisTables();
    return chart;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

void LoadIntradayDays(CKestroChart& chart, int tf, int days) {
    const int minutes = tf == TF_MIN1 ? 1 : tf == TF_MIN5 ? 5 : tf == TF_MIN15 ? 15 : 60;
    // The loop stops above this minute: 9:30 gives 390 one-minute bars a day, while 9:00 for the
    // hourly frame makes 10:00 the first of 7.
    const int open = tf == TF_HOURLY ? 10 * 60 - minutes : 9 * 60 + 30;
    std::vector<std::string> lines;  // newest first
    CKestroDay day = chart.m_data.m_lastDaily;
    int k = 0;
    for (int d = 0; d < days; ++d, day.PrevTradingDay()) {
        const int ymd = day.GetYmd();
        for (int t = 16 * 60; t > open; t -= minutes, ++k) {
            const Bar b = WaveBar(k);
            char line[160];
            std::snprintf(line, sizeof line, "%s,%04d-%02d-%02d %02d:%02d:00,%.2f,%.2f,%.2f,%.2f,%d,%d,%d,",
                          chart.m_symbol.c_str(), ymd / 10000, ymd / 100 % 100, ymd % 100, t / 60, t % 60, b.high,
                          b.low, b.open, b.close, 100000 + k, static_cast<int>(b.volume), 10);
            lines.push_back(line);
        }
    }
    // A frame is loaded only once, so a second call for the same frame changes nothing.
    chart.m_data.MergeIntradayQuote(tf, &lines);
}

void SetUpLayout(CChartLayout& layout, pv::gfx::Canvas& dc, int tf, int first, int last, int width, int height) {
    layout.m_timeFrame = tf;
    layout.m_viewIndex = 0;
    layout.m_firstBar = first;
    layout.m_lastBar = last;
    layout.CreateFonts(dc, width, height, height, 0, 0);
}

} // namespace chart_test
