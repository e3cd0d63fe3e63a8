/*
 * Turns a security's price record, fundamentals reply and dividend reply into the text cells of
 * six labelled boxes, and places those boxes side by side. The CSnapQuoteData constructor sets
 * titles and labels, Measure sets the widths PlaceBoxes reads through GetWidth, and Fill writes
 * the cells. Fill also keeps the last price, the percentage bases and the 52-week range as
 * numbers, and LiveUpdate works from them, so it belongs after a Fill. Fill leaves some cells
 * alone when a source has no value, so Clear must come before filling in another security.
 */
#include "profile/SnapQuote.h"

#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace profile {

namespace {

// Label and Value return references, so they need a lasting empty string to refer to when a row or
// column is out of range.
const std::string kNone;

// Text beyond 255 characters is cut off by vsnprintf.
std::string Printf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Equal only when both strings end together: "CAX" matches all of "CA" but is longer, so it
    // fails here.
    return i == a.size();
}

// A column of row 0 of a reply; empty when absent.
std::string Column(const CResultSet* rs, const char* name) {
    // A null reply, a reply without rows and an unknown column all give empty text, so Fill needs
    // no checks of its own for a missing fundamentals reply.
    if (!rs || rs->GetStoredRowCount() < 1 || rs->FindColumn(name) < 0) return std::string();
    return rs->GetField(0, name);
}

// atof gives 0 for text that isn't a number, so callers that must tell a missing value from zero
// test the text first.
float Number(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

std::string Price(float value) { return CKestroConfig::FormatPrice(value, 0); }
std::string Large(float value) { return CKestroConfig::FormatLargeNumber(value, 1); }

const char* const kPerformanceLabels[] = {"52 Wk High", "52 Wk Low", "YTD", "QTD", "Today", "RS Rank",
                                          "Prev RS Rank", "Last Date"};
// The order matters: Fill writes the first four rows with three columns each and the quant rows
// from row 4 on.
const char* const kRankLabels[] = {"Market", "Sector", "Sub-Sector", "Group", "Quant", "Q-Sector", "Q-SubSect",
                                   "Q-Group"};
const char* const kDividendLabels[] = {"Yield", "Annual Inc.", "Last Div", "Div Grwth", "Avg Yield", "Div Type",
                                       "Until Next"};
const char* const kListingLabels[] = {"Country", "Exchange", "Type", "CUSIP", "CIK", "FIGI", "Currency", ""};
const char* const kClassLabels[] = {"Sector", "Group", "Industry", "SIC", "Descr:", "", "Indices:"};
const char* const kFundLabels[] = {"EPS (Trail)", "PE (Trail)", "Price/Bk", "Price/CF", "Sales Gr(5y)",
                                   "Pct Instit.", "Beta", "Debt/Equity", "Sales", "Mkt Cap", "Shrs Out",
                                   "Short Int.", "Employees", "Year End"};

template <std::size_t N>
void SetLabels(CDataBox& box, const char* const (&labels)[N]) {
    // The position in the array is the row number, so a label array must follow the row constants
    // that Fill writes by.
    for (std::size_t i = 0; i < N; ++i) box.SetLabel(static_cast<int>(i), labels[i]);
}

} // namespace

// ---- CDataBox

void CDataBox::Grow(int row) {
    // Makes room for the row in the labels and in every value column at once. The row count only
    // goes up; ClearValues empties cells but keeps the rows.
    if (row + 1 > m_rowCount) m_rowCount = row + 1;
    const std::size_t n = static_cast<std::size_t>(m_rowCount);
    if (m_labels.size() < n) m_labels.resize(n);
    for (auto& v : m_values)
        if (v.size() < n) v.resize(n);
}

void CDataBox::SetLabel(int row, const std::string& text) {
    if (row < 0) return;
    Grow(row);
    m_labels[static_cast<std::size_t>(row)] = text;
}

// Returns 1 when the cell was written and 0 when it already held the text or the position is
// invalid. Empty text is always written and reports 1, even over an empty cell. LiveUpdate uses
// the result to decide whether anything needs repainting.
int CDataBox::SetValue(int row, const std::string& text, int column) {
    if (row < 0 || column < 0 || column > 2) return 0;
    Grow(row);
    std::string& cell = m_values[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    if (!text.empty() && cell == text) return 0;
    cell = text;
    return 1;
}

const std::string& CDataBox::Label(int row) const {
    return row >= 0 && row < static_cast<int>(m_labels.size()) ? m_labels[static_cast<std::size_t>(row)] : kNone;
}

const std::string& CDataBox::Value(int row, int column) const {
    if (column < 0 || column > 2) return kNone;
    const auto& v = m_values[static_cast<std::size_t>(column)];
    return row >= 0 && row < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(row)] : kNone;
}

