// The chart engine's settings record, filled from the settings object.
#include "chart/ChartSettingsFill.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"

// Copies every setting across field by field and overwrites what the record held, so it can run
// again after any change. Of chartOptions only 1 to 20 are written, as index 0 is unused.
// priceOnly and inverted are left alone, so a refill does not switch off Price Only mode or turn
// the top pane back.
void FillChartSettings(const CKestroConfig& c, ChartSettings& s) {
    for (int n = 1; n <= 20; ++n) s.chartOptions[n] = c.GetChartOption(n);
    s.defaultView = c.m_defaultView;
    s.defaultInterval = c.m_defaultInterval;
    s.defaultTimeFrame = c.m_defaultTimeFrame;
    s.semiLog = c.m_semiLog;
    s.candleStick = c.m_candleStick;
    s.showAnnotations = c.m_showAnnotations;
    s.showVorlik = c.m_showVorlikAnnotations;
    s.showRsVorlik = c.m_showRSVorlikAnnotations;
    s.showStopLoss = c.m_showStopLoss;
    s.showRdglineShading = c.m_showRdglineShading;
    s.rsSemi = c.m_rsSemi;
    s.showVolAtPrice = c.m_showVolAtPrice;
    s.markupFontSize = c.m_markupFontSize;
    s.showMarkup = c.m_showMarkup;
    s.showCommentaryDate = c.m_showCommentaryDate;
    s.verticalLinesShow = c.m_verticalLinesShow;
    // assign replaces the whole list, so a second fill does not append its days to those of the
    // first.
    s.verticalLineDays.assign(c.m_verticalLineDays.begin(), c.m_verticalLineDays.end());
    s.verticalLinesColor = c.m_verticalLinesColor;
    s.verticalLinesHighLow = c.m_verticalLinesHighLow;
    s.upColor = c.m_upColor;
    s.downColor = c.m_downColor;
    s.candleUpColor = c.m_candleUpColor;
    s.candleDownColor = c.m_candleDownColor;
    s.rsSymbol = c.GetRSSymbol();
    s.pfTrendLines = c.GetPFTrendLines();
    s.allPFLines = c.GetAllPFLines();
    s.pfFitVert = c.m_pfFitVert;
    s.showPFDots = c.GetShowPFDots();
    s.addPFCols = c.GetAddPFCols();
    s.pfExtraCols = c.GetPFExtraCols();
}
