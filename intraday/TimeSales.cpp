/*
 * Holds the rows of one grid and works out what each cell shows. Trades are stored oldest first in
 * m_trades, so row 1 is read from the back, live trades are appended and older pages are inserted
 * at the front. LoadSymbol drops the old state, then either runs the summary query or fetches the
 * newest ticks and subscribes at the hub. The record the hub hands back, m_quote, is the key
 * OnQuoteChange checks before it adds a row. Hub and own handle have to be set before a symbol is
 * loaded, or no live trades arrive.
 */
#include "intraday/TimeSales.h"

#include "server/CallBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

namespace tos {
namespace {
const char* const kTradeHeaders[kTradeColumns] = {"Time", "Price", "Size", "Bid", "Bid Size", "Ask", "Ask Size"};
const char* const kSummaryHeaders[kSummaryColumns] = {
    "Time", "High", "Low", "Vol Wt. Price", "Volume", "Trade Count", "Largest Chg", "Total Value",
    "Block Count", "Block Vol", "Largest Block", "Largest Block Chg"};
// Names of the result's columns, looked up by text in CellText. The order has to match
// kSummaryHeaders, since one column index reads both arrays: column 0 is headed "Time" but reads
// "Minute".
const char* const kSummaryFields[kSummaryColumns] = {
    "Minute", "Highest", "Lowest", "VWAP", "Total Volume", "Trade Count", "Largest Chg", "Total Value",
    "Block Count", "Block Volume", "Largest Block", "Largest Block Chg"};
} // namespace

const char* ColumnHeader(bool summary, int col) {
    if (col < 0) return "";
    if (summary) return col < kSummaryColumns ? kSummaryHeaders[col] : "";
    return col < kTradeColumns ? kTradeHeaders[col] : "";
}

const char* SummaryField(int col) { return col >= 0 && col < kSummaryColumns ? kSummaryFields[col] : ""; }

// The bid is tested first, so a price at or below it is maroon even when the ask is equal. With
// bid 10.00 and ask 10.02, a trade at 10.02 is green, 10.01 navy and 10.00 maroon.
pv::gfx::COLORREF TradeColour(float price, float bid, float ask) {
    if (price > bid) return price >= ask ? kGreen : kNavy;
    return kMaroon;
}

pv::gfx::COLORREF DirectionColour(int direction) {
    return direction > 0 ? kGreen : direction < 0 ? kMaroon : kNavy;
}

// "ibm" becomes "IBM", while "BRKb" stays as typed because it already has a capital. Applying it
// to its own result changes nothing, so a stored symbol can be loaded again.
std::string LoadedSymbol(const std::string& typed) {
    // The characters are taken as unsigned because std::isupper is undefined for negative values
    // other than EOF.
    for (unsigned char c : typed)
        if (std::isupper(c)) return typed;
    std::string text = typed;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string SummaryCall(const std::string& symbol) {
    return CallBuilder("get_tos_summary").Str(symbol).Int(0).Int(0).Int(1).Text();
}
} // namespace tos

CTosCore::CTosCore(bool summary, TOS_SERVICES services)
    : m_services(std::move(services)), m_summary(summary ? 1 : 0) {
    m_trades.reserve(m_capacity);
}

// m_capacity is the limit the other methods check, and it moves only after the reserve succeeded.
// A failure leaves the rows and the limit as they were, and the caller decides what to drop.
// std::length_error is caught separately because it does not derive from std::bad_alloc.
bool CTosCore::Grow(std::size_t newCapacity) {
    if (m_growthFails && m_growthFails(newCapacity)) return false;
    try {
        m_trades.reserve(newCapacity);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    m_capacity = newCapacity;
    return true;
}

// The record comes by value so its directions can be filled in before it is stored. An equal price
// inherits the previous direction: bids of 10.00, 10.01 and 10.01 give 0, 1 and 1. The first
// record keeps the directions it came with. At 1,000 rows the next one grows the buffer to 1,500.
bool CTosCore::AppendTrade(TOS_TRADE trade) {
    if (m_trades.size() >= m_capacity && !Grow(m_capacity + tos::kGrowth)) return false;
    if (!m_trades.empty()) {
        const TOS_TRADE& previous = m_trades.back();
        trade.bidDirection = trade.bid > previous.bid ? 1 : trade.bid < previous.bid ? -1 : previous.bidDirection;
        trade.askDirection = trade.ask > previous.ask ? 1 : trade.ask < previous.ask ? -1 : previous.askDirection;
    }
    m_trades.push_back(trade);
    return true;
}

void CTosCore::EndSubscription() {
    if (m_hub && m_self)
        pv::SendMessage(m_hub, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(m_self), kQuoteRequestImmediate);
    m_quote = nullptr;
}

// The symbol is emptied too, which lets a following LoadSymbol of the same symbol through. Page
// mode and the buffer's capacity are kept.
void CTosCore::Clear() {
    EndSubscription();
    m_trades.clear();
    m_nextPage = 0;
    m_summaryRs.reset();
    m_symbol.clear();
}

// The unsubscribe message needs m_hub, so the handle is dropped last.
void CTosCore::ReleaseQuoteFactory() {
    EndSubscription();
    m_hub = nullptr;
}

// True means the grid's contents changed and need showing again. That includes an empty symbol,
// which just clears the grid, and a summary query that gave nothing.
bool CTosCore::LoadSymbol(const std::string& typed) {
    const std::string symbol = tos::LoadedSymbol(typed);
    if (symbol == m_symbol) return false;
    Clear();
    m_symbol = symbol;
    if (symbol.empty()) return true;
    if (m_summary) {
        if (m_services.query) m_summaryRs = m_services.query(tos::SummaryCall(symbol));
        return true;
    }
    // The ticks are fetched before subscribing, because page 0 is added at the end of m_trades and
    // has to lie before the live trades.
    FetchTicks(0);
    if (m_hub && m_self) {
        QUOTE_REQUEST request{};
        // A symbol longer than a request holds is not watched.
        if (request.SetSymbol(symbol)) {
            request.type = kQuoteRequestImmediate;
            request.quote = nullptr;
            // The record is taken only when the hub answers 0 and filled it in. Otherwise m_quote
            // stays null and OnQuoteChange turns every change away.
            if (pv::SendMessage(m_hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(m_self),
                                reinterpret_cast<pv::LPARAM>(&request)) == 0 &&
                request.quote)
                m_quote = request.quote;
        }
    }
    return true;
}

std::size_t CTosCore::FetchTicks(int page) {
    if (!m_services.loadTicks) return 0;
    std::vector<TOS_TRADE> ticks;
    int given = page;
    m_services.loadTicks(m_symbol, tos::kTicksAsked, &given, &ticks);
    // A page newer than the one asked would repeat rows: paging stops there.
    if (page != 0 && given > page) {
        m_nextPage = 0;
        return 0;
    }
    // This is the page just given, not the one to ask for next; OnVisibleRowsChanged subtracts
    // one. If page 0 comes back as 5, the next request is for 4, and after page 1 paging ends.
    m_nextPage = given;
    if (ticks.empty()) return 0;
    if (page == 0) {
        // The newest ticks: the buffer grows to hold them and 1,000 more.
        if (ticks.size() > m_capacity) Grow(ticks.size() + tos::kInitialCapacity);
        std::size_t added = 0;
        // The ticks do not go through AppendTrade, so their directions stay as the session set
        // them.
        for (const TOS_TRADE& t : ticks)
            if (m_trades.size() < m_capacity) m_trades.push_back(t), ++added;
        return added;
    }
    // An older page goes below the rows (before the oldest record); when the
    // buffer cannot grow, its oldest ticks are the ones left out.
    const std::size_t need = m_trades.size() + ticks.size();
    if (need > m_capacity) Grow(need + tos::kGrowth);
    // With 950 rows and 100 older ticks, 1,050 are needed and the buffer grows to 1,550, so all
    // 100 fit. If that fails at a capacity of 1,000, only the last 50 go in, the ones adjoining
    // the oldest row held. The inner min keeps the unsigned subtraction from wrapping.
    const std::size_t fit = std::min(ticks.size(), m_capacity - std::min(m_capacity, m_trades.size()));
    m_trades.insert(m_trades.begin(), ticks.end() - static_cast<std::ptrdiff_t>(fit), ticks.end());
    return fit;
}

std::size_t CTosCore::OnVisibleRowsChanged() {
    if (m_summary || m_pageMode || m_symbol.empty() || m_nextPage < 2) return 0;
    return FetchTicks(m_nextPage - 1);
}

bool CTosCore::OnQuoteChange(long tradeSize, const RTQUOTE* quote) {
    // The record is read only when it is the grid's own (a change posted
    // before the grid left the hub names a record it may have freed).
    if (m_summary || m_pageMode || !quote || quote != m_quote) return false;
    // A change without a trade size adds no row.
    if (tradeSize == 0 || quote->updated != 1) return false;
    TOS_TRADE trade;
    trade.price = quote->last;
    trade.size = static_cast<int32_t>(tradeSize);
    trade.hour = quote->hour;
    trade.minute = quote->minute;
    trade.bid = quote->bid;
    trade.bidSize = static_cast<int32_t>(quote->bidSize);
    trade.ask = quote->ask;
    trade.askSize = static_cast<int32_t>(quote->askSize);
    trade.kind = 1;
    return AppendTrade(trade);
}

// Rows count from 1 at the newest, results from 0 at the oldest: with 390 stored, row 1 is result
// 389 and row 390 is result 0. The linked grid is left alone unless "Page No" exists and reads as
// a number.
bool CTosCore::SelectSummaryRow(int row) {
    if (!m_summary || !m_linked || !m_summaryRs) return false;
    const int stored = m_summaryRs->GetStoredRowCount();
    if (row < 1 || row > stored) return false;
    const int result = stored - row;
    int page = 0;
    if (m_summaryRs->FindColumn("Page No") < 0 || !m_summaryRs->GetIntField(result, "Page No", &page)) return false;
    m_linked->ShowMinute(page, m_summaryRs->GetField(result, "Minute"));
    return true;
}

void CTosCore::ShowMinute(int page, const std::string& minute) {
    if (m_summary) return;
    m_pageMode = 1;
    m_pageMinute = minute;
    // Clear ends the subscription and empties m_symbol, so the symbol is copied first and put back
    // directly. Going through LoadSymbol would subscribe again; keeping the symbol lets Refresh
    // return to the live trades.
    const std::string symbol = m_symbol;
    Clear();
    m_symbol = symbol;
    // The minute's trades are not loaded: the page only names the minute.
    (void)page;
}

void CTosCore::ToggleTradesOnly() {
    m_tradesOnly = !m_tradesOnly;
    // A copy is needed because Clear empties m_symbol, and without Clear LoadSymbol would ignore
    // the symbol as already loaded.
    const std::string symbol = m_symbol;
    Clear();
    LoadSymbol(symbol);
}

// A summary grid runs its query again and a trades grid in page mode goes back to live trades. A
// trades grid that is not in page mode is left unchanged.
void CTosCore::Refresh() {
    const std::string symbol = m_symbol;
    if (m_summary) {
        Clear();
        LoadSymbol(symbol);
    } else if (m_pageMode) {
        m_pageMode = 0;
        m_pageMinute.clear();
        m_symbol.clear();
        LoadSymbol(symbol);
    }
}

int CTosCore::RowCount() const {
    if (m_summary) return m_summaryRs ? m_summaryRs->GetStoredRowCount() : 0;
    return static_cast<int>(m_trades.size());
}

// With three trades, row 1 is index 2 and row 3 is index 0. The pointer leads into m_trades, so it
// must not be kept across a call that adds or clears rows.
const TOS_TRADE* CTosCore::TradeAt(int row) const {
    if (m_summary || row < 1 || row > static_cast<int>(m_trades.size())) return nullptr;
    return &m_trades[m_trades.size() - static_cast<std::size_t>(row)];
}

namespace {
// The sign tells the direction of the last move, not the sign of the value: "+10.25" is a price
// that rose to 10.25.
std::string Signed(const std::string& text, int direction) {
    return direction > 0 ? "+" + text : direction < 0 ? "-" + text : text;
}
} // namespace

std::string CTosCore::CellText(int row, int col) const {
    if (m_summary) {
        if (!m_summaryRs || row < 1 || row > m_summaryRs->GetStoredRowCount() || col < 0 || col >= tos::kSummaryColumns)
            return std::string();
        const int result = m_summaryRs->GetStoredRowCount() - row;
        if (m_summaryRs->FindColumn(tos::SummaryField(col)) < 0) return std::string();
        return m_summaryRs->GetField(result, tos::SummaryField(col));
    }
    const TOS_TRADE* t = TradeAt(row);
    if (!t) return std::string();
    auto price = [this](float value) {
        if (m_services.formatPrice) return m_services.formatPrice(value);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        return std::string(text);
    };
    char text[32];
    switch (col) {
    case 0:
        std::snprintf(text, sizeof text, "%02d:%02d", t->hour, t->minute);
        return text;
    case 1: return Signed(price(t->price), t->priceDirection);
    case 2:
        // Size cells depend on the record's kind: a bid change shows just the bid size and an ask
        // change just the ask size, while the prices are shown for every kind.
        if (t->kind != 1) return std::string();
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(t->size));
        return text;
    case 3: return Signed(price(t->bid), t->bidDirection);
    case 4:
        if (t->kind != 1 && t->kind != 2) return std::string();
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(t->bidSize));
        return text;
    case 5: return Signed(price(t->ask), t->askDirection);
    case 6:
        if (t->kind != 1 && t->kind != 3) return std::string();
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(t->askSize));
        return text;
    default: return std::string();
    }
}

// Summary cells come out black, because TradeAt gives null on a summary grid.
pv::gfx::COLORREF CTosCore::CellColour(int row, int col) const {
    const TOS_TRADE* t = TradeAt(row);
    if (!t) return pv::gfx::kBlack;
    switch (col) {
    case 0: case 1: case 2: return tos::TradeColour(t->price, t->bid, t->ask);
    case 3: case 4: return tos::DirectionColour(t->bidDirection);
    case 5: case 6: return tos::DirectionColour(t->askDirection);
    default: return pv::gfx::kBlack;
    }
}

std::string CTosCore::Caption() const {
    if (m_summary) return "Summary";
    return m_pageMode ? "Records - " + m_pageMinute : std::string("Records - Current");
}
