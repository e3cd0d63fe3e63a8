// Filling the security record from the server's security information, and
// the quote hub request.
#include "data/KestroBlock.h"

#include "data/ViewBars.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

// Null means there is no session: RunInfoCall then gives no reply, and the loaders go on without
// one. The pointer's value also marks which server the kept replies belong to.
CKestroServer* g_pServerSession = nullptr;

namespace {

// Reads row 0, because a security information reply is used here as one row of named columns.
std::string Field(const CResultSet& rs, const char* name) { return rs.GetField(0, name); }

// Tested before most reads, so that a column the reply lacks leaves the member at its earlier
// value.
bool Has(const CResultSet& rs, const char* name) { return rs.FindColumn(name) >= 0; }

// atof gives 0 for empty or non-numeric text, so the callers' "above a small limit" tests also
// reject unreadable prices.
float FloatOf(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

std::string NullAsEmpty(const std::string& text) { return text == "<null>" ? std::string() : text; }

// The security information replies of start-up, while it keeps them: the
// status bar's index panes and "Load RS Data" load the same security moments
// apart. A call of the same text to the same server takes a copy.
struct KeptInfoReplies {
    bool keep = false;
    // Compared, not dereferenced: a different session pointer makes the kept replies unusable.
    const CKestroServer* server = nullptr;
    // The key is the whole call text, so the same security asked for with another mode is a
    // separate entry.
    std::map<std::string, CResultSet> replies;
};

KeptInfoReplies& KeptInfo() {
    static KeptInfoReplies kept;
    return kept;
}

// The caller owns the result and may move it into a block, which is why a hit hands out a copy and
// leaves the stored reply in the map. The result is null without a session or when the query gives
// nothing.
std::unique_ptr<CResultSet> RunInfoCall(const std::string& text) {
    if (!g_pServerSession) return nullptr;
    KeptInfoReplies& kept = KeptInfo();
    if (kept.keep && kept.server == g_pServerSession) {
        const auto found = kept.replies.find(text);
        if (found != kept.replies.end()) return std::make_unique<CResultSet>(found->second);
    }
    std::string call = text;
    std::unique_ptr<CResultSet> rs(g_pServerSession->Query(call, kServerData));
    if (rs && kept.keep) {
        // Replies of the earlier server must go before the new pointer is stored, or they would
        // pass as answers of the new one. A null reply is not stored, so the next call asks again.
        if (kept.server != g_pServerSession) kept.replies.clear();
        kept.server = g_pServerSession;
        kept.replies.insert_or_assign(text, *rs);
    }
    return rs;
}

// A positive id wins over the symbol. For id 0 the call goes by symbol, with a null in the second
// place, so callers pass 0 when they know no id.
std::string InfoCall(const std::string& symbol, long securityId, int mode) {
    if (securityId > 0) return BuildCall("view_security_info_by_id", securityId, mode);
    return CallBuilder("view_security_info").Str(symbol).Null().Int(mode).Text();
}

// The exchange letter is taken only strictly inside a..z or A..Z.
void ReadExchangeLetter(const CResultSet& rs, RTQUOTE& q) {
    // A missing column, an empty text or a character that fails the test leaves q.exchange as it
    // was.
    if (!Has(rs, "Last Trade Exch")) return;
    const std::string text = Field(rs, "Last Trade Exch");
    if (text.empty()) return;
    const char c = text[0];
    if ((c > 'a' && c < 'z') || (c > 'A' && c < 'Z')) q.exchange = c;
}

} // namespace

// Switching on keeps what is already stored; switching off drops the replies and the server mark
// together.
void KeepSecurityInfoReplies(bool keep) {
    KeptInfoReplies& kept = KeptInfo();
    kept.keep = keep;
    if (!keep) {
        kept.replies.clear();
        kept.server = nullptr;
    }
}

// Needs m_info to be set, since it is dereferenced at once. Both full loads call it right after
// storing the reply and before reading the quote.
void CKestroBlock::FillIdentity(const std::string& symbol) {
    const CResultSet& rs = *m_info;
    // With nullable set, the server's "<null>" text becomes an empty string; otherwise the text is
    // stored as received.
    auto text = [&](const char* name, std::string& member, bool nullable) {
        if (Has(rs, name)) member = nullable ? NullAsEmpty(Field(rs, name)) : Field(rs, name);
    };
    text("Company Name", m_companyName, false);
    if (Has(rs, "security_id")) m_securityId = static_cast<int>(std::atol(Field(rs, "security_id").c_str()));
    if (Has(rs, "Ticker")) m_ticker = Field(rs, "Ticker");
    // Covers both a missing and an empty Ticker column, so the block can still be asked for by the
    // requested symbol.
    if (m_ticker.empty()) m_ticker = symbol;
    if (Has(rs, "company_id")) m_companyId = static_cast<int>(std::atol(Field(rs, "company_id").c_str()));
    text("cusip", m_cusip, true);
    text("cik", m_cik, true);
    text("mg_sequence_no", m_sequenceNo, true);
    text("exchange_name", m_exchangeName, true);
    // Only the low byte is kept: an id of 266 would be stored as 10.
    if (Has(rs, "exchange_id")) m_exchangeCode = static_cast<uint8_t>(std::atoi(Field(rs, "exchange_id").c_str()) & 0xFF);
    if (Has(rs, "composite_code")) {
        m_compositeCode = Field(rs, "composite_code");
        // Any code but "us", in either letter case, switches live quotes off, and MergeQuoteRecord
        // then returns at once. An empty code leaves the flag alone.
        if (!m_compositeCode.empty() && strcasecmp(m_compositeCode.c_str(), "us") != 0) m_liveQuotes = 0;
    }
    text("Type", m_type, true);
    text("quote_message", m_quoteMessage, false);
    text("currency_name", m_currencyName, false);
    text("unicode_chars", m_unicodeChars, false);
    text("currency_desc", m_currencyDesc, false);
    text("country_name", m_countryName, false);
    text("country_desc", m_countryDesc, false);
    text("Web Site", m_webSite, false);
    if (Has(rs, "shares_out")) m_sharesOut = FloatOf(Field(rs, "shares_out"));
    // An empty text keeps the earlier type, where converting it would have stored 0. The group id
    // below follows the same rule.
    if (Has(rs, "security_type_id") && !Field(rs, "security_type_id").empty())
        m_securityTypeId = static_cast<uint8_t>(std::atoi(Field(rs, "security_type_id").c_str()));
    if (Has(rs, "group_security_id") && !Field(rs, "group_security_id").empty())
        m_groupSecurityId = static_cast<int>(std::atol(Field(rs, "group_security_id").c_str()));
    text("Group Desc", m_groupDesc, false);
    text("Member of Index", m_memberOfIndex, false);
    for (int i = 0; i < kRankCount; ++i)
        if (Has(rs, kRankNames[i])) m_ranks[i] = std::atoi(Field(rs, kRankNames[i]).c_str());
}

void CKestroBlock::ReadTradeTime(int* date, int* time) const {
    const std::string text = m_info && Has(*m_info, "Last Trade Time") ? Field(*m_info, "Last Trade Time") : "";
    *date = ParseDateText(text);
    *time = ParseTimeText(text);
}

// The quote columns once "Last" was found above 0.0001 (the two full loads).
void CKestroBlock::ReadQuoteColumns() {
    const CResultSet& rs = *m_info;
    RTQUOTE& q = m_quote;
    // Set before the other prices, because open, high and low fall back on it.
    q.last = FloatOf(Field(rs, "Last"));
    m_hasQuote = 1;
    auto priceOr = [&](const char* name, float fallback) {
        const float v = Has(rs, name) ? FloatOf(Field(rs, name)) : 0.0f;
        return v > 0.00001f ? v : fallback;
    };
    q.open = priceOr("Open", q.last);
    q.high = priceOr("High", q.last);
    q.low = priceOr("Low", q.last);
    // Bid and ask fall back on themselves, not on the last price: without a usable column they
    // stay unchanged.
    q.bid = priceOr("Bid", q.bid);
    q.ask = priceOr("Ask", q.ask);
    if (Has(rs, "Bid Size")) q.bidSize = FloatOf(Field(rs, "Bid Size"));
    if (Has(rs, "Ask Size")) q.askSize = FloatOf(Field(rs, "Ask Size"));
    if (Has(rs, "Volume")) q.volume = FloatOf(Field(rs, "Volume"));
    if (Has(rs, "Last Trade Shares")) q.tradeSize = FloatOf(Field(rs, "Last Trade Shares"));
    const float prev = Has(rs, "Last Close") ? FloatOf(Field(rs, "Last Close")) : 0.0f;
    // Without a usable close, previousClose and change are left for the calling load to fill from
    // its own fallback. With last 25.5 and close 25.0 the change is 0.5.
    if (prev > 0.00001f) {
        q.previousClose = prev;
        q.change = q.last - prev;
    }
    ReadExchangeLetter(rs, q);
}

// Counts from the first bar with a price to the end; later gaps still count. Closes 0, 0, 10, 0,
// 11 give 5 - 2 = 3. The negated test makes a NaN close count as empty too.
void CKestroBlock::ComputeValidBars() {
    int leading = 0;
    while (leading < m_barCount && !(m_closes[static_cast<std::size_t>(leading)] > 0.0001f)) ++leading;
    m_validBars = m_barCount - leading;
}

// Joins the caller's bars with the server's security information. A missing reply is no failure:
// the bars are still loaded, with the given id and symbol as identity, and the result is 1.
int CKestroBlock::LoadFromServer(const std::string& symbol, long securityId, const HISTORY_BAR* bars, int count,
                                 int lastDate, int lastTime, const std::vector<uint32_t>* dates, int) {
    FreeBars();
    if (count < 0 || (count > 0 && !bars)) count = 0;
    if (lastTime > 0) m_lastTradeTime = lastTime;
    // Without a quote factory the mode is 1, as in RefreshQuote.
    std::unique_ptr<CResultSet> rs = RunInfoCall(InfoCall(symbol, securityId, g_hQuoteFactory ? 0 : 1));
    if (!rs) {
        if (securityId > 0) m_securityId = static_cast<int>(securityId);
    } else {
        m_info = std::move(rs);
        FillIdentity(symbol);
        int d = 0, t = 0;
        ReadTradeTime(&d, &t);
        // A time given by the caller wins; the reply's time serves here only when it belongs to
        // the last bar's day.
        if (lastTime <= 0 && d == lastDate) m_lastTradeTime = t;
        // A reply dated before the last bar is not used as a quote; the same day or a later one
        // is.
        if (d > 0 && !(CKestroDay(d) < CKestroDay(lastDate))) {
            const float last = Has(*m_info, "Last") ? FloatOf(Field(*m_info, "Last")) : 0.0f;
            if (last > 0.0001f) {
                ReadQuoteColumns();
                if (t > 0) m_lastTradeTime = t;
                // The bar before the last supplies the missing close: with count 3 that is
                // bars[1]. One bar alone has no predecessor.
                if (!(m_quote.previousClose > 0.00001f) && count > 1) {
                    m_quote.previousClose = bars[count - 2].close;
                    m_quote.change = m_quote.last - m_quote.previousClose;
                }
            }
        }
    }

    m_fromServer = 1;
    m_blockFlag = 0;
    // The raw bars are not part of a server load: the buffer is sized and zeroed.
    SetSlotCount(count);
    // Must precede the loop, which writes the series by index.
    AllocSeries(count);
    m_splits.assign(static_cast<std::size_t>(count), 0.0f);
    m_dates.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const HISTORY_BAR& b = bars[i];
        m_closes[i] = b.close;
        m_highs[i] = b.high;
        m_lows[i] = b.low;
        m_opens[i] = b.open;
        // Volumes are held in hundreds: 250000 is stored as 2500. The other bar writers here scale
        // alike.
        m_volumes[i] = b.volume * 0.01f;
        m_splits[i] = b.splitFactor;
        // The dates may be absent or shorter than the bars; the remaining slots keep 0.
        if (dates && static_cast<std::size_t>(i) < dates->size()) m_dates[static_cast<std::size_t>(i)] = (*dates)[static_cast<std::size_t>(i)];
    }
    ComputeValidBars();
    if (m_ticker.empty()) m_ticker = symbol;
    SetLastDateFromHeader(lastDate);
    m_modified = 0;
    m_upperBandPct = m_lowerBandPct = 12;
    return 1;
}

