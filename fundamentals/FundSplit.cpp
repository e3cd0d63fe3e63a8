/*
 * Drives the fundamentals pane: it fills one grid with either filing statements or a dividend
 * table, draws a row or a column of it as a bar chart, and sends the user's changes to the server.
 * The services are optional functions, tested before each call, and a negative update result
 * counts as a refusal. Statement mode and dividend mode exclude each other and decide what the
 * grid events do. Dividend edits collect in the grid's list of changed cells until
 * CommitDividendEdits writes them, which must come before a reload overwrites the cells.
 */
#include "fundamentals/FundSplit.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using pv::gfx::RGB;

namespace fund {

// Codes, names and menu ids share one order: entry i belongs to the id kIdIncome + i, so an
// insertion here must be matched in the ids.
const char* const kStatementCodes[7] = {"IS", "BS", "CF", "CI", "EQ", "UN", "OR"};
const char* const kStatementNames[7] = {"Income Statement", "Balance Sheet", "Cash Flow", "Comprehensive Income",
                                        "Equity", "Unclassified", "Operating Ratios"};

// "cf" gives kIdIncome + 2; 0 means the code has no menu entry.
int StatementMenuId(const std::string& code) {
    for (int i = 0; i < 7; ++i)
        if (SameNoCase(code, kStatementCodes[i])) return kIdIncome + i;
    return 0;
}

// These columns get three decimals and are the only dividend columns that can be charted.
bool IsNumericDividendColumn(const std::string& name) {
    for (const char* n : {"amount", "prev div", "chg", "xrate", "last", "yield"})
        if (SameNoCase(name, n)) return true;
    return false;
}

// A ten-character date such as "2023-05-12" becomes "05-12-23"; a text of any other length is
// returned unchanged.
std::string DividendBarLabel(const std::string& date) {
    if (date.size() != 10) return date;
    return date.substr(5, 5) + "-" + date.substr(2, 2);
}

} // namespace fund

namespace {

std::string FundRowNumber(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", i);
    return buf;
}

// The quarter of a period header "23-4": the number after the '-', left
// blanks trimmed; 0 without a '-'.
int FundQuarterOf(const std::string& header) {
    const std::size_t dash = header.find('-');
    if (dash == std::string::npos) return 0;
    std::size_t i = dash + 1;
    while (i < header.size() && header[i] == ' ') ++i;
    return std::atoi(header.c_str() + i);
}

bool FundIsNonBarType(const std::string& type) {
    return fund::SameNoCase(type, "corp_action") || fund::SameNoCase(type, "split");
}

} // namespace

CFundSplitCore::CFundSplitCore(FUND_SERVICES services) : m_services(std::move(services)) {}

// The default size is also kept in m_gridRows and m_gridCols, the size LoadDividends goes back to
// before its reply arrives.
void CFundSplitCore::OnCreate(int timeFrame) {
    m_view.m_timeFrame = m_view.m_prevTimeFrame = timeFrame;
    m_view.m_lastRow = m_view.m_lastCol = 1;
    m_view.m_editMode = false;
    m_view.Resize(10, 10);
    m_view.m_readOnly = true;
    m_gridRows = m_gridCols = 10;
    m_templates.BuildTemplates();
    if (const CFundTemplate* first = m_templates.GetTemplate(0, 0)) m_view.m_title = first->m_name;
}

void CFundSplitCore::Tell(const std::string& text) const {
    if (m_services.message) m_services.message(text);
}

// Returns whether the update went through, so a caller can stop on a refusal that the user has
// already been told about.
bool CFundSplitCore::Updated(int result, const std::string& what) const {
    if (result >= 0) return true;
    Tell("The server refused " + what + ".");
    return false;
}

// ----- XBRL statements

void CFundSplitCore::LoadXbrl(const std::string& symbol, long securityId) {
    // The kept dividend reply belongs to the old symbol.
    if (!fund::SameNoCase(symbol, m_symbol)) m_dividendReply.reset();
    m_symbol = symbol;
    m_securityId = securityId;
    if (m_statement.empty()) m_statement = "IS";
    ShowXbrlStatement(m_statement);
}