// Labels stay, so a cleared box still shows its row names.
void CDataBox::ClearValues() {
    for (auto& v : m_values)
        for (auto& s : v) s.clear();
}

int CDataBox::GetWidth() const {
    // More rows than m_rowsPerColumn fold into two label and value pairs side by side, so the
    // width is doubled.
    if (m_rowCount > m_rowsPerColumn) return 2 * (m_labelWidth + m_valueWidth + m_padding) + 9;
    if (m_valueColumns == 1) return m_labelWidth + m_valueWidth + 2 * m_padding + 6;
    return m_labelWidth + m_valueWidth + m_secondWidth + m_thirdWidth + 2 * m_padding + 12;
}

// ---- helpers

std::string MonthName(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1-12 gives empty text.
    return month >= 1 && month <= 12 ? names[month - 1] : std::string();
}

// Takes "2024-03-15", with or without a time after it, or eight leading digits such as "20240315".
// The outputs are written only on success, so callers may leave them uninitialised and must check
// the result.
bool ParseServerDate(const std::string& text, int* year, int* month, int* day) {
    int y = 0, m = 0, d = 0;
    if (text.size() == 19 || (text.size() > 9 && text.find('-') != std::string::npos)) {
        if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return false;
    } else if (text.size() >= 8) {
        for (int i = 0; i < 8; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))) return false;
        // 20240315 / 10000 is 2024, 20240315 / 100 % 100 is 3, and 20240315 % 100 is 15.
        const int ymd = std::atoi(text.substr(0, 8).c_str());
        y = ymd / 10000;
        m = ymd / 100 % 100;
        d = ymd % 100;
    } else {
        return false;
    }
    // A plain range check: 31 February still passes.
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
}

std::string YearEndText(const std::string& yearEnd, const std::string& latestFiscalDate) {
    if (!yearEnd.empty()) {
        // Two to four characters not starting with a letter are read as a month, with or without a
        // two-digit day: "1231" leaves "12" and gives "Dec", "930" leaves "9" and gives "Sep", and
        // "06" gives "Jun". Anything else, or a month outside 1-12, is returned as it came.
        if (yearEnd.size() >= 2 && yearEnd.size() <= 4 && !std::isalpha(static_cast<unsigned char>(yearEnd[0]))) {
            std::string digits = yearEnd.size() > 2 ? yearEnd.substr(0, yearEnd.size() - 2) : yearEnd;
            const int month = std::atoi(digits.c_str());
            if (month >= 1 && month <= 12) return MonthName(month);
        }
        return yearEnd;
    }
    int y, m, d;
    // With no year end given, the month of the latest fiscal date stands in.
    if (ParseServerDate(latestFiscalDate, &y, &m, &d)) return MonthName(m);
    return std::string();
}

std::string DividendTypeText(const std::string& code) {
    if (EqualsNoCase(code, "CA")) return "Cash";
    if (EqualsNoCase(code, "CS")) return "Cash + Stock";
    if (EqualsNoCase(code, "ST")) return "Stock";
    // An unknown code is shown as it is.
    return code;
}

// ---- CSnapQuoteData

CSnapQuoteData::CSnapQuoteData() {
    CDataBox& perf = m_boxes[kPerformance];
    perf.SetTitle("Performance");
    SetLabels(perf, kPerformanceLabels);
    CDataBox& rank = m_boxes[kRank];
    rank.SetTitle("Rank");
    SetLabels(rank, kRankLabels);
    // Market, sector, sub-sector and group ranks have three figures per row; the other boxes keep
    // their default column count.
    rank.m_valueColumns = 3;
    rank.m_headings = true;
    CDataBox& div = m_boxes[kDividend];
    div.SetTitle("Dividend");
    SetLabels(div, kDividendLabels);
    CDataBox& listing = m_boxes[kListing];
    listing.SetTitle("Listing");
    SetLabels(listing, kListingLabels);
    listing.m_links = true;
    CDataBox& cls = m_boxes[kClassification];
    cls.SetTitle("Classification");
    SetLabels(cls, kClassLabels);
    cls.m_links = true;
    CDataBox& fund = m_boxes[kFundamentals];
    fund.SetTitle("Fundamentals");
    SetLabels(fund, kFundLabels);
    // Also gives the kept numbers and ids their starting values.
    Clear();
}

