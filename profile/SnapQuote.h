#pragma once
// The snap quote's data boxes and the figures that fill them: performance
// (52-week range, today, quarter and year to date, RS ranks), ranks,
// dividend, listing, classification and fundamentals, from the shown
// security's record, its fundamentals reply and its dividend reply; the
// performance rows then follow live quotes. Also the boxes' widths and the
// panel's placing of them, so the window only draws.
#include "quotes/QuoteRecords.h"

#include <array>
#include <string>
#include <vector>

class CKestroBlock;
class CResultSet;

namespace profile {

// One labelled box of values.
class CDataBox {
public:
    static constexpr int kRowsPerColumn = 8;
    static constexpr int kPadding = 2;

    void SetTitle(const std::string& title) { m_title = title; }
    void SetLabel(int row, const std::string& text);
    // 0 when the row already held that same non-empty text, else 1.
    int SetValue(int row, const std::string& text, int column = 0);
    const std::string& Label(int row) const;
    const std::string& Value(int row, int column = 0) const;
    void ClearValues();
    int GetWidth() const;

    int m_rowCount = 1;
    int m_rowsPerColumn = kRowsPerColumn;
    int m_labelWidth = 0, m_valueWidth = 0, m_secondWidth = 0, m_thirdWidth = 0;
    int m_padding = kPadding;
    int m_rowHeight = 0;
    int m_valueColumns = 1;
    bool m_headings = false;
    bool m_wideValues = false;
    bool m_links = false;     // its CIK, FIGI, CUSIP, SIC and industry rows are links
    std::string m_title;
    std::vector<std::string> m_labels;
    std::array<std::vector<std::string>, 3> m_values;

private:
    void Grow(int row);
};

// The boxes, in the panel's order.
enum Box { kPerformance, kRank, kDividend, kListing, kClassification, kFundamentals, kBoxCount };

// Row numbers of the boxes' rows that change.
namespace rows {
enum Performance { k52High, k52Low, kYtd, kQtd, kToday, kRsRank, kPrevRsRank, kLastDate };
enum Dividend { kYield, kAnnual, kLastDiv, kGrowth, kAvgYield, kDivType, kUntilNext };
enum Listing { kCountry, kExchange, kType, kCusip, kCik, kFigi, kCurrency, kCurrencyDesc };
enum Classification { kSector, kGroup, kIndustry, kSic, kDescr, kSpare, kIndices };
enum Fundamentals { kEps, kPe, kPriceBook, kPriceCash, kSalesGrowth, kInstit, kBeta, kDebtEquity, kSales, kMktCap,
                    kSharesOut, kShortInt, kEmployees, kYearEnd };
} // namespace rows

// Text widths the boxes are measured from: the caller's text measure.
using TextWidthFn = int (*)(const std::string& text, void* context);

class CSnapQuoteData {
public:
    CSnapQuoteData();

    // Widths and row heights from a text measure and the line height.
    void Measure(TextWidthFn width, void* context, int lineHeight);
    // Every value emptied, the changing labels restored.
    void Clear();
    // Fills every box. dividend is the reply of DividendCall (may be null).
    void Fill(const std::string& symbol, const CKestroBlock& record, const CResultSet* fundamentals,
              const CResultSet* dividend);
    // A live quote: true when a performance row changed.
    bool LiveUpdate(const RTQUOTE& quote);

    CDataBox& Get(Box box) { return m_boxes[box]; }
    const CDataBox& Get(Box box) const { return m_boxes[box]; }

    // Kept from the fill.
    std::string m_symbol, m_cusip, m_cik, m_figi, m_sicCode, m_sicDesc, m_industryCode, m_industryDesc;
    long m_securityId = -1;
    int m_companyId = 0;
    float m_high52 = 0, m_low52 = 0, m_last = 0, m_prevClose = 0, m_quarterBase = 0, m_yearBase = 0;
    float m_averageVolume = 0;

private:
    void SetPercent(Box box, int row, float base);
    std::array<CDataBox, kBoxCount> m_boxes;
};

// "Jan" .. "Dec" for 1-12, empty otherwise.
std::string MonthName(int month);
// The "Year End" text from the fundamentals' year_end and Latest Fiscal Date.
std::string YearEndText(const std::string& yearEnd, const std::string& latestFiscalDate);
// A date "YYYY-MM-DD..." or "YYYYMMDD": true with year, month and day.
bool ParseServerDate(const std::string& text, int* year, int* month, int* day);
// "Cash", "Cash + Stock", "Stock" for CA, CS, ST; other codes as they are.
std::string DividendTypeText(const std::string& code);

// The panel's placing of the boxes: left edges and widths, one per box drawn
// (the others have width 0); boxes past the right edge are not drawn and the
// last one is clipped. showSummary leaves room after the Fundamentals box.
struct SNAP_LAYOUT {
    std::array<int, kBoxCount> left{};
    std::array<int, kBoxCount> width{};
    int summaryLeft = -1;  // where the summary title starts, -1 without it
};
struct SNAP_FLAGS {
    bool dividend = true, rank = true, listing = true, classification = false, summary = false;
};
SNAP_LAYOUT PlaceBoxes(const CSnapQuoteData& data, const SNAP_FLAGS& flags, int clientWidth, int charWidth);

} // namespace profile