void CFundSplitCore::ShowXbrlStatement(const std::string& statement) {
    if (statement.empty()) return;
    CommitDividendEdits(true);
    m_view.m_editMode = false;
    m_chart.m_graph.Empty();
    ChartChanged();
    m_dividendsMode = false;
    m_xbrlMode = true;
    m_view.m_readOnly = false;
    CFundViewCore& v = m_view;
    if (v.Rows() > 0) {
        v.ClearCells(0);
        for (int i = 1; i <= v.Rows(); ++i) v.SetCell(i, 0, FundRowNumber(i));
    }
    m_statement = statement;
    const int menu = fund::StatementMenuId(statement);
    // A statement code without a menu entry is shown as its own title.
    v.m_title = menu ? fund::kStatementNames[menu - fund::kIdIncome] : statement;
    v.m_symbol = m_symbol;
    std::unique_ptr<CResultSet> rs;
    if (m_services.queryFilings) rs = m_services.queryFilings(fund::XbrlQueryCall(Company(), m_statement, Period()));
    if (!rs) {
        // Without a reply the rows go but the column count stays.
        v.SetRowCount(0);
    } else {
        const int records = rs->GetStoredRowCount();
        const int tagCol = rs->FindColumn("tag"), valueCol = rs->FindColumn("value");
        const int yearCol = rs->FindColumn("fiscal_year"), qtrCol = rs->FindColumn("fiscal_qtr");
        const int ccyCol = rs->FindColumn("ccy"), flagCol = rs->FindColumn("flag");
        // A column missing from the reply reads as empty text, so the code below needs no test for
        // each column.
        auto cell = [&](int row, int col) { return col < 0 ? std::string() : rs->GetCell(row, col); };
        // Items: a new one at every non-empty tag that differs from the last.
        int items = 0;
        std::string lastTag;
        for (int i = 0; i < records; ++i) {
            const std::string tag = cell(i, tagCol);
            if (tag.empty()) continue;
            // Only neighbouring records are joined: the tags A, A, B, A make three items. The fill
            // loop below starts a new row by the same rule, so its row number cannot pass this
            // count.
            if (items == 0 || !fund::SameNoCase(tag, lastTag)) ++items;
            lastTag = tag;
        }
        // Items by periods never pass what the reply accounts for: the
        // columns kept from before, and the periods of a long item, only as
        // far as the items leave room.
        const std::uint64_t perRow = ReplyGridBudget(*rs) / (static_cast<std::uint64_t>(items) + 1);
        // One column of each row is the row header: a budget of 1200 cells with 9 items gives 1200
        // / 10 = 120 per row, so 119 periods.
        const int colsThatFit =
            static_cast<int>(std::min<std::uint64_t>(perRow > 0 ? perRow - 1 : 0, INT_MAX));
        // The columns are narrowed before the rows are set, so that the new rows are not allocated
        // at the old width.
        if (v.Cols() > colsThatFit) v.SetColCount(colsThatFit);
        v.SetRowCount(items);
        // Style 0 is a comma number without decimals; it also wipes the styles left by the table
        // shown before.
        for (int r = 1; r <= v.Rows(); ++r)
            for (int c = 1; c <= v.Cols(); ++c) v.SetStyle(r, c, 0);
        // j is the grid row of the current item and k the column of its current period, both
        // counted from 1.
        int j = 0, k = 0;
        lastTag.clear();
        for (int i = 0; i < records && items > 0; ++i) {
            const std::string tag = cell(i, tagCol);
            if (tag.empty()) continue;
            if (j == 0 || !fund::SameNoCase(tag, lastTag)) {
                ++j;
                k = 1;
                lastTag = tag;
                // The item's records, and the number style they decide.
                int g = 0, decimals = -1;
                bool decided = false;
                // Looks ahead over the item's records, counting them in g. The first record with a
                // "percent" currency or a non-empty flag decides the style: percent gives 1
                // decimal, a flag containing "DEC" gives 3, and another flag keeps style 0. The
                // count goes on after the decision, because the columns are sized from it.
                for (int x = i; x < records; ++x) {
                    const std::string t = cell(x, tagCol);
                    if (t.empty()) continue;
                    if (!fund::SameNoCase(t, tag)) break;
                    ++g;
                    if (decided) continue;
                    const std::string flag = cell(x, flagCol);
                    if (fund::SameNoCase(cell(x, ccyCol), "percent")) {
                        decimals = 1;
                        decided = true;
                    } else if (!flag.empty()) {
                        decimals = flag.find("DEC") != std::string::npos ? 3 : -1;
                        decided = true;
                    }
                }
                g = std::min(g, colsThatFit);
                // The grid grows when a later item has more periods than the ones before. New
                // cells start as text, so their style is set in every row, including the items
                // still to come.
                if (g > v.Cols()) {
                    const int old = v.Cols();
                    v.SetColCount(g);
                    for (int r = 1; r <= v.Rows(); ++r)
                        for (int c = old + 1; c <= g; ++c) v.SetStyle(r, c, 0);
                }
                v.SetCell(j, 0, tag);
                if (decimals >= 0)
                    for (int c = 1; c <= v.Cols(); ++c) v.SetStyle(j, c, decimals);
            } else {
                ++k;
            }
            // Only the first item writes the column headers: year "2023" with quarter "4" becomes
            // "23-4", and without a quarter "23". Values of later items are placed by their
            // position in the reply, not matched to these headers.
            if (j == 1 && k <= v.Cols()) {
                std::string header = cell(i, yearCol);
                if (header.size() == 4) header = header.substr(2);
                const std::string qtr = cell(i, qtrCol);
                if (!qtr.empty()) header += "-" + qtr;
                v.SetCell(0, k, header);
            }
            // Periods beyond the columns that fit are dropped.
            if (j <= v.Rows() && k <= v.Cols()) v.SetCell(j, k, cell(i, valueCol));
        }
        if (v.Rows() > 0 && v.Cols() > 0) m_fitColumns = true;
        if (v.Rows() > 0 && ChartRow(1)) v.m_lastRow = 1;
    }
    v.m_readOnly = true;
}