// Sets each box's column widths from sample texts in the caller's font, through the width
// callback. It has to run again when the font changes and before PlaceBoxes, which would otherwise
// work with old widths.
void CSnapQuoteData::Measure(TextWidthFn width, void* context, int lineHeight) {
    struct W { Box box; const char* label; const char* value; };
    static const W widths[] = {{kPerformance, "Prev RS Rank ", "0000 64/64 "},
                               {kRank, "Sub-Sector ", "0000"},
                               {kDividend, "Avg Payout(5y) ", "52 Weeks 25 Days"},
                               {kListing, "Currency  ", "GREAT BRITAIN (UK) "},
                               {kClassification, "Industry ", "INTEGRATED SYSTEMS DESIGN"},
                               {kFundamentals, "Shrs Out (NOV '99) ", "00000000.00 "}};
    for (const W& w : widths) {
        CDataBox& box = m_boxes[w.box];
        box.m_rowHeight = lineHeight;
        box.m_labelWidth = width(w.label, context);
        box.m_valueWidth = width(w.value, context);
        // The rank box's three value columns are equally wide.
        if (w.box == kRank) box.m_secondWidth = box.m_thirdWidth = box.m_valueWidth;
    }
}

void CSnapQuoteData::Clear() {
    // Fill puts dates into these three labels, so the plain ones are restored here; otherwise the
    // next security could show the previous one's date.
    m_boxes[kFundamentals].SetLabel(rows::kSharesOut, "Shrs Out");
    m_boxes[kFundamentals].SetLabel(rows::kShortInt, "Short Int.");
    m_boxes[kDividend].SetLabel(rows::kLastDiv, "Last Div");
    for (CDataBox& box : m_boxes) box.ClearValues();
    m_symbol.clear();
    m_cusip.clear();
    m_cik.clear();
    m_figi.clear();
    m_sicCode.clear();
    m_sicDesc.clear();
    m_industryCode.clear();
    m_industryDesc.clear();
    m_securityId = -1;
    m_companyId = 0;
    m_high52 = m_low52 = m_last = m_prevClose = m_quarterBase = m_yearBase = m_averageVolume = 0;
}

// Writes the change from base to m_last, so m_last must be set first. A base of 50 and a last
// price of 55 give "+10.0%". A base of zero means there is none, and the cell stays as it was.
void CSnapQuoteData::SetPercent(Box box, int row, float base) {
    if (base > 0.0001f)
        m_boxes[box].SetValue(row, Printf("%+0.1f%%", static_cast<double>((m_last - base) / base * 100)));
}

