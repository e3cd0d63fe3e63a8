#pragma once
// What a quote monitor keeps in its ".qmn" file: its cells and lists, its
// look, its alarm settings and its alarm records. The monitor file reads into
// a fresh MonitorData and the monitor takes it over only when the whole file
// was read.
#include "libs/pricewall/AlarmInfo.h"
#include "libs/pricewall/QuoteCell.h"
#include "platform/gfx/GdiTypes.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

using pv::gfx::COLORREF;
using pv::gfx::RGB;

// A Win32 LOGFONTA as the monitor file stores it (60 bytes).
struct MonitorLogFont {
    int height = -13;  // Arial 10 pt at 96 pixels per inch
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    std::array<unsigned char, 8> bytes{};  // italic .. pitch and family
    std::string faceName = "Arial";         // at most 31 characters
    friend bool operator==(const MonitorLogFont&, const MonitorLogFont&) = default;
    pv::gfx::LogFont ToLogFont(int weightOverride = 0) const;
};

class MonitorData {
public:
    MonitorData();
    ~MonitorData();
    MonitorData(const MonitorData&) = delete;
    MonitorData& operator=(const MonitorData&) = delete;
    // Exchanges everything with `other` (the monitor takes a file's content).
    void SwapData(MonitorData& other);
    // Deletes every alarm record.
    void ClearAlarms();

    std::string m_strTitle;
    CQuoteCellMatrix m_cellMatrix;
    bool m_bSeparateLists = false;
    int m_nQuoteFormat = 1;
    std::vector<unsigned short> m_fields{0, 4, 5, 8};
    std::vector<unsigned short> m_userFields{0, 4, 5, 8};
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nCellInset = 2;
    int m_nMargin = 0;
    int m_nGridType = 2;
    int m_nGridLines = 1;
    int m_nLineWidth = 1;
    int m_nColGap = 1;
    int m_nRowGap = 0;
    bool m_bScrollRows = false;
    MonitorLogFont m_font;
    COLORREF m_crBack = RGB(0, 0, 0), m_crText = RGB(255, 255, 255);
    COLORREF m_crUpBack = RGB(0, 0, 0), m_crUpText = RGB(0, 255, 0);
    COLORREF m_crDownBack = RGB(0, 0, 0), m_crDownText = RGB(255, 0, 0);
    COLORREF m_crSpareBack = RGB(0, 0, 0), m_crSpareText = RGB(0, 255, 255);
    COLORREF m_crNoVolBack = RGB(0, 0, 0), m_crNoVolText = RGB(0, 255, 255);
    bool m_bFieldHeadings = false;
    bool m_bColHeadings = false;
    bool m_bAlertFlags = true;
    int m_nTradeMode = 0;
    int m_nBlinkCount = 4;
    bool m_bOffscreen = true;
    bool m_bVScroll = true;
    bool m_bHScroll = true;
    bool m_bSymbolEntry = true;
    bool m_bActivityMeters = false;
    bool m_bSummaryData = false;
    int m_nPriceFormat = 0;
    std::array<int, 50> m_autoAlarms{};
    float m_fAvgVolMultiple = 2.0f;
    int m_nBlockSize = 0, m_nBidSizeLimit = 0, m_nAskSizeLimit = 0;
    int m_nGainerPct = 5, m_nLoserPct = 5;
    bool m_bAlarmsToTicker = true;
    // Symbol to record; owns the records. Written in key order.
    std::map<std::string, CAlarmInfo*> m_alarmMap;
};