void CFundSplitCore::OnTimeFrame(int timeFrame, const std::string& symbol, long securityId) {
    if (m_dividendsMode) return;
    // The choice is written out even when it equals the current one; only the reload is skipped
    // then.
    if (m_services.writeTimeFrame) m_services.writeTimeFrame(timeFrame);
    if (m_view.m_timeFrame == timeFrame) return;
    // The row the user charted stays chosen when the new periods hold it.
    const std::string chosen = m_view.Cell(m_view.m_lastRow, 0);
    // Both fields change together: ChartRow takes the title's period from m_prevTimeFrame and the
    // bar limit from m_timeFrame.
    m_view.m_timeFrame = m_view.m_prevTimeFrame = timeFrame;
    LoadXbrl(symbol, securityId);
    if (chosen.empty()) return;
    // Starts at row 2 because loading the statement has already charted row 1. The row is found by
    // its tag, since the new periods may put it at another number.
    for (int r = 2; r <= m_view.Rows(); ++r) {
        if (m_view.Cell(r, 0) != chosen) continue;
        if (ChartRow(r)) m_view.m_lastRow = m_view.m_curRow = r;
        return;
    }
}

// Joins exactly two rows: the server maps one tag onto the other, then the kept tag's values are
// queried again and written over its row.
void CFundSplitCore::MergeFields() {
    if (!m_xbrlMode || m_statement.empty()) return;
    const std::vector<int> rows = m_view.RowsOrCurrent();
    if (rows.size() != 2) return;
    const int a = rows[0], b = rows[1];
    int kept = a;
    // The row with a value in the earliest column is kept. If the upper row holds values only from
    // column 2 and the lower one from column 1, the lower one wins; a tie goes to the upper row.
    for (int c = 1; c <= m_view.Cols(); ++c) {
        if (!m_view.Cell(a, c).empty()) break;
        if (!m_view.Cell(b, c).empty()) {
            kept = b;
            break;
        }
    }
    const std::string keptTag = m_view.Cell(kept, 0);
    const std::string mergedTag = m_view.Cell(kept == a ? b : a, 0);
    if (keptTag.empty() || mergedTag.empty()) return;
    if (!m_services.updateFilings ||
        !Updated(m_services.updateFilings(fund::XbrlMapTagCall(Company(), m_statement, mergedTag, keptTag)),
                 "merging " + mergedTag + " into " + keptTag))
        return;
    std::unique_ptr<CResultSet> rs;
    if (m_services.queryFilings) rs = m_services.queryFilings(fund::XbrlTagCall(Company(), m_statement, Period(), keptTag));
    if (!rs) return;
    const int valueCol = rs->FindColumn("value");
    // Record i - 1 of the reply goes to column i, and records past the last column are ignored.
    for (int i = 1; i <= rs->GetStoredRowCount() && kept <= m_view.Rows() && i <= m_view.Cols(); ++i)
        m_view.SetCell(kept, i, valueCol < 0 ? std::string() : rs->GetCell(i - 1, valueCol));
}

