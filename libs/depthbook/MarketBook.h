#pragma once
// The level II window without a window: the symbol's market makers (bids on
// the left half, asks on the right, each best price first) or one row per
// exchange, the requests to the quote hub, the processing of the hub's
// records and quotes, the order and colour levels of the rows, the watch
// list, the layout values, scrolling, clicks and the painting of the whole
// window onto a Canvas. CMarketWnd (MarketWnd.h) is the window around it.
//
// The book works on its own copies of the hub's records: it never writes a
// record it is handed.
#include "libs/depthbook/DepthRecords.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/GdiTypes.h"
#include "quotes/QuoteRecords.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the book asks of its window.
struct MarketView {
    // Marks a part of the client area (null: all of it) to be painted.
    std::function<void(const pv::gfx::Rect* r, bool erase)> invalidate;
    // Paints what is marked now (a window may hold it to the next frame).
    std::function<void()> updateWindow;
    // Sets a scroll bar's range 0..max and its position.
    std::function<void(bool vertical, int max, int pos)> setScroll;
};

// The texts of one price cell.
struct PriceTexts {
    std::string whole;
    std::string decimals;      // when no fraction was found
    std::string numerator;     // with "/" appended
    std::string denominator;
    bool fraction = false;     // numerator and denominator are drawn
};

// The numerator and denominator of a fraction between 0 and 1 in eighths
// (reduced), sixteenths, thirty-seconds or sixty-fourths; false when none
// is exact.
bool SplitFraction(double x, std::string& numerator, std::string& denominator);
// The texts of a price as the cells draw it.
PriceTexts FormatPrice(double value, bool fractions);
// The exchange's four-character name for its code.
std::string GetExchangeName(unsigned char code);
// The exchange columns: count, headings and width samples.
constexpr int kExchColumnCount = 13;
const char* ExchColumnHeading(int id);

class CMarketBook {
public:
    // The colours, in the order of the colour page's items.
    enum ColorSlot : int {
        kTxt1, kTxt2, kTxt3, kTxt4, kCurTxt, kSelTxt, kClosedTxt, kExchTxt, kHeaderTxt,
        kBk1, kBk2, kBk3, kBk4, kCurBk, kSelBk, kClosedBk, kExchBk, kHeaderBk,
        kWndBk, kColorCount
    };
    static const pv::gfx::COLORREF kDefaultColors[kColorCount];
    // The paging stops here, whatever a hub answers.
    static constexpr int kMaxMakerPages = 500;

    CMarketBook();
    ~CMarketBook();
    CMarketBook(const CMarketBook&) = delete;
    CMarketBook& operator=(const CMarketBook&) = delete;

    MarketView m_view;
    // The window's own handle (what the hub answers to) and the screen's
    // pixels per inch; set by the window when it is made.
    pv::HWND m_hWnd = nullptr;
    int m_dpi = 96;

    // ---- host operations
    void InitRealTime(pv::HWND hub) { m_hHub = hub; }
    void SetNotifyWindow(pv::HWND notify) { m_hNotify = notify; }
    pv::HWND GetNotifyWindow() const { return m_hNotify; }
    int SetSymbol(const char* symbol, int kind);
    void Reset();
    std::string GetSymbol() const { return m_strSymbol; }
    int GetType() const { return m_nType; }

    // ---- watch list
    void SetMarketList(const std::list<std::string>& list);
    void GetMarketList(std::list<std::string>& list) const;
    void AddMarketList(const char* id);
    void DelMarketList(const char* id);
    int IsInMarketList(const char* id) const;
    void ClearMarketList();

    // ---- the hub's messages
    long OnQuoteChange(unsigned tradeSize, const RTQUOTE* quote);
    long OnDepthbookChange(const OLD_MKT_MAKER* record);

    // ---- display
    void OnCreate();                       // fonts and colours to their defaults
    void UseFractions(int flag);
    int IsUsingFractions() const { return m_nFractions; }
    pv::gfx::COLORREF GetColor(int slot) const { return m_clr[slot]; }
    pv::gfx::COLORREF SetColor(int slot, pv::gfx::COLORREF c);
    const pv::gfx::COLORREF* Colors() const { return m_clr; }
    pv::gfx::LogFont GetFont() const { return m_font; }
    pv::gfx::LogFont GetHeaderFont() const { return m_headerFont; }
    int SetFont(const pv::gfx::LogFont& lf);
    int SetHeaderFont(const pv::gfx::LogFont& lf);
    void SetExchCols(int count, const int* ids, int flag);
    int GetExchCols() const { return static_cast<int>(m_exchCols.size()); }
    int GetExchCols(int* ids, int* count) const;
    int GetExchCols(int** out) const;

    void UpdateFontVars();
    void UpdateColumns();
    void UpdateDisplayVars();
    void OnSize(int width, int height);
    void OnVScroll(int code, int thumb);
    void OnHScroll(int code, int thumb);
    void OnLButtonDown(int x, int y);
    // Paints the whole client area (background first).
    void Paint(pv::gfx::Canvas& dc);
    void EraseBackground(pv::gfx::Canvas& dc);
    void DrawPrice(pv::gfx::Canvas& dc, double value, const pv::gfx::Rect& cell, bool fractions);