// Either reply may be null; the cells that come from the price record are still filled.
void CSnapQuoteData::Fill(const std::string& symbol, const CKestroBlock& record, const CResultSet* f,
                          const CResultSet* dividend) {
    m_symbol = symbol;
    CDataBox& perf = m_boxes[kPerformance];
    const int end = record.GetBarCount();
    // Gives 0 outside the record, which the later tests take as no price.
    auto close = [&](int i) { return i >= 0 && i < end ? record.m_closes[static_cast<std::size_t>(i)] : 0.0f; };
    // 52-week range: the last bar, then the 249 before it.
    if (end > 0) {
        float high = record.m_highs[static_cast<std::size_t>(end - 1)];
        float low = record.m_lows[static_cast<std::size_t>(end - 1)];
        // With 300 bars i runs from 50 to 298, which together with the last bar makes 250. Zero
        // highs and lows count as missing: they can't set a limit, and a zero low on the last bar
        // gives way to the first real one.
        for (int i = std::max(0, end - 250); i <= end - 2; ++i) {
            const float h = record.m_highs[static_cast<std::size_t>(i)];
            const float l = record.m_lows[static_cast<std::size_t>(i)];
            if (h > 0.0001f && h > high) high = h;
            if (l > 0.0001f && (low <= 0.0001f || l < low)) low = l;
        }
        m_high52 = high;
        m_low52 = low;
        if (high > 0.0001f) perf.SetValue(rows::k52High, Price(high));
        if (low > 0.0001f) perf.SetValue(rows::k52Low, Price(low));
    }
    // Quarter and year bases: the close before the last date's quarter / year.
    CKestroDay lastDay = record.m_lastDate;
    // A record without a last date uses the date of its last bar.
    if (end > 0 && !lastDay.GetYmd()) lastDay.SetSerial(record.GetBarDate(end - 1));
    // Walks back from the bar before the last to the first one outside the last date's year, or
    // quarter when asked. For a last date in May the quarter index is (5 - 1) / 3 = 1; March gives
    // 0, so the last March close is the base. A record that doesn't reach back that far gives 0,
    // and its percentage is left out.
    auto base = [&](bool quarter) {
        for (int i = end - 2; i >= 0; --i) {
            CKestroDay d;
            d.SetSerial(record.GetBarDate(i));
            const bool inside = d.GetYear() == lastDay.GetYear() &&
                                (!quarter || (d.GetMonth() - 1) / 3 == (lastDay.GetMonth() - 1) / 3);
            if (!inside) return close(i);
        }
        return 0.0f;
    };
    m_quarterBase = base(true);
    m_yearBase = base(false);
    m_prevClose = close(end - 2);
    // The percentages, yield, PE and market value below all use this price, so it is set before
    // them.
    m_last = close(end - 1);
    double volumes = 0;
    for (int i = std::max(0, end - 50); i < end; ++i) volumes += record.m_volumes[static_cast<std::size_t>(i)];
    // The factor 0.02 is one fiftieth, for the 50 bars summed. The result is kept for the short
    // interest further down.
    m_averageVolume = static_cast<float>(volumes * 100 * 0.02);
    SetPercent(kPerformance, rows::kToday, m_prevClose);
    SetPercent(kPerformance, rows::kQtd, m_quarterBase);
    SetPercent(kPerformance, rows::kYtd, m_yearBase);
    // Ranks.
    const int* r = record.m_ranks;
    // A negative rank means none and leaves the cell empty.
    auto rank = [](int value) { return value >= 0 ? Printf("%d", value) : std::string(); };
    if (r[0] >= 0) perf.SetValue(rows::kRsRank, Printf("%d%%", r[0]));
    if (r[1] >= 0) perf.SetValue(rows::kPrevRsRank, Printf("%d%%", r[1]));
    if (end > 0 || lastDay.GetYmd()) perf.SetValue(rows::kLastDate, lastDay.Format());
    CDataBox& rk = m_boxes[kRank];
    // Rank index for each row and column. The first row takes 0, 2, 1; the others run in ascending
    // order.
    const int rows3[4][3] = {{0, 2, 1}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) rk.SetValue(row, rank(r[rows3[row][c]]), c);
    const int quant[4] = {12, 15, 18, 21};
    for (int row = 0; row < 4; ++row) rk.SetValue(4 + row, rank(r[quant[row]]));
    // Fundamentals' last trade price.
    const std::string lastTradeText = Column(f, "Last Trade");
    const float lastTrade = Number(lastTradeText);
    // Dividend.
    CDataBox& div = m_boxes[kDividend];
    if (dividend && dividend->GetStoredRowCount() > 0) {
        const std::string annual = Column(dividend, "Dividend");
        if (!annual.empty()) {
            // Annual dividend over the last close: 2.00 at a price of 50 gives "4.0%".
            if (m_last > 0.0001f)
                div.SetValue(rows::kYield, Printf("%0.1f%%", static_cast<double>(Number(annual) / m_last * 100)));
            div.SetValue(rows::kAnnual, Printf("%0.2f", static_cast<double>(Number(annual))));
        }
        const std::string amount = Column(dividend, "Dividend Amount");
        if (!amount.empty()) {
            div.SetValue(rows::kLastDiv, Printf("%0.2f", static_cast<double>(Number(amount))));
            int y, m, d;
            if (ParseServerDate(Column(dividend, "Dividend ExDate"), &y, &m, &d))
                div.SetLabel(rows::kLastDiv, Printf("Last Div (%d/%d)", m, d));
        }
        const std::string growth = Column(dividend, "5yr Div Growth");
        if (!growth.empty()) div.SetValue(rows::kGrowth, Printf("%+0.1f%%", static_cast<double>(Number(growth))));
        const std::string avg = Column(dividend, "5yr Avg Yield");
        if (!avg.empty()) div.SetValue(rows::kAvgYield, Printf("%0.1f%%", static_cast<double>(Number(avg))));
        const std::string code = Column(dividend, "Dividend Code");
        if (!code.empty()) div.SetValue(rows::kDivType, DividendTypeText(code));
        div.SetValue(rows::kUntilNext, Column(dividend, "Next Div Expected"));
    }
    // Listing.
    CDataBox& listing = m_boxes[kListing];
    listing.SetValue(rows::kCountry, record.m_countryDesc);
    listing.SetValue(rows::kExchange, record.m_exchangeName);
    listing.SetValue(rows::kType, record.m_type);
    // The record may hold the literal text "<null>" for a missing CUSIP, which is neither shown
    // nor kept.
    listing.SetValue(rows::kCusip, record.m_cusip == "<null>" ? std::string() : record.m_cusip);
    listing.SetValue(rows::kCurrency, record.m_currencyName);
    listing.SetValue(rows::kCurrencyDesc, record.m_currencyDesc);
    if (record.m_cusip != "<null>") m_cusip = record.m_cusip;
    m_securityId = record.m_securityId;
    m_companyId = record.m_companyId;
    // Values from the fundamentals replace those just taken from the record, but only when
    // present, so the record's CUSIP, type and exchange remain as fallback.
    auto take = [&](const char* column, int row, std::string* kept) {
        const std::string v = Column(f, column);
        if (v.empty()) return;
        if (kept) *kept = v;
        listing.SetValue(row, v);
    };
    take("CUSIP", rows::kCusip, &m_cusip);
    take("CIK", rows::kCik, &m_cik);
    take("FIGI", rows::kFigi, &m_figi);
    take("Security Type", rows::kType, nullptr);
    take("Exchange", rows::kExchange, nullptr);
    // Classification.
    CDataBox& cls = m_boxes[kClassification];
    cls.SetValue(rows::kSector, Column(f, "Sector Description"));
    cls.SetValue(rows::kGroup, Column(f, "Group Description"));
    m_industryCode = Column(f, "Industry Code");
    m_industryDesc = Column(f, "Industry Description");
    cls.SetValue(rows::kIndustry, m_industryDesc);
    m_sicCode = Column(f, "sic_code");
    if (!m_sicCode.empty())
        cls.SetValue(rows::kSic, m_sicCode + (EqualsNoCase(Column(f, "Used Def Code"), "y") ? "*" : ""));
    m_sicDesc = Column(f, "sic_code_desc");
    cls.SetValue(rows::kDescr, m_sicDesc);
    cls.SetValue(rows::kIndices, record.m_memberOfIndex);
    // Fundamentals.
    CDataBox& fund = m_boxes[kFundamentals];
    const std::string eps = Column(f, "EPS");
    if (!eps.empty()) {
        const float e = Number(eps);
        fund.SetValue(rows::kEps, Printf("%0.2f", static_cast<double>(e)));
        // A loss or zero earnings gives no PE.
        if (e > 0.0001f) fund.SetValue(rows::kPe, Printf("%0.2f", static_cast<double>(m_last / e)));
    }
    // A ratio to the fundamentals' own price is restated at the last close.
    auto restated = [&](const char* column, int row) {
        const std::string text = Column(f, column);
        if (text.empty()) return;
        float ratio = Number(text);
        // lastTrade / ratio recovers the per-share figure. With a last trade of 100 and a ratio of
        // 4 that is 25, and a last close of 110 gives 110 / 25 = 4.40. Without a usable last trade
        // or ratio the figure is shown as received.
        if (!lastTradeText.empty() && ratio > 0.0001f && lastTrade / ratio > 0.0001f)
            ratio = m_last / (lastTrade / ratio);
        fund.SetValue(row, Printf("%0.2f", static_cast<double>(ratio)));
    };
    restated("Price To Book", rows::kPriceBook);
    restated("Latest Price/Cash Flow", rows::kPriceCash);
    auto formatted = [&](const char* column, int row, const char* format) {
        // An absent column leaves the cell untouched, so a missing value doesn't show as 0.
        const std::string text = Column(f, column);
        if (!text.empty()) fund.SetValue(row, Printf(format, static_cast<double>(Number(text))));
    };
    formatted("5yr Sales Growth", rows::kSalesGrowth, "%+0.1f%%");
    formatted("Instit Owner", rows::kInstit, "%0.1f");
    formatted("Beta", rows::kBeta, "%0.2f");
    fund.SetValue(rows::kDebtEquity, Column(f, "Debt to Equity"));
    const std::string revenue = Column(f, "TTM Revenue");
    if (!revenue.empty()) fund.SetValue(rows::kSales, Large(Number(revenue) * 1000));
    const std::string shares = Column(f, "Latest Shares out");
    if (!shares.empty()) {
        const float n = Number(shares);
        // Market value is worked out from the share count and the last close instead of being read
        // from the reply.
        fund.SetValue(rows::kMktCap, Large(n * m_last));
        fund.SetValue(rows::kSharesOut, Large(n));
        int y, m, d;
        // A report date in November 1999 makes the label "Shrs Out (Nov '99)"; without a valid
        // date the plain label stays.
        if (ParseServerDate(Column(f, "Latest Shares Report Date"), &y, &m, &d))
            fund.SetLabel(rows::kSharesOut, "Shrs Out (" + Printf("%s '%02ld", MonthName(m).c_str(), static_cast<long>(y % 100)) + ")");
    }
    fund.SetLabel(rows::kShortInt, "Short Int.");
    const std::string shortShares = Column(f, "Short Shares");
    if (!shortShares.empty()) {
        // Short shares over average daily volume, in days: 3,000,000 short at an average of
        // 1,200,000 gives "2.5 dys". The test avoids dividing by zero.
        if (m_averageVolume > 0)
            fund.SetValue(rows::kShortInt, Printf("%0.1f dys", static_cast<double>(Number(shortShares) / m_averageVolume)));
        std::string date = Column(f, "Short Date");
        if (!date.empty()) {
            // A ten-character date loses its year: "2024-03-15" becomes "03-15".
            if (date.size() == 10) date = date.substr(5);
            fund.SetLabel(rows::kShortInt, "Short Int.(" + date + ")");
        }
    }
    fund.SetValue(rows::kEmployees, Column(f, "Employees"));
    fund.SetValue(rows::kYearEnd, YearEndText(Column(f, "year_end"), Column(f, "Latest Fiscal Date")));
}

