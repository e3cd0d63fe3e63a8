/*
 * Keeps the level II book of one symbol and paints it, either as market makers with a bid and an
 * ask half (type 1) or as one row per exchange (type 2). SetSymbol drops the old book, registers
 * with the hub, loads its pages and so settles the type; later hub messages update single rows and
 * invalidate what changed. The maps own the maker rows, while the sorted arrays and the
 * last-changed marks only point into them. Layout runs from fonts to column widths to gaps and
 * scroll ranges, and Paint uses the results as they stand.
 */
#include "libs/depthbook/MarketBook.h"

#include "platform/gfx/ImageCanvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

using pv::gfx::Rect;
using pv::gfx::COLORREF;
using pv::gfx::RGB;

// ---------------------------------------------------------------- helpers

std::string MakerIdText(const char (&id)[4]) {
    std::string text;
    for (char c : id) {
        // "AB" padded with blanks and "AB" padded with NULs both give "AB", so they share one key
        // in the maps.
        if (c == '\0' || c == ' ') break;
        text += c;
    }
    return text;
}

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

bool SameText(const std::string& a, const std::string& b) {
    // With the lengths equal, the loop can index both texts. The casts to unsigned char are needed
    // because toupper is undefined for negative values.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

// A column's heading and the text whose width stands for its body cells.
struct ExchColumn {
    const char* heading;
    const char* sample;        // null: the price sample
};
// The position in this table is the column id. DrawExchCell switches on the same numbers, so both
// have to change together.
constexpr ExchColumn kExchColumns[kExchColumnCount] = {
    {"Exch", "WWWW"}, {"Last", nullptr},    {"Change", nullptr},  {"Open", nullptr},    {"High", nullptr},
    {"Low", nullptr}, {"Volume", "WWWWWWW"}, {"Cum Vol", "WWWWWWW"}, {"Bid", nullptr},  {"Ask", nullptr},
    {"Bid Size", "WWWWW"}, {"Ask Size", "WWWWW"}, {"Time", "WW:WW"}};
// Exch, Last, Change, Cum Vol, Open, High, Low.
constexpr int kDefaultExchCols[] = {0, 1, 2, 7, 3, 4, 5};
// Id, price, size and time of a maker row; null stands for the price sample, as above.
constexpr const char* kMakerSamples[4] = {"WWWW", nullptr, "WWW", "WW:WW"};

const char* PriceSample(bool fractions) { return fractions ? "WWW WW/WW" : "WWWW.WW"; }

pv::gfx::LogFont MakeFont(int points, int weight, int dpi) {
    pv::gfx::LogFont lf;
    // Negative means character height without the internal leading: 11 points at 96 dpi are 14.67
    // pixels and give -15.
    lf.height = -static_cast<int>(std::lround(points * dpi / 72.0));
    lf.weight = weight;
    lf.faceName = "Arial";
    return lf;
}

std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}



} // namespace

// An id outside the catalogue gives an empty heading, so the table is never read past its ends.
const char* ExchColumnHeading(int id) { return id >= 0 && id < kExchColumnCount ? kExchColumns[id].heading : ""; }

std::string GetExchangeName(unsigned char code) {
    switch (code) {
    case 'A': return "Amer";
    case 'B': return "Bos ";
    case 'C': return "Cinn";
    case 'E': return "Amex";
    case 'M': return "Mid ";
    case 'N': return "NYEX";
    case 'O': return "Inst";
    case 'P': return "Pac ";
    case 'T': return "OTC ";
    case 'X': return "Phil";
    default: break;
    }
    // A code without a name shows as its own character if it is printable, else as nothing. The
    // match is on capitals, so 'n' shows as "n".
    if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
    return std::string();
}

// Finds an exact fraction for x, which must be at least 0 and below 1. Exact comparison works
// because eighths to sixty-fourths have exact binary values. 0.375 gives 3 and 8; 0.15625 is no
// eighth or sixteenth and gives 5 and 32. False for 0 and for anything that isn't such a fraction.
bool SplitFraction(double x, std::string& numerator, std::string& denominator) {
    static const char* const kEighths[8][2] = {{"", ""},   {"1", "8"}, {"1", "4"}, {"3", "8"},
                                               {"1", "2"}, {"5", "8"}, {"3", "4"}, {"7", "8"}};
    const double eighths = std::floor(8 * x);
    if (x == eighths / 8) {
        const int n = static_cast<int>(eighths);
        if (n < 1 || n > 7) return false;
        numerator = kEighths[n][0];
        denominator = kEighths[n][1];
        return true;
    }
    for (int d : {16, 32, 64}) {
        // Odd numerators are enough, since an even one reduces to a denominator already tried.
        for (int n = 1; n < d; n += 2) {
            if (static_cast<double>(n) / d == x) {
                numerator = std::to_string(n);
                denominator = std::to_string(d);
                return true;
            }
        }
    }
    return false;
}

// Splits a price into the parts DrawPrice places separately. 12.5 gives "12", "1/" and "2" with
// fractions, or "12" and ".50" without; -0.25 without fractions gives "-0" and ".25".
PriceTexts FormatPrice(double value, bool fractions) {
    PriceTexts t;
    double a = std::fabs(value);
    // Next to nothing and a million or more both show as "0", so the 1,000,000 of an ask without a
    // price never appears as a number.
    if (a <= 0.0001 || a >= 1000000.0) {
        t.whole = "0";
        return t;
    }
    const bool negative = value < 0;
    double whole = std::floor(a);
    const double fraction = a - whole;
    // A fraction that prints as a whole unit ("1.00") goes into the whole
    // part: 0.996 shows 1 and .00.
    auto decimalsOf = [&](const char* format) {
        std::string text = Fmt(format, fraction);
        if (text[0] == '1') whole += 1;
        // Drops the leading digit and keeps the point: "0.25" becomes ".25".
        return text.substr(1);
    };
    std::string decimals;
    bool found = false;
    // Has to run before the whole part is printed, because decimalsOf may raise it by one. With
    // fractions on, a remainder that is no exact fraction falls back to four decimals.
    if (fraction > 0.0001) {
        if (fractions) found = SplitFraction(fraction, t.numerator, t.denominator);
        if (!found) decimals = decimalsOf(fractions ? "%.4f" : "%.2f");
    }
    if (whole > 0.0001)
        t.whole = Fmt(negative ? "-%.0f" : "%.0f", whole);
    else
        t.whole = fraction <= 0.0001 ? "0" : (negative ? "-" : "");
    if (fraction > 0.0001) {
        if (found) {
            t.numerator += "/";
            t.fraction = true;
        } else {
            t.decimals = decimals;
            // Below one the whole part is still empty or just "-", and takes a zero in front of
            // the decimals. Before a fraction it stays without one, so a quarter shows as 1/4.
            if (whole <= 0.0001) t.whole += "0";
        }
    }
    return t;
}

// ---------------------------------------------------------------- the book

