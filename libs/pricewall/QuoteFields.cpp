/*
 * Turns quote values into the short texts of a monitor's grid. A field id is a plain number that
 * indexes the catalogue table, fills the preset lists and selects a case in GetQuoteFieldStr, so
 * those three must keep the same numbering. GetQuoteFieldStr takes a value from the quote, the
 * cell or the cell's alarm and passes it to a formatter that fits its kind. The formatters that
 * fill a char buffer build a string first and copy it out with a bound. The preset table, built on
 * first use, is the only thing created at run time that outlives a call.
 */
#include "libs/pricewall/QuoteFields.h"

#include "libs/pricewall/AlarmInfo.h"
#include "libs/pricewall/QuoteCell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FieldInfo {
    const char* name;
    const char* heading;
    const char* sample;
};

// The row position is the field id: row 4 is Last, and both the presets and GetQuoteFieldStr use 4
// for it. A row inserted in the middle would shift the meaning of every later id.
const FieldInfo kFields[kQuoteFieldCount] = {
    {"Symbol", "Symbol", "WWWWA"},
    {"Open", "Open", "8888 88/88"},
    {"High", "High", "8888 88/88"},
    {"Low", "Low", "8888 88/88"},
    {"Last", "Last", "8888 88/88"},
    {"Change", "Chg", "+ 88 88/88"},
    {"% Change", "% Chg", "+ 888.88 %"},
    {"Trade Volume", "TVol", "888K"},
    {"Cum Volume", "CVol", "8,888M"},
    {"Exchange", "Ex", "NN"},
    {"Bid", "Bid", "8888 88/88"},
    {"Ask", "Ask", "8888 88/88"},
    {"BsxAs", "Size", "888Kx888K"},
    {"Bid Size", "BSz", "888K"},
    {"Ask Size", "ASz", "888K"},
    {"BidxAsk", "BidxAsk", "8888 88/88x8888 88/88"},
    {"User Price Limit", "UserLimit", "8888 88/88"},
    {"User Price Stop", "UserStop", "8888 88/88"},
    {"Auto Price Limit", "AutoLimit", "8888 88/88"},
    {"Auto Price Stop", "AutoStop", "8888 88/88"},
    {"Auto Limit Source", "LimitSrc", "WWWWA"},
    {"Auto Stop Source", "StopSrc", "WWWWA"},
    {"Volume Limit", "VLimit", "8,888M"},
    {"Mkt Cap", "MktCap", "888.88B"},
    {"Pct Avg Vol", "% Vol", "+ 888.88 %"},
    {"Trade Time", "Time", "WWWWA"},
};

struct Preset {
    const char* name;
    std::vector<unsigned short> fields;
};

