// The level II window's readers of the hub's bytes: maker pages, the
// exchange page, depth records and exchange quotes, as a hub could hand
// them. Byte 0 gives the number of maker pages the hub answers (0 to 7); the
// bytes that follow are those pages (1482 bytes each), the exchange page
// (1234 bytes), then depth records (74 bytes each) and quotes (102 bytes
// each), alternating. Properties: the sorted halves hold exactly the rows
// of their maps, in order, with colour levels 0 to 3 or 6; the maker count
// is the number of distinct makers; the hub is never asked past its page
// limit; the records handed over are never written; painting stays inside
// the canvas; a price that is no number is taken as none.
#include "fuzz/support/FuzzSupport.h"
#include "libs/depthbook/MarketBook.h"
#include "platform/gfx/ImageCanvas.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

struct Window : pv::MessageTarget {
    pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
};

// A hub whose pages are the fuzz bytes.
struct Hub : pv::MessageTarget {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    int pages = 0;
    int asked = 0;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_QF_GETMAKERS) {
            if (++asked > pages || size < sizeof(MAKER_PAGE)) return -1;
            std::memcpy(reinterpret_cast<void*>(lParam), data, sizeof(MAKER_PAGE));
            data += sizeof(MAKER_PAGE);
            size -= sizeof(MAKER_PAGE);
            return 0;
        }
        if (message == WM_QF_GETEXCHANGES) {
            auto* request = reinterpret_cast<EXCH_REQUEST*>(lParam);
            if (size < sizeof(EXCH_PAGE)) return -1;
            std::memcpy(request->page, data, sizeof(EXCH_PAGE));
            data += sizeof(EXCH_PAGE);
            size -= sizeof(EXCH_PAGE);
            return 0;
        }
        return 0;
    }
};

void Check(const CMarketBook& book) {
    auto half = [](const auto& map, const auto& sorted, int count, int (*compare)(const CBidAsk&, const CBidAsk&)) {
        if (sorted.size() != map.size() || count != static_cast<int>(sorted.size())) __builtin_trap();
        std::set<const CBidAsk*> rows;
        for (const auto& [key, row] : map) rows.insert(row.get());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (!rows.count(sorted[i])) __builtin_trap();
            const int c = sorted[i]->color;
            if (!((c >= 0 && c <= 3) || c == 6)) __builtin_trap();
            if (!std::isfinite(sorted[i]->price)) __builtin_trap();
            if (i && compare(*sorted[i - 1], *sorted[i]) > 0) __builtin_trap();
        }
    };
    if (book.GetType() == 1) {
        half(book.m_bidMap, book.m_sortedBids, book.m_nBidCount, &CMarketBook::CompareBids);
        half(book.m_askMap, book.m_sortedAsks, book.m_nAskCount, &CMarketBook::CompareAsks);
        std::set<std::string> makers;
        for (const auto& [key, row] : book.m_bidMap) makers.insert(key);
        for (const auto& [key, row] : book.m_askMap) makers.insert(key);
        if (static_cast<int>(makers.size()) != book.m_nMakerCount) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Hub hub;
    hub.pages = data[0] % 8;
    hub.data = data + 1;
    hub.size = size - 1;
    Window window;
    CMarketBook book;
    book.m_hWnd = window.GetSafeHwnd();
    book.OnCreate();
    book.OnSize(300, 120);
    book.InitRealTime(hub.GetSafeHwnd());
    // the symbol is the first page's (as the window would have asked it)
    std::string symbol = "ZEL";
    if (hub.size >= sizeof(MAKER_PAGE)) {
        MAKER_PAGE first;
        std::memcpy(&first, hub.data, sizeof first);
        const std::string text = FieldText(first.rec[0].symbol, sizeof first.rec[0].symbol);
        if (!text.empty() && text.size() <= kPageSymbolMax) symbol = text;
    }
    book.SetSymbol(symbol.c_str(), 0);
    if (hub.asked > CMarketBook::kMaxMakerPages) __builtin_trap();
    Check(book);
    for (int turn = 0; hub.size > 0; ++turn) {
        if (turn % 2 == 0 && hub.size >= sizeof(OLD_MKT_MAKER)) {
            OLD_MKT_MAKER record;
            std::memcpy(&record, hub.data, sizeof record);
            CopySymbolField(record.symbol, sizeof record.symbol, symbol);
            const OLD_MKT_MAKER before = record;
            book.OnDepthbookChange(&record);
            if (std::memcmp(&before, &record, sizeof record) != 0) __builtin_trap();
            hub.data += sizeof record;
            hub.size -= sizeof record;
        } else if (turn % 2 == 1 && hub.size >= sizeof(RTQUOTE)) {
            RTQUOTE quote;
            std::memcpy(&quote, hub.data, sizeof quote);
            CopySymbolField(quote.symbol, sizeof quote.symbol, symbol);
            book.OnQuoteChange(0, &quote);
            hub.data += sizeof quote;
            hub.size -= sizeof quote;
        } else {
            break;
        }
        Check(book);
    }
    pv::gfx::ImageCanvas canvas(300, 120);
    book.Paint(canvas);
    return 0;
}