const COLORREF CMarketBook::kDefaultColors[kColorCount] = {
    RGB(255, 0, 0),     RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 255, 255), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(192, 192, 192), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(0, 0, 128),     RGB(0, 0, 128),   RGB(0, 0, 128), RGB(0, 0, 128),   RGB(255, 0, 0),
    RGB(255, 255, 0),   RGB(0, 0, 128),   RGB(0, 0, 128), RGB(0, 0, 128),   RGB(0, 0, 128)};

CMarketBook::CMarketBook() : m_exchCols(std::begin(kDefaultExchCols), std::end(kDefaultExchCols)) {
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), m_clr);
}

// Reset withdraws the symbol from the hub. It also calls the view's scroll callback, so that has
// to be usable, or unset, at this point.
CMarketBook::~CMarketBook() { Reset(); }

// The view's callbacks are optional: without them the book still keeps its data and its layout.
void CMarketBook::Invalidate(const Rect* r, bool erase) {
    if (m_view.invalidate) m_view.invalidate(r, erase);
}

void CMarketBook::PaintNow() {
    if (m_view.updateWindow) m_view.updateWindow();
}

void CMarketBook::SetScroll(bool vertical, int max, int pos) {
    if (m_view.setScroll) m_view.setScroll(vertical, max, pos);
}

pv::gfx::Canvas& CMarketBook::Measure() {
    // A tiny image serves as a measuring surface, so text can be measured outside a paint. It is
    // made at first use with the resolution set by then.
    if (!m_measure) m_measure = std::make_unique<pv::gfx::ImageCanvas>(8, 8, pv::gfx::kWhite, false, m_dpi);
    return *m_measure;
}

// Kind 1 asks for makers, 2 for exchanges, and 0 tries the makers first and then the exchanges.
// Returns 1 when rows were found. A missing hub or a symbol that is too long leaves the current
// book alone; a refusal by the hub comes after Reset and leaves an empty one.
int CMarketBook::SetSymbol(const char* symbol, int kind) {
    if (!m_hHub || !pv::IsWindow(m_hHub)) return 0;
    const std::string text = symbol ? symbol : "";
    // the pages hold 12 characters: a longer symbol would be asked cut off
    if (text.size() > kPageSymbolMax) return 0;
    Reset();
    QUOTE_REQUEST request{};
    CopySymbolField(request.symbol, sizeof request.symbol, text);
    if (pv::SendMessage(m_hHub, WM_QF_SETSYMBOL, reinterpret_cast<pv::WPARAM>(m_hWnd),
                        reinterpret_cast<pv::LPARAM>(&request)) != 0)
        return 0;
    // Set once the hub has accepted, because Reset takes a non-empty symbol to mean that there is
    // a registration to withdraw. It stays set even when no rows are found.
    m_strSymbol = text;
    if ((kind == 0 || kind == 1) && GetMarketMakers(text.c_str()))
        m_nType = 1;
    else if ((kind == 0 || kind == 2) && GetExchanges(text.c_str()))
        m_nType = 2;
    // The columns depend on the type just settled, and the scroll ranges on the rows just loaded.
    UpdateColumns();
    Invalidate(nullptr);
    PaintNow();
    return m_nType != 0 ? 1 : 0;
}

void CMarketBook::Reset() {
    // The hub needs the old name to withdraw it, so the message goes out before the name is
    // cleared.
    if (!m_strSymbol.empty()) {
        QUOTE_REQUEST request{};
        CopySymbolField(request.symbol, sizeof request.symbol, m_strSymbol);
        if (m_hHub && pv::IsWindow(m_hHub))
            pv::SendMessage(m_hHub, WM_QF_CLEARSYMBOL, reinterpret_cast<pv::WPARAM>(m_hWnd),
                            reinterpret_cast<pv::LPARAM>(&request));
        m_strSymbol.clear();
    }
    m_nType = m_nMakerCount = m_nBidCount = m_nAskCount = 0;
    // The sorted arrays and last marks point at rows owned by the maps, so they are emptied
    // together with them.
    m_sortedBids.clear();
    m_sortedAsks.clear();
    m_pLastBid = m_pLastAsk = nullptr;
    m_bidMap.clear();
    m_askMap.clear();
    m_exchRows.clear();
    m_nLastExch = m_nSelExch = -1;
    m_nVMax = m_nVPos = m_nHMax = m_nHPos = 0;
    SetScroll(true, 0, 0);
    SetScroll(false, 0, 0);
}

// Reads the makers page by page, with the wanted symbol in the first record of the page sent. It
// ends at a refusal, at a count outside 1 to 20, or at a page that isn't full: 45 records come as
// 20, 20 and 5, three requests. Returns 1 when at least one record was for the symbol.
int CMarketBook::GetMarketMakers(const char* symbol) {
    const std::string wanted = symbol;
    auto page = std::make_unique<MAKER_PAGE>();
    std::memset(page.get(), 0, sizeof *page);
    CopySymbolField(page->rec[0].symbol, sizeof page->rec[0].symbol, wanted);
    int added = 0;
    m_nPagesAsked = 0;
    for (int index = 0; index < kMaxMakerPages; ++index) {
        ++m_nPagesAsked;
        if (pv::SendMessage(m_hHub, WM_QF_GETMAKERS, static_cast<pv::WPARAM>(index),
                            reinterpret_cast<pv::LPARAM>(page.get())) != 0)
            break;
        const int count = page->count;
        // The count comes from the hub and bounds the loop over rec, so it is checked before use.
        if (count < 1 || count > MAKER_PAGE::kSlots) break;
        for (int i = 0; i < count; ++i) {
            const OLD_MKT_MAKER& rec = page->rec[i];
            if (!SameText(FieldText(rec.symbol, sizeof rec.symbol), wanted)) continue;
            AddDepthbook(rec);
            ++added;
        }
        if (count < MAKER_PAGE::kSlots) break;
    }
    if (!added) return 0;
    // Sorting waits until every page is in. Colours come after it, because they follow the price
    // steps in sorted order.
    SortBids();
    SortAsks();
    SetBidColors();
    SetAskColors();
    return 1;
}

// One request with a single page of at most 16 records. The rows keep the hub's order; they are
// not sorted by price.
int CMarketBook::GetExchanges(const char* symbol) {
    const std::string wanted = symbol;
    auto page = std::make_unique<EXCH_PAGE>();
    std::memset(page.get(), 0, sizeof *page);
    EXCH_REQUEST request{};
    CopySymbolField(request.symbol, sizeof request.symbol, wanted);
    request.page = page.get();
    if (pv::SendMessage(m_hHub, WM_QF_GETEXCHANGES, 0, reinterpret_cast<pv::LPARAM>(&request)) != 0) return 0;
    const int count = page->count;
    if (count < 1 || count > EXCH_PAGE::kSlots) return 0;
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        const EXCH_QUOTE& rec = page->rec[i];
        if (!SameText(FieldText(rec.symbol, sizeof rec.symbol), wanted)) continue;
        // Each record is copied, since the page goes away when the method returns.
        m_exchRows.push_back(std::make_unique<EXCH_QUOTE>(rec));
        ++appended;
    }
    return appended ? 1 : 0;
}