// The row position is the preset number. The table is built on the first call and then shared by
// reference, so names taken from it stay valid. The compiler does not tie its length to
// kQuotePresetCount, while the callers check their index against that constant alone, so a change
// in rows needs the same change there.
const std::vector<Preset>& Presets() {
    static const std::vector<Preset> presets = {
        {"User Defined", {}},
        {"Sym, Last, Chg, Vol", {0, 4, 5, 8}},
        {"Sym, Last, Chg, %Chg", {0, 4, 5, 6}},
        {"Sym, Last, Chg", {0, 4, 5}},
        {"Sym, Last, Vol", {0, 4, 8}},
        {"Sym, Last, %Chg", {0, 4, 6}},
        {"Sym, Last, Chg, TradeVol, Vol", {0, 4, 5, 7, 8}},
        {"Sym, High, Low, Last, Chg, Vol", {0, 2, 3, 4, 5, 8}},
        {"Sym, Open, High, Low, Last, Vol", {0, 1, 2, 3, 4, 8}},
        {"Sym, Last, Chg, Bid, Ask", {0, 4, 5, 10, 11}},
        {"Sym, Last, Chg, Bid, Ask, BsXAs", {0, 4, 5, 10, 11, 12}},
        {"Sym, Last, Open, High, Low", {0, 4, 1, 2, 3}},
        {"Sym, Last", {0, 4}},
        {"Sym, Chg", {0, 5}},
        {"Sym, Bid X Ask", {0, 15}},
        {"Sym, Bid, Ask, BsXAs", {0, 10, 11, 12}},
        {"Sym, Last, Chg, Bid, Ask, High, Low, Open, Vol, %Chg", {0, 4, 5, 10, 11, 2, 3, 1, 8, 6}},
        {"Sym, Last, Open, BsXAs, Bid, Ask", {0, 4, 1, 12, 10, 11}},
        {"Sym, Last, Chg, %Chg, TradeVol, Vol", {0, 4, 5, 6, 7, 8}},
        {"Sym, Last, Chg, %Chg, Vol", {0, 4, 5, 6, 8}},
        {"Sym, Last, Chg, Bid, Ask, Vol", {0, 4, 5, 10, 11, 8}},
        {"Sym, Bid, Ask, Last, Chg, Vol", {0, 10, 11, 4, 5, 8}},
        {"Sym, Last, Chg, Bid, Ask, BsXAs, Vol", {0, 4, 5, 10, 11, 12, 8}},
        {"Sym, Last, %Chg, Bid, Ask, BsXAs, Vol", {0, 4, 6, 10, 11, 12, 8}},
        {"Sym, Last, User Stop, User Limit", {0, 4, 17, 16}},
        {"Sym, User Stop, User Limit", {0, 17, 16}},
        {"Sym, Last, Auto Stop,  Auto Limit", {0, 4, 19, 18}},
        {"Sym, Last, Auto Stop, Stop Src, Auto Limit, Limit Src", {0, 4, 19, 21, 18, 20}},
        {"Sym", {0}},
        {"Last, Chg, %Chg", {4, 5, 6}},
        {"Sym, Open, High, Low, Last, Chg, %Chg, Vol, Time", {0, 1, 2, 3, 4, 5, 6, 8, 25}},
    };
    return presets;
}