// Takes a new last price and rewrites only the Performance box; yield, PE and market value keep
// the figures from Fill. Returns true when a cell's text changed. A small move can update m_last
// and still return false, because the rounded percentages read the same.
bool CSnapQuoteData::LiveUpdate(const RTQUOTE& quote) {
    // Ignores a quote without a price and moves of 0.001 or less; the negated tests also reject a
    // NaN.
    if (!(quote.last > 0.0001f) || !(std::abs(quote.last - m_last) > 0.001f)) return false;
    m_last = quote.last;
    bool changed = false;
    CDataBox& perf = m_boxes[kPerformance];
    if (m_last > m_high52) {
        m_high52 = m_last;
        changed |= perf.SetValue(rows::k52High, Price(m_high52)) != 0;
    }
    // A low of zero means no range is known, so the new price isn't taken as a low.
    if (m_low52 > 0.0001f && m_last < m_low52) {
        m_low52 = m_last;
        changed |= perf.SetValue(rows::k52Low, Price(m_low52)) != 0;
    }
    // The same sum as SetPercent, repeated here to collect whether the text changed.
    auto percent = [&](int row, float base) {
        if (base > 0.0001f)
            changed |= perf.SetValue(row, Printf("%+0.1f%%", static_cast<double>((m_last - base) / base * 100))) != 0;
    };
    percent(rows::kToday, m_prevClose);
    percent(rows::kQtd, m_quarterBase);
    percent(rows::kYtd, m_yearBase);
    return changed;
}

