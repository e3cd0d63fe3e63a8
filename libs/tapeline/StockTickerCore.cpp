/*
 * Runs a list of stock symbols as rows, each with a quote area and a strip of trades that slides
 * left as new ones arrive. Rows with the same symbol form a chain whose first row sits in
 * m_mapSymbols, so the hub gets one subscription for the whole chain. OnQuoteChange adds trades
 * and marks quotes; OnTimer then repaints the marked quotes and moves the strips. Measuring must
 * come before layout, as OnSize derives the visible rows from the row height that MeasureFields
 * sets. m_arrLines owns the rows and may hold null where a slot has no symbol.
 */
#include "libs/tapeline/StockTickerCore.h"

#include "libs/tapeline/TickerText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tapeline {

using pv::gfx::Canvas;
using pv::gfx::Rect;

// Keeps ticks on a steady beat by counting from the due time, not from the moment the tick ran.
// With a 20 ms interval, a tick that ran 3 ms late is next due in 17 ms, as long as both limits
// are at least 3 ms. The gap is shortened by at most kTickCatchUp, and a delay above kTickLate
// drops the old beat and starts again from now.
std::chrono::steady_clock::time_point NextTickDue(std::chrono::steady_clock::time_point due,
                                                  std::chrono::steady_clock::time_point now,
                                                  std::chrono::milliseconds interval) {
    if (now - due > kTickLate) return now + interval;
    return std::max(due + interval, now + interval - kTickCatchUp);
}

CStockTickerCore::CStockTickerCore() : m_font(pv::gfx::PointFont(80, "Arial", 96, 400)) {}

CStockTickerCore::~CStockTickerCore() {
    // Clear ends by telling the view its new scroll range, so the view is detached first and gets
    // no call during destruction.
    m_pView = nullptr;
    Clear();
}

// ---- layout ----

int CStockTickerCore::Measure(const std::string& text) const {
    // Without a measuring context the width is 0, so texts formatted before one is set need
    // ReformatItems later to get their real widths.
    if (!m_pMeasure || text.empty()) return 0;
    const pv::gfx::LogFont old = m_pMeasure->SelectFont(m_font);
    const int w = m_pMeasure->GetTextExtent(text).cx;
    m_pMeasure->SelectFont(old);
    return w;
}

// Derives the font metrics, the row height and the field columns from the current font. Column
// widths come from each field's template, not from live values, so columns stay put while prices
// change. The flag picks the width used when no fields are chosen: ten average characters or the
// width of a sample text.
void CStockTickerCore::MeasureFields(bool emptyIsTenChars) {
    if (!m_pMeasure) return;
    const pv::gfx::LogFont old = m_pMeasure->SelectFont(m_font);
    pv::gfx::TextMetrics tm;
    m_pMeasure->GetTextMetrics(tm);
    m_pMeasure->SelectFont(old);
    m_nFontHeight = tm.tmHeight;
    m_nCharWidth = m_nMargin = tm.tmAveCharWidth;
    // The extra pixel is the grid line that Paint draws at the bottom of the row: two lines of a
    // 14 pixel font make a row of 29.
    m_nRowHeight = m_nLinesPerQuote * m_nFontHeight + 1;
    int width = 0;
    m_fieldWidths.clear();
    for (const int field : m_arrFields) {
        m_fieldWidths.push_back(Measure(FieldTemplate(field)));
        width += m_fieldWidths.back();
    }
    if (m_arrFields.empty()) width = emptyIsTenChars ? 10 * m_nCharWidth : Measure("WWWWA");
    m_nQuoteWidth = width;
}

void CStockTickerCore::OnCreate() { MeasureFields(false); }

// Brings stored trades in line with a changed font or format. The fields are measured first
// because each trade's width includes three of the new average characters as a gap. Slides under
// way are dropped, since their remaining distances were counted in the old widths. The number of
// visible rows is not updated here; RecalcLayout or OnSize does that.
void CStockTickerCore::ReformatItems() {
    m_textCache.Clear();
    MeasureFields(true);
    for (CStockTickLine* row : m_arrLines) {
        if (!row) continue;
        row->m_nPendingScroll = 0;
        row->m_pNextScroll = nullptr;
        for (CTickerItem* item : row->m_items) {
            GetTickerStr(*item, m_nFormat, item->m_strText);
            item->m_nWidth = Measure(item->m_strText) + 3 * m_nCharWidth;
        }
    }
    m_pScrollList = nullptr;
}

void CStockTickerCore::RecalcLayout() {
    m_nRowHeight = m_nLinesPerQuote * m_nFontHeight + 1;
    OnSize(m_nClientWidth, m_nClientHeight);
}

