#pragma once
// The ticker library's records: one item of the tape (or one trade of a
// stock-ticker row), the tape's lines and page, and one stock-ticker row.
// Toolkit-free; everything lives on the window thread.
#include "quotes/QuoteRecords.h"
#include "quotes/TickerData.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// One item: a trade, a bid/ask change, a text or an alarm.
struct CTickerItem {
    enum Kind { kTrade = 0, kBidAsk = 1, kText = 2, kAlarm = 3 };
    int m_nKind = kTrade;
    std::string m_strSymbol;  // empty for texts and stock-ticker trades
    std::string m_strText;    // drawn after the symbol
    std::string m_strPrefix;  // drawn before the symbol (alarms: "< ")
    int m_nX = 0;             // left edge on its tape line, set when placed
    int m_nWidth = 0;         // width it takes on a tape line
    int m_nSymbolWidth = 0;
    int m_nPrefixWidth = 0;
    // The nine values of CTickerData, in its order.
    float m_fLast = 0, m_fChange = 0, m_fTradeSize = 0, m_fBid = 0, m_fAsk = 0, m_fBidSize = 0, m_fAskSize = 0;
    int m_nTick = 0;
    int m_nQuoteChange = 0;
    int m_nColor = 0;  // 1 up colour, 2 down colour, else the text colour

    // Takes the nine values of a ticker record.
    void CopyValues(const CTickerData& data);
};

// The items of one tape line, left to right. A line does not own its items
// (the page does).
class CTickerLine {
public:
    std::vector<CTickerItem*> m_items;
    int m_nUsedWidth = 0;
    // Deletes the line's items (the line stays, empty).
    void DeleteItems();
    std::size_t GetSize() const { return m_items.size(); }
};

// The tape's lines: index 0 the newest (drawn at the bottom). Owns its lines
// and their items.
class CTickerPage {
public:
    static constexpr int kMaxItems = 1000;
    static constexpr int kKeepLines = 50;  // the oldest line goes only above this many

    CTickerPage() = default;
    ~CTickerPage();
    CTickerPage(const CTickerPage&) = delete;
    CTickerPage& operator=(const CTickerPage&) = delete;

    int m_nMaxItems = kMaxItems;
    int m_nItemCount = 0;
    int m_nLineWidth = 0;

    // Places one measured item; 1, or 0 when no line could be made. The
    // flag says whether the item started a new line. The page owns the item
    // from here on.
    int PlaceItem(CTickerItem* item, int* newLine);
    // Deletes every item and line.
    void DeleteAll();
    // Takes the lines off without deleting their items (they were placed on
    // another page).
    void RemoveLines();
    // The line at `index`, null outside 0..count-1.
    CTickerLine* GetLine(int index) const;
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }

private:
    std::deque<CTickerLine*> m_lines;
};

// One row of the stock ticker: its trades (oldest first) and its links.
class CStockTickLine {
public:
    static constexpr std::size_t kMaxTrades = 100;

    CStockTickLine() = default;
    ~CStockTickLine();
    CStockTickLine(const CStockTickLine&) = delete;
    CStockTickLine& operator=(const CStockTickLine&) = delete;

    std::deque<CTickerItem*> m_items;
    std::string m_strSymbol;
    int m_nRow = -1;
    CStockTickLine* m_pNextSame = nullptr;   // next row of the same symbol
    RTQUOTE* m_pQuote = nullptr;             // the hub's record, shared by the symbol's rows
    int m_nPendingScroll = 0;                // pixels its trades still move left
    CStockTickLine* m_pNextScroll = nullptr; // next row with pending scroll
    bool m_bQuoteDirty = false;              // its quote changed since the last flush

    // Appends a trade; the oldest goes when there are more than 100.
    void AddTrade(std::unique_ptr<CTickerItem> item);
    // Deletes the row's trades.
    void DeleteItems();
};
