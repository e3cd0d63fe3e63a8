// Helpers of the chart view's record, zoom and markup-text operations.
#include "chartwnd/ChartRecordsShared.h"
#include "chartwnd/ChartToolOps.h"

#include "shell/KestroConfig.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "server/KestroServer.h"

#include <algorithm>

// The state is created on first use, so a view that never touches records carries none. Later
// calls return the same object.
CHART_RECORD_STATE& RecordState(CChartViewCore& view) {
    if (!view.m_recordState) view.m_recordState = std::make_shared<CHART_RECORD_STATE>();
    return *view.m_recordState;
}

CKestroChart& ChartOf(CChartViewCore& view) { return view.GetDocument()->m_chart; }
const CKestroChart& ChartOf(const CChartViewCore& view) { return view.GetDocument()->m_chart; }

std::string SymbolOf(const CChartViewCore& view) {
    std::string symbol;
    view.GetDocument()->GetSymbol(symbol);
    return symbol;
}

// The chart's own server wins over the global session. Both may be null, so callers must test the
// result.
CKestroServer* ServerOf(const CKestroChart& chart) { return chart.m_server ? chart.m_server : g_pServerSession; }

int OwnerIdOf(const CKestroChart& chart) {
    const CKestroServer* server = ServerOf(chart);
    // Only the low 16 bits are kept: a logon id of 0x12345 gives owner 0x2345. Without a server
    // the owner is 0.
    return server ? static_cast<int>(server->m_logonId & 0xFFFF) : 0;
}

pv::gfx::Rect GrowRect(pv::gfx::Rect r, int n) { return {r.left - n, r.top - n, r.right + n, r.bottom + n}; }

void RedrawCharts(CChartViewCore& view) {
    if (g_chartServices.updateChartWindows) g_chartServices.updateChartWindows(2);
    else view.Invalidate();
}

void SwitchMarkupsOn(CChartViewCore& view) {
    // The switch is held in both the chart settings and the configuration, so the two are set
    // together.
    g_chartSettings.showMarkup = 1;
    g_config.m_showMarkup = 1;
    view.Invalidate();
}

double PriceAtY(const CChartViewCore& view, int y) { return view.m_layout.YToValue(y); }

int BarAtX(const CChartViewCore& view, int x) {
    const CChartLayout& L = view.m_layout;
    const int count = ChartOf(view).GetBarCount(L.m_timeFrame);
    int bar = std::min(L.XToBar(x), L.m_lastBar);
    bar = std::min(bar, count - 1);
    // The lower bound is applied last: an empty chart gives count - 1 = -1, which becomes 0, so
    // callers can get bar 0 when no bar exists.
    return std::max(bar, 0);
}
