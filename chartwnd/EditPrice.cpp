/*
 * Turns one bar of a chart into dialog texts, reads the edited texts back into checked numbers and
 * sends them to the server as a correction. A bar comes in through FillEditPriceRecord,
 * FillEditPriceQuote and Fill; the way back runs through ReadTyped, which Validate and BuildCalls
 * share, so both accept the same entries. Save sends the correction first and the cache call
 * second, and SaveAndReload then refreshes the chart. The members keep the bar's own date and time
 * beside the shown texts, because the text alone holds only one of the two.
 */
#include "chartwnd/EditPrice.h"

#include "shell/KestroConfig.h"
#include "chart/KestroChart.h"
#include "data/KestroLocal.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

std::function<int(CEditPrice&)> CEditPrice::s_runner;

bool FillEditPriceRecord(const CKestroChart& chart, int tf, int bar, EDIT_PRICE_REQUEST* out) {
    CHART_QUOTE_RECORD q{};
    // The range test comes first, so GetQuoteRecord is asked only for bars the chart has; on
    // false, *out is left untouched.
    if (bar < 0 || bar >= chart.GetBarCount(tf) || !chart.GetQuoteRecord(tf, bar, &q)) return false;
    FillEditPriceQuote(q, tf, out);
    // Replaces the symbol that FillEditPriceQuote has just copied from the record, so this must
    // follow that call.
    out->symbol = chart.m_symbol;
    out->bar = bar;
    return true;
}

// The record is taken by value because the daily branch rescales it in place.
void FillEditPriceQuote(CHART_QUOTE_RECORD q, int tf, EDIT_PRICE_REQUEST* out) {
    float reference = q.close;
    if (tf == 0) {
        // With gapFilled 0 the prices are shown as stored and only the reference is scaled: split
        // 0.5 and close 100 give a reference of 50. Otherwise the shown prices are divided and the
        // reference keeps the undivided close: split 0.5 and close 50 show 100 with a reference of
        // 50, and a volume of 1000 becomes 500. A split near 0 or near 1 changes nothing.
        if (q.gapFilled == 0) {
            reference = q.split * q.close;
        } else if (q.split > 0.0001f && std::fabs(1.0f - q.split) > 0.0001f) {
            q.open /= q.split;
            q.high /= q.split;
            q.low /= q.split;
            q.close /= q.split;
            q.volume *= q.split;
        }
    }
    char text[64];
    // strnlen stops at the end of the array, so a symbol that fills it without a terminating zero
    // is still read within bounds.
    out->symbol.assign(q.symbol, strnlen(q.symbol, sizeof q.symbol));
    // Frames 0 to 2 show the date, 20240315 as 2024-03-15; higher frames show the time, 935 as
    // 09:35. ReadTyped later tells the two forms apart by their length.
    if (tf <= 2)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", q.date / 10000, (q.date / 100) % 100, q.date % 100);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", q.time / 100, q.time % 100);
    out->dateText = text;
    out->open = CKestroConfig::FormatPrice(q.open, 0);
    out->high = CKestroConfig::FormatPrice(q.high, 0);
    out->low = CKestroConfig::FormatPrice(q.low, 0);
    out->close = CKestroConfig::FormatPrice(q.close, 0);
    out->reference = CKestroConfig::FormatPrice(reference, 0);
    // Printed without decimals because ParseTypedVolume refuses a point.
    std::snprintf(text, sizeof text, "%0.0f", static_cast<double>(q.volume));
    out->volume = text;
    out->date = q.date;
    out->time = q.time;
    out->tf = tf;
}

namespace {
// The text without the blanks around it (the price formatter leaves one
// after a whole number).
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

// Signs, exponents, a second point and inner blanks fail in the loop, so strtod sees only digits
// and at most one point. "12.50" gives 12.5 with 2 decimals, "12." gives 0 decimals. The outputs
// are written only on success.
bool ParseTypedPrice(const std::string& typed, double* value, int* decimals) {
    const std::string text = Trimmed(typed);
    int digits = 0, after = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (point) ++after;
        } else {
            return false;
        }
    }
    // Refuses a lone point, and stops at 15 digits because a double holds that many decimal digits
    // exactly.
    if (digits == 0 || digits > 15) return false;
    *value = std::strtod(text.c_str(), nullptr);
    *decimals = after;
    return true;
}

bool ParseTypedVolume(const std::string& typed, long long* value) {
    const std::string text = Trimmed(typed);
    if (text.empty() || text.size() > 15) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool ParseTypedDate(const std::string& text, int* yyyymmdd) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    const int y = std::atoi(text.substr(0, 4).c_str());
    const int m = std::atoi(text.substr(5, 2).c_str());
    const int d = std::atoi(text.substr(8, 2).c_str());
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before kDays[m - 1] is read; the order keeps the index within 0 to 11.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    // The table allows 29 days in February, so common years are sorted out here: 1900 fails, 2000
    // passes.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    *yyyymmdd = y * 10000 + m * 100 + d;
    return true;
}

void CEditPrice::Fill(const EDIT_PRICE_REQUEST& r) {
    m_dateText = r.dateText;
    m_open = r.open;
    m_high = r.high;
    m_low = r.low;
    m_last = r.close;
    m_volume = r.volume;
    m_adjLast = r.reference;
    m_date = r.date;
    m_time = r.time;
    m_bar = r.bar;
    m_timeFrame = r.tf;
    // An empty symbol means "keep the present one", which MoveTo relies on.
    if (!r.symbol.empty()) m_symbol = r.symbol;
    // Kept apart from the editable text so that ReadTyped can tell whether the user changed it.
    m_filledDateText = r.dateText;
}