// Takes ownership of info, so the caller must not delete it. The old bars are released even when
// info is null and 0 is returned.
int CKestroBlock::ReadSecurityInfo(const std::string& symbol, CResultSet* info) {
    int newest = g_tradeDates.empty() ? 0 : static_cast<int>(g_tradeDates.front());
    FreeBars();
    if (!info) return 0;
    m_info.reset(info);
    FillIdentity(symbol);
    int d = 0, t = 0;
    ReadTradeTime(&d, &t);
    // Compared with the newest known trade date before the next line replaces that date by the
    // reply's own.
    if (d >= newest) m_lastTradeTime = t;
    if (d > 0) newest = d;
    if (d > 0) {
        const float last = Has(*m_info, "Last") ? FloatOf(Field(*m_info, "Last")) : 0.0f;
        if (last > 0.0001f) {
            ReadQuoteColumns();
            if (!(m_quote.previousClose > 0.00001f)) {
                // There is no bar history to take a close from, so the open stands in for it.
                m_quote.previousClose = m_quote.open;
                m_quote.change = m_quote.last - m_quote.open;
            }
        }
    }

    m_fromServer = 1;
    m_blockFlag = 0;
    int n = g_pViewBars ? g_pViewBars->GetMaxBars(0) : 0;
    if (n < 1) n = 1300;
    SetSlotCount(n);
    AllocSeries(n);
    m_splits.assign(static_cast<std::size_t>(n), 0.0f);
    m_dates.assign(static_cast<std::size_t>(n), 0);
    if (m_hasQuote && m_quote.last > 0.0001f) {
        // Only the two newest slots get prices: with n = 1300, slot 1299 takes the quote and slot
        // 1298 is a flat bar at the open.
        const int i = n - 1;
        m_closes[i] = m_quote.last;
        m_highs[i] = m_quote.high;
        m_lows[i] = m_quote.low;
        m_opens[i] = m_quote.open;
        m_volumes[i] = m_quote.volume * 0.01f;
        if (n >= 2) m_closes[i - 1] = m_highs[i - 1] = m_lows[i - 1] = m_opens[i - 1] = m_quote.open;
    }
    ComputeValidBars();
    if (m_ticker.empty()) m_ticker = symbol;
    m_lastDate.SetYmd(newest);
    // A copy is stepped back, so m_lastDate stays on the newest day while the slots are dated from
    // last to first.
    CKestroDay day = m_lastDate;
    for (int i = n - 1; i >= 0; --i) {
        m_dates[static_cast<std::size_t>(i)] = static_cast<uint32_t>(day.GetYmd());
        day.PrevTradingDay();
    }
    m_modified = 0;
    m_upperBandPct = m_lowerBandPct = 12;
    return 1;
}

