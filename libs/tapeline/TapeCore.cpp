#include "libs/tapeline/TapeCore.h"

#include "libs/tapeline/TickerText.h"

#include <algorithm>
#include <cstring>

namespace tapeline {

using pv::gfx::Canvas;
using pv::gfx::Rect;

CTickerTapeCore::CTickerTapeCore()
    : m_fontText(pv::gfx::PointFont(90, "Arial", 96, 400)), m_fontSymbol(pv::gfx::PointFont(100, "Arial", 96, 700)) {}

CTickerTapeCore::~CTickerTapeCore() = default;

void CTickerTapeCore::CreatePage() { m_pPage = std::make_unique<CTickerPage>(); }

int CTickerTapeCore::TextWidth(Canvas& dc, const pv::gfx::LogFont& font, const std::string& text) const {
    if (text.empty()) return 0;
    const pv::gfx::LogFont old = dc.SelectFont(font);
    const int w = dc.GetTextExtent(text).cx;
    dc.SelectFont(old);
    return w;
}

// With a canvas the margin becomes the text font's average character width, as its metrics are
// read last; without one it is 4 and the line heights stay as they were. At margin 6, a client
// width of 300 leaves a line width of 288. The page's own line width is not touched here: OnSize
// hands it over.
void CTickerTapeCore::ReCalcLayout(Canvas* dc, int clientWidth, int clientHeight) {
    m_nMargin = 4;
    if (dc) {
        const pv::gfx::LogFont old = dc->SelectFont(m_fontSymbol);
        pv::gfx::TextMetrics tm;
        dc->GetTextMetrics(tm);
        m_nSymbolHeight = tm.tmHeight;
        dc->SelectFont(m_fontText);
        dc->GetTextMetrics(tm);
        m_nTextHeight = tm.tmHeight;
        m_nMargin = tm.tmAveCharWidth;
        m_nLineHeight = std::max(m_nSymbolHeight, m_nTextHeight);
        dc->SelectFont(old);
    }
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_nLineWidth = clientWidth - 2 * m_nMargin;
    m_nVisibleLines = m_nLineHeight > 0 ? clientHeight / m_nLineHeight : 0;
}

// Returns true when the page was laid out again and so has to be repainted. A change of height
// alone updates the count of visible lines and returns false.
bool CTickerTapeCore::OnSize(int width, int height, Canvas* dc) {
    m_nClientWidth = width;
    m_nClientHeight = height;
    m_nLineWidth = width - 2 * m_nMargin;
    m_nVisibleLines = m_nLineHeight > 0 ? height / m_nLineHeight : 0;
    if (m_pPage && m_pPage->m_nLineWidth != m_nLineWidth) {
        m_pPage->m_nLineWidth = m_nLineWidth;
        ReformatItems(0, 1, dc);
        return true;
    }
    return false;
}

void CTickerTapeCore::ReformatItems(int recalcWidths, int reformatTexts, Canvas* dc) {
    if (!m_pPage) return;
    auto page = std::make_unique<CTickerPage>();
    page->m_nMaxItems = m_pPage->m_nMaxItems;
    page->m_nLineWidth = m_pPage->m_nLineWidth;
    Canvas* measure = recalcWidths ? dc : nullptr;
    // Lines go from the oldest, at the highest index, down to 0, so that the items reach the new
    // page in the order they came.
    for (int i = m_pPage->GetLineCount() - 1; i >= 0; --i) {
        CTickerLine* line = m_pPage->GetLine(i);
        for (CTickerItem* item : line->m_items) {
            if (reformatTexts) {
                if (item->m_nKind == CTickerItem::kTrade) FormatQuote(*item);
                // A new text needs a new width, so it is measured with dc even when recalcWidths
                // is 0.
                RecalcItemWidth(*item, measure ? measure : dc);
            } else if (recalcWidths) {
                RecalcItemWidth(*item, measure);
            }
            int newLine = 0;
            page->PlaceItem(item, &newLine);
        }
        // The items now belong to the new page (which may have dropped
        // some of them already); the old line lets go of them.
        line->m_items.clear();
    }
    m_pPage->RemoveLines();
    m_pPage = std::move(page);
}

void CTickerTapeCore::FormatQuote(CTickerItem& item) const { FormatQuoteText(item, m_nFormat, 0, item.m_strText); }

void CTickerTapeCore::FormatBidAsk(CTickerItem& item) const { item.m_strText = FormatBidAskText(item); }

// Paint relies on these sums. With symbol 40, margin 6 and text 50, a trade is 40 + 18 + 50 = 108
// wide, and its text box runs from 46 to 108. Without a canvas the old widths stay.
void CTickerTapeCore::RecalcItemWidth(CTickerItem& item, Canvas* dc) const {
    if (!dc) return;
    switch (item.m_nKind) {
    case CTickerItem::kTrade:
    case CTickerItem::kBidAsk:
        item.m_nSymbolWidth = TextWidth(*dc, m_fontSymbol, item.m_strSymbol);
        item.m_nWidth = item.m_nSymbolWidth + 3 * m_nMargin + TextWidth(*dc, m_fontText, item.m_strText);
        break;
    case CTickerItem::kAlarm:
        item.m_nSymbolWidth = TextWidth(*dc, m_fontSymbol, item.m_strSymbol);
        item.m_nPrefixWidth = TextWidth(*dc, m_fontText, item.m_strPrefix);
        item.m_nWidth =
            item.m_nSymbolWidth + 2 * m_nMargin + item.m_nPrefixWidth + TextWidth(*dc, m_fontText, item.m_strText);
        break;
    default:
        item.m_nWidth = 2 * m_nMargin + TextWidth(*dc, m_fontText, item.m_strText);
        break;
    }
}

int CTickerTapeCore::AddQuote(const CTickerData& data, Canvas* dc, TapeView* view) {
    // A trade at the minimum size or below is not shown.
    if (!(data.m_fTradeSize > m_fMinTradeSize)) return 1;
    auto item = std::make_unique<CTickerItem>();
    item->CopyValues(data);
    // The symbol array need not end in a zero when it is full, so strnlen stops at its size.
    item->m_strSymbol.assign(data.m_strSymbol, strnlen(data.m_strSymbol, sizeof data.m_strSymbol));
    item->m_nKind = CTickerItem::kTrade;
    FormatQuote(*item);
    RecalcItemWidth(*item, dc);
    AddItem(std::move(item), view);
    return 1;
}

int CTickerTapeCore::AddBidAskQuote(const CTickerData& data, Canvas* dc, TapeView* view) {
    const int change = data.m_nQuoteChange;
    // Change 1 depends on m_bShowBidAskChange, 2 on m_bShowSizeChange, and 3 or more shows with
    // either flag; 0 is not shown.
    const bool show = (m_bShowBidAskChange && (change == 1 || change >= 3)) || (m_bShowSizeChange && change >= 2);
    if (!show) return 1;
    auto item = std::make_unique<CTickerItem>();
    item->CopyValues(data);
    item->m_strSymbol.assign(data.m_strSymbol, strnlen(data.m_strSymbol, sizeof data.m_strSymbol));
    item->m_nKind = CTickerItem::kBidAsk;
    item->m_nColor = data.m_nTick;
    FormatBidAsk(*item);
    RecalcItemWidth(*item, dc);
    AddItem(std::move(item), view);
    return 1;
}

int CTickerTapeCore::AddAlarm(const std::string& symbol, const std::string& text, int colorFlag, Canvas* dc,
                              TapeView* view) {
    auto item = std::make_unique<CTickerItem>();
    item->m_nKind = CTickerItem::kAlarm;
    item->m_strPrefix = "< ";
    item->m_strSymbol = symbol;
    item->m_strText = " - " + text + " >";
    item->m_nColor = colorFlag;
    RecalcItemWidth(*item, dc);
    AddItem(std::move(item), view);
    return 1;
}

int CTickerTapeCore::AddText(const std::string& text, int colorFlag, Canvas* dc, TapeView* view) {
    auto item = std::make_unique<CTickerItem>();
    item->m_nKind = CTickerItem::kText;
    item->m_strText = text;
    item->m_nColor = colorFlag;
    RecalcItemWidth(*item, dc);
    AddItem(std::move(item), view);
    return 1;
}

// On success the page owns the item; if PlaceItem refuses it, it is deleted here. Without a view
// the item is stored but nothing is shown.
int CTickerTapeCore::AddItem(std::unique_ptr<CTickerItem> item, TapeView* view) {
    if (!m_pPage || !item) return 0;
    CTickerItem* placed = item.release();
    int newLine = 0;
    if (!m_pPage->PlaceItem(placed, &newLine)) {
        delete placed;
        return 0;
    }
    if (!view) return 1;
    if (newLine) {
        const int bottom = m_nClientHeight;
        // Just whole lines scroll: with a height of 100 and 6 lines of 16, the band runs from 4 to
        // 100 and moves up by 16, which frees the bottom line for the new item.
        const int top = bottom - m_nVisibleLines * m_nLineHeight;
        view->ScrollBandUp(top, bottom, m_nLineHeight);
    } else {
        // The item joined the bottom line (unless the oldest line, which
        // held it, was just dropped).
        Rect r;
        if (GetItemRect(*placed, 0, r)) view->RepaintRect(r);
    }
    return 1;
}

// Kind 0 is a trade, 1 a bid/ask change and 2 a plain text; other kinds, or a missing data or text
// pointer, are ignored. Alarms come by AddAlarm instead.
void CTickerTapeCore::OnNewTickerItem(int kind, const CTickerData* data, const char* text, Canvas* dc,
                                      TapeView* view) {
    if (!m_pPage) return;
    if (kind == 0 && data) {
        if (m_bShowTrades) AddQuote(*data, dc, view);
    } else if (kind == 1 && data) {
        if (m_bShowBidAskChange || m_bShowSizeChange) AddBidAskQuote(*data, dc, view);
    } else if (kind == 2 && text) {
        AddText(text, 0, dc, view);
    }
}

bool CTickerTapeCore::GetItemRect(const CTickerItem& item, int line, Rect& r) const {
    if (!m_pPage || line > m_pPage->GetLineCount()) return false;
    r.top = m_nClientHeight - (line + 1) * m_nLineHeight;
    r.bottom = r.top + m_nLineHeight;
    r.left = m_nMargin + item.m_nX;
    r.right = r.left + item.m_nWidth;
    return true;
}

void CTickerTapeCore::Clear() {
    if (m_pPage) m_pPage->DeleteAll();
}

// The background is filled over the whole client area while items outside update are skipped, so
// the canvas has to be clipped to update; otherwise the skipped items would disappear.
void CTickerTapeCore::Paint(Canvas& dc, const Rect& update) const {
    if (update.IsEmpty()) return;
    dc.FillSolidRect(ClientRect(m_nClientWidth, m_nClientHeight), m_clrBack);
    if (!m_pPage) return;
    const int oldMode = dc.SetBkMode(pv::gfx::TRANSPARENT);
    const pv::gfx::COLORREF oldColor = dc.GetTextColor();
    const pv::gfx::LogFont oldFont = dc.GetFont();
    const unsigned format = pv::gfx::DT_SINGLELINE | pv::gfx::DT_VCENTER | pv::gfx::DT_LEFT | pv::gfx::DT_NOPREFIX;
    auto colorOf = [this](int flag) { return flag == 1 ? m_clrUp : (flag == 2 ? m_clrDown : m_clrText); };
    auto part = [&](const pv::gfx::LogFont& font, const std::string& text, int left, int right, int top) {
        if (text.empty() || right <= left) return;
        Rect box{left, top, right, top + m_nLineHeight};
        dc.SaveDC();
        dc.IntersectClipRect(box);
        dc.SelectFont(font);
        dc.DrawText(text, box, format);
        dc.RestoreDC(-1);
    };
    // An empty page gives -1, so the loop does not run. With 6 visible lines and 3 on the page the
    // last index is 2.
    const int lines = std::min(m_nVisibleLines - 1, m_pPage->GetLineCount() - 1);
    for (int i = 0; i <= lines; ++i) {
        const CTickerLine* line = m_pPage->GetLine(i);
        const int top = m_nClientHeight - (i + 1) * m_nLineHeight;
        for (const CTickerItem* item : line->m_items) {
            const Rect box{m_nMargin + item->m_nX, top, m_nMargin + item->m_nX + item->m_nWidth, top + m_nLineHeight};
            if (box.Intersect(update).IsEmpty()) continue;
            const int x0 = item->m_nX + m_nMargin;
            const int x1 = x0 + item->m_nWidth;
            switch (item->m_nKind) {
            case CTickerItem::kTrade:
            case CTickerItem::kBidAsk: {
                const int flag = item->m_nKind == CTickerItem::kTrade ? TradeColorFlag(*item, m_nColorCode)
                                                                       : item->m_nColor;
                dc.SetTextColor(colorOf(flag));
                part(m_fontSymbol, item->m_strSymbol, x0, x0 + item->m_nSymbolWidth, top);
                part(m_fontText, item->m_strText, x0 + item->m_nSymbolWidth + m_nMargin, x1, top);
                break;
            }
            case CTickerItem::kAlarm: {
                dc.SetTextColor(colorOf(item->m_nColor));
                const int symbolLeft = x0 + item->m_nPrefixWidth;
                part(m_fontText, item->m_strPrefix, x0, symbolLeft, top);
                part(m_fontSymbol, item->m_strSymbol, symbolLeft, symbolLeft + item->m_nSymbolWidth, top);
                part(m_fontText, item->m_strText, symbolLeft + item->m_nSymbolWidth, x1, top);
                break;
            }
            default:
                dc.SetTextColor(colorOf(item->m_nColor));
                part(m_fontText, item->m_strText, x0, x1, top);
                break;
            }
        }
    }
    dc.SelectFont(oldFont);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

std::vector<SourceItem> CTickerTapeCore::SourceItems() const {
    std::vector<SourceItem> items;
    // Ids count up from kFirstSourceId, and names beyond kLastSourceId get no item. A name without
    // an entry in m_arrSourceChecks shows as unchecked.
    for (std::size_t i = 0; i < m_arrSourceNames.size() && i <= std::size_t(kLastSourceId - kFirstSourceId); ++i) {
        SourceItem s;
        s.id = kFirstSourceId + static_cast<int>(i);
        s.text = m_arrSourceNames[i];
        s.checked = i < m_arrSourceChecks.size() && m_arrSourceChecks[i] != 0;
        items.push_back(std::move(s));
    }
    return items;
}

// Turns an id from SourceItems back into its index and gives the opposite of its check: the id
// kFirstSourceId + 2 with a check of 1 yields index 2 and state 0. The check itself is not changed
// here; that is left to the caller.
bool CTickerTapeCore::SourceChoice(int id, int& index, int& newState) const {
    if (id < kFirstSourceId || id > kLastSourceId) return false;
    index = id - kFirstSourceId;
    if (index >= static_cast<int>(m_arrSourceChecks.size())) return false;
    newState = m_arrSourceChecks[static_cast<std::size_t>(index)] ? 0 : 1;
    return true;
}

} // namespace tapeline