// Puts both sides of a record into the maps under the maker's id, replacing rows already there.
// New rows are not in the sorted arrays yet, so the caller sorts and colours afterwards.
int CMarketBook::AddDepthbook(const OLD_MKT_MAKER& record) {
    const std::string key = MakerIdText(record.mmid);
    const int watched = IsInMarketList(key.c_str());
    bool isNew = false;
    auto add = [&](std::map<std::string, std::unique_ptr<CBidAsk>>& map, int (*update)(CBidAsk*, const OLD_MKT_MAKER&),
                   CBidAsk*& last, std::vector<CBidAsk*>& sorted) {
        auto row = std::make_unique<CBidAsk>();
        // A zero price tells UpdateSide that there is no earlier price, so it takes over the
        // record's own tick.
        std::memset(row.get(), 0, sizeof(CBidAsk));
        update(row.get(), record);
        if (watched) row->watched = 1;
        auto it = map.find(key);
        if (it == map.end()) {
            isNew = true;
            map.emplace(key, std::move(row));
            return;
        }
        // the old row leaves the sorted array too, until the caller sorts
        CBidAsk* old = it->second.get();
        // The pointers in the sorted array and the last mark move to the new row before the
        // assignment below frees the old one.
        std::replace(sorted.begin(), sorted.end(), old, row.get());
        if (last == old) last = row.get();
        it->second = std::move(row);
    };
    add(m_bidMap, &CMarketBook::UpdateBid, m_pLastBid, m_sortedBids);
    add(m_askMap, &CMarketBook::UpdateAsk, m_pLastAsk, m_sortedAsks);
    // Both sides share the id, so a new maker counts once.
    if (isNew) ++m_nMakerCount;
    return 1;
}

namespace {

// Copies one side of a record into a row; true when a shown value changed.
int UpdateSide(CBidAsk* row, const OLD_MKT_MAKER& record, float price, int32_t size, int16_t tick,
               const int16_t (&time)[7]) {
    int changed = price != row->price || size != row->size;
    // The last two time fields are stored below but don't count as a change on their own.
    for (int i = 0; i < 5; ++i)
        if (time[i] != row->time[i]) changed = 1;
    int16_t state = 0;
    // An ask without a price arrives here as 1,000,000, so for asks the record's status decides.
    if (price < 0.0001f || record.status == kMakerClosed) state = kMakerClosed;
    if (state != row->state) changed = 1;
    row->state = state;
    if (std::memcmp(row->id, record.mmid, sizeof row->id) != 0) {
        std::memcpy(row->id, record.mmid, sizeof row->id);
        changed = 1;
    }
    // The tick is worked out against the old price and therefore before that is overwritten. 25.10
    // to 25.12 gives 1; a repeat at 25.12 keeps it. Without an earlier price the record's own tick
    // is used.
    if (row->price <= 0.0001f)
        row->tick = tick;
    else if (price > row->price)
        row->tick = 1;
    else if (price < row->price)
        row->tick = 2;
    row->price = price;
    row->size = size;
    std::memcpy(row->time, time, sizeof row->time);
    return changed;
}

} // namespace

// A price that is no number counts as none (the rows' order needs numbers).
static float PriceOf(float price) { return std::isfinite(price) ? price : 0.0f; }

int CMarketBook::UpdateBid(CBidAsk* row, const OLD_MKT_MAKER& record) {
    return UpdateSide(row, record, PriceOf(record.bidPrice), record.bidSize, record.bidTick, record.bidTime);
}

int CMarketBook::UpdateAsk(CBidAsk* row, const OLD_MKT_MAKER& record) {
    // a closed ask shows at 1,000,000 (the record itself is never written)
    const float price = PriceOf(record.askPrice) < 0.0001f ? kClosedAsk : record.askPrice;
    return UpdateSide(row, record, price, record.askSize, record.askTick, record.askTime);
}

namespace {

// Breaks ties at equal price: the larger size first, then the later time, compared from the most
// significant field down.
int CompareTail(const CBidAsk& a, const CBidAsk& b) {
    if (a.size != b.size) return a.size > b.size ? -1 : 1;
    for (int i = 0; i < 7; ++i)
        if (a.time[i] != b.time[i]) return a.time[i] > b.time[i] ? -1 : 1;
    return 0;
}

} // namespace

// Negative when a belongs above b. Open rows (state 0) come before closed ones (30), then the
// highest bid leads.
int CMarketBook::CompareBids(const CBidAsk& a, const CBidAsk& b) {
    if (a.state != b.state) return a.state < b.state ? -1 : 1;
    if (a.price != b.price) return a.price > b.price ? -1 : 1;
    return CompareTail(a, b);
}

// As for the bids, but the lowest ask leads.
int CMarketBook::CompareAsks(const CBidAsk& a, const CBidAsk& b) {
    if (a.state != b.state) return a.state < b.state ? -1 : 1;
    if (a.price != b.price) return a.price < b.price ? -1 : 1;
    return CompareTail(a, b);
}

namespace {

void Rebuild(const std::map<std::string, std::unique_ptr<CBidAsk>>& map, std::vector<CBidAsk*>& sorted,
             int (*compare)(const CBidAsk&, const CBidAsk&)) {
    sorted.clear();
    sorted.reserve(map.size());
    // The map hands the rows over in id order, and the stable sort keeps that order for rows that
    // compare equal.
    for (const auto& [key, row] : map) sorted.push_back(row.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [compare](const CBidAsk* a, const CBidAsk* b) { return compare(*a, *b) < 0; });
}

int Move(std::vector<CBidAsk*>& sorted, int index, int (*compare)(const CBidAsk&, const CBidAsk&)) {
    const int n = static_cast<int>(sorted.size());
    if (index < 0 || index >= n) return 0;
    int i = index;
    // The first row can go nowhere but down. Any other goes down if it belongs behind its
    // successor, else up as far as needed.
    if (i == 0 || (i + 1 < n && compare(*sorted[i], *sorted[i + 1]) > 0)) {
        while (i + 1 < n && compare(*sorted[i], *sorted[i + 1]) > 0) {
            std::swap(sorted[i], sorted[i + 1]);
            ++i;
        }
    } else {
        while (i > 0 && compare(*sorted[i - 1], *sorted[i]) > 0) {
            std::swap(sorted[i - 1], sorted[i]);
            --i;
        }
    }
    return i - index;
}

// Numbers the price levels from the top, so the rows must be sorted. Prices 10.5, 10.5, 10.4,
// 10.3, 10.2, 10.1 get 0, 0, 1, 2, 3, 0. Returns 1 when some row's colour changed.
int LevelColors(std::vector<CBidAsk*>& sorted) {
    int changed = 0;
    if (sorted.empty()) return 0;
    int level = 0;
    float levelPrice = sorted[0]->price;
    for (CBidAsk* row : sorted) {
        int16_t color;
        if (row->state == kMakerClosed) {
            // Closed rows get their own colour and don't advance the level.
            color = 6;
        } else {
            if (row->price != levelPrice) {
                level = (level + 1) % 4;
                levelPrice = row->price;
            }
            color = static_cast<int16_t>(level);
        }
        if (row->color != color) changed = 1;
        row->color = color;
    }
    return changed;
}

} // namespace

