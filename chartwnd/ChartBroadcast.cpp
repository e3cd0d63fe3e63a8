/*
 * Turns numeric change codes into calls on one chart window, and a confirmed symbol entry into an
 * ordered list of load steps. Neither function keeps state: ApplyChartChange reads new values from
 * g_chartSettings, so a setting must be stored there before its code is applied. PlanSymbolEntry
 * loads nothing itself and only returns the plan.
 */
#include "chartwnd/ChartBroadcast.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartViewCore.h"

#include "chart/ChartSettings.h"

bool ApplyChartChange(const CHART_CHANGE_TARGET& t, int code) {
    CChartDoc* doc = t.doc;
    if (!doc) return false;
    switch (code) {
    case 0:
        doc->RecalcStudies();
        doc->UpdateAllViews(nullptr);
        return true;
    case 1: doc->SetSemiLog(g_chartSettings.semiLog); return true;
    case 2: doc->UpdateAllViews(nullptr); return true;
    case 3: doc->SetCandleStick(g_chartSettings.candleStick); return true;
    case 4: doc->SetAnnotationDisplay(g_chartSettings.showAnnotations); return true;
    case 5:
        doc->LoadMarketSeries();
        doc->RecalcStudies();
        doc->UpdateAllViews(nullptr);
        return true;
    case 6:
        // A target without a frame still counts as handled, so the result says that the code is
        // known, not that a quote was applied.
        if (t.frame) t.frame->ApplyDdeQuote();
        return true;
    case 7:
        doc->SetEpsOverlay(g_chartSettings.GetChartOption(14));
        doc->UpdateAllViews(nullptr);
        return true;
    case 8:
        if (t.frame) t.frame->ApplyPolledQuote();
        return true;
    case 9:
        doc->m_chart.RefreshListBands();
        doc->UpdateAllViews(nullptr);
        return true;
    case 10: doc->RefreshViewFonts(); return true;
    default: break;
    }
    // The view's range index counts down from the code: 32871 gives 3 and 32874 gives 0. A frame
    // gets the raw code instead.
    if (code >= 32871 && code <= 32874) {
        if (t.frame) t.frame->SelectTimeRange(code, t.view, t.pane);
        else if (t.view) t.view->SetTimeRange(32874 - code);
        return true;
    }
    int tf = 0, view = 0;
    if (MacroViewOfCommand(code, &tf, &view)) {
        if (t.frame) t.frame->SelectMacroView(code, t.view, t.pane);
        else if (t.view) t.view->SelectView(tf, view);
        return true;
    }
    return false;
}

SYMBOL_ENTRY_PLAN PlanSymbolEntry(const SYMBOL_ENTRY& entry, int ch, bool activeIsChart) {
    SYMBOL_ENTRY_PLAN plan;
    std::vector<std::string> symbols;
    int id = entry.securityId;
    if (entry.symbol.find(',') != std::string::npos) {
        std::string word;
        // The added comma flushes the last word; empty words are dropped, so "AA, BB" gives AA and
        // BB.
        for (char c : entry.symbol + ",") {
            if (c == ',' || c == ' ' || c == '\t') {
                if (!word.empty()) symbols.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        id = 0;
    } else if (!entry.symbol.empty()) {
        // Without a comma the text stays whole, blanks included.
        symbols.push_back(entry.symbol);
    }
    for (size_t i = 0; i < symbols.size(); ++i) {
        SYMBOL_ENTRY_STEP step;
        step.symbol = symbols[i];
        step.securityId = i == 0 ? id : 0;
        step.intoActiveChart = i == 0 && ch != 0 && activeIsChart;
        plan.steps.push_back(step);
    }
    plan.tile = symbols.size() > 1;
    return plan;
}