// Hides the chosen rows, or with `selected` false every row except them. A row leaves the grid
// only after the server accepts, unless it has no tag and so nothing to send.
void CFundSplitCore::HideRows(bool selected) {
    if (!m_xbrlMode) return;
    const std::vector<int> chosen = m_view.RowsOrCurrent();
    std::vector<int> rows;
    if (selected) {
        rows = chosen;
    } else {
        for (int r = 1; r <= m_view.Rows(); ++r)
            if (std::find(chosen.begin(), chosen.end(), r) == chosen.end()) rows.push_back(r);
    }
    std::vector<std::string> refused;
    m_view.m_readOnly = false;
    // Goes from the bottom up because RemoveRow shifts the rows below: removing row 2 before row 5
    // would turn row 5 into row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int r = *it;
        if (r < 1 || r > m_view.Rows()) continue;
        const std::string tag = m_view.Cell(r, 0);
        if (!tag.empty()) {
            const int result = m_services.updateFilings
                                   ? m_services.updateFilings(fund::XbrlHideCall(Company(), m_statement, Period(), tag))
                                   : -1;
            if (result < 0) {
                // The row stays: the server still shows it.
                refused.push_back(tag);
                continue;
            }
        }
        m_view.RemoveRow(r);
    }
    m_view.m_readOnly = true;
    if (!refused.empty()) {
        std::string list;
        // Refusals were gathered from the bottom up, so they are read backwards to list them in
        // grid order.
        for (auto it = refused.rbegin(); it != refused.rend(); ++it) list += (list.empty() ? "" : ", ") + *it;
        Tell("The server refused hiding " + list + ".");
    }
}

void CFundSplitCore::ShowAllFields() {
    if (m_statement.empty()) return;
    if (m_services.updateFilings)
        Updated(m_services.updateFilings(fund::XbrlShowAllCall(Company(), m_statement, Period())),
                "showing all fields");
    // Loads the statement again even after a refusal, so the grid shows what the server holds.
    ShowXbrlStatement(m_statement);
}

void CFundSplitCore::Rebuild() {
    if (m_services.updateFilings)
        Updated(m_services.updateFilings(fund::XbrlRebuildCall(Company())), "rebuilding the statements");
}

// ----- the chart