// Builds the array anew from the map, which is how rows put there by AddDepthbook become visible.
void CMarketBook::SortBids() {
    Rebuild(m_bidMap, m_sortedBids, &CompareBids);
    m_nBidCount = static_cast<int>(m_sortedBids.size());
}

void CMarketBook::SortAsks() {
    Rebuild(m_askMap, m_sortedAsks, &CompareAsks);
    m_nAskCount = static_cast<int>(m_sortedAsks.size());
}

int CMarketBook::MoveBid(int index) { return Move(m_sortedBids, index, &CompareBids); }
int CMarketBook::MoveAsk(int index) { return Move(m_sortedAsks, index, &CompareAsks); }

// Looks for the row itself, not for an equal one; -1 when it isn't in the array.
int CMarketBook::GetBidIndex(const CBidAsk* row) const {
    auto it = std::find(m_sortedBids.begin(), m_sortedBids.end(), row);
    return it == m_sortedBids.end() ? -1 : static_cast<int>(it - m_sortedBids.begin());
}

int CMarketBook::GetAskIndex(const CBidAsk* row) const {
    auto it = std::find(m_sortedAsks.begin(), m_sortedAsks.end(), row);
    return it == m_sortedAsks.end() ? -1 : static_cast<int>(it - m_sortedAsks.begin());
}

int CMarketBook::SetBidColors() { return LevelColors(m_sortedBids); }
int CMarketBook::SetAskColors() { return LevelColors(m_sortedAsks); }

long CMarketBook::OnDepthbookChange(const OLD_MKT_MAKER* record) {
    // Maker records count only while makers are shown.
    if (m_nType != 1 || !record) return 0;
    // the hub's record stays the hub's: the book works on its own copy
    OLD_MKT_MAKER copy;
    std::memcpy(&copy, record, sizeof copy);
    ProcessDepthbook(copy);
    return 0;
}

// Works in one record of the current symbol. A known maker is updated in place and moved; a new
// one is added and both sides are sorted again.
void CMarketBook::ProcessDepthbook(const OLD_MKT_MAKER& record) {
    if (!SameText(FieldText(record.symbol, sizeof record.symbol), m_strSymbol)) return;
    const std::string key = MakerIdText(record.mmid);
    auto bid = m_bidMap.find(key);
    if (bid != m_bidMap.end()) {
        bool changed = false;
        CBidAsk* row = bid->second.get();
        // The row object stays the same through update and move, so the pointer remains good for
        // the last mark. Only a side that changed is marked, so bid and ask marks can belong to
        // different makers.
        if (UpdateBid(row, record)) {
            MoveBid(GetBidIndex(row));
            SetBidColors();
            Invalidate(nullptr);
            m_pLastBid = row;
            changed = true;
        }
        auto ask = m_askMap.find(key);
        if (ask != m_askMap.end() && UpdateAsk(ask->second.get(), record)) {
            MoveAsk(GetAskIndex(ask->second.get()));
            SetAskColors();
            Invalidate(nullptr);
            m_pLastAsk = ask->second.get();
            changed = true;
        }
        // A record that repeats the shown values costs no repaint.
        if (!changed) return;
        Invalidate(nullptr);
        PaintNow();
        return;
    }
    AddDepthbook(record);
    SortBids();
    SortAsks();
    SetBidColors();
    SetAskColors();
    // One more maker changes the vertical scroll range.
    UpdateDisplayVars();
    Invalidate(nullptr, false);
    PaintNow();
}

long CMarketBook::OnQuoteChange(unsigned, const RTQUOTE* quote) {
    if (m_nType != 2 || !quote) return 0;
    ProcessQuote(*quote);
    return 0;
}

void CMarketBook::ProcessQuote(const RTQUOTE& quote) {
    if (!SameText(FieldText(quote.symbol, sizeof quote.symbol), m_strSymbol)) return;
    const auto code = static_cast<uint8_t>(quote.exchange);
    // A quote without an exchange code belongs to no row.
    if (code == 0) return;
    for (int i = 0; i < static_cast<int>(m_exchRows.size()); ++i) {
        if (m_exchRows[static_cast<std::size_t>(i)]->exchange != code) continue;
        bool marked = false;
        if (UpdateExchange(quote, m_exchRows[static_cast<std::size_t>(i)].get())) {
            // The last-changed colour moves from one row to another, so both rectangles are
            // invalidated and the rest of the window is left alone.
            const int before = m_nLastExch;
            m_nLastExch = i;
            Rect r;
            GetExchangeRect(i, r);
            Invalidate(&r);
            if (before >= 0 && before != i && before < static_cast<int>(m_exchRows.size())) {
                GetExchangeRect(before, r);
                Invalidate(&r);
            }
            marked = true;
        }
        if (marked) PaintNow();
        return;
    }
    // An exchange not seen before goes to the end, so the indexes held in m_nLastExch and
    // m_nSelExch stay right.
    auto row = std::make_unique<EXCH_QUOTE>();
    InitExchange(quote, row.get());
    m_exchRows.push_back(std::move(row));
    UpdateDisplayVars();
    Invalidate(nullptr);
    PaintNow();
}

void CMarketBook::InitExchange(const RTQUOTE& quote, EXCH_QUOTE* record) {
    std::memset(record, 0, sizeof *record);
    CopySymbolField(record->symbol, sizeof record->symbol, FieldText(quote.symbol, sizeof quote.symbol));
    record->after = quote.reserved2;
    record->exchange = static_cast<uint8_t>(quote.exchange);
    record->last = quote.last;
    record->high = quote.high;
    record->low = quote.low;
    record->open = quote.open;
    record->change = quote.change;
    // Starts from the quote's cumulative volume; from then on UpdateExchange adds the single
    // trades.
    record->volume = quote.volume;
    record->tradeVolume = quote.tradeSize;
    record->bid = quote.bid;
    record->ask = quote.ask;
    record->bidSize = quote.bidSize;
    record->askSize = quote.askSize;
    record->previousClose = quote.previousClose;
    record->sharesOutstanding = quote.sharesOutstanding;
    record->hour = quote.hour;
    record->minute = quote.minute;
    record->status1 = static_cast<int16_t>(quote.updated);
    int16_t second;
    // Copied bytewise, because the two bytes are raw and need not be aligned for an int16_t.
    std::memcpy(&second, quote.reserved1, sizeof second);
    record->status2 = second;
    record->tick = quote.tick;
}

