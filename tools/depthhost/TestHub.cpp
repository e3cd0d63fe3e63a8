/*
 * Plays the quote hub for a level II window from books held in memory, one list of makers and one
 * of exchange quotes for each symbol. FillFixture makes both lists, and WndProc answers the
 * window's requests by copying from them into the page the request points to. ApplyFeedRecord,
 * Step and StepExchange change the book first and then send the changed record. The random
 * generator, the tick and the middle price are shared by all symbols and set by FillFixture, so it
 * has to run before the steps.
 */
#include "tools/depthhost/TestHub.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Maker ids of the fixture book.
constexpr const char* kMakerIds[] = {
    "MLCO", "GSCO", "NITE", "SCHB", "ARCA", "INCA", "BRUT", "MASH", "HRZG", "TMBR", "SBSH", "MSCO", "LEHM",
    "CIBC", "PERT", "FBCO", "DBAB", "JPMS", "UBSS", "SWST", "RSSF", "NDBC", "PRUS", "BTRD", "ISLD", "REDI",
    "SLKC", "WEDB", "FAHN", "KCMA", "MONT", "COWN", "ADAM", "BEST", "HMQT", "NMRA", "OPCO", "PIPR", "RAJA",
    "STFL"};
constexpr int kMakerIdCount = static_cast<int>(sizeof kMakerIds / sizeof kMakerIds[0]);

// A generated id for books larger than the list.
std::string MakerId(int i) {
    // Past the list the id is "M" and three letters counted in base 26: i = 40 gives n = 0 and
    // "MAAA", i = 67 gives n = 27 and "MABB".
    if (i < kMakerIdCount) return kMakerIds[i];
    std::string id = "M";
    const int n = i - kMakerIdCount;
    id += static_cast<char>('A' + n / 676 % 26);
    id += static_cast<char>('A' + n / 26 % 26);
    id += static_cast<char>('A' + n % 26);
    return id;
}

float Tick(bool fractions) { return fractions ? 1.0f / 16 : 0.01f; }

// Rounds to the nearest whole tick: 24.47 in sixteenths is 391.52 ticks, so it becomes 392 ticks
// or 24.5.
float Snap(float price, bool fractions) {
    const float t = Tick(fractions);
    return std::round(price / t) * t;
}

} // namespace

CDepthTestHub::CDepthTestHub(pv::EventLoop* loop) : pv::MessageTarget(loop) {}

// The target goes while the books and this class's WndProc still exist; when the base destructor
// runs, both are gone.
CDepthTestHub::~CDepthTestHub() { DestroyTarget(); }

OLD_MKT_MAKER CDepthTestHub::Maker(const std::string& symbol, const std::string& id, float bid, int bidSize,
                                   float ask, int askSize, int hour, int minute, int16_t status) {
    OLD_MKT_MAKER r;
    std::memset(&r, 0, sizeof r);
    r.status = status;
    r.bidPrice = bid;
    r.bidSize = bidSize;
    r.askPrice = ask;
    r.askSize = askSize;
    // Year, month, day, hour, minute, second and a last zero; Step relies on the hour at index 3
    // and the minute at index 4.
    const int16_t time[7] = {2026, 12, 14, static_cast<int16_t>(hour), static_cast<int16_t>(minute), 0, 0};
    std::memcpy(r.bidTime, time, sizeof time);
    std::memcpy(r.askTime, time, sizeof time);
    // The id is padded with blanks, cut to the field and has no closing NUL. Feed records are
    // padded the same way, which lets ApplyFeedRecord compare the whole field.
    std::memset(r.mmid, ' ', sizeof r.mmid);
    std::memcpy(r.mmid, id.data(), std::min<std::size_t>(id.size(), sizeof r.mmid));
    CopySymbolField(r.symbol, sizeof r.symbol, symbol);
    return r;
}

EXCH_QUOTE CDepthTestHub::Exchange(const std::string& symbol, char code, float last, float change, float volume,
                                   float open, float high, float low) {
    EXCH_QUOTE q;
    std::memset(&q, 0, sizeof q);
    CopySymbolField(q.symbol, sizeof q.symbol, symbol);
    q.last = last;
    q.change = change;
    q.volume = volume;
    q.open = open;
    q.high = high;
    q.low = low;
    q.bid = last - 0.0625f;
    q.ask = last + 0.0625f;
    q.bidSize = 500;
    q.askSize = 800;
    q.tradeVolume = 100;
    // Kept so that StepExchange can work out the change again after each trade.
    q.previousClose = last - change;
    q.hour = 10;
    q.minute = 15;
    q.exchange = static_cast<uint8_t>(code);
    return q;
}