void CStockTickerCore::OnSize(int width, int height) {
    m_nClientWidth = width;
    m_nClientHeight = height;
    const int rowHeight = std::max(1, m_nRowHeight);
    // Only whole rows count, and at least one even in a tiny window. A height of 200 with a 15
    // pixel heading and 15 pixel rows gives 185 / 15 = 12.
    m_nVisibleRows = std::max(1, (height - HeadingHeight()) / rowHeight);
    UpdateScrollRange();
}

// The largest top row leaves one free slot below the last symbol, where a click can open the
// editor for a new row. With 20 rows and 8 visible the result is 13, which shows rows 13 to 19 and
// one empty slot. A list shorter than the window does not scroll.
int CStockTickerCore::ScrollMax() const {
    const int n = GetRowCount();
    return n >= m_nVisibleRows ? n - m_nVisibleRows + 1 : 0;
}

void CStockTickerCore::UpdateScrollRange() {
    const int max = ScrollMax();
    // After rows have gone, the old top row may lie beyond the new range, so it is pulled back
    // before the view hears of it.
    if (m_nTopRow > max) m_nTopRow = max;
    if (m_pView) m_pView->SetScrollRange(max, m_nTopRow);
}

// ---- rows and subscriptions ----

CStockTickLine* CStockTickerCore::GetRow(int index) const {
    if (index < 0 || index >= GetRowCount()) return nullptr;
    return m_arrLines[static_cast<std::size_t>(index)];
}

std::string CStockTickerCore::GetFocusSymbol() const {
    const CStockTickLine* row = GetRow(m_nFocusRow);
    return row ? row->m_strSymbol : std::string();
}

// Asks the hub to watch the row's symbol and keeps the quote record it hands back. The request
// lives on the stack and the answer is read from it right after the call, so the message has to be
// sent, not posted. If the hub refuses, the row stays in the list and its m_pQuote is left as it
// was.
void CStockTickerCore::Subscribe(CStockTickLine* row) {
    if (!m_hQuoteFactory) return;
    QUOTE_REQUEST request{};
    if (!request.SetSymbol(row->m_strSymbol)) return;  // empty, or too long for the hub
    request.type = 0;
    request.quote = nullptr;
    const pv::LRESULT r = pv::SendMessage(m_hQuoteFactory, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_hSelf),
                                          reinterpret_cast<pv::LPARAM>(&request));
    if (r == 0 && request.quote) row->m_pQuote = request.quote;
}

void CStockTickerCore::Unsubscribe(const std::string& symbol) {
    if (!m_hQuoteFactory) return;
    QUOTE_REQUEST request{};
    if (!request.SetSymbol(symbol)) return;
    pv::SendMessage(m_hQuoteFactory, WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_hSelf),
                    reinterpret_cast<pv::LPARAM>(&request));
}

// Cuts the tie to the hub but keeps the rows and their symbols. The record pointers came from the
// hub, so each row drops its own; Paint then shows the bare symbol. With the handle null, later
// calls to Subscribe and Unsubscribe return at once.
void CStockTickerCore::ReleaseQuoteFactory() {
    if (m_hQuoteFactory)
        pv::SendMessage(m_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(m_hSelf), 0);
    m_hQuoteFactory = nullptr;
    for (CStockTickLine* row : m_arrLines)
        if (row) row->m_pQuote = nullptr;
}

// The first row of a symbol goes into the map and subscribes. Later ones are put in the chain
// right behind it and share its quote record, with no message to the hub. The row's symbol must be
// set before this call, as it is the key.
void CStockTickerCore::LinkRow(CStockTickLine* row) {
    auto it = m_mapSymbols.find(row->m_strSymbol);
    if (it != m_mapSymbols.end() && it->second) {
        CStockTickLine* first = it->second;
        row->m_pNextSame = first->m_pNextSame;
        first->m_pNextSame = row;
        row->m_pQuote = first->m_pQuote;
        return;
    }
    m_mapSymbols[row->m_strSymbol] = row;
    Subscribe(row);
}

int CStockTickerCore::AddTicker(const std::string& symbol) {
    auto* row = new CStockTickLine;
    row->m_strSymbol = symbol;
    m_arrLines.push_back(row);
    row->m_nRow = GetRowCount() - 1;
    LinkRow(row);
    UpdateScrollRange();
    return row->m_nRow;
}