// Updates the quote alone; m_info and the bars stay as they are. With a quote factory present it
// does nothing.
void CKestroBlock::RefreshQuote() {
    if (g_hQuoteFactory) return;
    std::unique_ptr<CResultSet> rs = RunInfoCall(InfoCall(m_ticker, m_securityId >= 1 ? m_securityId : 0, 1));
    if (!rs || !Has(*rs, "Last")) return;
    const float last = FloatOf(Field(*rs, "Last"));
    if (!(last > 0.00001f)) return;
    RTQUOTE& q = m_quote;
    m_hasQuote = 1;
    q.last = last;
    // Unlike the full load, a missing or tiny value keeps the member's earlier value and does not
    // fall back on the last price.
    auto take = [&](const char* name, float& member, float above) {
        if (!Has(*rs, name)) return;
        const float v = FloatOf(Field(*rs, name));
        if (v > above) member = v;
    };
    take("Open", q.open, 0.00001f);
    take("High", q.high, 0.00001f);
    take("Low", q.low, 0.00001f);
    take("Bid", q.bid, 0.00001f);
    take("Ask", q.ask, 0.00001f);
    take("Bid Size", q.bidSize, 0.01f);
    take("Ask Size", q.askSize, 0.01f);
    take("Volume", q.volume, 0.01f);
    take("Last Trade Shares", q.tradeSize, 0.01f);
    const float prev = Has(*rs, "Last Close") ? FloatOf(Field(*rs, "Last Close")) : 0.0f;
    if (prev > 0.00001f) {
        q.previousClose = prev;
        q.change = last - prev;
    }
    ReadExchangeLetter(*rs, q);
}

