/*
 * Keeps a sheet of stock positions, whose cells hold typed figures and formulas, and feeds it with
 * live or daily prices. m_map ties a symbol to the rows that show it and to the hub's quote
 * record; SetupPositionRow joins a row to it, and OnQuoteChange hands a changed quote to
 * ApplyQuote, which rewrites, recalculates and recolours those rows. The map stores row numbers,
 * so code that moves rows resets it first and rebuilds it afterwards, while m_kept carries the
 * quotes across. Long passes hold a PassGuard; quotes that arrive meanwhile wait in m_waiting
 * until the outermost pass ends.
 */
#include "portfolio/PMonitorCore.h"

#include "shell/KestroConfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pv::portfolio {

namespace {

// The formula catalogue; every "%d" stands for the row.
constexpr const char* kFormulaF = "=C%d*D%d";
constexpr const char* kFormulaH = "=IF(ABS(M%d)<=0,0,G%d/ABS(M%d)*100.0)";
constexpr const char* kFormulaO = "=IF(F1<=0,0,F%d/F1*100.0)";
// A short row holds negative shares, so its total cost is negative and the additional cost makes
// it larger in size: at a share cost of 10 and an additional cost of 5, 100 shares long give 1005
// and -100 shares short give -1005.
constexpr const char* kFormulaMLong = "=(K%d*C%d)+L%d";
constexpr const char* kFormulaMShort = "=(K%d*C%d)-L%d";
// The way back from total cost to share cost: (1005-5)/100 = 10 for a long row, and (1005-5)/100 =
// 10 from the sizes of -1005, 5 and -100 for a short one. No shares give 0 instead of a division
// by zero.
constexpr const char* kFormulaKLong = "=IF(ABS(C%d)<=0,0,(M%d-L%d)/C%d)";
constexpr const char* kFormulaKShort = "=IF(ABS(C%d)<=0,0,(ABS(M%d)-ABS(L%d))/ABS(C%d))";
constexpr const char* kFormulaGLong = "=F%d-M%d";
// The two short texts differ in which sign of M they test. With -100 shares at 9, F is -900; a
// cost of -1005 gives -(-1005+900) = 105 in both, and a cost entered as 1005 gives 1005-900 = 105
// too.
constexpr const char* kFormulaGShortA = "=IF(C%d<0,IF(M%d<0,-(M%d-F%d),M%d-ABS(F%d)),M%d-F%d)";
constexpr const char* kFormulaGShortB = "=IF(C%d<0,IF(M%d>0,M%d-ABS(F%d),-(M%d-F%d)),M%d-F%d)";
constexpr const char* kFormulaILong = "=C%d*E%d";
// A rising price is a loss for a short row whichever sign its shares have: a change of 0.5 gives
// -50 for -100 shares and also for 100.
constexpr const char* kFormulaIShort = "=IF(C%d<0,C%d*E%d,C%d*E%d*(-1.0))";
// The divisor is the value before the day's change. A long row worth 1050 after a gain of 50 gives
// 50/1000 = 5 percent; a short row at -1050 after a loss of 50 gives -50/(1050-50) = -5 percent.
constexpr const char* kFormulaJLong = "=IF((ABS(F%d)-I%d)<=0,0,I%d/(ABS(F%d)-I%d)*100.0)";
constexpr const char* kFormulaJShort = "=IF((ABS(F%d)+I%d)<=0,0,I%d/(ABS(F%d)+I%d)*100.0)";

// The order fixes the column letters that the formulas use: Shares is third and so C, Total Cost
// is thirteenth and so M. Moving a header means changing the formulas as well.
const char* const kColumnHeaders[kPositionCols] = {
    "Symbol", "Name", "Shares", "Last", "Change", "Mkt Val", "Net Chg", "% Net Chg",
    "Net (1 Dy)", "% Net (1 Dy)", "Shr Cost", "Addtl Cost", "Total Cost", "Type", "% of Port", "% of S&P"};
// Decimals of columns C..P (-1: text).
constexpr int kColumnDecimals[kPositionCols + 1] = {-1, -1, -1, 0, 3, 3, 2, 2, 1, 2, 1, 3, 2, 2, -1, 1, 1};

std::string FillRow(const char* format, int row) {
    std::string out;
    const std::string r = std::to_string(row);
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += r;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The symbol field is a fixed array that may be full to its last byte, so the length is bounded by
// the array and not by a closing zero.
std::string QuoteSymbol(const RTQUOTE& q) { return std::string(q.symbol, strnlen(q.symbol, sizeof q.symbol)); }

} // namespace

// Values within 0.001 of zero, the limits included, count as unchanged, so tiny remainders of a
// calculation do not colour a row: 0.0005 is unchanged, 0.002 is positive.
GainClass ClassOf(double value) {
    if (value > 0.001) return GainClass::Positive;
    if (value < -0.001) return GainClass::Negative;
    return GainClass::Unchanged;
}

// Accepts a text only if the whole of it is one finite number, with blanks or tabs allowed around
// it: " 12.5 " gives 12.5, while "12a", a blank text and "inf" are refused. `value` may have been
// written even when the answer is false.
bool ParseStrictNumber(std::string_view text, double& value) {
    // Copied because a string_view need not end in a zero, which strtod relies on.
    std::string s(text);
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    char* end = nullptr;
    value = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == 0 && std::isfinite(value);
}

// Tries 0 to 6 decimals and stops at the first text that reads back as the same value within the
// tolerance: 12.5 fails as a whole number and stops at "12.5". A value that needs more, such as
// 0.1234567, keeps its six decimals, "0.123457".
std::string PlainNumber(double value) {
    char buf[64];
    for (int d = 0; d <= 6; ++d) {
        std::snprintf(buf, sizeof buf, "%.*f", d, value);
        if (std::fabs(std::atof(buf) - value) <= 1e-9 * std::max(1.0, std::fabs(value))) break;
    }
    return buf;
}

bool IsUndatedLastUpdate(std::string_view text) {
    constexpr std::string_view kLabel = "Last Update:";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text == kLabel;
}

CPMonitorCore::CPMonitorCore() {
    m_grid.SetColCount(kPositionCols);
    ResetSymbolMap();
}

CPMonitorCore::PassGuard::~PassGuard() {
    // Passes nest (ResubscribeAll and FixPastedRows call UpdateQuotes), so the waiting quotes are
    // applied only when the count returns to 0. They go in before PassEnded is called.
    if (--m_m.m_busy == 0) {
        m_m.FlushWaitingQuotes();
        m_m.PassEnded();
    }
}

void CPMonitorCore::FlushWaitingQuotes() {
    std::vector<RTQUOTE> waiting;
    // The list is swapped out first, so the loop runs over a vector that nobody else can extend or
    // clear.
    waiting.swap(m_waiting);
    for (const RTQUOTE& q : waiting)
        ApplyQuote(q);
}

void CPMonitorCore::Message(const std::string& text, int icon) const {
    if (m_services.message) m_services.message(text, icon);
}
// A caller that passes `problem` gets the text back to show in its own way, and no message
// appears; the icon is then unused.
void CPMonitorCore::TellSaveProblem(const std::string& text, int icon, std::string* problem) const {
    if (problem)
        *problem = text;
    else
        Message(text, icon);
}
void CPMonitorCore::Notify(unsigned code) const {
    if (m_services.notify) m_services.notify(code);
}
void CPMonitorCore::ProgressBegin(int range) const {
    // A sheet that holds no symbol has nothing to load: no box comes up (it
    // would only take the keyboard for an instant, at every start with an
    // empty sheet).
    bool anySymbol = false;
    for (int r = kFirstPositionRow; r <= m_grid.RowCount() && !anySymbol; ++r)
        anySymbol = !Symbol(r).empty();
    if (anySymbol && m_services.progressBegin) m_services.progressBegin(kLoadingPositionData, range);
}
void CPMonitorCore::ProgressPos(int pos) const {
    if (m_services.progressPos) m_services.progressPos(pos);
}
bool CPMonitorCore::ProgressCancelled() const { return m_services.progressCancelled && m_services.progressCancelled(); }
void CPMonitorCore::ProgressEnd() const {
    if (m_services.progressEnd) m_services.progressEnd();
}

void CPMonitorCore::SetFormula(int row, int col, const char* format) { m_grid.SetValue(row, col, FillRow(format, row)); }

// ---- the sheet

void CPMonitorCore::FormatRows(int first, int last, bool typeList) {
    for (int col = kColShares; col <= kColPctSP; ++col) {
        if (kColumnDecimals[col] < 0) continue;
        StyleChange s;
        s.decimals = kColumnDecimals[col];
        s.align = static_cast<int>(CellAlign::Right);
        m_grid.ApplyStyle(first, col, last, col, s);
    }
    // The list of types belongs to position rows, so std::max keeps it off the totals and cash
    // rows even when `first` lies above them.
    if (typeList) {
        StyleChange t;
        t.choiceList = 1;
        t.align = static_cast<int>(CellAlign::Centre);
        m_grid.ApplyStyle(std::max(first, kFirstPositionRow), kColType, last, kColType, t);
    }
}

void CPMonitorCore::CreateSheet() {
    ResetSymbolMap();
    m_grid.SetColCount(kPositionCols);
    m_grid.SetRowCount(kNewSheetRows);
    m_grid.Widths()[0] = 0;
    // Grid columns count from 1 and the header table from 0; row 0 of the grid is the header line.
    for (int c = 1; c <= kPositionCols; ++c) m_grid.SetText(0, c, kColumnHeaders[c - 1]);
    FormatRows(1, kNewSheetRows, false);
    FormatRows(kFirstPositionRow, kNewSheetRows, true);
    m_grid.SetText(kTotalsRow, kColSymbol, "TOTALS");
    m_grid.SetText(kCashRow, kColSymbol, "CASH");
    StyleChange totals;
    totals.setBack = totals.setText = true;
    totals.back = m_clrTotalsBack;
    totals.text = m_clrTotalsText;
    m_grid.ApplyStyle(kTotalsRow, 1, kCashRow, kPositionCols, totals);
    // The TOTALS formulas as a new sheet has them.
    m_grid.SetValue(1, kColMktVal, "=SUM(F2..F52)");
    m_grid.SetValue(1, kColAddtlCost, "=SUM(L3..L52)");
    m_grid.SetValue(1, kColTotalCost, "=SUM(M2..M52)");
    m_grid.SetValue(1, kColNetChg, "=F1-M1");
    m_grid.SetValue(1, kColNetChgPct, "=IF(M1<=0,0,G1/M1*100.0)");
    m_grid.SetValue(1, kColNet1Dy, "=SUM(I3..I52)");
    m_grid.SetValue(1, kColNet1DyPct, "=IF((F1-I1)<=0,0,I1/(F1-I1)*100.0)");
    SetNumber(kCashRow, kColShrCost, 1, 13);
    SetNumber(kCashRow, kColShares, 0, 13);
    // Cash is handled as shares with a cost of 1 each: 2500 in Shares gives 2500 as both total
    // cost and market value, so cash counts in both totals and adds nothing to the net change
    // F1-M1.
    m_grid.SetValue(kCashRow, kColTotalCost, "=C2*K2");
    m_grid.SetValue(kCashRow, kColMktVal, "=C2*K2");
    InstallPrintLayout();
    StyleChange ro;
    ro.readOnly = 1;
    m_grid.ApplyStyle(kTotalsRow, 1, kTotalsRow, kPositionCols, ro);
}

void CPMonitorCore::InstallPrintLayout() {
    SheetGrid::PrintLayout& l = m_grid.Layout();
    // Starts from an empty layout, so header or footer texts set earlier are dropped.
    l = SheetGrid::PrintLayout();
    l.header[0][0] = m_strTitle;
    l.headerBold[0][0] = true;
    l.header[0][2] = LastUpdateText();
    const bool date = m_services.reportPrintOption && m_services.reportPrintOption(1);
    const bool page = m_services.reportPrintOption && m_services.reportPrintOption(3);
    l.footer[2][0] = date ? "$d{%x}" : "";
    l.footer[2][2] = page ? "Page $p" : "";
}

std::string CPMonitorCore::LastUpdateText() const {
    const std::string date = m_services.lastDateText ? m_services.lastDateText() : std::string();
    return date.empty() ? std::string() : "Last Update: " + date;
}

void CPMonitorCore::DateThePrintHeader() {
    std::string& right = m_grid.Layout().header[0][2];
    // Fills in the date only where the header is empty or holds the bare label; a header with any
    // other text, including one that is already dated, stays as it is.
    if (right.empty() || IsUndatedLastUpdate(right)) right = LastUpdateText();
}

// The sums end at the present row count, 52 rows giving "=SUM(F2..F52)", so they are written again
// after the sheet grows. Market value and total cost start at row 2 to take in the cash row; the
// one-day net starts at row 3, the first position.
void CPMonitorCore::WriteTotals() {
    const int n = m_grid.RowCount();
    char buf[64];
    std::snprintf(buf, sizeof buf, "=SUM(F%d..F%d)", 2, n);
    m_grid.SetValue(1, kColMktVal, buf);
    std::snprintf(buf, sizeof buf, "=SUM(L%d..L%d)", 2, n);
    m_grid.SetValue(1, kColAddtlCost, buf);
    std::snprintf(buf, sizeof buf, "=SUM(M%d..M%d)", 2, n);
    m_grid.SetValue(1, kColTotalCost, buf);
    m_grid.SetValue(1, kColNetChg, "=F1-M1");
    m_grid.SetValue(1, kColNetChgPct, "=IF(M1<=0,0,G1/M1*100.0)");
    std::snprintf(buf, sizeof buf, "=SUM(I%d..I%d)", 3, n);
    m_grid.SetValue(1, kColNet1Dy, buf);
    m_grid.SetValue(1, kColNet1DyPct, "=IF((F1-I1)<=0,0,I1/(F1-I1)*100.0)");
}

// The rows of a symbol share one quote pointer, so the first row speaks for the chain. A second
// reset straight after the first finds no filled chain and leaves m_kept alone, which lets callers
// reset before they move rows and RebuildSymbolMap reset again.
void CPMonitorCore::ResetSymbolMap() {
    // The hub's subscriptions stay: a rebuild gives the rows their quotes
    // back from here.
    for (const auto& [symbol, rows] : m_map)
        if (!rows.empty()) m_kept[symbol] = rows.front().quote;
    m_map.clear();
    m_map[kNoSymbolKey];
}

const std::vector<SYMBOL_ROW>* CPMonitorCore::RowsOf(const std::string& symbol) const {
    const auto it = m_map.find(symbol);
    // An empty chain is answered like an unknown symbol, so a caller that gets a pointer may use
    // front() without a further test.
    return it == m_map.end() || it->second.empty() ? nullptr : &it->second;
}

void CPMonitorCore::RebuildSymbolMap() {
    // The quotes that the symbols' rows held before the reset are those of
    // the hub's subscriptions, which the reset left alone.
    ResetSymbolMap();
    std::unordered_map<std::string, const RTQUOTE*> quotes;
    quotes.swap(m_kept);
    for (int r = kFirstPositionRow; r <= m_grid.RowCount(); ++r) {
        const std::string s = Symbol(r);
        if (s.empty()) continue;
        auto& chain = m_map[s];
        const auto q = quotes.find(s);
        // A symbol without a kept quote joins with a null pointer; nothing is subscribed here, and
        // passes over the quotes skip such a row.
        chain.push_back(SYMBOL_ROW{r, q == quotes.end() ? nullptr : q->second});
    }
    m_kept.clear();
}

void CPMonitorCore::RemoveRowFromSymbol(const std::string& symbol, int row) {
    const auto it = m_map.find(symbol);
    if (it == m_map.end() || symbol == kNoSymbolKey) return;
    auto& chain = it->second;
    const auto node = std::find_if(chain.begin(), chain.end(), [row](const SYMBOL_ROW& n) { return n.row == row; });
    if (node == chain.end()) return;
    chain.erase(node);
    // The subscription belongs to the symbol and not to the row: with the same symbol in rows 4
    // and 9, removing row 4 keeps it and removing row 9 afterwards ends it.
    if (chain.empty()) {
        m_map.erase(it);
        if (m_services.unsubscribe) m_services.unsubscribe(symbol);
    }
}

// The first row of a symbol subscribes it, and later rows take over the pointer their chain
// already has, even a null one. The row is entered in the map in either case; a null result tells
// the caller that there is no live quote and that daily prices must serve.
const RTQUOTE* CPMonitorCore::JoinSymbol(const std::string& symbol, int row) {
    auto it = m_map.find(symbol);
    if (it != m_map.end() && !it->second.empty()) {
        const RTQUOTE* q = it->second.front().quote;
        it->second.push_back(SYMBOL_ROW{row, q});
        return q;
    }
    const RTQUOTE* q = nullptr;
    // The hub takes 1 to 15 characters; a longer symbol is not subscribed.
    if (m_services.subscribe && QuoteSymbolFits(symbol)) q = m_services.subscribe(symbol);
    m_map[symbol].push_back(SYMBOL_ROW{row, q});
    return q;
}

bool CPMonitorCore::IsShortRow(int row) const { return SameTextNoCase(m_grid.GetValue(row, kColType), "Short"); }

// In cost mode 0 the user enters the share cost and the total is a formula; in mode 1 it is the
// other way round. The entered column is never overwritten here. `kShortText` uses the short text
// for a long row too, which gives the same result while its figures are positive.
void CPMonitorCore::WriteCostFormula(int row, bool isShort, bool kShortText) {
    if (m_wCostMode == 0)
        SetFormula(row, kColTotalCost, isShort ? kFormulaMShort : kFormulaMLong);
    else if (m_wCostMode == 1)
        SetFormula(row, kColShrCost, isShort || kShortText ? kFormulaKShort : kFormulaKLong);
}

void CPMonitorCore::WriteRowFormulas(int row, bool isShort, bool textB, bool kShortTextAlways) {
    WriteCostFormula(row, isShort, kShortTextAlways);
    SetFormula(row, kColNetChg, isShort ? (textB ? kFormulaGShortB : kFormulaGShortA) : kFormulaGLong);
    SetFormula(row, kColNet1Dy, isShort ? kFormulaIShort : kFormulaILong);
    SetFormula(row, kColNet1DyPct, isShort ? kFormulaJShort : kFormulaJLong);
    SetFormula(row, kColMktVal, kFormulaF);
    SetFormula(row, kColNetChgPct, kFormulaH);
    SetFormula(row, kColPctPort, kFormulaO);
}

// The company's market value as a percentage of the reference value: 50 a share times 2000 shares,
// against 1000000, gives 10. The answer is 0 when the shares outstanding or the reference are
// missing or not positive, or when the symbol is not a known key.
double CPMonitorCore::PercentOfSP(const RTQUOTE& q) const {
    double reference = 0;
    if (q.sharesOutstanding <= 0) return 0;
    if (!m_services.referenceValue || !m_services.referenceValue(reference) || reference <= 0) return 0;
    if (!m_services.isKnownKey || !m_services.isKnownKey(QuoteSymbol(q))) return 0;
    return static_cast<double>(q.last) * q.sharesOutstanding / reference * 100.0;
}

// Prepares a row whose symbol was just entered. The symbol is put in upper case before JoinSymbol,
// because the map is keyed by its text. Prices come from the live quote, or failing that from the
// daily prices; with neither, the row still gets its type and formulas.
void CPMonitorCore::SetupPositionRow(int row) {
    std::string symbol = Symbol(row);
    if (symbol.empty()) return;
    if (CKestroConfig::MakeSymbolUpper(symbol)) m_grid.SetText(row, kColSymbol, symbol);
    const RTQUOTE* q = JoinSymbol(symbol, row);
    double last = 0, previous = 0;
    bool priced = false;
    if (q) {
        m_grid.SetText(row, kColName, m_services.companyName ? m_services.companyName(symbol) : std::string());
        last = q->last;
        previous = q->previousClose;
        priced = true;
    } else if (DailyPrices daily; m_services.loadDaily && m_services.loadDaily(symbol, daily)) {
        if (!daily.name.empty()) m_grid.SetText(row, kColName, daily.name);
        last = daily.last;
        previous = daily.previous;
        priced = true;
    }
    if (priced) {
        if (m_grid.GetValue(row, kColShares).empty()) m_grid.SetNumberText(row, kColShares, "1");
        SetNumber(row, kColLast, last, 7);
        // The basis is the column the user enters in this cost mode. An empty one starts at the
        // previous close, which with the default of 1 share is the same cost in either mode;
        // figures already typed are kept.
        const int basisCol = m_wCostMode == 0 ? kColShrCost : kColTotalCost;
        if (m_grid.GetValue(row, basisCol).empty()) SetNumber(row, basisCol, previous, 7);
        if (m_grid.GetValue(row, kColAddtlCost).empty()) SetNumber(row, kColAddtlCost, 0, 13);
        SetNumber(row, kColChange, previous > 0 ? last - previous : 0, 7);
    }
    if (m_grid.GetValue(row, kColType).empty()) m_grid.SetText(row, kColType, "Long");
    // Comes after the type is filled in, because IsShortRow reads the type cell to choose between
    // the long and the short formulas.
    WriteRowFormulas(row, IsShortRow(row), false);
    if (q) SetNumber(row, kColPctSP, PercentOfSP(*q), 7);
    ColorRow(row);
}

void CPMonitorCore::ClearPositions() {
    if (m_services.unsubscribeAll) m_services.unsubscribeAll();
    ResetSymbolMap();
    // Must follow the reset, which has just put the old quotes into m_kept. Their subscriptions
    // ended above, so the pointers may not be carried over to new rows.
    m_kept.clear();
    const int n = m_grid.RowCount();
    m_grid.ClearRange(kFirstPositionRow, 1, n, kPositionCols);
    SetNumber(kCashRow, kColShrCost, 1, 13);
    SetNumber(kCashRow, kColShares, 0, 13);
    StyleChange s;
    s.setBack = s.setText = true;
    s.back = m_clrUnchangedBack;
    s.text = m_clrUnchangedText;
    m_grid.ApplyStyle(kFirstPositionRow, 1, n, kPositionCols, s);
}

// ---- live prices

void CPMonitorCore::ApplyColours(int row, GainClass basis, GainClass net1) {
    auto pair = [this](GainClass c, Colour& back, Colour& text) {
        back = c == GainClass::Positive ? m_clrPositiveBack : c == GainClass::Negative ? m_clrNegativeBack
                                                                                        : m_clrUnchangedBack;
        text = c == GainClass::Positive ? m_clrPositiveText : c == GainClass::Negative ? m_clrNegativeText
                                                                                        : m_clrUnchangedText;
    };
    StyleChange s;
    s.setBack = s.setText = true;
    pair(basis, s.back, s.text);
    m_grid.ApplyStyle(row, kColSymbol, row, kColNetChgPct, s);
    m_grid.ApplyStyle(row, kColShrCost, row, kColPctSP, s);
    pair(net1, s.back, s.text);
    m_grid.ApplyStyle(row, kColNet1Dy, row, kColNet1DyPct, s);
}

void CPMonitorCore::ColorRow(int row) {
    if (Symbol(row).empty()) return;
    const int basisCol = m_wColorBasis == 1 ? kColChange : kColNetChg;
    ApplyColours(row, ClassOf(m_grid.GetNumber(row, basisCol)), ClassOf(m_grid.GetNumber(row, kColNet1Dy)));
}

void CPMonitorCore::ColorRows() {
    for (int r = kFirstPositionRow; r <= m_grid.RowCount(); ++r) ColorRow(r);
}

// Compares addresses and never reads through `quote`, so a pointer to a record that is already
// freed may be passed in. m_kept is searched as well, because the pointers live there between a
// reset and the rebuild.
bool CPMonitorCore::HoldsQuote(const RTQUOTE* quote) const {
    if (!quote) return false;
    for (const auto& [symbol, rows] : m_map)
        if (!rows.empty() && rows.front().quote == quote) return true;
    for (const auto& [symbol, kept] : m_kept)
        if (kept == quote) return true;
    return false;
}

bool CPMonitorCore::OnQuoteChange(const RTQUOTE* quote) {
    // A change still queued for a record the sheet let go of (a cleared row,
    // the hub stopped) is never read: the hub may have freed it.
    if (!HoldsQuote(quote)) return false;
    // The quote is queued as a copy, so it no longer depends on the hub's record, and its rows are
    // looked up when it is applied. False means that no cell has changed yet.
    if (Busy()) {
        // A pass is running with its progress box: the quote waits for it.
        m_waiting.push_back(*quote);
        return false;
    }
    return ApplyQuote(*quote);
}

bool CPMonitorCore::ApplyQuote(const RTQUOTE& q) {
    const std::string symbol = QuoteSymbol(q);
    const auto it = m_map.find(symbol);
    if (it == m_map.end() || symbol == kNoSymbolKey) return false;
    // A copy of the chain, so the loop stays valid whatever happens to the map while cells are
    // written and redrawn.
    const std::vector<SYMBOL_ROW> chain = it->second;
    const int basisCol = m_wColorBasis == 1 ? kColChange : kColNetChg;
    bool changed = false;
    for (const SYMBOL_ROW& node : chain) {
        const int row = node.row;
        // A node can be out of step with the sheet, for instance while a new symbol is being typed
        // over the old one; a row that is gone or shows another symbol is left alone.
        if (row > m_grid.RowCount() || !SameTextNoCase(Symbol(row), symbol)) continue;
        // The old figures are read before any write, since Recalc below replaces the net columns
        // and the classes before and after could not be compared.
        const double oldBasis = m_grid.GetNumber(row, basisCol);
        const double oldI = m_grid.GetNumber(row, kColNet1Dy);
        const double oldE = m_grid.GetNumber(row, kColChange);
        const double oldD = m_grid.GetNumber(row, kColLast);
        bool wrote = false;
        const double last = q.last;
        // Compared at float width, the precision of the quote, so that the longer double in the
        // cell does not look like a price change.
        if (static_cast<float>(oldD) != q.last) {
            SetNumber(row, kColLast, last, 7);
            wrote = true;
        }
        const double change = q.previousClose > 0 ? static_cast<double>(q.last - q.previousClose) : 0.0;
        if (static_cast<float>(oldE) != static_cast<float>(change)) {
            SetNumber(row, kColChange, static_cast<float>(change), 7);
            wrote = true;
        }
        if (!wrote) continue;
        changed = true;
        m_grid.Recalc();
        const GainClass before = ClassOf(oldBasis), after = ClassOf(m_grid.GetNumber(row, basisCol));
        const GainClass iBefore = ClassOf(oldI), iAfter = ClassOf(m_grid.GetNumber(row, kColNet1Dy));
        // Styles are applied only when a class changes: a net change going from 5 to 7 stays
        // positive and costs no restyling, while one going from 5 to -1 recolours the row.
        if (before != after || iBefore != iAfter) {
            if (before != after) {
                ApplyColours(row, after, iAfter);
            } else {
                // Only I and J change colour.
                Colour back = m_clrUnchangedBack, text = m_clrUnchangedText;
                if (iAfter == GainClass::Positive) back = m_clrPositiveBack, text = m_clrPositiveText;
                if (iAfter == GainClass::Negative) back = m_clrNegativeBack, text = m_clrNegativeText;
                StyleChange s;
                s.setBack = s.setText = true;
                s.back = back;
                s.text = text;
                m_grid.ApplyStyle(row, kColNet1Dy, row, kColNet1DyPct, s);
            }
        }
        RedrawRow(row);
        RedrawRow(kTotalsRow);
    }
    return changed;
}

void CPMonitorCore::UpdateRowFromQuote(int row, const RTQUOTE& q, bool resetBasis) {
    SetNumber(row, kColLast, q.last, 7);
    if (q.previousClose > 0) {
        SetNumber(row, kColChange, static_cast<float>(q.last - q.previousClose), 7);
        // Starts the position afresh at the previous close, in the column the user enters in this
        // cost mode. Without a previous close the entered cost stays.
        if (resetBasis) SetNumber(row, m_wCostMode != 0 ? kColTotalCost : kColShrCost, q.previousClose, 7);
    } else {
        SetNumber(row, kColChange, 0, 7);
    }
    SetNumber(row, kColPctSP, PercentOfSP(q), 7);
}

void CPMonitorCore::UpdateQuotes(bool resetBasis) {
    PassGuard guard(*this);
    const int n = m_grid.RowCount();
    ProgressBegin(n - 2);
    for (int r = kFirstPositionRow; r <= m_grid.RowCount(); ++r) {
        // Cancelling leaves the remaining rows at their old prices, but the recalculation, the
        // colours and the redraw below still cover the whole sheet.
        if (ProgressCancelled()) break;
        const std::string s = Symbol(r);
        if (const auto* rows = s.empty() ? nullptr : RowsOf(s); rows && rows->front().quote)
            UpdateRowFromQuote(r, *rows->front().quote, resetBasis);
        // Positions start at row 3, so r - 2 counts from 1 up to the range given to ProgressBegin:
        // 50 for a sheet of 52 rows.
        ProgressPos(r - 2);
    }
    m_grid.Recalc();
    ColorRows();
    ProgressEnd();
    RedrawAll();
}

void CPMonitorCore::ResubscribeAll() {
    // Held across the UpdateQuotes call near the end, so quotes that arrive during the new
    // subscriptions are applied after both passes.
    PassGuard guard(*this);
    if (m_services.unsubscribeAll) m_services.unsubscribeAll();
    ResetSymbolMap();
    // With the map and the kept quotes empty, JoinSymbol finds no old chain and subscribes each
    // symbol anew at its first row.
    m_kept.clear();
    if (m_services.beginBatch) m_services.beginBatch();
    ProgressBegin(m_grid.RowCount() - 2);
    for (int r = kFirstPositionRow; r <= m_grid.RowCount(); ++r) {
        if (ProgressCancelled()) break;
        std::string s = Symbol(r);
        if (s.empty()) continue;
        if (CKestroConfig::MakeSymbolUpper(s)) m_grid.SetText(r, kColSymbol, s);
        if (const RTQUOTE* q = JoinSymbol(s, r)) {
            SetNumber(r, kColLast, q->last, 7);
            SetNumber(r, kColChange, q->previousClose > 0 ? static_cast<double>(q->last - q->previousClose) : 0.0, 7);
            SetNumber(r, kColPctSP, PercentOfSP(*q), 7);
        } else if (DailyPrices daily; m_services.loadDaily && m_services.loadDaily(s, daily)) {
            SetNumber(r, kColLast, daily.last, 7);
            SetNumber(r, kColChange, daily.previous > 0 ? daily.last - daily.previous : 0.0, 7);
        }
        ColorRow(r);
        ProgressPos(r - 2);
    }
    if (m_services.endBatch) m_services.endBatch(0);
    WriteTotals();
    m_grid.Layout().header[0][2] = LastUpdateText();
    UpdateQuotes(false);
    ProgressEnd();
}

void CPMonitorCore::ReleaseQuotes() {
    if (m_services.unsubscribeAll) m_services.unsubscribeAll();
    // The rows stay in the map but lose their pointers, so HoldsQuote turns away a change for one
    // of these records that arrives late. The waiting copies are dropped too.
    for (auto& [symbol, rows] : m_map)
        for (SYMBOL_ROW& node : rows) node.quote = nullptr;
    m_kept.clear();
    m_waiting.clear();
}

// ---- editing

bool CPMonitorCore::OnCellEditStart(int row, int col) {
    if (col == kColSymbol && row != 0) {
        // The old symbol is saved before the edit replaces it, because OnCellValidate needs it to
        // take the row out of its former chain.
        m_strEditSymbol = m_grid.GetValue(row, col);
        m_nEditRow = row;
    }
    return true;
}

bool CPMonitorCore::OnCellValidate(int row, int col) {
    if (col == kColSymbol && row >= kFirstPositionRow) {
        // Retyping the same symbol in other case changes nothing. For a cleared cell the row
        // leaves its old chain and SetupPositionRow returns at once.
        if (row == m_nEditRow && !SameTextNoCase(Symbol(row), m_strEditSymbol)) {
            RemoveRowFromSymbol(m_strEditSymbol, row);
            SetupPositionRow(row);
        }
    } else if (row >= kFirstPositionRow && !Symbol(row).empty()) {
        if (col == kColType) {
            const bool isShort = IsShortRow(row);
            const double shares = m_grid.GetNumber(row, kColShares);
            // The sign of the shares follows the type: 100 shares become -100 when the row turns
            // Short and 100 again when it turns Long. A sign that already fits is left alone.
            if ((isShort && shares > 0) || (!isShort && shares < 0)) SetNumber(row, kColShares, -shares, 13);
            // Only in this mode is the total cost a typed figure whose sign must be turned by
            // hand; in mode 0 its formula takes the sign from the shares.
            if (m_wCostMode == 1) {
                const double cost = m_grid.GetNumber(row, kColTotalCost);
                if ((isShort && cost > 0) || (!isShort && cost < 0)) SetNumber(row, kColTotalCost, -cost, 13);
            }
            // Market value, percent net change and percent of portfolio have one text for both
            // types, so they need no rewriting here.
            WriteCostFormula(row, isShort, false);
            SetFormula(row, kColNetChg, isShort ? kFormulaGShortB : kFormulaGLong);
            SetFormula(row, kColNet1Dy, isShort ? kFormulaIShort : kFormulaILong);
            SetFormula(row, kColNet1DyPct, isShort ? kFormulaJShort : kFormulaJLong);
        }
        m_grid.Recalc();
        ColorRow(row);
    } else if (row == kCashRow) {
        // With one of the two factors blank, both results are emptied, so the cash row shows
        // blanks and not a computed 0.
        if (!m_grid.GetValue(kCashRow, kColShares).empty() && !m_grid.GetValue(kCashRow, kColShrCost).empty()) {
            m_grid.SetValue(kCashRow, kColTotalCost, "=C2*K2");
            m_grid.SetValue(kCashRow, kColMktVal, "=C2*K2");
        } else {
            m_grid.ClearCell(kCashRow, kColTotalCost);
            m_grid.ClearCell(kCashRow, kColMktVal);
        }
    }
    m_strEditSymbol.clear();
    m_nEditRow = 0;
    m_bModified = true;
    return true;
}

void CPMonitorCore::InsertRow() {
    if (m_nMenuRow < kFirstPositionRow) return;
    // The row numbers in the map go stale once the grid shifts: inserting at row 5 moves the old
    // row 5 to 6. The reset saves the quotes first, and the rebuild gives them to the new row
    // numbers without subscribing again.
    ResetSymbolMap();
    m_grid.InsertRows(m_nMenuRow, 1);
    FormatRows(m_nMenuRow, m_nMenuRow, true);
    RebuildSymbolMap();
    WriteTotals();
    m_bModified = true;
    RedrawAll();
}

void CPMonitorCore::RemoveRow() {
    if (m_nMenuRow < kFirstPositionRow || m_nMenuRow > m_grid.RowCount()) return;
    // Must run while the row is still in the grid, since its symbol is read from there. If it was
    // the symbol's last row, its chain is gone before the reset, so the ended quote does not get
    // into m_kept.
    RemoveRowFromSymbol(Symbol(m_nMenuRow), m_nMenuRow);
    ResetSymbolMap();
    m_grid.RemoveRows(m_nMenuRow, m_nMenuRow);
    RebuildSymbolMap();
    m_bModified = true;
    RedrawAll();
}

void CPMonitorCore::SortPositions(bool ascending) {
    ResetSymbolMap();
    // A column outside the sheet skips the sort, but the rebuild below still has to run because
    // the map was emptied above.
    if (m_nMenuCol > 0 && m_nMenuCol <= kPositionCols) {
        int last = 0;
        // Finds the last row with a symbol, so the empty rows below it stay at the bottom; with
        // fewer than two rows in the range there is nothing to sort.
        for (int r = m_grid.RowCount(); r >= kFirstPositionRow; --r)
            if (!Symbol(r).empty()) {
                last = r;
                break;
            }
        if (last > kFirstPositionRow) {
            const bool text = m_nMenuCol == kColSymbol || m_nMenuCol == kColName || m_nMenuCol == kColType;
            m_grid.SortRows(kFirstPositionRow, last, m_nMenuCol, !text, ascending);
        }
    }
    RebuildSymbolMap();
    RedrawAll();
}

// Gives tabs between cells and a line end after every row, the form PasteText reads; both corners
// are included, so columns 1 to 3 make three cells a line.
std::string CPMonitorCore::CopyText(int top, int left, int bottom, int right) const {
    std::string text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left) text += '\t';
            text += m_grid.GetValue(r, c);
        }
        text += "\r\n";
    }
    return text;
}