// Puts a symbol into a given slot, replacing what is there. Returns the slot, or -1 for a negative
// index.
int CStockTickerCore::SetTickerAt(int index, const std::string& symbol) {
    if (index < 0) return -1;
    if (index >= GetRowCount()) {
        // Slots between the end and the index are filled with null. With 3 rows and index 5, slots
        // 3 and 4 become gaps and the new row gets number 5.
        m_arrLines.resize(static_cast<std::size_t>(index), nullptr);
        return AddTicker(symbol);
    }
    CStockTickLine* old = m_arrLines[static_cast<std::size_t>(index)];
    auto* row = new CStockTickLine;
    row->m_strSymbol = symbol;
    row->m_nRow = index;
    m_arrLines[static_cast<std::size_t>(index)] = row;
    // The new row is linked before the old one is deleted. If both have the same symbol, the chain
    // never runs empty, so the hub keeps its subscription and the record stays in use.
    LinkRow(row);
    if (old) DeleteRow(old);
    UpdateScrollRange();
    return index;
}

void CStockTickerCore::DeleteRow(CStockTickLine* row) {
    RemoveSymbolEntry(row);
    row->DeleteItems();
    delete row;
}

// Takes a row out of its symbol chain and out of the scroll list, so that neither still points to
// it when it is deleted. Only the last row of a symbol ends the subscription.
void CStockTickerCore::RemoveSymbolEntry(CStockTickLine* row) {
    if (!row) return;
    auto it = m_mapSymbols.find(row->m_strSymbol);
    CStockTickLine* first = it != m_mapSymbols.end() ? it->second : nullptr;
    // The first row leaves while others remain: the next one takes its place in the map, and the
    // hub is not told.
    if (first == row && row->m_pNextSame) {
        it->second = row->m_pNextSame;
    } else if (first && first != row) {
        // A row further down the chain is found by walking to the one before it, as the links run
        // in one direction.
        CStockTickLine* prev = first;
        while (prev && prev->m_pNextSame != row) prev = prev->m_pNextSame;
        if (prev) prev->m_pNextSame = row->m_pNextSame;
    } else {
        if (it != m_mapSymbols.end()) m_mapSymbols.erase(it);
        Unsubscribe(row->m_strSymbol);
    }
    row->m_pNextSame = nullptr;
    UnlinkScroll(row);
}

void CStockTickerCore::Clear() {
    // The scroll list points into the rows deleted below. A timer still running finds the list
    // empty on its next tick and stops itself.
    m_pScrollList = nullptr;
    for (CStockTickLine* row : m_arrLines) {
        if (!row) continue;
        row->DeleteItems();
        delete row;
    }
    m_arrLines.clear();
    m_mapSymbols.clear();
    // Sent, not posted: a posted request would reach the hub after the rows
    // that follow (a file's, the browse list's) subscribed and end theirs too.
    if (m_hQuoteFactory)
        pv::SendMessage(m_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(m_hSelf), 0);
    m_nTopRow = 0;
    UpdateScrollRange();
}

bool CStockTickerCore::InScrollList(const CStockTickLine* row) const {
    for (const CStockTickLine* r = m_pScrollList; r; r = r->m_pNextScroll)
        if (r == row) return true;
    return false;
}

// Walks the links themselves rather than the rows, so removing the first entry needs no special
// case. A row that is not in the list leaves the list unchanged.
void CStockTickerCore::UnlinkScroll(CStockTickLine* row) {
    CStockTickLine** link = &m_pScrollList;
    while (*link && *link != row) link = &(*link)->m_pNextScroll;
    if (*link) *link = row->m_pNextScroll;
    row->m_pNextScroll = nullptr;
}

// ---- quotes and the scroll timer ----

void CStockTickerCore::GetTickerStr(const CTickerItem& item, int format, std::string& text) const {
    text.clear();
    FormatQuoteText(item, format, 1, text);
}