int CKestroBlock::MergeQuoteRecord(const char* symbol) {
    if (m_liveQuotes == 0 || !g_hQuoteFactory) return 0;
    const std::string name = symbol ? symbol : "";
    RTQUOTE quote{};
    QUOTE_REQUEST request{};
    request.SetSymbol(g_feedSymbolTranslator ? g_feedSymbolTranslator(name) : name);
    request.type = m_exchangeCode != 10 ? m_exchangeCode : 0;
    // The hub writes through this pointer to a local, so the quote must be filled before
    // SendMessage returns.
    request.quote = &quote;
    // With the flag set the hub is not asked, and MergeLiveQuote gets the zeroed quote. A nonzero
    // answer from the hub leads there too.
    if (m_statusFlag) return MergeLiveQuote(&quote);
    if (pv::SendMessage(g_hQuoteFactory, WM_QF_GETQUOTE, 0, reinterpret_cast<pv::LPARAM>(&request)) != 0)
        return MergeLiveQuote(&quote);
    // The hub's quote: a bar of an earlier day goes through the day rules;
    // today's bar (or a later one) is updated in place.
    if (!(m_lastDate > CKestroDay::Today()) && m_lastDate.GetYmd() != CKestroDay::TodayYmd())
        return MergeLiveQuote(&quote);
    if (quote.last > 0.0001f && m_barCount > 0 && !m_closes.empty()) {
        // Missing prices take the last price, so the bar is not written with zeros.
        if (!(quote.high > 0.0001f)) quote.high = quote.last;
        if (!(quote.low > 0.0001f)) quote.low = quote.last;
        if (!(quote.open > 0.001f)) quote.open = quote.last;
        const int i = m_barCount - 1;
        m_closes[i] = quote.last;
        m_highs[i] = quote.high;
        m_lows[i] = quote.low;
        m_opens[i] = quote.open;
        // Without a volume in the quote, the bar keeps the one it has.
        if (quote.volume > 0.001f) m_volumes[i] = quote.volume * 0.01f;
        if (!m_splits.empty()) m_splits[static_cast<std::size_t>(i)] = 1.0f;
    }
    return 1;
}