void CDepthTestHub::FillFixture(const std::string& symbol, int makers, float mid, bool fractions, unsigned seed) {
    // Seeding again on each fill makes the same arguments give the same book within one build,
    // whatever steps ran before.
    m_rng.seed(seed);
    m_fractions = fractions;
    m_mid = mid;
    std::vector<OLD_MKT_MAKER>& book = m_makers[symbol];
    book.clear();
    std::uniform_int_distribution<int> steps(0, 5), lots(1, 40), minutes(0, 59);
    const float t = Tick(fractions);
    for (int i = 0; i < makers; ++i) {
        // Bids lie 1 to 6 ticks below the middle and asks 1 to 6 above: around 24.5 in sixteenths
        // the bids run from 24.125 to 24.4375.
        const float bid = Snap(mid - t * static_cast<float>(1 + steps(m_rng)), fractions);
        const float ask = Snap(mid + t * static_cast<float>(1 + steps(m_rng)), fractions);
        OLD_MKT_MAKER r = Maker(symbol, MakerId(i), bid, lots(m_rng) * 100, ask, lots(m_rng) * 100, 9 + i % 3,
                                minutes(m_rng));
        // That is i = 10, 21 and 32 in a book of 40. Only the status changes; the prices stay in
        // the record.
        if (i % 11 == 10) r.status = kMakerClosed;       // a closed maker now and then
        if (i == 7) r.askPrice = 0;                      // one without an ask
        book.push_back(r);
    }
    std::vector<EXCH_QUOTE>& exch = m_exchanges[symbol];
    exch.clear();
    const char codes[] = {'N', 'B', 'C', 'P', 'X', 'T', 'M'};
    float volume = 1250000;
    for (char code : codes) {
        exch.push_back(Exchange(symbol, code, mid, 0.375f, volume, mid - 0.25f, mid + 0.5f, mid - 0.5f));
        // Each exchange has about a third of the volume of the one before: 1250000, 416666, 138888
        // and so on.
        volume = std::floor(volume / 3);
    }
    CopySymbolField(m_quote.symbol, sizeof m_quote.symbol, symbol);
    m_quote.last = mid;
}

pv::LRESULT CDepthTestHub::WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) {
    switch (message) {
    case WM_QF_SETSYMBOL: {
        // Counted before the checks, so refused requests show up in the count too.
        ++m_setSymbols;
        auto* request = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        if (!wParam || !request) return -1;
        const std::string symbol = FieldText(request->symbol, sizeof request->symbol);
        if (symbol.empty() || m_setSymbolAnswer != 0) return -1;
        m_current[reinterpret_cast<pv::HWND>(wParam)] = symbol;
        return 0;
    }
    case WM_QF_CLEARSYMBOL:
        ++m_clearSymbols;
        m_current.erase(reinterpret_cast<pv::HWND>(wParam));
        return 0;
    case WM_QF_GETMAKERS: {
        const int index = static_cast<int>(wParam);
        m_pagesAsked.push_back(index);
        auto* page = reinterpret_cast<MAKER_PAGE*>(lParam);
        // An answer set by a test goes back as it is; a null page without one gives -1. The page
        // is left untouched in both cases.
        if (!page || m_makersAnswer != 0) return m_makersAnswer ? m_makersAnswer : -1;
        // the symbol stands in the first slot (the window wrote it, or the
        // previous page left it there)
        const std::string symbol = FieldText(page->rec[0].symbol, sizeof page->rec[0].symbol);
        // SameText decides the match, not the map's key order, so the entries are searched one by
        // one.
        auto it = std::find_if(m_makers.begin(), m_makers.end(),
                               [&](const auto& entry) { return SameText(entry.first, symbol); });
        // Pages are counted from 0. An unknown symbol or a page past the end still answers 0, with
        // a count of 0, and leaves the symbol in the first slot.
        const std::size_t first = static_cast<std::size_t>(index) * MAKER_PAGE::kSlots;
        int count = 0;
        if (it != m_makers.end())
            for (std::size_t i = first; i < it->second.size() && count < MAKER_PAGE::kSlots; ++i)
                page->rec[count++] = it->second[i];
        // A forced count changes only the number reported, not the records copied.
        page->count = static_cast<int16_t>(m_forcedCount >= 0 ? m_forcedCount : count);
        return 0;
    }
    case WM_QF_GETEXCHANGES: {
        ++m_exchangeRequests;
        auto* request = reinterpret_cast<EXCH_REQUEST*>(lParam);
        if (!request || !request->page || m_exchangesAnswer != 0) return -1;
        const std::string symbol = FieldText(request->symbol, sizeof request->symbol);
        auto it = std::find_if(m_exchanges.begin(), m_exchanges.end(),
                               [&](const auto& entry) { return SameText(entry.first, symbol); });
        int count = 0;
        // Exchanges have a single page; quotes beyond its slots are left out.
        if (it != m_exchanges.end())
            for (const EXCH_QUOTE& q : it->second)
                if (count < EXCH_PAGE::kSlots) request->page->rec[count++] = q;
        request->page->count = static_cast<int16_t>(count);
        return 0;
    }
    default:
        return 0;
    }
}

void CDepthTestHub::SendMaker(pv::HWND window, const OLD_MKT_MAKER& record) {
    // The message carries the address of the caller's record, which may be a local one, so a
    // receiver that needs it later has to copy it.
    pv::SendMessage(window, WM_DEPTHBOOK_CHANGE, 0, reinterpret_cast<pv::LPARAM>(&record));
}