// Takes one message from the hub for a quote record. A trade size other than 0 adds a trade to
// every row of the symbol, even those out of view; size 0 means only the quote changed. Sliding
// and marking are limited to rows on screen.
void CStockTickerCore::OnQuoteChange(unsigned tradeSize, const RTQUOTE* quote) {
    if (!quote) return;
    // The rows are found by the record they hold, so a record that no row
    // holds any more (its last row went before the message came) is never
    // read.
    CStockTickLine* first = nullptr;
    for (const auto& [symbol, row] : m_mapSymbols)
        if (row && row->m_pQuote == quote) {
            first = row;
            break;
        }
    if (!first) return;
    const bool shown = m_pView && m_pView->IsWindowVisible();
    // Each row gets its own copy of the trade, because a row owns its items and deletes them by
    // itself.
    for (CStockTickLine* row = first; row; row = row->m_pNextSame) {
        const bool rowShown = shown && IsRowVisible(row->m_nRow);
        if (tradeSize != 0) {
            auto item = std::make_unique<CTickerItem>();
            item->m_nKind = CTickerItem::kTrade;
            item->m_fLast = quote->last;
            item->m_fChange = quote->change;
            item->m_fBid = quote->bid;
            item->m_fAsk = quote->ask;
            item->m_fBidSize = quote->bidSize;
            item->m_fAskSize = quote->askSize;
            item->m_fTradeSize = static_cast<float>(tradeSize);
            item->m_nTick = quote->tick;
            GetTickerStr(*item, m_nFormat, item->m_strText);
            item->m_nWidth = Measure(item->m_strText) + 3 * m_nCharWidth;
            const int width = item->m_nWidth;
            row->AddTrade(std::move(item));
            if (rowShown) {
                const int pending = row->m_nPendingScroll;
                // The distance still to slide becomes the new trade's full width, which puts it
                // just beyond the right edge. If 25 pixels were left from the trade before and the
                // new one is 60 wide, the strip jumps 25 at once and then slides 60.
                row->m_nPendingScroll = width;
                if (pending > 0) {
                    // The slide still under way ends at once; the new one starts.
                    m_pView->ScrollStrip(TradeStrip(row->m_nRow), pending);
                } else if (!InScrollList(row)) {
                    row->m_pNextScroll = m_pScrollList;
                    m_pScrollList = row;
                }
                if (m_nTimer == 0) {
                    m_pView->SetTimer(kScrollTimer, kScrollInterval);
                    m_nTimer = kScrollTimer;
                }
                MarkQuote(row);
            }
        } else if (rowShown) {
            MarkQuote(row);
        }
    }
}

// Several changes between two flushes cost one repaint: the first sets the row's flag, and the
// rest return early until FlushQuotes clears it. m_bQuotesDirty spares FlushQuotes a walk over all
// rows when nothing has changed.
void CStockTickerCore::MarkQuote(CStockTickLine* row) {
    if (row->m_bQuoteDirty) return;
    row->m_bQuoteDirty = true;
    m_bQuotesDirty = true;
    Rect r;
    if (m_pView && GetQuoteRect(row->m_nRow, r)) m_pView->InvalidateRect(r);
}

void CStockTickerCore::FlushQuotes() {
    if (!m_bQuotesDirty) return;
    m_bQuotesDirty = false;
    for (CStockTickLine* row : m_arrLines) {
        if (!row || !row->m_bQuoteDirty) continue;
        row->m_bQuoteDirty = false;
        RepaintQuote(row->m_nRow);
    }
}

// One beat of the animation: marked quotes first, then one step for each sliding strip. The timer
// is not stopped when the last slide ends but on the next beat, when the list is found empty.
// m_nTimer must go back to 0 there, or OnQuoteChange would not start the timer again.
void CStockTickerCore::OnTimer(int id) {
    if (id != kScrollTimer) return;
    FlushQuotes();
    if (!m_pScrollList) {
        if (m_pView) m_pView->KillTimer(kScrollTimer);
        m_nTimer = 0;
        return;
    }
    const bool shown = m_pView && m_pView->IsWindowVisible();
    CStockTickLine** link = &m_pScrollList;
    while (*link) {
        CStockTickLine* row = *link;
        if (row->m_nPendingScroll > 0 && shown && IsRowVisible(row->m_nRow)) {
            // The last step is cut to what is left, so the strip stops exactly at its end: 7
            // pixels with a step of 3 move as 3, 3 and 1.
            const int step = std::min(m_nScrollStep, row->m_nPendingScroll);
            row->m_nPendingScroll -= step;
            m_pView->ScrollStrip(TradeStrip(row->m_nRow), step);
        }
        // A row out of view keeps its distance and its place in the list, so its slide goes on
        // when it is shown again.
        const bool keep = row->m_nPendingScroll > 0;
        if (keep) {
            link = &row->m_pNextScroll;
        } else {
            *link = row->m_pNextScroll;
            row->m_pNextScroll = nullptr;
        }
    }
}

void CStockTickerCore::OnChangePixels(int id) {
    // The menu ids carry the step: 32774 gives 2 pixels a tick and 32777 gives 5. Other ids are
    // ignored.
    if (id >= 32774 && id <= 32777) m_nScrollStep = id - 32772;
}

void CStockTickerCore::OnChangeTimer(int id) {
    static constexpr int kIntervals[] = {5, 10, 20, 40, 80};
    // The range check also guards the table index: 32778 picks 5 ms and 32782 picks 80 ms.
    if (id < 32778 || id > 32782 || !m_pView) return;
    m_pView->KillTimer(kScrollTimer);
    m_pView->SetTimer(kScrollTimer, kIntervals[id - 32778]);
}