bool CFundSplitCore::ChartRow(int row) {
    CFundViewCore& v = m_view;
    if (row < 1 || row > v.Rows()) return false;
    const std::string title = v.Cell(row, 0) + (v.m_prevTimeFrame == 1 ? " - Quarterly" : " - Annual");
    const int n = std::min(v.Cols(), m_maxChartPeriods[static_cast<std::size_t>(v.TimeFrameIndex())]);
    CFundGraph& g = m_chart.m_graph;
    g.Empty();
    g.m_title = title;
    m_chart.m_strings[0] = title;
    std::vector<std::optional<double>> values(static_cast<std::size_t>(std::max(0, n)));
    double lo = 0, hi = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        double x = 0;
        // The columns are read backwards, so column 1 becomes the rightmost bar: with n = 4, bar 0
        // takes column 4 and bar 3 takes column 1. A text that is not a number leaves its bar
        // without a value.
        if (!fund::ParseNumber(v.Cell(row, n - i), &x)) continue;
        values[static_cast<std::size_t>(i)] = x;
        lo = any ? std::min(lo, x) : x;
        hi = any ? std::max(hi, x) : x;
        any = true;
    }
    // One factor serves the whole row, so the bars stay comparable. A highest value of 2,500,000
    // is charted in millions as 2.5, and one of 45,000 in thousands as 45; exactly 1000 is not
    // scaled.
    double factor = 1;
    if (any && (lo < -1000000 || hi > 1000000))
        factor = 0.000001;
    else if (any && (lo < -1000 || hi > 1000))
        factor = 0.001;
    // Both start at 0, so `largest` is never negative and `smallest` never positive; SetBarStyle
    // relies on these signs.
    double largest = 0, smallest = 0;
    for (int i = 0; i < n; ++i) {
        auto& value = values[static_cast<std::size_t>(i)];
        if (value) *value *= factor;
        g.SetValue(0, i, value);
        g.SetLabel(i, v.Cell(0, n - i));
        if (value && *value > largest) largest = *value;
        if (value && *value < smallest) smallest = *value;
    }
    // A second pass, because the shading of each bar needs the extremes of all the scaled values.
    for (int i = 0; i < n; ++i)
        if (const auto& value = values[static_cast<std::size_t>(i)])
            SetBarStyle(i, *value, largest, smallest, FundQuarterOf(v.Cell(0, n - i)));
    ChartChanged();
    return true;
}

void CFundSplitCore::SetBarStyle(int bar, double value, double largest, double smallest, int quarter) {
    FUND_BAR_STYLE style;
    if (m_view.m_timeFrame != 0) {
        static const pv::gfx::COLORREF quarters[4] = {RGB(0, 0, 128), RGB(128, 128, 0), RGB(128, 0, 128),
                                                      RGB(0, 128, 128)};
        // The quarter is taken modulo 4: quarter 1 uses colour 1 and quarter 4 colour 0. Without a
        // quarter the bar's index cycles through the colours instead.
        const int k = quarter >= 1 ? quarter : bar;
        style.first = style.second = quarters[((k % 4) + 4) % 4];
        style.fill = fund::kFillOne;
    } else {
        int h = 255;
        if (value >= 0) {
            // The blue part grows with the value: half of the largest gives 128 + 63.5, cut to
            // 191. The largest bar, or any bar when the largest is at most 1, stays at 255, which
            // also avoids dividing by zero.
            if (!(value >= largest || largest <= 1)) h = static_cast<int>(128 + 127 * value / largest);
        } else {
            // The mirror case: value and smallest are both negative here, so their quotient is
            // positive.
            if (!(value <= smallest || -smallest <= 1)) h = static_cast<int>(128 + 127 * value / smallest);
        }
        h = std::clamp(h, 128, 255);
        // The brighter shade is the first colour for positive bars and the second for negative
        // ones.
        style.first = value >= 0 ? RGB(0, 0, h) : RGB(0, 0, 128);
        style.second = value >= 0 ? RGB(0, 0, 128) : RGB(0, 0, h);
        style.fill = fund::kFillTwo;
    }
    m_chart.m_graph.SetStyle(bar, style);
}

void CFundSplitCore::Clear() {
    m_view.m_readOnly = false;
    // Starting at column 1 keeps the row headers.
    if (m_view.Rows() > 0 && m_view.Cols() > 0) m_view.ClearCells(1);
    m_view.m_readOnly = true;
    m_chart.m_graph.Empty();
    ChartChanged();
    m_cleared = true;
}

// ----- dividends

int CFundSplitCore::FindColumn(const std::string& header) const {
    for (int c = 1; c <= m_view.Cols(); ++c)
        if (fund::SameNoCase(m_view.Cell(0, c), header)) return c;
    return 0;
}

// The style depends on the header text, so row 0 must be filled in before this is called.
void CFundSplitCore::ApplyDividendStyle(int row, int col) {
    m_view.SetStyle(row, col, fund::IsNumericDividendColumn(m_view.Cell(0, col)) ? 3 : fund::kTextStyle);
}