// Takes the quote's values into a row and returns 1 when one that counts has changed. Time, status
// and tick are stored without counting.
int CMarketBook::UpdateExchange(const RTQUOTE& quote, EXCH_QUOTE* record) {
    int changed = 0;
    // (packed fields: compared and assigned by value, never by reference)
    auto take = [&changed](float field, float value) {
        if (field != value) changed = 1;
        return value;
    };
    record->last = take(record->last, quote.last);
    record->high = take(record->high, quote.high);
    record->low = take(record->low, quote.low);
    record->open = take(record->open, quote.open);
    record->change = take(record->change, quote.change);
    // The row's total grows by each trade: 5000 and a trade of 300 make 5300. That is a change
    // even when the quote equals the one before, as with two like trades in a row.
    if (quote.tradeSize > 0) {
        record->volume += quote.tradeSize;
        changed = 1;
    }
    record->tradeVolume = take(record->tradeVolume, quote.tradeSize);
    record->bid = take(record->bid, quote.bid);
    record->ask = take(record->ask, quote.ask);
    record->bidSize = take(record->bidSize, quote.bidSize);
    record->askSize = take(record->askSize, quote.askSize);
    record->previousClose = take(record->previousClose, quote.previousClose);
    record->sharesOutstanding = take(record->sharesOutstanding, quote.sharesOutstanding);
    record->hour = quote.hour;
    record->minute = quote.minute;
    record->status1 = static_cast<int16_t>(quote.updated);
    std::memcpy(&record->status2, quote.reserved1, sizeof record->status2);
    record->tick = quote.tick;
    return changed;
}

// ---------------------------------------------------------------- watch list

void CMarketBook::AddMarketList(const char* id) {
    // An id already listed in any case is not added twice. Rows in the book keep their flags;
    // ToggleWatched sets those itself.
    if (!id || IsInMarketList(id)) return;
    m_watchList.push_front(id);
}

void CMarketBook::DelMarketList(const char* id) {
    if (!id) return;
    const std::string text = id;
    for (auto it = m_watchList.begin(); it != m_watchList.end();) {
        if (SameText(*it, text)) {
            // erase returns the next position, so the iterator moves on by itself here and by ++
            // in the other branch.
            it = m_watchList.erase(it);
            Invalidate(nullptr);
            PaintNow();
        } else {
            ++it;
        }
    }
}

int CMarketBook::IsInMarketList(const char* id) const {
    if (!id) return 0;
    const std::string text = id;
    for (const std::string& entry : m_watchList)
        if (SameText(entry, text)) return 1;
    return 0;
}

// Appends to the list and flags the matching rows; to replace the list, call ClearMarketList
// first. Nothing is repainted here.
void CMarketBook::SetMarketList(const std::list<std::string>& list) {
    for (const std::string& entry : list) m_watchList.push_back(entry);
    for (const std::string& entry : m_watchList) {
        if (auto it = m_bidMap.find(entry); it != m_bidMap.end()) it->second->watched = 1;
        if (auto it = m_askMap.find(entry); it != m_askMap.end()) it->second->watched = 1;
    }
}

void CMarketBook::GetMarketList(std::list<std::string>& list) const { list = m_watchList; }

void CMarketBook::ClearMarketList() {
    // The list says which rows carry a flag, so the flags are cleared before the list is.
    for (const std::string& entry : m_watchList) {
        if (auto it = m_bidMap.find(entry); it != m_bidMap.end()) it->second->watched = 0;
        if (auto it = m_askMap.find(entry); it != m_askMap.end()) it->second->watched = 0;
    }
    m_watchList.clear();
}

// ---------------------------------------------------------------- display values

void CMarketBook::OnCreate() {
    // Sets the default fonts and colours. Every later size is derived from the fonts, so
    // UpdateFontVars comes last.
    m_font = MakeFont(11, pv::gfx::FW_NORMAL, m_dpi);
    m_headerFont = MakeFont(12, pv::gfx::FW_BOLD, m_dpi);
    std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), m_clr);
    UpdateFontVars();
}

void CMarketBook::UseFractions(int flag) {
    if (flag == m_nFractions) return;
    m_nFractions = flag;
    // Fractions use a wider or narrower price sample, so the columns have to be measured again.
    UpdateColumns();
    Invalidate(nullptr);
    PaintNow();
}

// Returns the previous colour, as GDI setters do. The slot must be a valid index into m_clr, and
// repainting is up to the caller.
COLORREF CMarketBook::SetColor(int slot, COLORREF c) {
    const COLORREF old = m_clr[slot];
    m_clr[slot] = c;
    return old;
}

int CMarketBook::SetFont(const pv::gfx::LogFont& lf) {
    m_font = lf;
    UpdateFontVars();
    Invalidate(nullptr);
    PaintNow();
    return 1;
}

int CMarketBook::SetHeaderFont(const pv::gfx::LogFont& lf) {
    m_headerFont = lf;
    UpdateFontVars();
    Invalidate(nullptr);
    PaintNow();
    return 1;
}

// Replaces the columns; a count of zero or less, or null ids, leaves none. Ids outside the
// catalogue are dropped, because the ids index kExchColumns directly.
void CMarketBook::SetExchCols(int count, const int* ids, int) {
    m_exchCols.clear();
    if (count > 0 && ids) {
        for (int i = 0; i < count; ++i)
            if (ids[i] >= 0 && ids[i] < kExchColumnCount) m_exchCols.push_back(ids[i]);
    }
    if (m_nType == 2) {
        UpdateColumns();
        Invalidate(nullptr);
        PaintNow();
    }
}

// On entry count holds the room in ids, on return the number of columns. Null ids or too little
// room gives 0 with the count set, so a caller can ask for the size first.
int CMarketBook::GetExchCols(int* ids, int* count) const {
    if (!count) return 0;
    const int capacity = *count;
    *count = GetExchCols();
    if (!ids || capacity < *count) return 0;
    std::copy(m_exchCols.begin(), m_exchCols.end(), ids);
    return 1;
}

// Hands out a new array that the caller frees with delete[]. Without columns it gives null and 0.
int CMarketBook::GetExchCols(int** out) const {
    if (!out) return 0;
    *out = nullptr;
    if (m_exchCols.empty()) return 0;
    *out = new int[m_exchCols.size()];
    std::copy(m_exchCols.begin(), m_exchCols.end(), *out);
    return GetExchCols();
}

void CMarketBook::UpdateFontVars() {
    // Cached widths are keyed by header or body, not by the font itself, so they must go when
    // either font changes.
    m_widths.clear();
    pv::gfx::Canvas& dc = Measure();
    pv::gfx::TextMetrics tm;
    dc.SelectFont(m_font);
    dc.GetTextMetrics(tm);
    m_nRowHeight = tm.tmHeight;
    // One horizontal scroll step is the average character width.
    m_nHLine = tm.tmAveCharWidth;
    dc.SelectFont(m_headerFont);
    dc.GetTextMetrics(tm);
    m_nHeaderHeight = tm.tmHeight;
    UpdateColumns();
}