// Scrolls by moving pixels where part of the old picture can still be used, and repaints
// everything when no row stays in view. The top row is set before the view is called, so that
// whatever it paints uses the new positions. Going from row 3 to row 5 with 15 pixel rows moves
// the band by -30, which is up.
void CStockTickerCore::MoveTop(int newTop) {
    const int d = newTop - m_nTopRow;
    if (d == 0) return;
    m_nTopRow = newTop;
    if (m_pView) {
        if (std::abs(d) >= m_nVisibleRows) {
            m_pView->RepaintAll();
        } else {
            const int h = HeadingHeight();
            m_pView->ScrollBand(Rect{0, h, m_nClientWidth, h + m_nVisibleRows * m_nRowHeight}, -d * m_nRowHeight);
        }
        m_pView->SetScrollRange(ScrollMax(), m_nTopRow);
    }
}

void CStockTickerCore::OnVScroll(int code, int pos) {
    int top = m_nTopRow;
    switch (code) {
    case kLineUp: top -= 1; break;
    case kLineDown: top += 1; break;
    case kPageUp: top -= m_nVisibleRows; break;
    case kPageDown: top += m_nVisibleRows; break;
    case kThumbPosition:
    case kThumbTrack: top = pos; break;
    case kTop: top = 0; break;
    case kBottom: top = GetRowCount() - m_nVisibleRows; break;
    default: return;
    }
    // Positions that come from the view or go past either end are limited here, so MoveTop gets a
    // top row within the range.
    top = std::max(0, std::min(top, ScrollMax()));
    MoveTop(top);
}

// ---- geometry ----

Rect CStockTickerCore::QuoteArea(int rel) const {
    // Works on a slot counted from the top of the window, while GetQuoteRect and TradeStrip take a
    // row number in the list. The height is one text line, which leaves the grid line below it
    // free.
    const int top = rel * m_nRowHeight + HeadingHeight();
    const int w = m_nClientWidth, q = QuoteColumnWidth();
    if (m_nLinesPerQuote > 1) return Rect{0, top, w, top + m_nFontHeight};
    if (m_bQuoteOnRight) return Rect{w - q, top, w, top + m_nFontHeight};
    return Rect{0, top, q, top + m_nFontHeight};
}

bool CStockTickerCore::GetQuoteRect(int row, Rect& r) const {
    if (!IsRowVisible(row)) return false;
    r = QuoteArea(row - m_nTopRow);
    return true;
}

// The part of a row that slides. With two lines it is the whole second line; otherwise it is what
// the quote column leaves, less a margin and 2 pixels. In a window 400 wide with a 150 pixel
// column and a margin of 6, it runs from 158 to 400, or from 0 to 242 when quotes are on the
// right.
Rect CStockTickerCore::TradeStrip(int row) const {
    const int rel = row - m_nTopRow;
    const int top = rel * m_nRowHeight + HeadingHeight() + (m_nLinesPerQuote > 1 ? m_nFontHeight : 0);
    const int w = m_nClientWidth, q = QuoteColumnWidth();
    if (m_nLinesPerQuote > 1) return Rect{0, top, w, top + m_nFontHeight};
    if (m_bQuoteOnRight) return Rect{0, top, w - q - m_nMargin - 2, top + m_nFontHeight};
    return Rect{q + m_nMargin + 2, top, w, top + m_nFontHeight};
}

// Returns -1 for the heading and for the strip below the last whole row. The result can lie past
// the end of the list, so callers must check that a row exists there; OnLButtonDown uses this to
// offer an empty slot for a new symbol.
int CStockTickerCore::PointToRow(int, int y) const {
    const int h = HeadingHeight();
    if (m_nVisibleRows < 1 || y < h || y >= h + m_nVisibleRows * m_nRowHeight) return -1;
    return m_nTopRow + (y - h) / std::max(1, m_nRowHeight);
}

bool CStockTickerCore::InQuoteColumn(int x) const {
    const int w = m_nClientWidth, q = QuoteColumnWidth();
    if (m_nLinesPerQuote > 1) return x >= 0 && x <= w;
    if (m_bQuoteOnRight) return x >= w - q && x <= w;
    return x >= 0 && x <= q;
}

void CStockTickerCore::RepaintQuote(int row) {
    Rect r;
    if (m_pView && GetQuoteRect(row, r)) m_pView->RepaintRect(r);
}

// ---- mouse, keys and the editor ----

ClickAction CStockTickerCore::OnLButtonDown(int x, int y) {
    ClickAction action;
    const int row = PointToRow(x, y);
    if (row >= 0 && InQuoteColumn(x)) {
        const bool exists = GetRow(row) != nullptr;
        if (exists && row != m_nFocusRow) {
            const int old = m_nFocusRow;
            m_nFocusRow = row;
            RepaintQuote(old);
            RepaintQuote(row);
            NotifyNewSymbol();
            action.kind = ClickAction::kFocus;
            action.row = row;
            return action;
        }
        if (!exists && GetQuoteRect(row, action.rect)) {
            action.kind = ClickAction::kOpenEditor;
            action.row = row;
            m_nEditRow = row;
            return action;
        }
    }
    action.kind = ClickAction::kCancelEditor;
    return action;
}