    // Row rectangles (client coordinates).
    int GetBidRect(const CBidAsk* row, pv::gfx::Rect& r) const;
    int GetAskRect(const CBidAsk* row, pv::gfx::Rect& r) const;
    int GetBidRect(int index, pv::gfx::Rect& r) const;
    int GetAskRect(int index, pv::gfx::Rect& r) const;
    int GetExchangeRect(int index, pv::gfx::Rect& r) const;

    // Scroll codes (the classic numbers).
    enum : int { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK, SB_TOP,
                 SB_BOTTOM, SB_ENDSCROLL };

    // ---- state, read by the window and the tests
    pv::HWND m_hHub = nullptr;
    pv::HWND m_hNotify = nullptr;
    std::string m_strSymbol;
    int m_nType = 0;
    int m_nMakerCount = 0;
    int m_nBidCount = 0;
    int m_nAskCount = 0;
    std::map<std::string, std::unique_ptr<CBidAsk>> m_bidMap;
    std::map<std::string, std::unique_ptr<CBidAsk>> m_askMap;
    std::vector<CBidAsk*> m_sortedBids;
    std::vector<CBidAsk*> m_sortedAsks;
    CBidAsk* m_pLastBid = nullptr;
    CBidAsk* m_pLastAsk = nullptr;
    std::list<std::string> m_watchList;
    std::vector<std::unique_ptr<EXCH_QUOTE>> m_exchRows;
    int m_nLastExch = -1;
    int m_nSelExch = -1;
    std::vector<int> m_exchCols;
    // layout
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nColsPerSide = 0;
    std::vector<int> m_colWidths;
    int m_nColSum = 0;
    int m_nTotalWidth = 0;
    int m_nGapCount = 0;
    int m_nGap = 10;
    int m_bHeader = 1;
    int m_nHeaderHeight = 0;
    int m_nRowHeight = 0;
    int m_nVisibleRows = 0;
    pv::gfx::LogFont m_headerFont;
    pv::gfx::LogFont m_font;
    pv::gfx::COLORREF m_clr[kColorCount] = {};
    int m_nHMax = 0;
    int m_nHPos = 0;
    int m_nHLine = 0;
    int m_nVMax = 0;
    int m_nVPos = 0;
    int m_nFractions = 1;
    // pages asked of the hub by the last load
    int m_nPagesAsked = 0;

    // ---- the rows' processing (public for the tests)
    int GetMarketMakers(const char* symbol);
    int GetExchanges(const char* symbol);
    int AddDepthbook(const OLD_MKT_MAKER& record);
    void ProcessDepthbook(const OLD_MKT_MAKER& record);
    static int UpdateBid(CBidAsk* row, const OLD_MKT_MAKER& record);
    static int UpdateAsk(CBidAsk* row, const OLD_MKT_MAKER& record);
    void SortBids();
    void SortAsks();
    int MoveBid(int index);
    int MoveAsk(int index);
    int GetBidIndex(const CBidAsk* row) const;
    int GetAskIndex(const CBidAsk* row) const;
    int SetBidColors();
    int SetAskColors();
    void ProcessQuote(const RTQUOTE& quote);
    static void InitExchange(const RTQUOTE& quote, EXCH_QUOTE* record);
    static int UpdateExchange(const RTQUOTE& quote, EXCH_QUOTE* record);
    // Bid order and ask order: negative when a comes first.
    static int CompareBids(const CBidAsk& a, const CBidAsk& b);
    static int CompareAsks(const CBidAsk& a, const CBidAsk& b);
    // The cell texts of a maker row's size and time, and of an exchange cell
    // that is no price.
    static std::string SizeText(const CBidAsk& row);
    static std::string TimeText(const CBidAsk& row);

private:
    void Invalidate(const pv::gfx::Rect* r, bool erase = true);
    void PaintNow();
    void SetScroll(bool vertical, int max, int pos);
    pv::gfx::Canvas& Measure();
    void PaintHeader(pv::gfx::Canvas& dc);
    void PaintMakers(pv::gfx::Canvas& dc);
    void PaintExchanges(pv::gfx::Canvas& dc);
    void DrawMakerRow(pv::gfx::Canvas& dc, const CBidAsk& row, const pv::gfx::Rect& r, int firstCell);
    void DrawExchCell(pv::gfx::Canvas& dc, const EXCH_QUOTE& q, int id, const pv::gfx::Rect& cell);
    void ToggleWatched(CBidAsk* row);
    int TextWidth(pv::gfx::Canvas& dc, const std::string& text);
    void DrawCellText(pv::gfx::Canvas& dc, const std::string& text, const pv::gfx::Rect& r, unsigned align);

    std::unique_ptr<pv::gfx::Canvas> m_measure;
    std::map<std::string, int> m_widths;   // text widths by font ('b' body, 'h' header) and text
};