// Measures the column widths for the current type and goes on to the gaps and scroll ranges. For
// makers the widths describe one side and serve both.
void CMarketBook::UpdateColumns() {
    pv::gfx::Canvas& dc = Measure();
    const char* price = PriceSample(m_nFractions != 0);
    m_colWidths.clear();
    if (m_nType == 1) {
        m_nColsPerSide = 4;
        // Two gaps before the first column, three between the four and two after the last.
        m_nGapCount = 7;
        dc.SelectFont(m_font);
        for (const char* sample : kMakerSamples) m_colWidths.push_back(dc.GetTextExtent(sample ? sample : price).cx);
    } else if (m_nType == 2) {
        m_nColsPerSide = static_cast<int>(m_exchCols.size());
        // One gap before each column and one after the last.
        m_nGapCount = m_nColsPerSide + 1;
        for (int id : m_exchCols) {
            const ExchColumn& col = kExchColumns[id];
            dc.SelectFont(m_font);
            const int body = dc.GetTextExtent(col.sample ? col.sample : price).cx;
            dc.SelectFont(m_headerFont);
            const int head = dc.GetTextExtent(col.heading).cx;
            // The heading may be wider than the cells, as its font is larger by default.
            m_colWidths.push_back(std::max(body, head));
        }
    } else {
        m_nColsPerSide = 0;
        m_nGapCount = 0;
    }
    m_nColSum = 0;
    for (int w : m_colWidths) m_nColSum += w;
    UpdateDisplayVars();
}

void CMarketBook::UpdateDisplayVars() {
    m_nVisibleRows = 0;
    if (m_nRowHeight > 0) {
        const int body = m_nClientHeight - m_nHeaderHeight;
        // Rounded up, so a row cut off at the bottom counts: 184 pixels at 15 per row make 13
        // rows, the last in part.
        m_nVisibleRows = body > 0 ? (body + m_nRowHeight - 1) / m_nRowHeight : 0;
    }
    const int sides = m_nType == 1 ? 2 : 1;
    const int gaps = m_nGapCount * sides;
    // Spreads the width left over by the columns evenly, at least 10 pixels a gap. With 800 pixels
    // and 200 of columns a side, 400 over 14 gaps gives 28 and a total of 792. At 400 pixels the
    // gap is 10 and the total 540, so 140 can be scrolled.
    m_nGap = gaps > 0 ? (m_nClientWidth - m_nColSum * sides) / gaps : 0;
    m_nGap = std::max(m_nGap, 10);
    m_nTotalWidth = sides * (m_nGapCount * m_nGap + m_nColSum);
    if (m_nType == 1 || m_nType == 2) {
        const int rows = m_nType == 1 ? m_nMakerCount : static_cast<int>(m_exchRows.size());
        // The extra 1 allows for the last row being cut off: 20 rows with 13 visible scroll up to
        // 8, which leaves 12 to show.
        m_nVMax = std::max(0, rows - m_nVisibleRows + 1);
        m_nVPos = std::min(m_nVPos, m_nVMax);
        SetScroll(true, m_nVMax, m_nVPos);
    }
    m_nHMax = std::max(0, m_nTotalWidth - m_nClientWidth);
    m_nHPos = std::min(m_nHPos, m_nHMax);
    SetScroll(false, m_nHMax, m_nHPos);
}

void CMarketBook::OnSize(int width, int height) {
    m_nClientWidth = width;
    m_nClientHeight = height;
    UpdateDisplayVars();
}

// ---------------------------------------------------------------- rectangles

int CMarketBook::GetBidRect(int index, Rect& r) const {
    // Rows above the scroll position get a top above the body; the index isn't checked here.
    const int top = m_nHeaderHeight + (index - m_nVPos) * m_nRowHeight;
    r = Rect{-m_nHPos, top, m_nTotalWidth / 2 - m_nHPos, top + m_nRowHeight};
    return 1;
}

int CMarketBook::GetAskRect(int index, Rect& r) const {
    const int top = m_nHeaderHeight + (index - m_nVPos) * m_nRowHeight;
    r = Rect{m_nTotalWidth / 2 - m_nHPos, top, m_nTotalWidth - m_nHPos, top + m_nRowHeight};
    return 1;
}

int CMarketBook::GetExchangeRect(int index, Rect& r) const {
    const int top = m_nHeaderHeight + (index - m_nVPos) * m_nRowHeight;
    r = Rect{-m_nHPos, top, m_nTotalWidth - m_nHPos, top + m_nRowHeight};
    return 1;
}

// Goes by the row's present place in the array; 0 and an empty rectangle when it isn't there.
int CMarketBook::GetBidRect(const CBidAsk* row, Rect& r) const {
    const int index = GetBidIndex(row);
    r = Rect{};
    return index < 0 ? 0 : GetBidRect(index, r);
}

int CMarketBook::GetAskRect(const CBidAsk* row, Rect& r) const {
    const int index = GetAskIndex(row);
    r = Rect{};
    return index < 0 ? 0 : GetAskRect(index, r);
}

// ---------------------------------------------------------------- scrolling and clicks

void CMarketBook::OnVScroll(int code, int thumb) {
    int pos = m_nVPos;
    // A page is one row less than is visible, so the row cut off at the bottom becomes the top
    // one.
    const int page = std::max(0, m_nVisibleRows - 1);
    switch (code) {
    case SB_LINEUP: pos = std::max(0, pos - 1); break;
    case SB_LINEDOWN: pos = std::min(m_nVMax, pos + 1); break;
    case SB_PAGEUP: pos = std::max(0, pos - page); break;
    case SB_PAGEDOWN: pos = std::min(m_nVMax, pos + page); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = m_nVMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = std::min(thumb, m_nVMax); break;
    default: return;
    }
    // No scroll update and no repaint when the position stays, for instance at either end.
    if (pos == m_nVPos) return;
    m_nVPos = pos;
    SetScroll(true, m_nVMax, m_nVPos);
    Invalidate(nullptr, false);
    PaintNow();
}

// Positions are pixels here, not rows. The clamp after the switch covers every code, so the cases
// needn't check the ends.
void CMarketBook::OnHScroll(int code, int thumb) {
    int pos = m_nHPos;
    switch (code) {
    case SB_LINEUP: pos -= m_nHLine; break;
    case SB_LINEDOWN: pos += m_nHLine; break;
    case SB_PAGEUP: pos -= m_nClientWidth; break;
    case SB_PAGEDOWN: pos += m_nClientWidth; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = m_nHMax; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    default: return;
    }
    pos = std::clamp(pos, 0, m_nHMax);
    if (pos == m_nHPos) return;
    m_nHPos = pos;
    SetScroll(false, m_nHMax, m_nHPos);
    Invalidate(nullptr, false);
    PaintNow();
}

// Flips the row's flag first and then brings the list into line.
void CMarketBook::ToggleWatched(CBidAsk* row) {
    row->watched = row->watched ? 0 : 1;
    const std::string id = MakerIdText(row->id);
    if (row->watched)
        AddMarketList(id.c_str());
    else
        DelMarketList(id.c_str());
}

