#pragma once
// The vertical stock ticker without a window: rows of symbols with their
// subscriptions at the quote hub (rows of one symbol share one), each row's
// trades that slide in from the right, the scroll list that the timer
// works through, rows and focus moved by keys and scrolling, the in-place
// editor's rules, symbol list files, the notifications to the host and the
// painting onto a Canvas. The window (CStockTicker) moves the pixels and
// runs the timer for it through StockView.
#include "libs/tapeline/TextImageCache.h"
#include "libs/tapeline/TickerListFile.h"
#include "libs/tapeline/TickerRecords.h"
#include "platform/base/Messages.h"
#include "platform/gfx/Canvas.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tapeline {

class StockView {
public:
    virtual ~StockView() = default;
    virtual bool IsWindowVisible() const = 0;
    // Moves the pixels of `strip` left by `dx` and paints what it uncovered.
    virtual void ScrollStrip(const pv::gfx::Rect& strip, int dx) = 0;
    // Moves the pixels of `band` down by `dy` (up when negative) and paints
    // what it uncovered.
    virtual void ScrollBand(const pv::gfx::Rect& band, int dy) = 0;
    virtual void RepaintRect(const pv::gfx::Rect& r) = 0;
    // The box is to be shown again at the next paint pass, before which the
    // window calls CStockTickerCore::FlushQuotes. A view without a paint
    // pass may ignore it (the next scroll tick flushes too).
    virtual void InvalidateRect(const pv::gfx::Rect&) {}
    virtual void RepaintAll() = 0;
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    // The vertical scroll bar: range 0..max and the box at `pos`.
    virtual void SetScrollRange(int max, int pos) = 0;
};

// The scroll timer's schedule, which the window keeps: each tick is due one
// interval after the previous one was due, not after it was handled, so the
// small delays of the toolkit's timer (its millisecond rounding, waking up,
// a tick waiting behind other work) do not push back every later tick. The
// schedule catches up by at most kTickCatchUp a tick, so ticks never bunch
// up; a tick that came more than kTickLate after it was due has missed its
// slot, and the schedule starts again from it. Returns when the tick after
// the one due at `due`, handled at `now`, is due.
constexpr std::chrono::milliseconds kTickLate{4};
constexpr std::chrono::milliseconds kTickCatchUp{2};
std::chrono::steady_clock::time_point NextTickDue(std::chrono::steady_clock::time_point due,
                                                  std::chrono::steady_clock::time_point now,
                                                  std::chrono::milliseconds interval);

// The notification codes and their records.
constexpr unsigned STN_SYMBOLSCHANGED = 1026;
constexpr unsigned STN_LOADBROWSELIST = 1027;
constexpr unsigned STN_FILELOADED = 1028;
constexpr unsigned STN_PROPERTIES = 1029;
struct NMSTOCKTICKER {
    pv::NMHDR hdr;
    char symbol[32];
};

// Keys (the classic virtual-key numbers).
enum StockKey : int {
    kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24,
    kKeyUp = 0x26, kKeyDown = 0x28, kKeyDelete = 0x2E, kKeyReturn = 0x0D, kKeyEscape = 0x1B
};
// Scroll bar requests (the classic SB_ numbers).
enum ScrollCode : int {
    kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5, kTop = 6,
    kBottom = 7
};

// What a click in the ticker asks of the window.
struct ClickAction {
    enum Kind { kNone, kFocus, kOpenEditor, kCancelEditor } kind = kNone;
    int row = -1;
    pv::gfx::Rect rect;   // the editor's box
    std::string text;     // the editor's text (double click on a row)
};

class CStockTickerCore {
public:
    static constexpr int kScrollTimer = 2;
    static constexpr int kScrollInterval = 15;
    static constexpr std::size_t kLongestSymbol = 15;

    CStockTickerCore();
    ~CStockTickerCore();
    CStockTickerCore(const CStockTickerCore&) = delete;
    CStockTickerCore& operator=(const CStockTickerCore&) = delete;

    // ---- options (the host writes these)
    pv::gfx::LogFont m_font;
    int m_nFormat = 0;
    int m_nLinesPerQuote = 1;
    int m_bQuoteOnRight = 0;
    int m_bFieldHeadings = 0;
    int m_nColorCode = 0;
    pv::gfx::COLORREF m_clrBack = 0x000000;
    pv::gfx::COLORREF m_clrText = 0xFFFFFF;
    pv::gfx::COLORREF m_clrUpText = 0x00FF00;
    pv::gfx::COLORREF m_clrDnText = 0x0000FF;
    pv::gfx::COLORREF m_clrGrid = 0x808080;
    pv::gfx::COLORREF m_clrQuoteBack = 0x800000;
    pv::gfx::COLORREF m_clrQuoteDnBack = 0x000080;
    pv::gfx::COLORREF m_clrQuoteUpBack = 0x008000;
    pv::gfx::COLORREF m_clrQuoteText = 0xFFFFFF;
    pv::gfx::COLORREF m_clrQuoteDnText = 0xFFFFFF;
    pv::gfx::COLORREF m_clrQuoteUpText = 0xFFFFFF;
    std::vector<int> m_arrFields{0, 4, 5, 15};
    std::string m_strListFolder;

