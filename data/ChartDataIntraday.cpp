// Intraday frames of the chart data (1, 5, 15 minutes and hourly): loaded on
// first use from the data server's interval bars or from a history reply of
// the feed's lookup, completed by the quote hub's current quote.
#include "data/ChartData.h"

#include "data/KestroBlock.h"
#include "series/Indicators.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Both tables are indexed by the frame number f = tf - TF_MIN1. At 390 minutes a session, 780
// one-minute bars are two sessions, 390 five-minute bars five (78 each) and 260 fifteen-minute
// bars ten (26 each); 140 hourly bars are twenty sessions of seven.
constexpr int kIntervalMinutes[4] = {1, 5, 15, 60};
constexpr int kIntradayBars[4] = {780, 390, 260, 140};

// Splits a reply line at commas into at most `maximum` fields (the rest stays
// in the last one).
std::vector<std::string> SplitFields(const std::string& text, std::size_t maximum) {
    // Empty fields are kept, so "a,,b" gives three fields and a column keeps its position even
    // when one before it is blank. An empty text gives a single empty field.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        if (out.size() + 1 == maximum) {
            out.push_back(text.substr(start));
            break;
        }
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The transfer buffer of a load of the intraday frame f (0 one minute .. 3
// one hour) of `symbol`; the frame counts as being filled from now on.
CIntervalBlock StartIntervalLoad(const std::string& symbol, int f) {
    g_intradayBusy = 1;
    CIntervalBlock block;
    block.Allocate(kIntervalMinutes[f], kIntradayBars[f]);
    CopySymbolField(block.m_symbol, sizeof block.m_symbol, symbol);
    return block;
}

// The lengths are compared first, so b[i] is in range for every i of a. The casts to unsigned char
// are needed because toupper is undefined for negative char values.
bool SameSymbol(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// Tells how many bars of frame tf would follow the newest loaded one up to the moment given by
// date and t (hhmm). It measures from m_intradayDate and m_intradayTime, which the fillers below
// store, so it means something only once the frame was loaded. Example for five minutes: a newest
// bar at 1000 and a rounded t of 1020 are 20 minutes apart, which makes 4 bars.
int CChartData::CountNewBars(int tf, int date, int t) const {
    if (tf < TF_MIN1 || tf > TF_HOURLY) return 0;
    const int f = tf - TF_MIN1;
    const int code = f;
    if (tf != TF_MIN1) t = FloorToInterval(code, t);
    const int lastT = m_intradayTime[f];
    CKestroDay last(m_intradayDate[f]), day(date);
    const bool laterDay = m_intradayDate[f] < date;
    // The trading days between the two dates less one are the full sessions lying in between:
    // three trading days from Monday to Thursday leave Tuesday and Wednesday, so 2.
    const int further = laterDay ? std::max(0, last.TradingDaysBetween(day.m_serial) - 1) : 0;
    // Hours are counted on their own because a session of 390 minutes gives seven hourly bars,
    // while the division by 60 at the end would give six.
    if (tf == TF_HOURLY) {
        if (laterDay) return HoursBetween(1600, lastT) + HoursBetween(t, 930) + 7 * further;
        return t > lastT ? HoursBetween(t, lastT) : 0;
    }
    int minutes;
    // A later day adds up the rest of the old session, the part of the new one so far and 390
    // minutes for each full session between. With lastT 1555 and t 940 on the next trading day
    // that is 6 + 10 = 16 minutes, or 3 five-minute bars after the division.
    if (laterDay) minutes = MinutesBetween(1601, lastT) + MinutesBetween(t, 930) + 390 * further;
    else minutes = t > lastT ? MinutesBetween(t, lastT) : 0;
    return minutes / kIntervalMinutes[f];
}

// A frame is loaded once: FinishIntraday sets m_loaded even when no bars arrived, and further
// calls then return at once. MergeIntradayQuote tests the same flag, so whichever of the two comes
// first fills the frame.
void CChartData::LoadIntraday(int tf) {
    if (tf < TF_MIN1 || tf > TF_HOURLY || m_loaded[tf]) return;
    // The quote hub's current quote completes the newest bar.
    RTQUOTE snapshot = {};
    const int hasSnapshot = GetHubSnapshot(&snapshot);
    // History: the quote hub fetches intraday history from the outside feed
    // only in its outside-feed mode, and the hub has no such path here; the
    // bars therefore come from the data server's interval bars in every mode.
    // A history reply of the feed's lookup that reaches the chart view goes
    // through MergeIntradayQuote instead.
    LoadIntervalBars(m_symbol, tf, hasSnapshot, hasSnapshot ? &snapshot : nullptr);
    FinishIntraday(tf);
}

// The counterpart of LoadIntraday for bars that arrive as reply lines; only the filler differs. A
// reply for a frame already loaded is dropped, and a null replyLines leads to the snapshot
// fallback.
void CChartData::MergeIntradayQuote(int tf, const std::vector<std::string>* replyLines) {
    if (tf < TF_MIN1 || tf > TF_HOURLY || m_loaded[tf]) return;
    RTQUOTE snapshot = {};
    const int hasSnapshot = GetHubSnapshot(&snapshot);
    LoadIntervalQuotes(m_symbol, tf, hasSnapshot, hasSnapshot ? &snapshot : nullptr, replyLines);
    FinishIntraday(tf);
}

// The hub writes the quote through request.quote into the caller's structure, so the message has
// to be answered before this returns; posting it would leave the hub with the address of a dead
// local. An answer of 0 means success and is turned into 1; a chart that is not live gets 0
// without asking.
int CChartData::GetHubSnapshot(RTQUOTE* snapshot) const {
    if (!m_live || !g_hQuoteFactory) return 0;
    QUOTE_REQUEST request = {};
    request.SetSymbol(g_feedSymbolTranslator ? g_feedSymbolTranslator(m_symbol) : m_symbol);
    request.type = m_exchangeId;
    request.quote = snapshot;
    return pv::SendMessage(g_hQuoteFactory, WM_QF_GETQUOTE, 0, reinterpret_cast<pv::LPARAM>(&request)) == 0 ? 1 : 0;
}

// The order matters: the bars are cleaned before the studies read them, and the study ranges come
// last because they are taken from the values just computed.
void CChartData::FinishIntraday(int tf) {
    if (m_barCount[tf] > 0) CleanFrame(tf);
    m_loaded[tf] = 1;
    m_intradayLoaded[tf] = 1;
    RecalcFrameStudies(tf);
    UpdateLastBarRanges(tf);
    CalcStudyRanges(tf);
}

// Step shared by both fillers: the first valid bar of every slot.
void CChartData::FinishIntervalFill(int tf) {
    // The first bar whose close exceeds 0.00001 becomes firstValid of every base slot, not just
    // the close. If only the last 700 of 780 bars have a close, that is bar 80. Without such a
    // close it is the last bar, or 0 for a frame without bars.
    const int n = m_barCount[tf];
    const float* c = m_base[tf][SLOT_CLOSE].Values();
    int first = n > 0 ? n - 1 : 0;
    for (int i = 0; i < n; ++i)
        if (static_cast<double>(c[i]) > 0.00001) {
            first = i;
            break;
        }
    for (PLOT_SLOT& s : m_base[tf]) s.firstValid = first;
}

// The fallback when no interval bars could be had: it writes one flat bar into the newest place
// and leaves the older ones as they are. Its date, and without a snapshot its price too, come from
// the daily data, which must therefore be loaded before.
void CChartData::FillFromSnapshot(int tf, int hasSnapshot, const RTQUOTE* snapshot) {
    const int f = tf - TF_MIN1;
    const int n = m_barCount[tf];
    if (n < 1) return;
    const auto [c, o, h, l, v] = FrameBars(tf);
    if (hasSnapshot && snapshot) {
        // The time is kept as hhmm and forced into the session, so a quote at 9:15 counts as 931
        // and one at 16:20 as 1600.
        int t = std::clamp(snapshot->hour * 100 + snapshot->minute, 931, 1600);
        if (tf != TF_MIN1) t = FloorToInterval(f, t);
        m_intradayTime[f] = static_cast<int16_t>(t);
        m_intradayDate[f] = m_lastDaily.GetYmd();
        c[n - 1] = o[n - 1] = h[n - 1] = l[n - 1] = snapshot->last;
        v[n - 1] = snapshot->tradeSize;
    } else {
        // Without a quote the newest daily close stands in, or 0 if there are no daily bars. The
        // time then steers CountNewBars: 931 on a live chart lets the bars of the running day
        // still count as new, whereas 1600 leaves none for that day.
        const int dn = m_barCount[TF_DAILY];
        const float last = dn > 0 ? m_base[TF_DAILY][SLOT_CLOSE].values[static_cast<std::size_t>(dn - 1)] : 0.0f;
        c[n - 1] = o[n - 1] = h[n - 1] = l[n - 1] = last;
        v[n - 1] = 0;
        m_intradayTime[f] = static_cast<int16_t>(m_live ? 931 : 1600);
        m_intradayDate[f] = m_lastDaily.GetYmd();
    }
}

// Fills the frame from the server's bars, aligned at the right so that the newest bar lands on
// index n - 1. No session, a failed request or a block without a single usable close all leave
// `filled` false and lead to FillFromSnapshot.
void CChartData::LoadIntervalBars(const std::string& symbol, int tf, int hasSnapshot, const RTQUOTE* snapshot) {
    if (tf < TF_MIN1 || tf > TF_HOURLY) return;
    const int f = tf - TF_MIN1;
    CIntervalBlock block = StartIntervalLoad(symbol, f);
    const int n = m_barCount[tf];
    bool filled = false;
    if (g_pServerSession && g_pServerSession->IsLoggedOn()) {
        int date = 0, time = 0;
        if (LoadIntradayBars(*g_pServerSession, symbol, block.m_bars.data(), block.m_count, &date, &time,
                             m_exchangeId, tf)) {
            // Empty places at the front of the block are passed over. The negated comparison also
            // skips a close that is not a number.
            int skipped = 0;
            while (skipped < block.m_count && !(static_cast<double>(block.m_bars[static_cast<std::size_t>(skipped)].close) > 0.00001)) ++skipped;
            const int k = block.m_count - skipped;
            if (k > 0) {
                // If the frame is shorter than the usable bars, the oldest are dropped. With 390
                // places in both and 300 of them skipped, k is 90 and the bars go to indices 300
                // to 389.
                const int copy = std::min(k, n);
                for (int j = 0; j < copy; ++j) {
                    const INTERVAL_BAR& b = block.m_bars[static_cast<std::size_t>(block.m_count - copy + j)];
                    const int at = n - copy + j;
                    m_base[tf][SLOT_OPEN].values[static_cast<std::size_t>(at)] = b.open;
                    m_base[tf][SLOT_HIGH].values[static_cast<std::size_t>(at)] = b.high;
                    m_base[tf][SLOT_LOW].values[static_cast<std::size_t>(at)] = b.low;
                    m_base[tf][SLOT_CLOSE].values[static_cast<std::size_t>(at)] = b.close;
                    m_base[tf][SLOT_VOLUME].values[static_cast<std::size_t>(at)] = b.volume;
                }
                int t = std::min(time, 1600);
                if (tf != TF_MIN1) t = FloorToInterval(f, t);
                m_intradayTime[f] = static_cast<int16_t>(t);
                m_intradayDate[f] = date;
                filled = true;
            }
        }
    }
    if (!filled) FillFromSnapshot(tf, hasSnapshot, snapshot);
    FinishIntervalFill(tf);
}

// The lines are taken as newest first: the first accepted one goes to the end of the block and
// each older one further to the front, at a distance given by its time stamp. The filled part is
// then copied right-aligned into the frame, as in LoadIntervalBars.
void CChartData::LoadIntervalQuotes(const std::string& symbol, int tf, int hasSnapshot, const RTQUOTE* snapshot,
                                    const std::vector<std::string>* replyLines) {
    if (tf < TF_MIN1 || tf > TF_HOURLY) return;
    const int f = tf - TF_MIN1;
    CIntervalBlock block = StartIntervalLoad(symbol, f);
    // An hourly bar may be stamped after the 1600 close, up to 1700; the shorter frames take
    // nothing beyond 1600.
    const int limit = tf == TF_HOURLY ? 1700 : 1600;
    int used = 0, pos = block.m_count;
    int64_t prevStamp = 0;
    int newestDate = 0, newestTime = 0;
    if (replyLines) {
        for (const std::string& line : *replyLines) {
            const std::vector<std::string> fields = SplitFields(line, 9);
            // Field 7 is the highest one read, so eight fields are the least that will do. Such a
            // short line is passed over, while a line of another symbol ends the reading and keeps
            // what was accepted so far.
            if (fields.size() < 8) continue;
            if (!SameSymbol(fields[0], symbol)) break;
            const std::string& stamp = fields[1];
            // The fixed length makes every substr below valid: the last one starts at 17 and takes
            // two characters. A time of 10:35 becomes 1035.
            if (stamp.size() != 19) continue;
            const int ymd = std::atoi(stamp.substr(0, 4).c_str()) * 10000 + std::atoi(stamp.substr(5, 2).c_str()) * 100 +
                            std::atoi(stamp.substr(8, 2).c_str());
            const int t = std::atoi(stamp.substr(11, 2).c_str()) * 100 + std::atoi(stamp.substr(14, 2).c_str());
            const int sec = std::atoi(stamp.substr(17, 2).c_str());
            CKestroDay day;
            day.SetYmd(ymd);
            // Reading the date back rejects one that does not survive the conversion to a serial.
            if (day.m_serial == 0 || day.GetYmd() != ymd || day.IsHoliday()) continue;
            if (!(t > 930 && t <= limit)) continue;
            // The columns of the reply stand in another order than the members of the bar, hence
            // the sequence 4, 2, 3, 5, 7; field 6 is not used.
            const INTERVAL_BAR bar{static_cast<float>(std::atof(fields[4].c_str())), static_cast<float>(std::atof(fields[2].c_str())),
                                   static_cast<float>(std::atof(fields[3].c_str())), static_cast<float>(std::atof(fields[5].c_str())),
                                   static_cast<float>(std::atof(fields[7].c_str()))};
            // Date and time form one number, yyyymmddhhmmss, which needs 64 bits; the cast must
            // stand before the multiplication or it would overflow an int.
            const int64_t now = static_cast<int64_t>(ymd) * 1000000 + t * 100 + sec;
            if (used == 0) {
                pos = block.m_count - 1;
                block.m_bars[static_cast<std::size_t>(pos)] = bar;
                newestDate = ymd;
                newestTime = t;
            } else {
                // k is the distance in bars to the last accepted line. Below 1 the line falls into
                // the same bar or is out of order, and the bar already stored stays.
                const int k = IntradayBarsBetween(now, prevStamp, tf);
                if (k < 1) continue;
                // Bars missing between two lines are filled flat with the older line's close and
                // no volume. With pos 389 and k 3, indices 388 and 387 are filled and the bar
                // itself goes to 386.
                for (int j = pos - 1; j > pos - k && j >= 0; --j)
                    block.m_bars[static_cast<std::size_t>(j)] = INTERVAL_BAR{bar.close, bar.close, bar.close, bar.close, 0};
                pos -= k;
                if (pos < 0) break;
                block.m_bars[static_cast<std::size_t>(pos)] = bar;
            }
            prevStamp = now;
            ++used;
            if (pos <= 0) break;
        }
    }
    const int n = m_barCount[tf];
    if (used > 0) {
        // pos is negative when the last gap reached past the front of the block; the flat bars
        // then start at index 0.
        const int start = std::max(pos, 0);
        const int k = block.m_count - start;
        const int copy = std::min(k, n);
        for (int j = 0; j < copy; ++j) {
            const INTERVAL_BAR& b = block.m_bars[static_cast<std::size_t>(block.m_count - copy + j)];
            const std::size_t at = static_cast<std::size_t>(n - copy + j);
            m_base[tf][SLOT_OPEN].values[at] = b.open;
            m_base[tf][SLOT_HIGH].values[at] = b.high;
            m_base[tf][SLOT_LOW].values[at] = b.low;
            m_base[tf][SLOT_CLOSE].values[at] = b.close;
            m_base[tf][SLOT_VOLUME].values[at] = b.volume;
        }
        int t = std::min(newestTime, limit);
        t = FloorToInterval(f, t);
        m_intradayTime[f] = static_cast<int16_t>(t);
        m_intradayDate[f] = newestDate;
    } else {
        FillFromSnapshot(tf, hasSnapshot, snapshot);
    }
    FinishIntervalFill(tf);
}
