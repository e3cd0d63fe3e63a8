// Server polling of quotes and alarms.
#include "quotes/QuotePolling.h"

#include "quotes/QuoteHub.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// A value column: missing or empty gives 0; text that is not a number makes
// the row unusable.
bool ReadValue(const CResultSet& rs, int row, int col, double& value) {
    value = 0;
    if (col < 0) return true;
    // A missing column and an empty cell both leave value at 0 and succeed, so a caller that must
    // tell them apart has to test the column index itself.
    std::string text = rs.GetCell(row, col);
    std::size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    if (a == b) return true;
    const char* first = text.data() + a;
    // from_chars skips no blanks and takes no leading plus sign, which is why both are removed by
    // hand.
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + b, value);
    // The number must use up the whole trimmed text: "12.5" passes, while "12.5x" stops at the x
    // and fails, as does a value out of range.
    return ec == std::errc() && end == text.data() + b;
}

// One non-digit makes the whole field 0, and text that ends early gives the digits read so far, so
// neither case can be told from a real zero.
int Digits(const std::string& s, std::size_t from, std::size_t count) {
    int v = 0;
    for (std::size_t i = from; i < from + count && i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return 0;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

// Only a name without any capital is raised: "ibm" becomes "IBM", but "BRKb" stays as it is.
// ApplyPollRow looks the result up in m_symbols, so it must match the key's spelling exactly.
std::string PolledSymbol(const std::string& name) {
    bool capital = false;
    for (const char c : name)
        if (std::isupper(static_cast<unsigned char>(c))) capital = true;
    if (capital) return name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Gives YYYYMMDD as a number: "2024-03-15 14:30:05" and "20240315" both become 20240315. Text
// under 8 characters gives 0, which callers treat as no date. Month and day are not checked
// against the calendar.
int PolledDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (text.size() == 19 || (text.size() >= 10 && text.find('-') != std::string::npos)) {
        y = Digits(text, 0, 4);
        m = Digits(text, 5, 2);
        d = Digits(text, 8, 2);
    } else if (text.size() >= 8) {
        y = Digits(text, 0, 4);
        m = Digits(text, 4, 2);
        d = Digits(text, 6, 2);
    }
    return y * 10000 + m * 100 + d;
}

// Accepts just the 19-character date and time form. On false the three outputs are left untouched,
// so callers set them to 0 beforehand. Ranges are not checked.
bool PolledTime(const std::string& text, int& hour, int& minute, int& second) {
    if (text.size() != 19) return false;
    hour = Digits(text, 11, 2);
    minute = Digits(text, 14, 2);
    second = Digits(text, 17, 2);
    return true;
}

// The alarm id overrides startedAbove where it implies a side: "1" with id 6 still gives 2. Other
// ids follow the flag, and a flag that is neither "1" nor "0" gives 0.
int AlarmDirection(const std::string& startedAbove, int alarmId) {
    int direction = startedAbove == "1" ? 1 : (startedAbove == "0" ? 2 : 0);
    if (alarmId == 6 || alarmId == 8 || alarmId == 10) direction = 2;
    if (alarmId == 5 || alarmId == 7 || alarmId == 9) direction = 1;
    return direction;
}

// All numeric cells are read before q is touched, so a false return leaves q exactly as it was.
bool ApplyPolledRow(const CResultSet& rs, int row, const std::vector<std::uint32_t>& dates, RTQUOTE& q,
                    int& tradeSize) {
    constexpr double kMin = 0.0001;
    const int cClose = rs.FindColumn("daily_close"), cPrev = rs.FindColumn("prev"),
              cPrevUnadj = rs.FindColumn("prev_unadj"), cOpen = rs.FindColumn("daily_open"),
              cHigh = rs.FindColumn("daily_high"), cLow = rs.FindColumn("daily_low"), cBid = rs.FindColumn("bid"),
              cAsk = rs.FindColumn("ask"), cBidSize = rs.FindColumn("bid_size"), cAskSize = rs.FindColumn("ask_size"),
              cVolume = rs.FindColumn("daily_volume"), cTradeSize = rs.FindColumn("trade_size"),
              cTime = rs.FindColumn("trade_time");
    double close, prev, prevUnadj, open, high, low, bid, ask, bidSize, askSize, volume, size;
    if (!ReadValue(rs, row, cClose, close) || !ReadValue(rs, row, cPrev, prev) ||
        !ReadValue(rs, row, cPrevUnadj, prevUnadj) || !ReadValue(rs, row, cOpen, open) ||
        !ReadValue(rs, row, cHigh, high) || !ReadValue(rs, row, cLow, low) || !ReadValue(rs, row, cBid, bid) ||
        !ReadValue(rs, row, cAsk, ask) || !ReadValue(rs, row, cBidSize, bidSize) ||
        !ReadValue(rs, row, cAskSize, askSize) || !ReadValue(rs, row, cVolume, volume) ||
        !ReadValue(rs, row, cTradeSize, size))
        return false;

    q.updated = 1;
    double last = close;
    // The closing price falls back in steps: prev, then prev_unadj, then 0 for none. With close 0
    // and prev 50, last becomes 50 and the change is 0.
    const double candidate = prev > kMin ? prev : (prevUnadj > kMin ? prevUnadj : 0);
    if (last < kMin && candidate > kMin) last = candidate;
    const double o = open > kMin ? open : last;
    // Without any previous close the open stands in for it: close 10, open 9.5 and no prev give a
    // change of 0.5. If the open is missing too, o is already last and the change is 0.
    const double previousClose = candidate > kMin ? candidate : o;
    q.last = static_cast<float>(last);
    q.open = static_cast<float>(o);
    q.previousClose = static_cast<float>(previousClose);
    q.change = static_cast<float>(last - previousClose);
    q.high = static_cast<float>(high > kMin ? high : last);
    q.low = static_cast<float>(low > kMin ? low : last);
    // A column the result set lacks keeps the record's old value, whereas a column that is present
    // but empty writes 0.
    if (cBid >= 0) q.bid = static_cast<float>(bid);
    if (cAsk >= 0) q.ask = static_cast<float>(ask);
    // Bid and ask sizes are scaled, so 3 in the row is stored as 300; the trade size below is
    // stored as it comes.
    if (cBidSize >= 0) q.bidSize = static_cast<float>(bidSize * 100);
    if (cAskSize >= 0) q.askSize = static_cast<float>(askSize * 100);
    if (cVolume >= 0) q.volume = static_cast<float>(volume);
    if (cTradeSize >= 0) q.tradeSize = static_cast<float>(size);
    tradeSize = cTradeSize >= 0 ? static_cast<int>(size) : 0;

    const std::string time = cTime >= 0 ? rs.GetCell(row, cTime) : std::string();
    const int date = PolledDate(time);
    q.date = date;
    int hour = 0, minute = 0, second = 0;
    // A time within the first minute after midnight counts as no time and keeps the hour and
    // minute already in the record.
    if (PolledTime(time, hour, minute, second) && hour * 100 + minute > 0) {
        q.hour = static_cast<uint8_t>(hour);
        q.minute = static_cast<uint8_t>(minute);
    }
    // The dates run newest first, so dates[1] is the trading day before the latest. With 20240315
    // and 20240314 listed, a quote of 20240313 is stale and one of 20240314 is not. With fewer
    // than two dates nothing is stale.
    if (dates.size() > 1 && date > 0 && static_cast<std::uint32_t>(date) < dates[1]) {
        // A stale quote is shown unchanged.
        q.volume = 0;
        q.tradeSize = 0;
        tradeSize = 0;
        q.change = 0;
        q.previousClose = q.last;
        q.high = q.last;
        q.low = q.last;
    }
    return true;
}

// ---- the hub's polling ----

void CQuoteFactoryWnd::AddServerSymbol(const std::string& symbol) {
    m_serverList.EnsureInstance();
    m_serverList.AddSymbol(symbol);
}

void CQuoteFactoryWnd::AddServerSymbols(const std::vector<std::string>& symbols) {
    m_serverList.EnsureInstance();
    m_serverList.AddSymbols(symbols);
}

void CQuoteFactoryWnd::RemoveServerSymbol(const std::string& symbol) {
    m_serverList.EnsureInstance();
    m_serverList.DeleteSymbol(symbol);
}

void CQuoteFactoryWnd::RemoveServerSymbols(const std::vector<std::string>& symbols) {
    if (m_serverList.Instance() <= 0) return;
    // Whichever way sends fewer symbols is taken: to drop 200 while 10 stay watched, the list is
    // reset and the 10 are added again. The rebuild reads m_symbols, so the dropped symbols must
    // already be gone from it.
    if (m_symbols.size() >= symbols.size()) {
        m_serverList.DeleteSymbols(symbols);
        return;
    }
    std::vector<std::string> keys;
    for (const auto& [key, ref] : m_symbols)
        if (!key.empty()) keys.push_back(key);
    m_serverList.Reset(2);
    if (!keys.empty()) m_serverList.AddSymbols(keys);
}

int CQuoteFactoryWnd::StartServerPolling() {
    if (!m_serverPolling || m_feedMode || m_pollingPaused) {
        m_lastPoll = Now();
        return 0;
    }
    // The alarm kinds are fetched once and kept; a failed query leaves the pointer null, so the
    // next start tries again.
    if (!m_alarmKinds && m_services.query) {
        m_alarmKinds = m_services.query(BuildCall("lookup", "Alarms"));
        if (m_alarmKinds && m_services.loadAlarmNotify) m_services.loadAlarmNotify(*m_alarmKinds);
    }
    // Waiting subscriptions go to the server ahead of the refresh poll, so that the list it names
    // already holds them.
    if (!m_waitingSymbols.empty()) {
        AddServerSymbols(m_waitingSymbols);
        m_waitingSymbols.clear();
    }
    PollQuotes(1);
    std::unique_ptr<CResultSet> alarms;
    if (AlarmsEnabled() && m_services.query)
        alarms = m_services.query(CallBuilder("work_list_view_qs").Null().Str("ALARM_REFRESH").Text());
    m_pollingStarted = true;
    if (alarms) HandleAlarmRows(*alarms, 0);
    m_lastPoll = Now();
    pv::SetTimer(GetSafeHwnd(), kTimerId, 1000);
    if (m_alertsBoard) pv::PostMessage(m_alertsBoard, WM_ALARM_LOADALL, 0, 0);
    return 1;
}

void CQuoteFactoryWnd::PauseServerPolling() {
    if (!m_serverPolling || m_feedMode || m_noMorePosts) return;
    m_pollingPaused = true;
    // Subscriptions made meanwhile wait for the next start.
    m_pollingStarted = false;
    // Nothing is lost here, because ResumeServerPolling sends every key of m_symbols, including
    // those that were waiting.
    m_waitingSymbols.clear();
}

void CQuoteFactoryWnd::ResumeServerPolling() {
    if (!m_pollingPaused) return;
    // The flag must fall first: ResendAllSymbols and StartServerPolling both return early while it
    // is set.
    m_pollingPaused = false;
    // The new session's list holds every symbol subscribed now.
    ResendAllSymbols();
    // These symbols have just gone out with the rest; left in place, StartServerPolling would add
    // them a second time.
    m_waitingSymbols.clear();
    StartServerPolling();
}

// A refresh fills the records silently, while an update also delivers each changed row to the
// subscribers. The result is 1 even when nothing was polled.
int CQuoteFactoryWnd::PollQuotes(int refresh) {
    if (!m_services.query || m_noMorePosts || m_pollingPaused) return 1;
    m_serverList.EnsureInstance();
    std::unique_ptr<CResultSet> rs = m_services.query(
        BuildCall("work_list_view_qs", m_serverList.Instance(), refresh ? "QUOTE_REFRESH" : "QUOTE_UPDATES"));
    if (!rs) return 1;
    const std::vector<std::uint32_t> dates = m_services.tradeDates ? m_services.tradeDates() : std::vector<std::uint32_t>();
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) ApplyPollRow(*rs, row, refresh, dates);
    return 1;
}

void CQuoteFactoryWnd::ApplyPollRow(const CResultSet& rs, int row, int refresh,
                                    const std::vector<std::uint32_t>& dates) {
    const std::string symbol = PolledSymbol(rs.GetField(row, "security_name"));
    if (symbol.empty()) return;
    auto it = m_symbols.find(symbol);
    // A row for a symbol that is no longer watched is dropped.
    if (it == m_symbols.end() || !it->second->quote) return;
    Reference& ref = *it->second;
    // The row is applied to a copy, so an unreadable one leaves the live record whole. The copy is
    // then assigned into the same object, which keeps pointers to the record valid.
    RTQUOTE updated = *ref.quote;
    int tradeSize = 0;
    if (!ApplyPolledRow(rs, row, dates, updated, tradeSize)) return;
    CopySymbolField(updated.symbol, sizeof updated.symbol, symbol);
    if (refresh) {
        updated.averageVolume = 0;
        updated.sharesOutstanding = 0;
    }
    *ref.quote = updated;
    if (!refresh) Deliver(ref, tradeSize);
}

int CQuoteFactoryWnd::PollAlarms(int refresh, int kind) {
    if (!m_services.query || m_noMorePosts || m_pollingPaused) return 1;
    std::string call = refresh ? CallBuilder("work_list_view_qs").Null().Str("ALARM_REFRESH").Text()
                               : BuildCall("work_list_view_qs", m_serverList.Instance(), "ALARM_UPDATES");
    std::unique_ptr<CResultSet> rs = m_services.query(call);
    // The kind decides where the rows go: 2 keeps them from the alerts board.
    if (rs) HandleAlarmRows(*rs, kind);
    return 1;
}

void CQuoteFactoryWnd::HandleAlarmRows(const CResultSet& rs, int kind) {
    const int cWorkstation = rs.FindColumn("workstation_id"), cAlarm = rs.FindColumn("alarm_id"),
              cUpdate = rs.FindColumn("last_update");
    const int self = m_services.workstationId ? m_services.workstationId() : 0;
    for (int row = 0; row < rs.GetStoredRowCount(); ++row) {
        if (cWorkstation >= 0) {
            const int ws = std::atoi(rs.GetCell(row, cWorkstation).c_str());
            // A row naming another workstation is skipped; an id of 0 or less, or one that is not
            // a number, lets the row through.
            if (ws > 0 && ws != self) continue;
        }
        const int alarmId = cAlarm >= 0 ? std::atoi(rs.GetCell(row, cAlarm).c_str()) : 0;
        if (cAlarm >= 0 && m_services.isAlarmEnabled && !m_services.isAlarmEnabled(alarmId)) continue;
        const std::string symbol = rs.GetField(row, "security_name");
        if (!QuoteSymbolFits(symbol)) continue;  // empty, or longer than a record holds
        auto it = m_symbols.find(symbol);
        // An alarm for an unwatched symbol is still handled, with a null quote, so whoever
        // receives the event must check the pointer.
        RTQUOTE* quote = it == m_symbols.end() ? nullptr : it->second->quote.get();
        const int direction = AlarmDirection(rs.GetField(row, "started_above"), alarmId);
        std::time_t when = Now();
        if (cUpdate >= 0) {
            const std::string text = rs.GetCell(row, cUpdate);
            const int date = PolledDate(text);
            int h = 0, m = 0, s = 0;
            // An unusable date or a time of exactly midnight leaves the present time in place.
            if (date > 0 && PolledTime(text, h, m, s) && h * 3600 + m * 60 + s > 0) {
                std::tm tm{};
                // For 20240315 the fields become 124, 2 and 15, since tm counts years from 1900
                // and months from 0.
                tm.tm_year = date / 10000 - 1900;
                tm.tm_mon = date / 100 % 100 - 1;
                tm.tm_mday = date % 100;
                tm.tm_hour = h;
                tm.tm_min = m;
                tm.tm_sec = s;
                // Lets mktime work out whether daylight saving applies; the text is read as local
                // time.
                tm.tm_isdst = -1;
                when = std::mktime(&tm);
            }
        }
        if (kind != 2 && m_alertsBoard) {
            auto event = std::make_unique<ALARM_EVENT>();
            CopySymbolField(event->symbol, sizeof event->symbol, symbol);
            CopySymbolField(event->description, 127, rs.GetField(row, "alarm_desc"));
            event->alarmId = alarmId;
            event->direction = direction;
            event->quote = quote;
            event->time = when;
            double v = 0;
            const CResultSet& r = rs;
            auto value = [&](const char* name) {
                v = std::atof(r.GetField(row, name).c_str());
                return static_cast<float>(v);
            };
            event->last = value("last");
            event->lastClose = value("last_close");
            event->volume = value("volume");
            // The message carries a bare pointer while m_alarmEvents keeps ownership. The event
            // must stay in that vector until the board has handled the message; growth of the
            // vector does not move the event itself.
            ALARM_EVENT* raw = event.get();
            m_alarmEvents.push_back(std::move(event));
            pv::PostMessage(m_alertsBoard, WM_ALARM_EVENT, 0, reinterpret_cast<pv::LPARAM>(raw));
        }
        // The monitors' alarm records belong to the quote monitor bar, which
        // is not part of this program yet.
    }
}

int CQuoteFactoryWnd::ResendAllSymbols() {
    if (!m_serverPolling || m_feedMode || m_pollingPaused) return 0;
    m_serverList.EnsureInstance();
    // The server's list is emptied before the keys are added, so it ends up holding just what
    // m_symbols holds now.
    m_serverList.ClearDetail();
    std::vector<std::string> keys;
    for (const auto& [key, ref] : m_symbols) keys.push_back(key);
    if (!keys.empty()) AddServerSymbols(keys);
    return 1;
}
