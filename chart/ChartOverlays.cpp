// The overlay layers drawn after the panes (stop-loss lines, trendlines,
// annotations, the earnings line) and the point and figure view. The engine
// calls them at their places in the paint; the layers themselves are built
// on top of the engine and fill these in.
#include "chart/KestroChart.h"

int CKestroChart::DrawStopLossLines(pv::gfx::Canvas&, CChartLayout&) { return 1; }
int CKestroChart::DrawTrendlines(pv::gfx::Canvas&, CChartLayout&) { return 1; }
int CKestroChart::DrawAnnotations(pv::gfx::Canvas&, CChartLayout&) { return 1; }
int CKestroChart::DrawEpsLine(pv::gfx::Canvas&, CChartLayout&) { return 1; }
