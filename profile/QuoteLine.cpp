/*
 * Turns a quote into the text and colours of a single line, without any drawing. GetLineQuote
 * chooses between the live quote and the record and brings both into one LINE_QUOTE.
 * BuildQuoteLine composes three forms of the text from it, long to short, and picks colours by the
 * sign of the change; FittingText then chooses a form with the caller's width function. Field
 * codes 0 to 9 link the settings text, the field names and the switch in BuildQuoteLine, so these
 * must agree.
 */
#include "profile/QuoteLine.h"

#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"

#include <cctype>
#include <cstdio>

namespace profile {

const char* const kQuoteLineIdleText = "Welcome to Kestro for Windows";

namespace {

// snprintf cuts the result at 63 characters instead of overrunning the buffer.
std::string Fmt(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string Px(float value) { return CKestroConfig::FormatPrice(value, 0); }

} // namespace

const char* QuoteFieldName(int code) {
    static const char* const names[kQuoteFieldCount] = {"Change", "Pct Change", "Open", "High", "Low", "Trade Vol",
                                                        "Cum Vol", "Bid Ask", "Bid Size x Ask Size", "Trade Time"};
    return code >= 0 && code < kQuoteFieldCount ? names[code] : "";
}

// Code 1, the percent change, is the one left out.
std::vector<int> DefaultQuoteFields() { return {0, 2, 3, 4, 5, 6, 7, 8, 9}; }

// Empty tokens are dropped, while duplicates and unknown codes are kept: "0,,3 12" gives 0, 3 and
// 12, and BuildQuoteLine passes over the 12. Empty text gives an empty list, not the defaults.
std::vector<int> ParseQuoteFields(const std::string& text) {
    std::vector<int> out;
    std::string token;
    auto flush = [&] {
        if (!token.empty() && out.size() < kMaxQuoteFields) out.push_back(std::atoi(token.c_str()));
        token.clear();
    };
    for (char c : text) {
        if (c == '\t' || c == ' ' || c == ',')
            flush();
        else
            token += c;
    }
    // The last token has no separator after it, so it is stored here.
    flush();
    return out;
}

std::string JoinQuoteFields(const std::vector<int>& codes) {
    std::string out;
    for (std::size_t i = 0; i < codes.size(); ++i) out += (i ? "," : "") + std::to_string(codes[i]);
    return out;
}

// The unit is chosen before rounding: 1500 gives "1.5K" and 2340000 gives "2.3M", but 999960 gives
// "1000.0K".
std::string FormatVolume(float v) {
    if (v >= 1e9f) return Fmt("%0.1f", v / 1e9) + "B";
    if (v >= 1e6f) return Fmt("%0.1f", v / 1e6) + "M";
    if (v >= 1e3f) return Fmt("%0.1f", v / 1e3) + "K";
    return Fmt("%0.0f", v);
}

// End of day passes over both the live quote and the record's server quote, which leaves the last
// bars as the source. When no source applies, has stays false and the line shows only the name.
LINE_QUOTE GetLineQuote(const RTQUOTE* live, const CKestroBlock* record, bool recordLoaded, bool endOfDay,
                        bool polling) {
    LINE_QUOTE out;
    RTQUOTE& q = out.quote;
    if (live && !endOfDay) {
        // A copy, so the substitutions below don't alter the hub's own quote.
        q = *live;
        out.has = out.live = true;
        out.delayed = polling;
        if (q.last < 0.00001f) {
            q.last = record && record->GetBarCount() > 0 ? record->GetValue(0, -1) : 0;
            // The quote's change doesn't belong to a substituted price, so it is zeroed and the
            // line takes the neutral colours.
            q.change = 0;
        }
        // Must follow the repair of last, which serves as the fallback for high and low.
        if (q.high < 0.00001f) q.high = q.last;
        if (q.low < 0.00001f) q.low = q.last;
    } else if (recordLoaded && record) {
        out.has = true;
        CopySymbolField(q.symbol, 15, record->m_ticker);
        // Fields not copied, such as tick and the trade time, keep their initial values;
        // BuildQuoteLine reads those only for a live quote.
        if (record->m_hasQuote && !endOfDay) {
            const RTQUOTE& r = record->m_quote;
            q.last = r.last;
            q.open = r.open;
            q.high = r.high;
            q.low = r.low;
            q.volume = r.volume;
            q.previousClose = r.previousClose;
            q.change = r.change;
            q.bid = r.bid;
            q.ask = r.ask;
            q.bidSize = r.bidSize;
            q.askSize = r.askSize;
            q.tradeSize = r.tradeSize;
            q.exchange = r.exchange;
        } else if (record->GetBarCount() > 0) {
            const int n = record->GetBarCount();
            q.last = record->GetValue(0, n - 1);
            q.open = record->GetValue(5, n - 1);
            q.high = record->GetValue(1, n - 1);
            q.low = record->GetValue(2, n - 1);
            // Bar volume is scaled up by 100 here: 2500 becomes 250000 and is shown as "250.0K".
            q.volume = record->GetValue(3, n - 1) * 100;
            q.change = record->GetValue(4, n - 1);
            // With a single bar there is no earlier close, and the 0 makes BuildQuoteLine leave
            // out the percent change.
            q.previousClose = n > 1 ? record->GetValue(0, n - 2) : 0;
        }
    }
    if (endOfDay) out.delayed = true;
    return out;
}

QUOTE_LINE_TEXT BuildQuoteLine(const QUOTE_LINE_INPUT& in, const QUOTE_LINE_STYLE& style) {
    QUOTE_LINE_TEXT t;
    t.back = style.back;
    t.text = style.text;
    if (in.symbol.empty()) {
        t.full = t.withComposite = t.shortest = kQuoteLineIdleText;
        return t;
    }
    const std::string composite = in.compositeCode.empty() ? std::string() : ":" + in.compositeCode;
    // With display name "Acme", symbol "ABC" and composite code "N" this is "Acme (ABC:N)"; the
    // shorter forms start with "ABC:N" and "ABC".
    const std::string name = in.displayName.empty() ? in.symbol + composite
                                                    : in.displayName + " (" + in.symbol + composite + ")";
    if (!in.quote.has) {
        t.full = t.withComposite = t.shortest = name;
        return t;
    }
    const RTQUOTE& q = in.quote.quote;
    // Governs trade size, bid and ask, and their sizes. A delayed live quote shows them only if
    // the record holds a server quote.
    const bool details = (in.quote.live && !in.quote.delayed) || in.recordHasQuote;
    std::string price;
    if (in.quote.live && q.tick == 1) price += "+";
    if (in.quote.live && q.tick == 2) price += "-";
    price += Px(q.last);
    // The list's order is the order on the line, and a repeated code is printed twice.
    for (int code : style.fields) {
        switch (code) {
        case 0:
            price += "  ";
            price += q.change == 0 ? std::string("unch") : CKestroConfig::FormatPrice(q.change, 1);
            break;
        case 1:
            // A change of 1.5 on a previous close of 50 gives "+3.0%"; the test also prevents a
            // division by zero.
            if (q.previousClose > 0) price += "  " + Fmt("%+0.1f%%", q.change / q.previousClose * 100);
            break;
        case 2:
            if (q.open > 0) price += "  o " + Px(q.open);
            break;
        case 3: price += "  h " + Px(q.high); break;
        case 4: price += "  l " + Px(q.low); break;
        case 5:
            if (details && q.tradeSize > 0.001f) price += "  v " + FormatVolume(q.tradeSize);
            break;
        case 6: price += "  cv " + FormatVolume(q.volume); break;
        case 7:
            // One side is enough to show both, so a missing bid or ask appears as a zero price.
            if (details && (q.bid > 0.001f || q.ask > 0.001f)) price += "  b " + Px(q.bid) + "  a " + Px(q.ask);
            break;
        case 8:
            if (details && (q.bidSize > 0.001f || q.askSize > 0.001f))
                price += "  " + std::to_string(static_cast<int>(q.bidSize)) + "x" +
                         std::to_string(static_cast<int>(q.askSize));
            break;
        case 9: {
            char buffer[64] = "";
            if (in.quote.live) {
                // Midnight together with a date is taken as a quote without a time, so month and
                // day are shown: a date ending in 1231 gives "12/31".
                if (q.hour == 0 && q.minute == 0 && q.date > 0)
                    std::snprintf(buffer, sizeof buffer, "%02d/%02d", q.date / 100 % 100, q.date % 100);
                else
                    std::snprintf(buffer, sizeof buffer, "%02d:%02d", q.hour, q.minute);
                price += std::string("  ") + buffer;
            } else if (!in.endOfDay && in.recordTradeTime > 0) {
                // The time is HHMM in one number: 935 gives "09:35". The quote message is added
                // only in this case.
                std::snprintf(buffer, sizeof buffer, "%02d:%02d", in.recordTradeTime / 100, in.recordTradeTime % 100);
                price += std::string("  ") + buffer;
                if (!in.quoteMessage.empty()) price += " " + in.quoteMessage;
            } else {
                std::snprintf(buffer, sizeof buffer, "%02d/%02d", in.recordLastDateYmd / 100 % 100,
                              in.recordLastDateYmd % 100);
                price += std::string("  ") + buffer;
            }
            break;
        }
        default: break;
        }
    }
    if (q.exchange != 0 && (in.quote.live || in.recordHasQuote)) price += std::string(" ") + q.exchange;
    t.hasPrice = true;
    t.full = name + " " + price;
    t.withComposite = in.symbol + composite + " " + price;
    t.shortest = in.symbol + " " + price;
    // A change of zero keeps the neutral colours set at the top.
    if (q.change > 0) {
        t.back = style.upBack;
        t.text = style.upText;
    } else if (q.change < 0) {
        t.back = style.downBack;
        t.text = style.downText;
    }
    return t;
}

// The result refers into t, so t must outlive it. The shortest form is returned without being
// measured and may still be wider than the room.
const std::string& FittingText(const QUOTE_LINE_TEXT& t, int room,
                               const std::function<int(const std::string&)>& width) {
    if (width(t.full) <= room) return t.full;
    if (width(t.withComposite) <= room) return t.withComposite;
    return t.shortest;
}

} // namespace profile