bool CEditPrice::MoveTo(int bar) {
    if (!m_chart) return false;
    EDIT_PRICE_REQUEST r;
    // A bar that can't be read leaves the shown texts and m_bar as they were.
    if (!FillEditPriceRecord(*m_chart, m_timeFrame, bar, &r)) return false;
    r.symbol.clear(); // the dialog keeps its symbol
    Fill(r);
    return true;
}

bool CEditPrice::Prev() { return m_bar > m_firstBar && MoveTo(m_bar - 1); }

bool CEditPrice::Next() { return m_bar < m_lastBar && MoveTo(m_bar + 1); }

namespace {
struct TYPED {
    double open = 0, high = 0, low = 0, last = 0;
    int dOpen = 0, dHigh = 0, dLow = 0, dLast = 0;
    long long volume = 0;
    long long stamp = 0; // yyyymmddhhmm00
};
} // namespace

// Parses in the order prices, volume, date and stops at the first failure, so *t may be partly
// filled when the result is false.
static bool ReadTyped(const CEditPrice& d, const std::string& filledDate, TYPED* t) {
    if (!ParseTypedPrice(d.m_open, &t->open, &t->dOpen) || !ParseTypedPrice(d.m_high, &t->high, &t->dHigh) ||
        !ParseTypedPrice(d.m_low, &t->low, &t->dLow) || !ParseTypedPrice(d.m_last, &t->last, &t->dLast))
        return false;
    if (t->open <= 0.0001 || t->high <= 0.0001 || t->low <= 0.0001 || t->last <= 0.0001) return false;
    // Open and last must both lie within low to high, ends included; a bar with four equal prices
    // passes.
    if (t->high < t->low || t->last < t->low || t->last > t->high || t->open < t->low || t->open > t->high)
        return false;
    if (!ParseTypedVolume(d.m_volume, &t->volume)) return false;
    long long date = d.m_date, time = d.m_time;
    // An unchanged text keeps the bar's own date and time. A changed text of ten characters must
    // be a real date and sets the time to 0; a changed text of another length is not read as a
    // date.
    if (d.m_dateText != filledDate) {
        if (d.m_dateText.size() == 10) {
            int typed = 0;
            if (!ParseTypedDate(d.m_dateText, &typed)) return false;
            date = typed;
            time = 0;
        }
    }
    if (date < 0 || date > 99991231 || time < 0 || time > 2359) return false;
    // Date 20240315 and time 935 give 202403150935, then 20240315093500 with the seconds as zeros;
    // this needs 64 bits.
    t->stamp = (date * 10000 + time) * 100;
    return true;
}

bool CEditPrice::Validate() const {
    TYPED t;
    return ReadTyped(*this, m_filledDateText, &t);
}

bool CEditPrice::BuildCalls(EDIT_PRICE_CALLS* out) const {
    TYPED t;
    if (!ReadTyped(*this, m_filledDateText, &t)) return false;
    const bool minute = m_timeFrame == 3;
    CallBuilder id(minute ? "fn_get_security_id" : "fn_security_id");
    id.Str(m_symbol);
    if (m_exchange > 0) id.Int(m_exchange);
    else id.Null();
    // Adj Last is not among the arguments; it is only shown.
    out->fix = CallBuilder("insert_quote_fix")
                   .Call(id)
                   .Int(t.stamp)
                   .Float(t.open, t.dOpen)
                   .Float(t.high, t.dHigh)
                   .Float(t.low, t.dLow)
                   .Float(t.last, t.dLast)
                   .Int(t.volume)
                   .Text();
    if (minute) {
        out->kind = 23;
        out->cache = CallBuilder("reset_cache").Call(id).Text();
    } else {
        // Outside frame 3 the cache call looks the security up by symbol alone, without the
        // exchange argument that id carries.
        out->kind = 0;
        out->cache = CallBuilder("quotes_clear_interval_cache")
                         .Call(CallBuilder("fn_get_security_id").Str(m_symbol))
                         .Text();
    }
    return true;
}

// The entry is checked before the chart and server, so a bad entry gives Invalid even without
// either. message may be null.
CEditPrice::SaveResult CEditPrice::Save(CKestroServer* server, std::string* message) {
    EDIT_PRICE_CALLS calls;
    if (!BuildCalls(&calls)) {
        if (message) *message = kInvalidData;
        return SaveResult::Invalid;
    }
    if (!m_chart || !server) {
        if (message) message->clear();
        return SaveResult::NoChart;
    }
    // A null result counts as a refusal, and the cache call is then not sent. The unique_ptr frees
    // the result.
    std::unique_ptr<CResultSet> fix(server->QueryKind(calls.fix, calls.kind));
    if (!fix) {
        if (message) *message = "The server did not take the correction of " + m_symbol + ".";
        return SaveResult::Refused;
    }
    std::unique_ptr<CResultSet> cache(server->QueryKind(calls.cache, calls.kind));
    if (message)
        *message = cache ? std::string()
                         : "The correction was saved, but the server's cache of " + m_symbol + " was not cleared.";
    return SaveResult::Saved;
}

CEditPrice::SaveResult CEditPrice::SaveAndReload(std::string* message) {
    const SaveResult r = Save(m_server, message);
    // Saved also covers a refused cache call, so the chart reloads in that case too.
    if (r == SaveResult::Saved) {
        ForgetSharedHistory(); // the reload reads the corrected bar
        if (m_reload) m_reload();
    }
    return r;
}

// Without an installed runner no dialog is shown and the result is 2.
int CEditPrice::DoModal() { return s_runner ? s_runner(*this) : 2; }