void CMarketBook::OnLButtonDown(int x, int y) {
    // Clicks on the header do nothing, and a row height of zero would divide by zero below.
    if (y < m_nHeaderHeight || m_nRowHeight <= 0) return;
    const int yy = y - m_nHeaderHeight;
    const int xx = x + m_nHPos;
    // With a header of 16, rows of 15 and row 3 on top, y = 50 gives 34 / 15 + 3 = 5.
    const int index = yy / m_nRowHeight + m_nVPos;
    if (m_nType == 1) {
        const bool bids = xx < m_nTotalWidth / 2;
        std::vector<CBidAsk*>& rows = bids ? m_sortedBids : m_sortedAsks;
        if (index < 0 || index >= static_cast<int>(rows.size())) return;
        CBidAsk* row = rows[static_cast<std::size_t>(index)];
        auto& other = bids ? m_askMap : m_bidMap;
        // The same maker's row on the other side is flagged too. The list doesn't get a second
        // entry, since AddMarketList skips an id already there.
        auto it = other.find(MakerIdText(row->id));
        CBidAsk* twin = it == other.end() ? nullptr : it->second.get();
        ToggleWatched(row);
        if (twin) ToggleWatched(twin);
        Rect r;
        if (bids ? GetBidRect(row, r) : GetAskRect(row, r)) Invalidate(&r);
        if (twin && (bids ? GetAskRect(twin, r) : GetBidRect(twin, r))) Invalidate(&r);
        PaintNow();
    } else if (m_nType == 2) {
        Rect r;
        if (m_nSelExch >= 0) {
            GetExchangeRect(m_nSelExch, r);
            Invalidate(&r);
        }
        // A click on the selected row clears the selection. The old row was invalidated above, so
        // it loses its colour in the same paint.
        m_nSelExch = index == m_nSelExch ? -1 : index;
        GetExchangeRect(index, r);
        Invalidate(&r);
        PaintNow();
    }
}

// ---------------------------------------------------------------- painting

std::string CMarketBook::SizeText(const CBidAsk& row) { return std::to_string(row.size / 100); }

std::string CMarketBook::TimeText(const CBidAsk& row) {
    char buf[32];
    // Fields 3 and 4 show as "09:31"; while field 3 is 0, fields 1 and 2 show instead, as "6/14".
    if (row.time[3] > 0)
        std::snprintf(buf, sizeof buf, "%.2d:%.2d", row.time[3], row.time[4]);
    else
        std::snprintf(buf, sizeof buf, "%d/%d", row.time[1], row.time[2]);
    return buf;
}

int CMarketBook::TextWidth(pv::gfx::Canvas& dc, const std::string& text) {
    // the widths of the few texts a book shows (digits, names, headings) are
    // measured once per font: a paint then lays each text out only to draw it
    const std::string key = (dc.GetFont() == m_headerFont ? 'h' : 'b') + text;
    auto it = m_widths.find(key);
    if (it != m_widths.end()) return it->second;
    // Keeps the cache from growing without end; widths dropped here are simply measured again.
    if (m_widths.size() > 4096) m_widths.clear();
    const int w = dc.GetTextExtent(text).cx;
    m_widths.emplace(key, w);
    return w;
}

// Aligns within the cell but doesn't clip, so text wider than its cell runs over the edge. The
// font must already be selected.
void CMarketBook::DrawCellText(pv::gfx::Canvas& dc, const std::string& text, const Rect& r, unsigned align) {
    if (text.empty()) return;
    int x = r.left;
    if (align & (pv::gfx::DT_RIGHT | pv::gfx::DT_CENTER)) {
        const int w = TextWidth(dc, text);
        x = align & pv::gfx::DT_RIGHT ? r.right - w : r.left + (r.Width() - w) / 2;
    }
    dc.ExtTextOut(x, r.top, 0, nullptr, text);
}

void CMarketBook::DrawPrice(pv::gfx::Canvas& dc, double value, const Rect& cell, bool fractions) {
    const int w = cell.Width();
    const int s = TextWidth(dc, " ");
    // Whole part and decimals meet one space left of the middle, so the points line up down the
    // column. In a cell of 80 with a space of 4, the whole part ends at 36 and the decimals start
    // there; a fraction has its numerator in 40 to 60 and its denominator from 60.
    const Rect whole{cell.left, cell.top, cell.left + w / 2 - s, cell.bottom};
    const Rect decimals{cell.left + w / 2 - s, cell.top, cell.right, cell.bottom};
    const Rect numerator{cell.left + w / 2, cell.top, cell.left + w / 2 + w / 4, cell.bottom};
    const Rect denominator{cell.left + w / 2 + w / 4, cell.top, cell.right, cell.bottom};
    const PriceTexts t = FormatPrice(value, fractions);
    DrawCellText(dc, t.whole, whole, pv::gfx::DT_RIGHT);
    if (t.fraction) {
        DrawCellText(dc, t.numerator, numerator, pv::gfx::DT_RIGHT);
        DrawCellText(dc, t.denominator, denominator, pv::gfx::DT_LEFT);
    } else {
        DrawCellText(dc, t.decimals, decimals, pv::gfx::DT_LEFT);
    }
}

void CMarketBook::EraseBackground(pv::gfx::Canvas& dc) {
    // Just the strip to the right of the rows; header and rows fill their own backgrounds.
    dc.FillSolidRect(Rect{m_nTotalWidth - m_nHPos, 0, m_nClientWidth, m_nClientHeight}, m_clr[kWndBk]);
}

void CMarketBook::Paint(pv::gfx::Canvas& dc) {
    const int saved = dc.SaveDC();
    dc.SetBkMode(pv::gfx::OPAQUE);
    EraseBackground(dc);
    if (m_nType == 0) {
        dc.FillSolidRect(Rect{0, 0, m_nClientWidth, m_nClientHeight}, m_clr[kWndBk]);
    } else {
        PaintHeader(dc);
        // PaintHeader leaves the header font selected, so the body font is set after it.
        dc.SelectFont(m_font);
        if (m_nType == 1)
            PaintMakers(dc);
        else
            PaintExchanges(dc);
    }
    dc.RestoreDC(saved);
}

void CMarketBook::PaintHeader(pv::gfx::Canvas& dc) {
    dc.SelectFont(m_headerFont);
    dc.SetTextColor(m_clr[kHeaderTxt]);
    dc.SetBkColor(m_clr[kHeaderBk]);
    // Filled across the whole window, also beyond the last column.
    dc.FillSolidRect(Rect{0, 0, m_nClientWidth, m_nHeaderHeight}, m_clr[kHeaderBk]);
    const int h = m_nHPos;
    if (m_nType == 1) {
        Rect bid{-h, 0, m_nTotalWidth / 2 - h, m_nHeaderHeight};
        Rect ask{m_nTotalWidth / 2 - h, 0, m_nTotalWidth - h, m_nHeaderHeight};
        DrawCellText(dc, "Bid", bid, pv::gfx::DT_CENTER);
        DrawCellText(dc, "Ask", ask, pv::gfx::DT_CENTER);
        return;
    }
    // Starts and steps exactly as PaintExchanges does, which keeps the headings above their
    // columns.
    int x = m_nGap - h;
    for (std::size_t i = 0; i < m_exchCols.size(); ++i) {
        Rect cell{x, 0, x + m_colWidths[i], m_nHeaderHeight};
        DrawCellText(dc, kExchColumns[m_exchCols[i]].heading, cell, i == 0 ? pv::gfx::DT_LEFT : pv::gfx::DT_CENTER);
        x += m_colWidths[i] + m_nGap;
    }
}

