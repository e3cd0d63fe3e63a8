#pragma once
// The ticker tape without a window: its options, the page of lines that
// grow from the bottom, making, measuring and placing items, re-flowing
// them into a new width, painting onto a Canvas, and the data-source part of
// its context menu. The window (CTickerWnd) gives it a canvas to measure
// with and shows what it paints; what it must repaint or move is told
// through TapeView.
#include "libs/tapeline/TickerRecords.h"
#include "platform/gfx/Canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace tapeline {

// What the window does for the core.
class TapeView {
public:
    virtual ~TapeView() = default;
    // Moves the pixels of rows top..bottom up by `dy`, then repaints the
    // strip uncovered at the bottom.
    virtual void ScrollBandUp(int top, int bottom, int dy) = 0;
    // Repaints a box at once.
    virtual void RepaintRect(const pv::gfx::Rect& r) = 0;
};

// One data source of the context menu's "Data Source" submenu.
struct SourceItem {
    int id = 0;
    std::string text;
    bool checked = false;
};

class CTickerTapeCore {
public:
    static constexpr int kFirstSourceId = 1124;
    static constexpr int kLastSourceId = 1224;

    CTickerTapeCore();
    ~CTickerTapeCore();

    // ---- options (the host writes these)
    pv::gfx::LogFont m_fontText;
    pv::gfx::LogFont m_fontSymbol;
    int m_nFormat = 0;
    int m_bShowBidAskChange = 0;
    int m_bShowTrades = 1;
    int m_bShowSizeChange = 0;
    float m_fMinTradeSize = 0.0f;
    int m_nColorCode = 0;
    pv::gfx::COLORREF m_clrBack = 0x000000;
    pv::gfx::COLORREF m_clrText = 0xFFFFFF;
    pv::gfx::COLORREF m_clrUp = 0x00FF00;
    pv::gfx::COLORREF m_clrDown = 0x0000FF;
    std::vector<std::string> m_arrSourceNames;
    std::vector<int> m_arrSourceChecks;

    // ---- layout
    int m_nMargin = 4;
    int m_nLineWidth = 300;
    int m_nLineHeight = 0;
    int m_nTextHeight = 0;
    int m_nSymbolHeight = 0;
    int m_nVisibleLines = 5;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;

    // Makes the empty page (the window's creation).
    void CreatePage();
    CTickerPage* GetPage() const { return m_pPage.get(); }

    // Measures the fonts on `dc` (null: the metrics stay) and the client
    // area. The page's width is left alone.
    void ReCalcLayout(pv::gfx::Canvas* dc, int clientWidth, int clientHeight);
    // A new client size; the items re-flow when the width changed. True
    // when they did.
    bool OnSize(int width, int height, pv::gfx::Canvas* dc);
    // Re-flows every item into a new page of the same width and limit.
    void ReformatItems(int recalcWidths, int reformatTexts, pv::gfx::Canvas* dc);

    // The items; each returns 1 (a trade dropped by the minimum too).
    int AddQuote(const CTickerData& data, pv::gfx::Canvas* dc, TapeView* view);
    int AddBidAskQuote(const CTickerData& data, pv::gfx::Canvas* dc, TapeView* view);
    int AddAlarm(const std::string& symbol, const std::string& text, int colorFlag, pv::gfx::Canvas* dc,
                 TapeView* view);
    int AddText(const std::string& text, int colorFlag, pv::gfx::Canvas* dc, TapeView* view);
    // Places a measured item and shows it; 0 without a page. The page owns
    // the item afterwards (it is deleted when it cannot be placed).
    int AddItem(std::unique_ptr<CTickerItem> item, TapeView* view);
    // WM_NEWTICKERITEM: kind 0 trade, 1 bid/ask change (`data` a record),
    // 2 a text (`text`); other kinds are ignored.
    void OnNewTickerItem(int kind, const CTickerData* data, const char* text, pv::gfx::Canvas* dc, TapeView* view);

    // Re-measures an item by the rule of its kind (nothing without `dc`).
    void RecalcItemWidth(CTickerItem& item, pv::gfx::Canvas* dc) const;
    // An item's box on line `line` from the bottom; false without a page or
    // past the lines.
    bool GetItemRect(const CTickerItem& item, int line, pv::gfx::Rect& r) const;
    // The trade's text by the format code (unchanged for a bad code).
    void FormatQuote(CTickerItem& item) const;
    void FormatBidAsk(CTickerItem& item) const;

    // Deletes every item and line.
    void Clear();

    // Paints the visible lines; items outside `update` are skipped.
    void Paint(pv::gfx::Canvas& dc, const pv::gfx::Rect& update) const;

    // The "Data Source" submenu's items (ids 1124 on); empty with no names.
    std::vector<SourceItem> SourceItems() const;
    // A data-source choice: the index and the new state to send, or false
    // when `id` names no check word.
    bool SourceChoice(int id, int& index, int& newState) const;

private:
    int TextWidth(pv::gfx::Canvas& dc, const pv::gfx::LogFont& font, const std::string& text) const;
    std::unique_ptr<CTickerPage> m_pPage;
};

// The bounds of a client area minus nothing: (0, 0, w, h).
inline pv::gfx::Rect ClientRect(int w, int h) { return pv::gfx::Rect{0, 0, w, h}; }

} // namespace tapeline