// Opens the editor on an existing row, filled with its symbol. Since m_nEditRow is that row,
// EditDone replaces it instead of adding one.
ClickAction CStockTickerCore::OnLButtonDblClk(int x, int y) {
    ClickAction action;
    const int row = PointToRow(x, y);
    const CStockTickLine* line = GetRow(row);
    if (row >= 0 && line && InQuoteColumn(x) && GetQuoteRect(row, action.rect)) {
        action.kind = ClickAction::kOpenEditor;
        action.row = row;
        action.text = line->m_strSymbol;
        m_nEditRow = row;
    }
    return action;
}

// Returns true only if the list was changed. A negative m_nEditRow appends the symbol; otherwise
// it goes into that slot, which may lie past the end.
bool CStockTickerCore::EditDone(int key, const std::string& typed) {
    if (key != kKeyReturn) return false;
    // A blank entry, or one longer than any symbol the hub watches, adds
    // no row.
    if (typed.find_first_not_of(" \t\r\n") == std::string::npos || typed.size() > kLongestSymbol) return false;
    const std::string text = NormaliseSymbolText(typed);
    if (m_nEditRow < 0)
        AddTicker(text);
    else
        SetTickerAt(m_nEditRow, text);
    UpdateScrollRange();
    if (m_pView) m_pView->RepaintAll();
    return true;
}

void CStockTickerCore::OnKeyDown(int key) {
    if (key == kKeyDelete) {
        if (GetRow(m_nFocusRow)) {
            // OnDelete works on the menu's row, so the key lends it the focused one.
            m_nMenuRow = m_nFocusRow;
            OnDelete();
        }
        return;
    }
    const int n = GetRowCount();
    if (m_nFocusRow < 0 || n == 0) return;
    int focus = m_nFocusRow;
    switch (key) {
    case kKeyDown: focus += 1; break;
    case kKeyUp: focus -= 1; break;
    case kKeyHome: focus = 0; break;
    case kKeyEnd: focus = n - 1; break;
    case kKeyPageDown: focus += m_nVisibleRows; break;
    case kKeyPageUp: focus -= m_nVisibleRows; break;
    default: return;
    }
    focus = std::max(0, std::min(focus, n - 1));
    if (focus == m_nFocusRow) return;
    int top = m_nTopRow;
    if (focus < top) top = focus;
    // Scrolls just far enough to show the focus on the last line. With 8 visible rows and top row
    // 0, moving down from row 7 to 8 gives a top row of 1.
    if (focus >= top + m_nVisibleRows) top = std::max(0, focus - m_nVisibleRows + 1);
    // The scroll comes before the focus changes, as it carries the old frame along with its row.
    // The two repaints below then remove that frame and draw the new one at the final positions.
    MoveTop(top);
    const int old = m_nFocusRow;
    m_nFocusRow = focus;
    RepaintQuote(old);
    RepaintQuote(focus);
    NotifyNewSymbol();
}

void CStockTickerCore::OnDelete() {
    const int m = m_nMenuRow;
    if (m < 0 || m >= GetRowCount()) return;
    if (CStockTickLine* row = m_arrLines[static_cast<std::size_t>(m)]) DeleteRow(row);
    m_arrLines.erase(m_arrLines.begin() + m);
    // The rows behind the gap have moved up by one, and OnQuoteChange and OnTimer find their
    // rectangles through m_nRow.
    for (int i = m; i < GetRowCount(); ++i)
        if (CStockTickLine* row = m_arrLines[static_cast<std::size_t>(i)]) row->m_nRow = i;
    const int f = m_nFocusRow;
    // If the focus now lies past the end, it goes to the last row: deleting row 4 of 5 moves it to
    // 3. Deleting the only row leaves -1, for which NotifyNewSymbol sends nothing.
    if (f >= m && f > GetRowCount() - 1) {
        m_nFocusRow = GetRowCount() - 1;
        NotifyNewSymbol();
    } else if (f == m) {
        NotifyNewSymbol();
    }
    UpdateScrollRange();
    if (m_pView) m_pView->RepaintAll();
}

std::string CStockTickerCore::RemoveRowText() const {
    const CStockTickLine* row = GetRow(m_nMenuRow);
    if (row && !row->m_strSymbol.empty()) return "Remove '" + row->m_strSymbol + "'";
    return "Remove Row";
}

// ---- files and notifications ----