void CFundSplitCore::LoadDividends(const std::string& symbol, long securityId) {
    // Pending edits belong to the symbol still in m_symbol, so they are written before it changes
    // and before the cells are cleared.
    CommitDividendEdits(true);
    if (!fund::SameNoCase(symbol, m_symbol)) {
        m_symbol = symbol;
        m_securityId = securityId;
    }
    m_dividendReply.reset();
    CFundViewCore& v = m_view;
    v.m_readOnly = false;
    // A statement may have resized the grid; this goes back to the size of the last dividend
    // table, which stays if the reply holds nothing to show.
    if (v.Rows() != m_gridRows || v.Cols() != m_gridCols) v.Resize(m_gridRows, m_gridCols);
    v.ClearCells(0);
    for (int i = 1; i <= v.Rows(); ++i) v.SetCell(i, 0, FundRowNumber(i));
    m_chart.m_graph.Empty();
    ChartChanged();
    v.m_editMode = true;
    v.m_changedCells.clear();
    v.m_ownerList.clear();
    v.m_symbol = m_symbol;
    m_chart.m_strings[1] = m_symbol;
    v.m_title = "Dividends";
    std::unique_ptr<CResultSet> rs;
    if (m_services.queryData) rs = m_services.queryData(fund::DividendViewCall(m_securityId, m_symbol));
    // The grid takes the rows and columns the reply holds (column 0 of the
    // reply, the security's id, is not shown).
    const REPLY_GRID_SHAPE shape = rs ? ReplyGridShape(*rs) : REPLY_GRID_SHAPE{};
    // At least two columns are needed: the id that is not shown and one that is.
    if (shape.rows >= 1 && shape.cols >= 2) {
        const int cols = shape.cols - 1, rows = shape.rows;
        v.Resize(rows, cols);
        m_gridRows = rows;
        m_gridCols = cols;
        for (int i = 1; i <= cols; ++i) v.SetCell(0, i, rs->GetColumnName(i));
        for (int j = 1; j <= rows; ++j) {
            v.SetCell(j, 0, FundRowNumber(j));
            for (int i = 1; i <= cols; ++i) {
                // Grid column i takes reply column i, because skipping the id makes up for the row
                // header column. Rows differ by one: grid row 1 is record 0.
                v.SetCell(j, i, rs->GetCell(j - 1, i));
                ApplyDividendStyle(j, i);
            }
        }
        m_fitColumns = true;
    }
    m_dividendReply = std::move(rs);
    m_cleared = false;
    // Set before the charting below, since ChartDividendColumn refuses outside dividend mode.
    m_dividendsMode = true;
    m_xbrlMode = false;
    if (m_dividendReply && m_dividendReply->FindColumn("amount") >= 1) {
        const int col = FindColumn("amount");
        if (col > 0 && ChartDividendColumn(col)) v.m_lastCol = col;
    }
}