// Copies at most 79 characters and a terminator, cutting longer text; out must have room for
// kFormatBufferSize bytes.
void CopyOut(const std::string& s, char* out) {
    const std::size_t n = s.size() < kFormatBufferSize - 1 ? s.size() : kFormatBufferSize - 1;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

std::string Printf(const char* format, double v) {
    char buf[kFormatBufferSize];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Prices: the whole part has at most this many digits before it is shown
// in exponent form, so the text always fits the 20 characters of a price.
constexpr double kPriceWholeMax = 1e15;

} // namespace

const char* QuoteFieldName(int f) { return f >= 0 && f < kQuoteFieldCount ? kFields[f].name : ""; }
const char* QuoteFieldHeading(int f) { return f >= 0 && f < kQuoteFieldCount ? kFields[f].heading : ""; }
const char* QuoteFieldSample(int f) { return f >= 0 && f < kQuoteFieldCount ? kFields[f].sample : "WWWWA"; }

// Of the catalogue ids, 0, 7 to 9, 12 to 15, 22 and 23 give false.
bool IsDecimalField(int f) {
    return (f >= 1 && f <= 6) || f == 10 || f == 11 || (f >= 16 && f <= 21) || f > 23;
}

// Fields 6 and 24 are the percent fields, so their sample leaves room for the sign.
const char* GetFracExtStr(int f) { return f == 6 || f == 24 ? "88% " : "888 "; }

const char* QuotePresetName(int p) {
    return p >= 0 && p < kQuotePresetCount ? Presets()[static_cast<std::size_t>(p)].name : "";
}

std::vector<unsigned short> QuotePresetFields(int p, const std::vector<unsigned short>& user) {
    // Must come before the table lookup, because row 0 holds an empty list and the caller's own
    // fields stand in for it.
    if (p == 0) return user;
    if (p < 0 || p >= kQuotePresetCount) return {};
    return Presets()[static_cast<std::size_t>(p)].fields;
}

void FormatFraction(double v, char* out) {
    std::string s;
    // A fraction this close to zero gives empty text, which FormatPrice takes to mean a whole
    // number.
    if (!(v > -1e-6 && v < 1e-6)) {
        s = Printf("%0.3f", v);
        // Drops one trailing zero at most, so two decimals always remain: 0.5 gives "0.500" and
        // then "0.50", while 0.125 stays "0.125".
        if (s.size() > 1 && s.back() == '0') s.pop_back();
    }
    CopyOut(s, out);
}

// Splits the value into whole part and fraction, formats each and joins them without a leading
// zero: 12.5 gives "12.50", 0.25 gives ".25" and 12 gives "12 " with a trailing space. Zero and
// NaN give empty text. The result is 0 in every case.
int FormatPrice(float value, char* out) {
    double v = value;
    std::string s;
    if (std::isnan(v)) {
        CopyOut(s, out);
        return 0;
    }
    const bool negative = v < 0;
    if (negative) v = -v;
    if (v >= kPriceWholeMax) {
        // Too large for the price form: the exponent form, which fits.
        s = Printf("%.6g", v);
    } else {
        double w = std::floor(v);
        char frac[kFormatBufferSize];
        FormatFraction(v - w, frac);
        std::string f = frac;
        // Rounding to three decimals can turn the fraction into a full unit. For 12.9998 the
        // fraction text is "1.00", so it is cleared and the whole part becomes 13; without the
        // carry the text would start with 12.
        if (!f.empty() && std::atof(f.c_str()) > 0.9999) {
            f.clear();
            w += 1;
        }
        if (w != 0) s = Printf("%0.0f", w);
        if (f.size() > 1 && f[0] == '0' && f[1] == '.')
            s += f.substr(1);
        else if (f.empty() && w != 0)
            s += ' ';
    }
    // The sign was taken off before the split, since floor rounds negative values away from zero.
    // It goes back only on non-empty text, so a tiny negative value does not show as a lone minus.
    if (negative && !s.empty()) s.insert(s.begin(), '-');
    CopyOut(s, out);
    return 0;
}

std::string FormatPrice(float v) {
    char buf[kFormatBufferSize];
    FormatPrice(v, buf);
    return buf;
}

// Rounds to the unit rather than cutting: 1600000 gives "2M", or "1.6M" with oneDecimal. Values
// below 1000, negative ones included, are written whole whatever oneDecimal says.
void Abbrevnum(float value, std::string& text, bool oneDecimal) {
    const char* format = oneDecimal ? "%0.1f" : "%0.0f";
    const double v = value;
    if (v >= 1e9)
        text = Printf(format, v * 1e-9) + "B";
    else if (v >= 1e6)
        text = Printf(format, v * 1e-6) + "M";
    else if (v >= 1000)
        text = Printf(format, v * 0.001) + "K";
    else
        text = Printf("%0.0f", v);
}

// Shortens by dropping digits, so it cuts where Abbrevnum rounds: 1999 gives "1K". Both limits are
// exclusive, so 1000 stays "1000" and 1000000 becomes "1000K".
int FormatVolume(long n, char* out) {
    char buf[kFormatBufferSize];
    std::snprintf(buf, sizeof buf, "%ld", n);
    std::string s = buf;
    if (n > 1000000) {
        // Leaves the millions and one more digit, then puts the point before that digit: 1234567
        // becomes "12", then "1.2M".
        s.resize(s.size() - 5);
        s.insert(s.size() - 1, ".");
        s += "M";
    } else if (n > 1000) {
        s.resize(s.size() - 3);
        s += "K";
    }
    CopyOut(s, out);
    return 0;
}

// A negative pos, or one at or past the end, appends. With dest "abc", destSize 6, src "XYZ" and
// pos 1, the joined "aXYZbc" is cut to "aXYZb".
char* insertstr(char* dest, std::size_t destSize, const char* src, int pos) {
    if (!src || !*src || !dest || destSize == 0) return nullptr;
    // Working on a copy lets src point into dest, and the bounded length copes with a dest that
    // has no terminator.
    std::string d(dest, strnlen(dest, destSize - 1));
    if (pos >= 0 && static_cast<std::size_t>(pos) < d.size())
        d.insert(static_cast<std::size_t>(pos), src);
    else
        d += src;
    const std::size_t n = d.size() < destSize - 1 ? d.size() : destSize - 1;
    std::memcpy(dest, d.data(), n);
    dest[n] = 0;
    return dest;
}

namespace {

// Sizes as the hub keeps them, divided by 100 as whole numbers.
long Hundreds(float size) {
    // Written as a negated range test so that NaN also gives 0; converting NaN or a value outside
    // long's range is undefined.
    if (!(size > -2e18f && size < 2e18f)) return 0;
    return static_cast<long>(size) / 100;
}

std::string Long(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

} // namespace

// The cell may be null: the symbol and the alarm fields then stay empty, while the other fields
// need only the quote. Ids without a case leave the text cleared.
void GetQuoteFieldStr(const CQuoteCell* cell, const RTQUOTE& q, int field, std::string& text, int gainerPct,
                      int loserPct) {
    text.clear();
    const CAlarmInfo* alarm = cell ? cell->m_pAlarm : nullptr;
    float v = 0;
    switch (field) {
    case 0: text = cell ? cell->m_strSymbol : std::string(); break;
    case 1: text = FormatPrice(q.open); break;
    case 2: text = FormatPrice(q.high); break;
    case 3: text = FormatPrice(q.low); break;
    case 4: text = FormatPrice(q.last); break;
    case 5:
        text = FormatPrice(q.change);
        // A positive change too small to print has empty text and gets no lone plus sign.
        if (q.change > 0 && !text.empty()) text.insert(text.begin(), '+');
        break;
    case 6: text = Printf("%0.2f%%", QuotePctChange(q)); break;
    case 7: Abbrevnum(q.tradeSize, text, false); break;
    case 8: Abbrevnum(q.volume, text, false); break;
    case 9:
        if (q.exchange) text.assign(1, q.exchange);
        break;
    case 10: text = FormatPrice(q.bid); break;
    case 11: text = FormatPrice(q.ask); break;
    // Both sizes are cut to whole hundreds: 1200 and 350 give "12x3".
    case 12: text = Long(Hundreds(q.bidSize)) + "x" + Long(Hundreds(q.askSize)); break;
    case 13: text = Long(Hundreds(q.bidSize)); break;
    case 14: text = Long(Hundreds(q.askSize)); break;
    case 15: text = FormatPrice(q.bid) + "x" + FormatPrice(q.ask); break;
    case 16:
        // The getter fills v and reports whether there is a value; without one the text stays
        // empty. The next three cases work the same way.
        if (alarm && alarm->GetUserLimit(v)) text = FormatPrice(v);
        break;
    case 17:
        if (alarm && alarm->GetUserStop(v)) text = FormatPrice(v);
        break;
    case 18:
        if (alarm && alarm->GetLimit(v)) text = FormatPrice(v);
        break;
    case 19:
        if (alarm && alarm->GetStop(v)) text = FormatPrice(v);
        break;
    case 20:
        if (alarm) alarm->GetLimitSource(text, gainerPct);
        break;
    case 21:
        if (alarm) alarm->GetStopSource(text, loserPct);
        break;
    case 23:
        // 50 million shares at 30 make 1.5e9, shown as "1.5B".
        if (q.sharesOutstanding > 0) Abbrevnum(q.sharesOutstanding * q.last, text, true);
        break;
    case 24: text = Printf("%0.1f%%", QuotePctAvgVol(q)); break;
    case 25: {
        char buf[32];
        // A time of 00:00 with a date set shows month and day instead. For a date ending in 0315,
        // % 10000 leaves 315, / 100 gives 3 and % 100 gives 15, so the text is "03/15".
        if (q.hour == 0 && q.minute == 0 && q.date > 0)
            std::snprintf(buf, sizeof buf, "%02d/%02d", q.date % 10000 / 100, q.date % 100);
        else
            std::snprintf(buf, sizeof buf, "%02d:%02d", q.hour, q.minute);
        text = buf;
        break;
    }
    default: break;
    }
}