int CStockTickerCore::LoadSymbolFile(const std::string& path) {
    std::string bytes;
    // The old list is cleared only once the file has been read, so a failed read leaves the rows
    // and the path as they were.
    if (!ReadListFile(path, bytes)) return 0;
    const ListFileContent content = ParseListFile(bytes);
    Clear();
    if (content.hasTitle) m_strListTitle = content.title;
    for (const std::string& symbol : content.symbols) AddTicker(symbol);
    m_strListPath = path;
    return 1;
}

// Keeps the folder with its final slash: "/lists/tech.lst" gives "/lists/". Returns true only if
// it differs from the stored one, ignoring case, so the caller knows when there is something new
// to save.
bool CStockTickerCore::TakeListFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return false;
    const std::string folder = path.substr(0, slash + 1);
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    if (folder.empty() || lower(folder) == lower(m_strListFolder)) return false;
    m_strListFolder = folder;
    return true;
}

void CStockTickerCore::Notify(unsigned code) {
    if (!m_pNotifyWnd) return;
    NMSTOCKTICKER record{};
    record.hdr.hwndFrom = m_hSelf;
    record.hdr.idFrom = static_cast<pv::UINT_PTR>(m_nCtrlId);
    record.hdr.code = code;
    // The record is a local variable, so the message must be handled before this method returns; a
    // posted one would point to a dead stack frame.
    pv::SendMessage(m_pNotifyWnd, pv::WM_NOTIFY, static_cast<pv::WPARAM>(m_nCtrlId),
                    reinterpret_cast<pv::LPARAM>(&record));
}

void CStockTickerCore::NotifyNewSymbol() {
    const CStockTickLine* row = GetRow(m_nFocusRow);
    // A gap or an empty focus has no symbol to report, so nothing is sent.
    if (!m_pNotifyWnd || !row) return;
    NMSTOCKTICKER record{};
    record.hdr.hwndFrom = m_hSelf;
    record.hdr.idFrom = static_cast<pv::UINT_PTR>(m_nCtrlId);
    record.hdr.code = STN_SYMBOLSCHANGED;
    CopySymbolField(record.symbol, sizeof record.symbol, row->m_strSymbol);
    pv::SendMessage(m_pNotifyWnd, pv::WM_NOTIFY, static_cast<pv::WPARAM>(m_nCtrlId),
                    reinterpret_cast<pv::LPARAM>(&record));
}

// ---- painting ----