// Writes each changed row as one call and reports all problems in a single message. True means at
// least one row was sent, whether or not the server took it; OnEditEnded then reloads.
bool CFundSplitCore::CommitDividendEdits(bool force) {
    CFundViewCore& v = m_view;
    if (!m_dividendsMode || v.m_changedCells.empty()) return false;
    auto isNew = [&](int row) {
        return std::find(v.m_ownerList.begin(), v.m_ownerList.end(), static_cast<uint16_t>(row)) != v.m_ownerList.end();
    };
    // Without `force`, edits that lie only in newly added rows are held back, so that a row can be
    // filled in cell by cell. An edit in an existing row sends all of them.
    if (!force && !v.m_ownerList.empty() &&
        std::all_of(v.m_changedCells.begin(), v.m_changedCells.end(),
                    [&](uint32_t e) { return isNew(static_cast<int>(e & 0xFFFF)); }))
        return false;
    // Each changed row once, in the order of its first change.
    std::vector<int> rows;
    for (uint32_t e : v.m_changedCells) {
        const int r = static_cast<int>(e & 0xFFFF);
        if (r >= 1 && r <= v.Rows() && std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
    }
    // Emptied before anything is sent, so the reload that follows, which commits again, finds
    // nothing left to write.
    v.m_changedCells.clear();
    v.m_ownerList.clear();
    const int amount = FindColumn("Amount"), exDate = FindColumn("Ex-Date"), payDate = FindColumn("Pay Date"),
              recordDate = FindColumn("Record Date"), last = FindColumn("last");
    if (!amount || !exDate || !payDate || !recordDate || !last) {
        if (!rows.empty()) Tell("The dividend changes were not written: the table lacks a column they need.");
        return false;
    }
    auto column = [&](int row, const char* name) -> std::optional<std::string> {
        const int c = FindColumn(name);
        // A missing column gives no value at all, which the call can tell apart from an empty
        // cell.
        if (!c) return std::nullopt;
        return v.Cell(row, c);
    };
    bool written = false;
    std::string incomplete, refused, failed;
    auto add = [](std::string& list, int row) { list += (list.empty() ? "" : ", ") + FundRowNumber(row); };
    for (int r : rows) {
        if (v.Cell(r, amount).empty() || v.Cell(r, exDate).empty()) {
            add(incomplete, r);
            continue;
        }
        fund::DIVIDEND_ROW row;
        row.frequency = column(r, "Frequency");
        row.exDate = column(r, "Ex-Date");
        row.payDate = column(r, "Pay Date");
        row.recordDate = column(r, "Record Date");
        row.declared = column(r, "Declared");
        row.amount = column(r, "Amount");
        row.currency = column(r, "Currency");
        row.xrate = column(r, "XRate");
        row.type = column(r, "Type");
        row.prevExDate = column(r, "Prev ExDate");
        row.last = column(r, "last");
        row.flags = column(r, "flags");
        row.commentary = column(r, "commentary");
        std::string why;
        // No call comes back when the row cannot be turned into one; `why` then goes into the
        // message and the other rows go on.
        const auto call = fund::DividendSetPropertiesCall(m_securityId, m_symbol, row, &why);
        if (!call) {
            refused += (refused.empty() ? "" : " ") + ("Row " + FundRowNumber(r) + ": " + why);
            continue;
        }
        written = true;
        if (!m_services.updateData || m_services.updateData(*call) < 0) add(failed, r);
    }
    std::string text;
    if (!incomplete.empty()) text += "Rows not written (they need an Amount and an Ex-Date): " + incomplete + ".";
    if (!refused.empty()) text += (text.empty() ? "" : "\n") + refused;
    if (!failed.empty()) text += (text.empty() ? "" : "\n") + ("The server refused the dividends of rows " + failed + ".");
    if (!text.empty()) Tell(text);
    return written;
}

bool CFundSplitCore::ChartDividendColumn(int column) {
    CFundViewCore& v = m_view;
    if (!m_dividendsMode || column < 1 || column > v.Cols() || !fund::IsNumericDividendColumn(v.Cell(0, column)))
        return false;
    CFundGraph& g = m_chart.m_graph;
    g.Empty();
    g.m_title = v.Cell(0, column);
    m_chart.m_strings[0] = g.m_title;
    const int type = FindColumn("Type");
    int bar = 0;
    // The bottom row becomes bar 0. Skipped rows leave no gap, because `bar` counts separately
    // from r.
    for (int r = v.Rows(); r >= 1; --r) {
        if (type && FundIsNonBarType(v.Cell(r, type))) continue;
        double x = 0;
        // A cell that is not a number keeps its place and label but has no value.
        g.SetValue(0, bar, fund::ParseNumber(v.Cell(r, column), &x) ? std::optional<double>(x) : std::nullopt);
        g.SetLabel(bar, fund::DividendBarLabel(v.Cell(r, 3)));
        SetBarStyle(bar, 0, 0, 0, 0);
        ++bar;
    }
    ChartChanged();
    return true;
}

void CFundSplitCore::DeleteRows() {
    // Written first, because the reload at the end would lose them.
    CommitDividendEdits(true);
    std::vector<int> rows;
    // Only rows really selected count; unlike hiding, deleting does not fall back on the current
    // row.
    for (int r : m_view.m_selectedRows)
        if (r >= 1 && r <= m_view.Rows()) rows.push_back(r);
    if (rows.empty()) return;
    std::string refused;
    for (int r : rows) {
        long long number = 0;
        const std::string date = m_view.Cell(r, 3);
        // Column 1 must hold a whole number, which the delete call needs; a row without one is
        // reported with the refused rows.
        if (!fund::ParseInteger(m_view.Cell(r, 1), &number)) {
            refused += (refused.empty() ? "" : ", ") + FundRowNumber(r);
            continue;
        }
        if (!m_services.updateData ||
            m_services.updateData(fund::DividendDeleteCall(m_securityId, m_symbol, number, date)) < 0)
            refused += (refused.empty() ? "" : ", ") + FundRowNumber(r);
    }
    if (!refused.empty()) Tell("The dividends of rows " + refused + " were not deleted.");
    if (m_dividendsMode) LoadDividends(m_symbol, m_securityId);
}

void CFundSplitCore::DividendReset() {
    if (m_securityId < 1 && m_symbol.empty()) return;
    if (m_services.updateData)
        Updated(m_services.updateData(fund::DividendResetCall(m_securityId, m_symbol)), "resetting the dividends");
    if (m_dividendsMode) LoadDividends(m_symbol, m_securityId);
}

void CFundSplitCore::AddRow() {
    if (!m_dividendsMode) return;
    CFundViewCore& v = m_view;
    v.SetRowCount(v.Rows() + 1);
    const int row = v.Rows();
    v.SetCell(row, 0, FundRowNumber(row));
    // Marks the row as new, which lets CommitDividendEdits hold back its edits until the user
    // moves on or forces a write.
    v.m_ownerList.push_back(static_cast<uint16_t>(row));
    for (int c = 1; c <= v.Cols(); ++c) ApplyDividendStyle(row, c);
}

FUND_MENU_STATE CFundSplitCore::MenuState() const {
    FUND_MENU_STATE s;
    const std::vector<int> rows = m_view.RowsOrCurrent();
    if (m_dividendsMode) {
        s.dividends = true;
        s.timeFramesEnabled = false;
        s.dividendItemsShown = true;
        s.deleteRowsShown = !m_view.m_selectedRows.empty();
    } else {
        s.checkedStatement = fund::StatementMenuId(m_statement);
        // The trailing twelve months frame has no check mark here, so it gives 0.
        s.checkedTimeFrame = m_view.m_timeFrame == 0 ? fund::kIdAnnual : m_view.m_timeFrame == 1 ? fund::kIdQuarterly : 0;
    }
    s.mergeEnabled = m_xbrlMode && rows.size() == 2;
    s.hideEnabled = m_xbrlMode && !rows.empty();
    s.showAllEnabled = m_xbrlMode;
    return s;
}

// ----- the grid's events

void CFundSplitCore::OnEditEnded() {
    if (!m_view.m_editMode) return;
    // The reload replaces the edited cells with what the server now returns.
    if (CommitDividendEdits(false) && m_dividendsMode) LoadDividends(m_symbol, m_securityId);
}

void CFundSplitCore::OnCurrentCellMoved(int row, int col) {
    m_view.m_curRow = row;
    m_view.m_curCol = col;
    // In the dividend table a move to another column charts that column; in a statement a move to
    // another row charts that row. The last position changes only when a chart was drawn, so a
    // text column leaves the old chart and its position alone.
    if (m_view.m_editMode) {
        if (col != m_view.m_lastCol && ChartDividendColumn(col)) m_view.m_lastCol = col;
    } else if (row != m_view.m_lastRow && ChartRow(row)) {
        m_view.m_lastRow = row;
    }
}

void CFundSplitCore::OnRefreshKey() {
    if (!m_view.m_editMode) return;
    // Forced, so that half-filled new rows are also tried, or named in the message, before the
    // reload removes them.
    CommitDividendEdits(true);
    if (m_dividendsMode) LoadDividends(m_symbol, m_securityId);
}
