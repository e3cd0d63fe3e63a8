/*
 * Turns ticker values into display text and picks the up or down colour of a trade. The trade,
 * bid/ask and quote field texts share the same number helpers and keep no state between calls.
 * Format codes and field ids index the constant tables and also select switch cases, so both must
 * keep the same order.
 */
#include "libs/tapeline/TickerText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tapeline {
namespace {

std::string Printf1(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

// 0.5 prints as 0.500 and loses one zero to give 0.50, while 0.125 keeps three decimals.
// FormatPrice relies on the leading digit left here: 0 normally, 1 when rounding went up.
std::string FormatFraction(double d) {
    if (d > -0.000001 && d < 0.000001) return {};
    std::string text = Printf1("%0.3f", d);
    if (text.size() > 1 && text.back() == '0') text.pop_back();
    return text;
}

// Works on the absolute value and puts the sign back last, since floor of -1.25 would be -2. For
// -1.25 the whole part is 1 and the fraction 0.25, whose leading 0 is cut, giving 1.25 and then
// -1.25. Infinity and NaN give an empty text.
std::string FormatPrice(float value) {
    double v = value;
    if (!std::isfinite(v)) return {};
    const bool negative = v < 0;
    if (negative) v = -v;
    double whole = std::floor(v);
    std::string fraction = FormatFraction(v - whole);
    // A fraction of .9995 or more prints as a whole unit: it belongs to
    // the whole part.
    if (fraction.size() >= 2 && fraction[0] == '1' && fraction[1] == '.') {
        whole += 1;
        fraction.clear();
    }
    std::string text = whole != 0 ? Printf1("%0.0f", whole) : std::string();
    if (fraction.size() >= 2 && fraction[0] == '0' && fraction[1] == '.') {
        text += fraction.substr(1);
    } else {
        if (whole != 0 && !text.empty() && !fraction.empty()) text += ' ';
        if (!fraction.empty() && fraction.size() <= 19) text += fraction;
    }
    if (negative) text.insert(text.begin(), '-');
    return text;
}

// The largest unit is tested first. Values below 1000, negative ones included, reach the last
// line, which ignores `decimals`: with decimals 1500 gives 1.5K, but 950 stays 950.
std::string Abbrevnum(float v, int decimals) {
    const char* format = decimals ? "%0.1f" : "%0.0f";
    if (v >= 1000000000.0f) return Printf1(format, static_cast<float>(v * 0.000000001f)) + "B";
    if (v >= 1000000.0f) return Printf1(format, static_cast<float>(v * 0.000001f)) + "M";
    if (v >= 1000.0f) return Printf1(format, static_cast<float>(v * 0.001f)) + "K";
    return Printf1("%0.0f", v);
}

long SizeInHundreds(float size) {
    // Sizes beyond a long's range are cut to it before the conversion.
    const double d = size;
    // NaN is the one value unequal to itself; converting it to an integer would be undefined.
    if (!(d == d)) return 0;
    // Just under 2 to the power 63, about 9.223e18, so the cast to long long stays in range.
    constexpr double kMax = 9.2e18;
    const double clamped = d > kMax ? kMax : (d < -kMax ? -kMax : d);
    return static_cast<long>(static_cast<long long>(clamped) / 100);
}

bool FormatQuoteText(const CTickerItem& item, int format, int sizeDecimals, std::string& text) {
    if (format < 0 || format >= kFormatCount) return false;
    const std::string p = FormatPrice(item.m_fLast);
    std::string c = FormatPrice(item.m_fChange);
    if (item.m_fChange > 0) c.insert(c.begin(), '+');
    // FormatPrice gives an empty text for a zero change, which is shown as unch.
    if (c.empty()) c = "unch";
    const std::string v = Abbrevnum(item.m_fTradeSize, sizeDecimals);
    // Last minus change is the earlier price the percentage is based on: last 11 and change 1 give
    // base 10 and the text +10.0%. A base of 0.0001 or less gives 0 instead of a division by
    // almost nothing.
    const double base = static_cast<double>(item.m_fLast) - item.m_fChange;
    const double pct = base > 0.0001 ? item.m_fChange / base * 100.0 : 0.0;
    const std::string q = Printf1("%+0.1f%%", pct);
    switch (format) {
    case 0: text = p + " " + v; break;
    case 1: text = p + " " + c + " " + v; break;
    case 2: text = p + " " + c; break;
    case 3: text = p + " " + q + " " + v; break;
    case 4: text = p + " " + q; break;
    case 5: text = p; break;
    default: text = c; break;
    }
    return true;
}

std::string FormatBidAskText(const CTickerItem& item) {
    char sizes[64];
    std::snprintf(sizes, sizeof sizes, "%ldx%ld", SizeInHundreds(item.m_fBidSize), SizeInHundreds(item.m_fAskSize));
    return "b " + FormatPrice(item.m_fBid) + " a " + FormatPrice(item.m_fAsk) + " " + sizes;
}

namespace {
// Indexed by format code in the order of the cases in FormatQuoteText, where code 3, for example,
// joins price, percentage and size.
constexpr const char* kTapeFormats[kFormatCount] = {"Symbol Price Vol",    "Symbol Price Chg Vol", "Symbol Price Chg",
                                                    "Symbol Price %Chg Vol", "Symbol Price %Chg",  "Symbol Price",
                                                    "Symbol Chg"};
constexpr const char* kFormats[kFormatCount] = {"Price Vol",  "Price Chg Vol", "Price Chg", "Price %Chg Vol",
                                                "Price %Chg", "Price",         "Chg"};
// Indexed by field id in the order of the cases in QuoteFieldText; a new field needs an entry in
// all three field tables and a case there.
constexpr const char* kFieldNames[kFieldCount] = {
    "Symbol", "Open", "High",  "Low",  "Last",       "Chg",      "% Chg",    "Trade Size",
    "Volume", "Exch", "Bid",   "Ask",  "Bid Size X Ask Size", "Bid Size", "Ask Size", "Bid X Ask"};
constexpr const char* kHeadings[kFieldCount] = {"Symbol", "Open", "High",    "Low",      "Last",     "Chg",
                                                "% Chg",  "Size", "Vol",     "Exch",     "Bid",      "Ask",
                                                "BS X AS", "Bid Size", "Ask Size", "Bid X Ask"};
constexpr int kTemplateIds[kFieldCount] = {6000, 6001, 6001, 6001, 6001, 6002, 6004, 6005,
                                           6003, 6006, 6001, 6001, 6007, 6001, 6001, 6008};
} // namespace

const char* TapeFormatName(int f) { return f >= 0 && f < kFormatCount ? kTapeFormats[f] : nullptr; }
const char* FormatName(int f) { return f >= 0 && f < kFormatCount ? kFormats[f] : nullptr; }
const char* FieldName(int f) { return f >= 0 && f < kFieldCount ? kFieldNames[f] : ""; }
const char* FieldHeading(int f) { return f >= 0 && f < kFieldCount ? kHeadings[f] : ""; }
int FieldTemplateId(int f) { return f >= 0 && f < kFieldCount ? kTemplateIds[f] : 6000; }

const char* FieldTemplate(int field) {
    switch (FieldTemplateId(field)) {
    case 6001: return "8888 88/88";
    case 6002: return "+ 88 88/88";
    case 6003: return "8,888M";
    case 6004: return "+ 888.88 %";
    case 6005: return "888K";
    case 6006: return "ExchX";
    case 6007: return "888Kx888K";
    case 6008: return "8888 88/88x8888 88/88";
    default: return "WWWWA";
    }
}

std::string QuoteFieldText(const CStockTickLine* row, int field) {
    // Even the symbol, which comes from the row itself, is shown only once a quote is attached.
    if (!row || !row->m_pQuote || field < 0 || field >= kFieldCount) return {};
    const RTQUOTE& q = *row->m_pQuote;
    char buf[96];
    switch (field) {
    case 0: return row->m_strSymbol;
    case 1: return FormatPrice(q.open);
    case 2: return FormatPrice(q.high);
    case 3: return FormatPrice(q.low);
    case 4: return FormatPrice(q.last);
    case 5: return (q.change > 0 ? "+" : "") + FormatPrice(q.change);
    case 6: {
        // A change of 1 on a previous close of 40 gives 2.50%; without a close above 0 the result
        // is 0.00%.
        const double pct = q.previousClose > 0 ? q.change / static_cast<double>(q.previousClose) * 100.0 : 0.0;
        return Printf1("%0.2f%%", pct);
    }
    case 7: return Abbrevnum(q.tradeSize, 1);
    case 8: return Abbrevnum(q.volume, 1);
    case 9: return {};
    case 10: return FormatPrice(q.bid);
    case 11: return FormatPrice(q.ask);
    case 12:
        std::snprintf(buf, sizeof buf, "%ldx%ld", SizeInHundreds(q.bidSize), SizeInHundreds(q.askSize));
        return buf;
    case 13: std::snprintf(buf, sizeof buf, "%ld", SizeInHundreds(q.bidSize)); return buf;
    case 14: std::snprintf(buf, sizeof buf, "%ld", SizeInHundreds(q.askSize)); return buf;
    default: {
        // Field 15. A missing side is left blank, so a bid of 12.25 without an ask gives 12.25x.
        const std::string bid = FormatPrice(q.bid), ask = FormatPrice(q.ask);
        if (bid.empty() && ask.empty()) return {};
        return bid + "x" + ask;
    }
    }
}

int TradeColorFlag(const CTickerItem& item, int colorCode) {
    if (colorCode == 1) return item.m_nTick == 1 ? 1 : (item.m_nTick == 2 ? 2 : 0);
    if (colorCode == 2) return item.m_fChange > 0 ? 1 : (item.m_fChange < 0 ? 2 : 0);
    // The ask is tested first, so a last equal to both bid and ask counts as up. With bid 12.25
    // and ask 12.50, a last of 12.30 gives 0.
    if (item.m_fLast >= item.m_fAsk) return 1;
    if (item.m_fLast <= item.m_fBid) return 2;
    return 0;
}

} // namespace tapeline