void CStockTickerCore::Paint(Canvas& dc, const Rect& update) const {
    const int w = m_nClientWidth, h = HeadingHeight(), q = QuoteColumnWidth();
    const bool twoLines = m_nLinesPerQuote > 1;
    dc.FillSolidRect(update.Intersect(Rect{0, 0, w, m_nClientHeight}), m_clrBack);
    const int oldMode = dc.SetBkMode(pv::gfx::TRANSPARENT);
    const pv::gfx::LogFont oldFont = dc.SelectFont(m_font);
    const pv::gfx::COLORREF oldColor = dc.GetTextColor();
    const unsigned format = pv::gfx::DT_SINGLELINE | pv::gfx::DT_NOPREFIX | pv::gfx::DT_VCENTER;
    auto meets = [&](const Rect& r) { return !r.Intersect(update).IsEmpty(); };
    auto gridH = [&](int x0, int x1, int y) { dc.FillSolidRect(Rect{x0, y, x1, y + 1}, m_clrGrid); };
    auto gridV = [&](int x, int y0, int y1) { dc.FillSolidRect(Rect{x, y0, x + 1, y1}, m_clrGrid); };
    // Texts come from the cache of rendered texts (each drawn once over its
    // background), or are laid out on the spot when the cache is off.
    if (m_bCacheTexts) m_textCache.SetFont(m_font);
    pv::gfx::COLORREF ink = m_clrText;
    auto setInk = [&](pv::gfx::COLORREF c) {
        // The colour is kept in a variable as well as in the canvas, because the text cache takes
        // it as an argument.
        ink = c;
        dc.SetTextColor(c);
    };
    auto text = [&](const std::string& s, Rect box, unsigned align, pv::gfx::COLORREF back) {
        if (s.empty() || box.IsEmpty() || !meets(box)) return;
        if (m_bCacheTexts) {
            m_textCache.Draw(dc, s, box, align, ink, back);
            return;
        }
        dc.SaveDC();
        dc.IntersectClipRect(box);
        dc.DrawText(s, box, format | align);
        dc.RestoreDC(-1);
    };
    auto fieldWidth = [&](std::size_t i) {
        return i < m_fieldWidths.size() ? m_fieldWidths[i] : Measure(FieldTemplate(m_arrFields[i]));
    };
    const int rowsBottom = h + m_nVisibleRows * m_nRowHeight;
    if (!twoLines) gridV(m_bQuoteOnRight ? w - q - 1 : q, h, rowsBottom);
    if (m_bFieldHeadings && meets(Rect{0, 0, w, h})) {
        setInk(m_clrText);
        int x = (!twoLines && m_bQuoteOnRight ? w - q : 0) + m_nMargin;
        for (std::size_t i = 0; i < m_arrFields.size(); ++i) {
            const int cw = fieldWidth(i);
            text(FieldHeading(m_arrFields[i]), Rect{x, 0, x + cw, m_nFontHeight}, pv::gfx::DT_LEFT, m_clrBack);
            x += cw;
        }
        if (!twoLines) gridH(0, w, m_nFontHeight);
    }
    for (int r = 0; r < m_nVisibleRows; ++r) {
        const int index = m_nTopRow + r;
        const int rowTop = r * m_nRowHeight + h;
        const Rect rowBox{0, rowTop, w, rowTop + m_nRowHeight};
        if (!meets(rowBox)) continue;  // rows outside the update are not touched
        gridH(0, w, rowTop + m_nRowHeight - 1);
        const CStockTickLine* row = GetRow(index);
        const Rect area = QuoteArea(r);
        const RTQUOTE* quote = row ? row->m_pQuote : nullptr;
        // A row without a record counts as unchanged and gets the neutral colours.
        const float change = quote ? quote->change : 0.0f;
        if (meets(area)) {
            const pv::gfx::COLORREF back =
                change > 0 ? m_clrQuoteUpBack : (change < 0 ? m_clrQuoteDnBack : m_clrQuoteBack);
            dc.FillSolidRect(area, back);
            setInk(change > 0 ? m_clrQuoteUpText : (change < 0 ? m_clrQuoteDnText : m_clrQuoteText));
            if (quote) {
                int x = area.left + m_nMargin;
                for (std::size_t i = 0; i < m_arrFields.size(); ++i) {
                    const int cw = fieldWidth(i);
                    text(QuoteFieldText(row, m_arrFields[i]), Rect{x, area.top + 1, x + cw, area.bottom - 1},
                         pv::gfx::DT_LEFT, back);
                    x += cw;
                }
            } else if (row) {
                text(row->m_strSymbol, Rect{area.left + m_nMargin, area.top, area.right, area.bottom},
                     pv::gfx::DT_LEFT, back);
            }
            if (index == m_nFocusRow) {
                const Rect focus = twoLines ? Rect{1, area.top + 1, w - 2, area.bottom - 1}
                                            : (m_bQuoteOnRight ? Rect{w - q + 1, area.top + 1, w - 1, area.bottom - 1}
                                                               : Rect{1, area.top + 1, q - 1, area.bottom - 1});
                dc.FrameRect(focus, pv::gfx::Brush::Solid(change > 0   ? m_clrQuoteUpText
                                                          : change < 0 ? m_clrQuoteDnText
                                                                       : m_clrQuoteText));
            }
        }
        // The row's trades, newest at the right.
        if (!row || row->m_items.empty()) continue;
        const Rect strip = TradeStrip(index);
        if (!meets(strip)) continue;
        int x, limit;
        dc.SaveDC();
        if (twoLines) {
            // The distance still to slide shifts all trades to the right. In a window 400 wide, a
            // new trade of 60 with 60 pending starts at 400, out of sight, and reaches 340 when
            // the slide ends.
            x = w + row->m_nPendingScroll;
            limit = 0;
        } else if (!m_bQuoteOnRight) {
            x = w + row->m_nPendingScroll;
            limit = q + 2;
        } else {
            x = row->m_nPendingScroll - q + w - 2;
            limit = 0;
            // A trade still sliding in reaches past the right end of its strip, and without the
            // clip it would be drawn over the quote column.
            dc.IntersectClipRect(Rect{0, 0, w - q - 2, m_nClientHeight});
        }
        for (auto it = row->m_items.rbegin(); it != row->m_items.rend(); ++it) {
            const CTickerItem& item = **it;
            const int iw = item.m_nWidth;
            // An item's width includes a gap of three characters: one is left free at the right,
            // and two fall to the left of the right-aligned text.
            Rect box{x - iw, strip.top, x - m_nCharWidth, strip.bottom};
            if (box.left < limit) box.left = limit;
            // Older trades lie further left, so the first one wholly beyond the limit ends the
            // loop.
            if (box.right <= limit) break;
            if (meets(box)) {
                const int flag = TradeColorFlag(item, m_nColorCode);
                setInk(flag == 1 ? m_clrUpText : (flag == 2 ? m_clrDnText : m_clrText));
                text(item.m_strText, box, pv::gfx::DT_RIGHT, m_clrBack);
            }
            x -= iw;
        }
        dc.RestoreDC(-1);
    }
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

} // namespace tapeline
