#pragma once
// A quote hub for level II hosts: it answers the level II window's requests
// with a book of its own and sends depth records and exchange quotes as the
// window's host protocol lays them out. The program's own hub has no level
// II data (it answers WM_QF_GETMAKERS and WM_QF_GETEXCHANGES with -1);
// tools/depthhost, the tests and the benchmark use this one.
#include "libs/depthbook/DepthRecords.h"
#include "platform/base/Messages.h"
#include "quotes/QuoteRecords.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class CDepthTestHub : public pv::MessageTarget {
public:
    explicit CDepthTestHub(pv::EventLoop* loop = nullptr);
    ~CDepthTestHub() override;

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;

    // ---- the book
    // Makers of `symbol` in page order.
    std::map<std::string, std::vector<OLD_MKT_MAKER>> m_makers;
    // Exchange quotes of `symbol` in page order.
    std::map<std::string, std::vector<EXCH_QUOTE>> m_exchanges;

    // A record of `symbol` for maker `id` (bid and ask, sizes in shares,
    // time hour:minute of today).
    static OLD_MKT_MAKER Maker(const std::string& symbol, const std::string& id, float bid, int bidSize,
                               float ask, int askSize, int hour = 10, int minute = 15, int16_t status = 0);
    static EXCH_QUOTE Exchange(const std::string& symbol, char code, float last, float change, float volume,
                               float open, float high, float low);
    // The fixture book: `makers` makers of `symbol` around `mid`, priced in
    // sixteenths when `fractions`, else in cents; a few closed and one
    // without an ask; and seven exchanges.
    void FillFixture(const std::string& symbol, int makers, float mid, bool fractions, unsigned seed = 47);

    // ---- answers the tests change
    pv::LRESULT m_setSymbolAnswer = 0;
    pv::LRESULT m_makersAnswer = 0;
    pv::LRESULT m_exchangesAnswer = 0;
    // When 0 or more, every page reports this count whatever it holds.
    int m_forcedCount = -1;

    // ---- what the window asked
    int m_setSymbols = 0;
    int m_clearSymbols = 0;
    std::vector<int> m_pagesAsked;
    int m_exchangeRequests = 0;
    std::map<pv::HWND, std::string> m_current;   // each window's symbol

    // ---- sending
    // Sends one record to `window` (WM_DEPTHBOOK_CHANGE).
    void SendMaker(pv::HWND window, const OLD_MKT_MAKER& record);
    // Sends an exchange quote of `symbol` to `window` (WM_QUOTE_CHANGE with
    // the hub's record for the symbol, its exchange byte set).
    void SendQuote(pv::HWND window, const RTQUOTE& quote);
    // A record from a feed: the book takes it (replacing the maker's record,
    // or adding the maker) and, with a window, sends it.
    void ApplyFeedRecord(pv::HWND window, const OLD_MKT_MAKER& record);
    // One step of the random walk: a maker of `symbol` moves its bid or its
    // ask; the record is sent to `window`. Returns the record.
    OLD_MKT_MAKER Step(pv::HWND window, const std::string& symbol);
    // One exchange of `symbol` prints a trade; sent to `window`.
    RTQUOTE StepExchange(pv::HWND window, const std::string& symbol);

private:
    std::mt19937 m_rng{47};
    bool m_fractions = true;
    float m_mid = 0;
    RTQUOTE m_quote{};
};
