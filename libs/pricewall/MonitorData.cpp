/*
 * Turns the stored font into a drawing font, and moves or frees a monitor's content as a whole.
 * SwapData exchanges the alarm map with its raw pointers, so after it each side owns, and frees on
 * destruction, the records it received.
 */
#include "libs/pricewall/MonitorData.h"

#include <utility>

// A weightOverride of 0 keeps the stored weight; the painter passes 700 to get the bold heading
// font. Of the eight style bytes the first four are carried over.
pv::gfx::LogFont MonitorLogFont::ToLogFont(int weightOverride) const {
    pv::gfx::LogFont f;
    f.height = height;
    f.width = width;
    f.escapement = escapement;
    f.orientation = orientation;
    f.weight = weightOverride ? weightOverride : weight;
    f.italic = bytes[0] != 0;
    f.underline = bytes[1] != 0;
    f.strikeOut = bytes[2] != 0;
    f.charSet = bytes[3];
    f.faceName = faceName.empty() ? "Arial" : faceName;
    return f;
}

MonitorData::MonitorData() = default;

MonitorData::~MonitorData() { ClearAlarms(); }

// The map holds raw pointers, so the records must be deleted before the map forgets them. The
// empty map can be filled again.
void MonitorData::ClearAlarms() {
    for (auto& [key, rec] : m_alarmMap) delete rec;
    m_alarmMap.clear();
}

// A member added to the class needs a line here too, or the monitor keeps its old value when it
// takes over a file. Trade mode and blink count are exchanged as well: ReadMonitorFile does not
// set them, so a fresh object brings 0 and 4.
void MonitorData::SwapData(MonitorData& o) {
    using std::swap;
    swap(m_strTitle, o.m_strTitle);
    m_cellMatrix.Swap(o.m_cellMatrix);
    swap(m_bSeparateLists, o.m_bSeparateLists);
    swap(m_nQuoteFormat, o.m_nQuoteFormat);
    swap(m_fields, o.m_fields);
    swap(m_userFields, o.m_userFields);
    swap(m_nRows, o.m_nRows);
    swap(m_nCols, o.m_nCols);
    swap(m_nCellInset, o.m_nCellInset);
    swap(m_nMargin, o.m_nMargin);
    swap(m_nGridType, o.m_nGridType);
    swap(m_nGridLines, o.m_nGridLines);
    swap(m_nLineWidth, o.m_nLineWidth);
    swap(m_nColGap, o.m_nColGap);
    swap(m_nRowGap, o.m_nRowGap);
    swap(m_bScrollRows, o.m_bScrollRows);
    swap(m_font, o.m_font);
    swap(m_crBack, o.m_crBack);
    swap(m_crText, o.m_crText);
    swap(m_crUpBack, o.m_crUpBack);
    swap(m_crUpText, o.m_crUpText);
    swap(m_crDownBack, o.m_crDownBack);
    swap(m_crDownText, o.m_crDownText);
    swap(m_crSpareBack, o.m_crSpareBack);
    swap(m_crSpareText, o.m_crSpareText);
    swap(m_crNoVolBack, o.m_crNoVolBack);
    swap(m_crNoVolText, o.m_crNoVolText);
    swap(m_bFieldHeadings, o.m_bFieldHeadings);
    swap(m_bColHeadings, o.m_bColHeadings);
    swap(m_bAlertFlags, o.m_bAlertFlags);
    swap(m_nTradeMode, o.m_nTradeMode);
    swap(m_nBlinkCount, o.m_nBlinkCount);
    swap(m_bOffscreen, o.m_bOffscreen);
    swap(m_bVScroll, o.m_bVScroll);
    swap(m_bHScroll, o.m_bHScroll);
    swap(m_bSymbolEntry, o.m_bSymbolEntry);
    swap(m_bActivityMeters, o.m_bActivityMeters);
    swap(m_bSummaryData, o.m_bSummaryData);
    swap(m_nPriceFormat, o.m_nPriceFormat);
    swap(m_autoAlarms, o.m_autoAlarms);
    swap(m_fAvgVolMultiple, o.m_fAvgVolMultiple);
    swap(m_nBlockSize, o.m_nBlockSize);
    swap(m_nBidSizeLimit, o.m_nBidSizeLimit);
    swap(m_nAskSizeLimit, o.m_nAskSizeLimit);
    swap(m_nGainerPct, o.m_nGainerPct);
    swap(m_nLoserPct, o.m_nLoserPct);
    swap(m_bAlarmsToTicker, o.m_bAlarmsToTicker);
    swap(m_alarmMap, o.m_alarmMap);
}