// Draws id, price, size and time from firstCell on, one gap apart. Needs four column widths, which
// PaintMakers checks.
void CMarketBook::DrawMakerRow(pv::gfx::Canvas& dc, const CBidAsk& row, const Rect& r, int firstCell) {
    int x = firstCell;
    const int widths[4] = {m_colWidths[0], m_colWidths[1], m_colWidths[2], m_colWidths[3]};
    Rect cell{x, r.top, x + widths[0], r.bottom};
    DrawCellText(dc, MakerIdText(row.id), cell, pv::gfx::DT_LEFT);
    x += widths[0] + m_nGap;
    DrawPrice(dc, row.price, Rect{x, r.top, x + widths[1], r.bottom}, m_nFractions != 0);
    x += widths[1] + m_nGap;
    DrawCellText(dc, SizeText(row), Rect{x, r.top, x + widths[2], r.bottom}, pv::gfx::DT_RIGHT);
    x += widths[2] + m_nGap;
    DrawCellText(dc, TimeText(row), Rect{x, r.top, x + widths[3], r.bottom}, pv::gfx::DT_RIGHT);
}

void CMarketBook::PaintMakers(pv::gfx::Canvas& dc) {
    if (m_colWidths.size() < 4) return;
    const int h = m_nHPos;
    int lowest = m_nHeaderHeight;
    // Paints one side from the scroll position down and then fills what is left below its rows.
    auto half = [&](const std::vector<CBidAsk*>& rows, const CBidAsk* last, int left, int right) {
        int y = m_nHeaderHeight;
        const int end = std::min(static_cast<int>(rows.size()), m_nVPos + m_nVisibleRows);
        for (int i = m_nVPos; i < end; ++i) {
            const CBidAsk& row = *rows[static_cast<std::size_t>(i)];
            // Watched wins over last changed, and that over closed or the price level. The number
            // picks the text colour, and the background lies at kBk1 plus the same number.
            int pair;
            if (row.watched)
                pair = 5;
            else if (&row == last)
                pair = 4;
            else
                pair = row.color == 6 ? 6 : std::clamp<int>(row.color, 0, 3);
            dc.SetTextColor(m_clr[pair]);
            dc.SetBkColor(m_clr[kBk1 + pair]);
            const Rect r{left, y, right, y + m_nRowHeight};
            dc.FillSolidRect(r, m_clr[kBk1 + pair]);
            DrawMakerRow(dc, row, r, left + 2 * m_nGap);
            y += m_nRowHeight;
        }
        dc.FillSolidRect(Rect{left, y, right, m_nClientHeight}, m_clr[kWndBk]);
        lowest = std::max(lowest, y);
    };
    half(m_sortedBids, m_pLastBid, -h, m_nTotalWidth / 2 - h);
    half(m_sortedAsks, m_pLastAsk, m_nTotalWidth / 2 - h, m_nTotalWidth - h);
    // When neither side had a row in view, the whole body is filled across the window.
    if (lowest == m_nHeaderHeight)
        dc.FillSolidRect(Rect{0, m_nHeaderHeight, m_nClientWidth, m_nClientHeight}, m_clr[kWndBk]);
}

void CMarketBook::DrawExchCell(pv::gfx::Canvas& dc, const EXCH_QUOTE& q, int id, const Rect& cell) {
    char buf[64];
    // The cases are the column ids of kExchColumns; an unknown id draws nothing.
    switch (id) {
    case 0: DrawCellText(dc, GetExchangeName(q.exchange), cell, pv::gfx::DT_LEFT); return;
    case 1: DrawPrice(dc, q.last, cell, m_nFractions != 0); return;
    case 2: DrawPrice(dc, q.change, cell, m_nFractions != 0); return;
    case 3: DrawPrice(dc, q.open, cell, m_nFractions != 0); return;
    case 4: DrawPrice(dc, q.high, cell, m_nFractions != 0); return;
    case 5: DrawPrice(dc, q.low, cell, m_nFractions != 0); return;
    case 6: DrawCellText(dc, Fmt("%.f", q.tradeVolume), cell, pv::gfx::DT_RIGHT); return;
    case 7: DrawCellText(dc, Fmt("%.f", q.volume), cell, pv::gfx::DT_RIGHT); return;
    case 8: DrawPrice(dc, q.bid, cell, m_nFractions != 0); return;
    case 9: DrawPrice(dc, q.ask, cell, m_nFractions != 0); return;
    case 10: DrawCellText(dc, Fmt("%.f", q.bidSize), cell, pv::gfx::DT_RIGHT); return;
    case 11: DrawCellText(dc, Fmt("%.f", q.askSize), cell, pv::gfx::DT_RIGHT); return;
    case 12:
        std::snprintf(buf, sizeof buf, "%.2d:%.2d", q.hour, q.minute);
        DrawCellText(dc, buf, cell, pv::gfx::DT_RIGHT);
        return;
    default: return;
    }
}

void CMarketBook::PaintExchanges(pv::gfx::Canvas& dc) {
    const int h = m_nHPos;
    int y = m_nHeaderHeight;
    const int end = std::min(static_cast<int>(m_exchRows.size()), m_nVPos + m_nVisibleRows);
    for (int i = m_nVPos; i < end; ++i) {
        const EXCH_QUOTE& q = *m_exchRows[static_cast<std::size_t>(i)];
        // Selected wins over last changed; other rows use pair 7, the "Exchange" item of the
        // colour page.
        const int pair = i == m_nSelExch ? 5 : (i == m_nLastExch ? 4 : 7);
        dc.SetTextColor(m_clr[pair]);
        dc.SetBkColor(m_clr[kBk1 + pair]);
        const Rect r{-h, y, m_nTotalWidth - h, y + m_nRowHeight};
        dc.FillSolidRect(r, m_clr[kBk1 + pair]);
        int x = m_nGap - h;
        for (std::size_t c = 0; c < m_exchCols.size(); ++c) {
            DrawExchCell(dc, q, m_exchCols[c], Rect{x, y, x + m_colWidths[c], y + m_nRowHeight});
            x += m_colWidths[c] + m_nGap;
        }
        y += m_nRowHeight;
    }
    // Clears everything below the last row, or the whole body when there are no rows.
    dc.FillSolidRect(Rect{0, y, m_nClientWidth, m_nClientHeight}, m_clr[kWndBk]);
}