void CDepthTestHub::SendQuote(pv::HWND window, const RTQUOTE& quote) {
    // The hub's own copy is what gets sent, so the address stays valid after StepExchange's local
    // quote is gone; the next quote overwrites it.
    m_quote = quote;
    pv::SendMessage(window, WM_QUOTE_CHANGE, static_cast<pv::WPARAM>(quote.tradeSize),
                    reinterpret_cast<pv::LPARAM>(&m_quote));
}

void CDepthTestHub::ApplyFeedRecord(pv::HWND window, const OLD_MKT_MAKER& record) {
    // A symbol seen for the first time gets an empty book here.
    std::vector<OLD_MKT_MAKER>& book = m_makers[FieldText(record.symbol, sizeof record.symbol)];
    auto it = std::find_if(book.begin(), book.end(), [&](const OLD_MKT_MAKER& r) {
        return std::memcmp(r.mmid, record.mmid, sizeof r.mmid) == 0;
    });
    if (it == book.end())
        book.push_back(record);
    else
        *it = record;
    // A null window updates the book alone, as the host needs while it loads the feed before its
    // window exists.
    if (window) SendMaker(window, record);
}

OLD_MKT_MAKER CDepthTestHub::Step(pv::HWND window, const std::string& symbol) {
    std::vector<OLD_MKT_MAKER>& book = m_makers[symbol];
    // With no makers nothing is sent, and the range of the pick below would have no valid upper
    // end.
    if (book.empty()) return OLD_MKT_MAKER{};
    std::uniform_int_distribution<std::size_t> pick(0, book.size() - 1);
    std::uniform_int_distribution<int> move(-2, 2), lots(1, 40), side(0, 1);
    OLD_MKT_MAKER& r = book[pick(m_rng)];
    const float t = Tick(m_fractions);
    if (r.status == kMakerClosed) {
        r.status = 0;                                      // it reopens
    } else if (side(m_rng)) {
        // bids stay below the middle and asks above it: the book never crosses
        r.bidPrice = Snap(std::clamp(r.bidPrice + t * static_cast<float>(move(m_rng)), m_mid - 8 * t, m_mid - t),
                          m_fractions);
        r.bidSize = lots(m_rng) * 100;
    } else if (r.askPrice > 0) {
        // A maker without an ask never gets one here; its record is still sent, with only the time
        // changed.
        r.askPrice = Snap(std::clamp(r.askPrice + t * static_cast<float>(move(m_rng)), m_mid + t, m_mid + 8 * t),
                          m_fractions);
        r.askSize = lots(m_rng) * 100;
    }
    // the time moves on by a minute
    int16_t* times[2] = {r.bidTime, r.askTime};
    for (int16_t* time : times) {
        // Both times move, whichever side changed. 11:59 becomes 12:00, but the hour stops at 16,
        // so 16:59 becomes 16:00 and the date never changes.
        if (++time[4] >= 60) {
            time[4] = 0;
            time[3] = static_cast<int16_t>(std::min(16, time[3] + 1));
        }
    }
    // The book already holds the change, so a window that asks for a page while handling the
    // message sees it.
    SendMaker(window, r);
    return r;
}

RTQUOTE CDepthTestHub::StepExchange(pv::HWND window, const std::string& symbol) {
    std::vector<EXCH_QUOTE>& rows = m_exchanges[symbol];
    RTQUOTE q{};
    // Without exchanges the zeroed quote is returned and nothing is sent.
    if (rows.empty()) return q;
    std::uniform_int_distribution<std::size_t> pick(0, rows.size() - 1);
    std::uniform_int_distribution<int> move(-1, 1), lots(1, 20);
    EXCH_QUOTE& e = rows[pick(m_rng)];
    const float t = Tick(m_fractions);
    e.last = Snap(e.last + t * static_cast<float>(move(m_rng)), m_fractions);
    const float last = e.last, high = e.high, low = e.low;  // (packed fields: no references)
    e.high = std::max(high, last);
    e.low = std::min(low, last);
    // Taken from the previous close, not added up: with a close of 24.125, a trade at 24.5625
    // gives 0.4375.
    e.change = e.last - e.previousClose;
    CopySymbolField(q.symbol, sizeof q.symbol, symbol);
    q.last = e.last;
    q.high = e.high;
    q.low = e.low;
    q.open = e.open;
    q.change = e.change;
    q.tradeSize = static_cast<float>(lots(m_rng) * 100);
    q.volume = e.volume;
    q.bid = e.last - t;
    q.ask = e.last + t;
    q.bidSize = e.bidSize;
    q.askSize = e.askSize;
    q.previousClose = e.previousClose;
    q.hour = 10;
    q.minute = 20;
    // All exchanges of a symbol share its name, so this byte tells whose trade it is.
    q.exchange = static_cast<char>(e.exchange);
    SendQuote(window, q);
    return q;
}