void CPMonitorCore::PasteText(int top, int left, std::string_view text) {
    int r = top;
    std::size_t start = 0;
    // A line end at the close of the text leaves `start` at or past its size, so it adds no
    // further row. Lines beyond the last row of the sheet are dropped.
    while (start < text.size() && r <= m_grid.RowCount()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int c = left;
        std::size_t p = 0;
        // The test is <= so that a tab at the end of a line still yields its empty last cell: "A"
        // and a tab write "A" and then an empty text. Cells past the last column are dropped.
        while (p <= line.size() && c <= kPositionCols) {
            std::size_t tab = line.find('\t', p);
            if (tab == std::string_view::npos) tab = line.size();
            // A line that falls on the totals row is read but not written, so the lines after it
            // still land in their own rows.
            if (r > kTotalsRow) m_grid.SetValue(r, c, line.substr(p, tab - p));
            p = tab + 1;
            ++c;
        }
        ++r;
    }
    FixPastedRows();
    m_bModified = true;
}

// Completes the rows after a paste: joins their symbols, fills blanks, and writes prices and
// formulas. The closing UpdateQuotes recalculates and colours the sheet.
void CPMonitorCore::FixPastedRows() {
    PassGuard guard(*this);
    const int n = m_grid.RowCount();
    FormatRows(1, n, false);
    if (m_services.beginBatch) m_services.beginBatch();
    ProgressBegin(n - 2);
    for (int r = kFirstPositionRow; r <= m_grid.RowCount(); ++r) {
        if (ProgressCancelled()) break;
        std::string s = Symbol(r);
        if (s.empty()) continue;
        if (CKestroConfig::MakeSymbolUpper(s)) m_grid.SetText(r, kColSymbol, s);
        const RTQUOTE* q = JoinSymbol(s, r);
        if (m_grid.GetValue(r, kColShares).empty()) m_grid.SetNumberText(r, kColShares, "0");
        // The sign of the shares decides the type here: -100 makes the row Short, and for a priced
        // row this replaces whatever type was pasted. Blank shares were set to 0 just above and so
        // count as Long.
        const bool isShort = m_grid.GetNumber(r, kColShares) < 0;
        double last = 0, previous = 0;
        bool priced = false;
        if (q) {
            if (m_grid.GetValue(r, kColName).empty())
                m_grid.SetText(r, kColName, m_services.companyName ? m_services.companyName(s) : std::string());
            last = q->last;
            previous = q->previousClose;
            priced = true;
        } else {
            m_grid.SetText(r, kColName, m_services.companyName ? m_services.companyName(s) : std::string());
            DailyPrices daily;
            if (m_services.loadDaily && m_services.loadDaily(s, daily)) {
                last = daily.last;
                previous = daily.previous;
                priced = true;
            }
        }
        if (priced) {
            SetNumber(r, kColLast, last, 7);
            if (m_grid.GetValue(r, kColAddtlCost).empty()) SetNumber(r, kColAddtlCost, 0, 13);
            SetNumber(r, kColChange, previous > 0 ? last - previous : 0, 7);
            if (m_wCostMode == 0 && m_grid.GetValue(r, kColShrCost).empty()) SetNumber(r, kColShrCost, 0, 13);
            if (m_wCostMode == 1 && m_grid.GetValue(r, kColTotalCost).empty()) SetNumber(r, kColTotalCost, 0, 13);
            WriteRowFormulas(r, isShort, true, true);
            // Without a live quote the one-day net is C x E for every row
            // (for a short row, with its negative shares, the same value).
            if (!q) SetFormula(r, kColNet1Dy, kFormulaILong);
            m_grid.SetText(r, kColType, isShort ? "Short" : "Long");
            if (q) SetNumber(r, kColPctSP, PercentOfSP(*q), 7);
        }
        ProgressPos(r - 2);
    }
    if (m_services.endBatch) m_services.endBatch(0);
    WriteTotals();
    ProgressEnd();
    UpdateQuotes(false);
}

// Empties the server list along with the positions; ClearPositions by itself leaves that list
// alone.
void CPMonitorCore::ClearMonitor() {
    ClearPositions();
    m_bServerList = 0;
    m_ServerList.Reset();
    RedrawAll();
}

} // namespace pv::portfolio
