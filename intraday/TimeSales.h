#pragma once
// Time and sales, without a window: one grid's state and decisions. A
// trades grid keeps the live trades of its symbol (newest on top, each with
// the bid and ask of that moment) from an immediate subscription at the
// quote hub; a summary grid shows the server's per-minute summary of the
// day ("get_tos_summary"). The window (intraday/TimeSalesWnd.h) shows the
// rows and forwards the hub's messages, the menu and the summary selection.
#include "platform/base/Messages.h"
#include "platform/gfx/GdiTypes.h"
#include "quotes/QuoteRecords.h"
#include "server/ResultSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One row of the trades grid.
struct TOS_TRADE {
    float price = 0;
    int32_t priceDirection = 0;  // +1, -1 or 0
    int32_t size = 0;
    float bid = 0;
    int32_t bidDirection = 0;    // against the previous row; equal keeps its direction
    int32_t bidSize = 0;
    float ask = 0;
    int32_t askDirection = 0;
    int32_t askSize = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    int16_t kind = 1;            // 1 a trade with its quote, 2 a bid change, 3 an ask change
};

namespace tos {
inline constexpr pv::gfx::COLORREF kGreen = pv::gfx::RGB(0, 128, 0);
inline constexpr pv::gfx::COLORREF kNavy = pv::gfx::RGB(0, 0, 128);
inline constexpr pv::gfx::COLORREF kMaroon = pv::gfx::RGB(128, 0, 0);
inline constexpr pv::gfx::COLORREF kCaptionGrey = pv::gfx::RGB(192, 192, 192);
inline constexpr int kTradeColumns = 7;
inline constexpr int kSummaryColumns = 12;
inline constexpr std::size_t kInitialCapacity = 1000;
inline constexpr std::size_t kGrowth = 500;
inline constexpr int kTicksAsked = 100;
// Menu 3609 and its commands.
inline constexpr int kMenuId = 3609;
inline constexpr int kIdTradesOnly = 34311;
inline constexpr int kIdRefresh = 34603;
inline constexpr int kIdCopy = 57634;

// The header of column `col` (0-based) of a trades or a summary grid.
const char* ColumnHeader(bool summary, int col);
// The result column a summary grid's column shows ("Minute", "Highest", ...).
const char* SummaryField(int col);
// Colour of the time, price and size cells of a trade against its bid and ask.
pv::gfx::COLORREF TradeColour(float price, float bid, float ask);
// Colour of the bid or ask cells for a direction.
pv::gfx::COLORREF DirectionColour(int direction);
// The symbol as loaded: capitals when none of its letters is a capital.
std::string LoadedSymbol(const std::string& typed);
// "get_tos_summary('SYM',0,0,1)".
std::string SummaryCall(const std::string& symbol);
} // namespace tos

// What a grid asks of the program.
struct TOS_SERVICES {
    // A server query; null when it failed.
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> query;
    // The price text without a sign (the settings' price format).
    std::function<std::string(float price)> formatPrice;
    // The server session's ticks of a symbol, oldest first, into `out`. Pages
    // are numbered from the oldest (1); *page asks for one (0: the newest)
    // and comes back as the number of the page given (0 when none), so a
    // number of 2 or more says that older ticks remain. The program's
    // session keeps no ticks and gives none.
    std::function<void(const std::string& symbol, int count, int* page, std::vector<TOS_TRADE>* out)> loadTicks;
};

class CTosCore {
public:
    explicit CTosCore(bool summary, TOS_SERVICES services = {});
    CTosCore(const CTosCore&) = delete;
    CTosCore& operator=(const CTosCore&) = delete;

    // The hub the trades grid subscribes at (the summary grid never does)
    // and the grid's own handle at it.
    void SetQuoteFactory(pv::HWND hub) { m_hub = hub; }
    // The hub is about to stop: the grid's subscription ends, its record is
    // forgotten and nothing more is sent to the hub. The trades and the
    // symbol stay (a new hub subscribes the symbol again).
    void ReleaseQuoteFactory();
    pv::HWND Hub() const { return m_hub; }
    void SetSelf(pv::HWND self) { m_self = self; }
    // Loads a symbol (nothing when it is the loaded one); true when it did.
    bool LoadSymbol(const std::string& symbol);
    // Leaves the hub, drops the rows, the summary and the symbol.
    void Clear();
    // The hub went away: its record is no longer read.
    void ForgetQuote() { m_quote = nullptr; }

    // A live trade (WM_QUOTE_CHANGE): true when a row was added on top.
    bool OnQuoteChange(long tradeSize, const RTQUOTE* quote);
    // Appends a record, growing the buffer by 500 when it is full; directions
    // of the bid and ask against the previous record. False when it was dropped.
    bool AppendTrade(TOS_TRADE trade);

    // The trades grid's visible rows changed: while the session holds older
    // pages (a page number of 2 or more) and the grid is live, the next 100
    // older ticks go below the rows. The number of rows added.
    std::size_t OnVisibleRowsChanged();

    // The summary grid's selection moved to data row `row` (from 1): its
    // minute and page go to the linked trades grid. True when they did.
    bool SelectSummaryRow(int row);
    // Page mode on a trades grid: the minute's caption, no live trades.
    void ShowMinute(int page, const std::string& minute);

    // The menu's commands.
    void ToggleTradesOnly();
    void Refresh();
    // "Refresh Summary" or "Show Current".
    const char* RefreshLabel() const { return m_summary ? "Refresh Summary" : "Show Current"; }

    // What the grid shows: data rows (row 1 the newest), cells by column from 0.
    int RowCount() const;
    int ColumnCount() const { return m_summary ? tos::kSummaryColumns : tos::kTradeColumns; }
    std::string CellText(int row, int col) const;
    pv::gfx::COLORREF CellColour(int row, int col) const;
    // The caption strip's text.
    std::string Caption() const;

    bool IsSummary() const { return m_summary != 0; }
    bool IsLive() const { return m_quote != nullptr && !m_pageMode; }
    const std::string& Symbol() const { return m_symbol; }
    const std::vector<TOS_TRADE>& Trades() const { return m_trades; }
    std::size_t Capacity() const { return m_capacity; }
    const CResultSet* Summary() const { return m_summaryRs.get(); }
    const RTQUOTE* Quote() const { return m_quote; }
    // The record a data row shows (row 1 the newest); null outside.
    const TOS_TRADE* TradeAt(int row) const;

    int m_tradesOnly = 1;
    int m_pageMode = 0;
    std::string m_pageMinute;
    int m_nextPage = 0;
    int m_captionHeight = 20;
    CTosCore* m_linked = nullptr;  // on a summary grid: the trades grid of its pane
    // Test hook: a buffer growth that fails (as when memory runs out).
    std::function<bool(std::size_t newCapacity)> m_growthFails;

private:
    // The grid's subscriptions end (immediate delivery cleared); the record is forgotten.
    void EndSubscription();
    bool Grow(std::size_t newCapacity);
    // One page of ticks from the session (0: the newest, after the rows
    // held; else that older page, below them); keeps the page number given.
    std::size_t FetchTicks(int page);

    TOS_SERVICES m_services;
    pv::HWND m_hub = nullptr;
    pv::HWND m_self = nullptr;
    std::vector<TOS_TRADE> m_trades;
    std::size_t m_capacity = tos::kInitialCapacity;
    std::string m_symbol;
    const RTQUOTE* m_quote = nullptr;
    int m_summary = 1;
    std::unique_ptr<CResultSet> m_summaryRs;
};
