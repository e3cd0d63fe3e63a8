/*
 * Stores ticker items in lines and rows and frees the oldest ones once a limit is passed. A page
 * fills its front line and opens another in front when the width runs out, while a stock row
 * appends at the back and drops from the front. Items are raw pointers, so whichever container
 * holds one last must delete it exactly once.
 */
#include "libs/tapeline/TickerRecords.h"

void CTickerItem::CopyValues(const CTickerData& d) {
    m_fLast = d.m_fLast;
    m_fChange = d.m_fChange;
    m_fTradeSize = d.m_fTradeSize;
    m_fBid = d.m_fBid;
    m_fAsk = d.m_fAsk;
    m_fBidSize = d.m_fBidSize;
    m_fAskSize = d.m_fAskSize;
    m_nTick = d.m_nTick;
    m_nQuoteChange = d.m_nQuoteChange;
}

void CTickerLine::DeleteItems() {
    for (CTickerItem* item : m_items) delete item;
    m_items.clear();
    m_nUsedWidth = 0;
}

CTickerPage::~CTickerPage() { DeleteAll(); }

int CTickerPage::PlaceItem(CTickerItem* item, int* newLine) {
    if (newLine) *newLine = 0;
    if (!item) return 0;
    CTickerLine* line = m_lines.empty() ? nullptr : m_lines.front();
    // With a line width of 100 and 80 used, an item 30 wide opens a new line. An item wider than a
    // whole line is still placed, at x 0 of a fresh line.
    if (!line || line->m_nUsedWidth + item->m_nWidth > m_nLineWidth) {
        line = new CTickerLine;
        m_lines.push_front(line);
        if (newLine) *newLine = 1;
    }
    line->m_items.push_back(item);
    item->m_nX = line->m_nUsedWidth;
    line->m_nUsedWidth += item->m_nWidth;
    ++m_nItemCount;
    // Both limits must be passed: item 1001 on 50 lines removes nothing, on 51 lines the whole
    // oldest line goes, at most one per call.
    if (m_nItemCount > m_nMaxItems && static_cast<int>(m_lines.size()) > kKeepLines) {
        CTickerLine* oldest = m_lines.back();
        m_lines.pop_back();
        m_nItemCount -= static_cast<int>(oldest->m_items.size());
        oldest->DeleteItems();
        delete oldest;
    }
    return 1;
}

void CTickerPage::DeleteAll() {
    for (CTickerLine* line : m_lines) {
        line->DeleteItems();
        delete line;
    }
    m_lines.clear();
    m_nItemCount = 0;
}

void CTickerPage::RemoveLines() {
    for (CTickerLine* line : m_lines) delete line;
    m_lines.clear();
    m_nItemCount = 0;
}

CTickerLine* CTickerPage::GetLine(int index) const {
    if (index < 0 || index >= static_cast<int>(m_lines.size())) return nullptr;
    return m_lines[static_cast<std::size_t>(index)];
}

CStockTickLine::~CStockTickLine() { DeleteItems(); }

void CStockTickLine::AddTrade(std::unique_ptr<CTickerItem> item) {
    m_items.push_back(item.release());
    if (m_items.size() > kMaxTrades) {
        delete m_items.front();
        m_items.pop_front();
    }
}

void CStockTickLine::DeleteItems() {
    for (CTickerItem* item : m_items) delete item;
    m_items.clear();
}