    // ---- layout
    int m_nFontHeight = 0;
    int m_nCharWidth = 0;
    int m_nRowHeight = 1;
    int m_nVisibleRows = 1;
    int m_nTopRow = 0;
    int m_nFocusRow = -1;
    int m_nMargin = 4;
    int m_nQuoteWidth = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    std::vector<int> m_fieldWidths;  // the template width of each field of m_arrFields
    int m_nScrollStep = 3;
    int m_nTimer = 0;

    // ---- rows
    std::vector<CStockTickLine*> m_arrLines;  // a slot may be empty
    std::map<std::string, CStockTickLine*> m_mapSymbols;
    CStockTickLine* m_pScrollList = nullptr;
    std::string m_strListTitle;
    std::string m_strListPath;
    int m_nEditRow = -1;
    int m_nMenuRow = -1;

    // ---- links
    pv::HWND m_hQuoteFactory = nullptr;  // the hub; nothing is sent without it
    pv::HWND m_hSelf = nullptr;          // the ticker's own handle
    pv::HWND m_pNotifyWnd = nullptr;     // the host
    int m_nCtrlId = 0;
    StockView* m_pView = nullptr;        // null: nothing is shown
    pv::gfx::Canvas* m_pMeasure = nullptr;  // measures texts; null: widths 0

    void SetQuoteFactory(pv::HWND hub) { m_hQuoteFactory = hub; }
    // The hub is about to go: its subscriptions end and no row reads its
    // records any more (they are freed with it); nothing more is sent to it.
    void ReleaseQuoteFactory();

    // Layout: the window's creation, a font or options change, a new size.
    void OnCreate();
    void ReformatItems();
    void RecalcLayout();
    void OnSize(int width, int height);
    int HeadingHeight() const { return m_bFieldHeadings ? m_nFontHeight + 1 : 0; }
    // The scroll range's top: rows - visible + 1 when the rows fill the
    // window (one empty row after the last), else 0.
    int ScrollMax() const;
    // Sets the range again and lowers the top row to it.
    void UpdateScrollRange();

    // Rows.
    int AddTicker(const std::string& symbol);
    int SetTickerAt(int index, const std::string& symbol);
    int InsertTicker(int, const std::string&) { return 1; }
    void Clear();
    void RemoveSymbolEntry(CStockTickLine* row);
    int GetRowCount() const { return static_cast<int>(m_arrLines.size()); }
    CStockTickLine* GetRow(int index) const;
    std::string GetFocusSymbol() const;

    // The hub's update of a record (trade size 0: no trade).
    void OnQuoteChange(unsigned tradeSize, const RTQUOTE* quote);
    // The scroll timer (its tick first paints the quotes changed since the
    // last one).
    void OnTimer(int id);
    // Paints the quote area of each shown row whose quote changed since the
    // last flush, once however many changes came: a row's changes between
    // two ticks or paint passes cost one repaint.
    void FlushQuotes();
    bool QuotesPending() const { return m_bQuotesDirty; }
    // The scroll bar.
    void OnVScroll(int code, int pos);
    // Scroll step (32774-32777) and timer speed (32778-32782) commands.
    void OnChangePixels(int id);
    void OnChangeTimer(int id);

    // Geometry.
    int QuoteColumnWidth() const { return m_nQuoteWidth + m_nMargin; }
    bool IsRowVisible(int row) const { return row >= m_nTopRow && row < m_nTopRow + m_nVisibleRows; }
    bool GetQuoteRect(int row, pv::gfx::Rect& r) const;
    pv::gfx::Rect TradeStrip(int row) const;
    int PointToRow(int x, int y) const;
    bool InQuoteColumn(int x) const;

    // A trade's text by the format code (empty for a bad code).
    void GetTickerStr(const CTickerItem& item, int format, std::string& text) const;

    // Mouse and keys.
    ClickAction OnLButtonDown(int x, int y);
    ClickAction OnLButtonDblClk(int x, int y);
    void OnKeyDown(int key);
    // The editor closed with `key` and `text`: Enter adds or replaces the
    // row (a blank text or one longer than a symbol adds nothing). True when
    // a row was set.
    bool EditDone(int key, const std::string& text);
    // "Remove Row" for the row under the menu; its text on the menu.
    void OnDelete();
    std::string RemoveRowText() const;

    // Symbol list files: the rows from a file (0, nothing changed, when it
    // cannot be read); then the file's folder as the list folder, true when
    // that changed (the host is told).
    int LoadSymbolFile(const std::string& path);
    bool TakeListFolder(const std::string& path);

    // Notifications to the host.
    void Notify(unsigned code);
    void NotifyNewSymbol();

    // Painting. Texts are drawn from m_textCache (rendered once each) unless
    // m_bCacheTexts is off; a layout change (ReformatItems) empties it.
    void Paint(pv::gfx::Canvas& dc, const pv::gfx::Rect& update) const;
    bool m_bCacheTexts = true;
    mutable TextImageCache m_textCache;

private:
    void Subscribe(CStockTickLine* row);
    void Unsubscribe(const std::string& symbol);
    void LinkRow(CStockTickLine* row);
    void DeleteRow(CStockTickLine* row);
    void UnlinkScroll(CStockTickLine* row);
    bool InScrollList(const CStockTickLine* row) const;
    pv::gfx::Rect QuoteArea(int relRow) const;
    void RepaintQuote(int row);
    void MarkQuote(CStockTickLine* row);
    void MoveTop(int newTop);
    int Measure(const std::string& text) const;
    bool m_bQuotesDirty = false;
    void MeasureFields(bool emptyIsTenChars);
};

} // namespace tapeline