// Places the boxes from left to right in enum order with a gap of 3, one character width in from
// each side. Performance and Fundamentals are shown whatever the flags say. At client width 400
// and character width 8 the limit is 392: three boxes 150 wide start at 8, 161 and 314, and the
// third is cut to 78.
SNAP_LAYOUT PlaceBoxes(const CSnapQuoteData& data, const SNAP_FLAGS& flags, int clientWidth, int charWidth) {
    SNAP_LAYOUT out;
    const int right = clientWidth - charWidth;
    int x = charWidth;
    const bool shown[kBoxCount] = {true, flags.rank, flags.dividend, flags.listing, flags.classification, true};
    for (int b = 0; b < kBoxCount; ++b) {
        if (!shown[b]) continue;
        if (x >= right) break;
        int w = data.Get(static_cast<Box>(b)).GetWidth();
        // Without a summary beside it, Fundamentals stretches to the right margin.
        if (b == kFundamentals && !flags.summary) w = std::max(w, right - x);
        const bool clipped = x + w > right;
        if (clipped) w = right - x;
        out.left[static_cast<std::size_t>(b)] = x;
        out.width[static_cast<std::size_t>(b)] = w;
        x += w + 3;
        // A cut box ends at the margin, so nothing after it has room.
        if (clipped) break;
        // Takes the gap back off, so the summary starts two character widths from the box's right
        // edge. It is set only when Fundamentals fitted whole.
        if (b == kFundamentals && flags.summary) out.summaryLeft = x - 3 + 2 * charWidth;
    }
    return out;
}

} // namespace profile
