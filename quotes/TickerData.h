#pragma once
// The ticker tape's record: what the quote hub hands the tape for every trade
// and bid/ask change of a ticker-flagged client (WM_NEWTICKERITEM, by
// pointer, valid during the call only). The hub and the ticker library share
// this layout.
#include "quotes/QuoteRecords.h"

#include <cstddef>
#include <cstdint>

struct CTickerData {
    int32_t m_nKind = 0;         // 0 trade, 1 bid/ask change
    char m_strSymbol[16] = {};   // NUL-terminated, as the hub keeps it
    // The nine values, always copied as one block in this order.
    float m_fLast = 0;
    float m_fChange = 0;
    float m_fTradeSize = 0;      // shares
    float m_fBid = 0;
    float m_fAsk = 0;
    float m_fBidSize = 0;        // as the hub's record keeps it; shown divided by 100
    float m_fAskSize = 0;
    int32_t m_nTick = 0;         // trade: 1 up, 2 down; bid/ask: 1 rose, 2 fell and none rose
    int32_t m_nQuoteChange = 0;  // +1 price changed, +2 size changed; 0 for a trade
};

static_assert(sizeof(CTickerData) == 56 && offsetof(CTickerData, m_fLast) == 20 &&
              offsetof(CTickerData, m_nQuoteChange) == 52);
