#pragma once
// The financial statements pane without its window: what the stock
// profile's "Fundamentals" tab shows for a security, either one XBRL
// statement from the filings server (one row per item, one column per
// period) or the editable dividend history from the data server, and the
// bar chart of the chosen row or column. The window (fundamentals/
// FundSplitWnd.h) lays out the grid and the chart, runs the context menu
// and hands the grid's events here; every server call goes through the
// services below.
#include "fundamentals/FundCalls.h"
#include "fundamentals/FundGraph.h"
#include "fundamentals/FundGrid.h"
#include "fundamentals/FundTemplates.h"
#include "server/ResultSet.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

struct FUND_SERVICES {
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> queryFilings;  // server kind 21
    std::function<int(const std::string& call)> updateFilings;                        // -1 failed or refused
    std::function<std::unique_ptr<CResultSet>(const std::string& call)> queryData;     // server kind 0
    std::function<int(const std::string& call)> updateData;
    // A refusal or failure the user is told of.
    std::function<void(const std::string& text)> message;
    // The time frame to keep in the settings ("Financial Time Frame").
    std::function<void(int timeFrame)> writeTimeFrame;
};

namespace fund {
// Context menu 3002 and its commands.
constexpr int kMenuId = 3002;
constexpr int kIdIncome = 37991;        // .. 37997, in the order of kStatementCodes
constexpr int kIdRebuild = 37978;
constexpr int kIdMerge = 37979;
constexpr int kIdDividends = 36943;
constexpr int kIdHideSelected = 37980;
constexpr int kIdHideUnselected = 38002;
constexpr int kIdShowAll = 38003;
constexpr int kIdPrint = 33866;
constexpr int kIdAnnual = 32967;
constexpr int kIdQuarterly = 32968;
constexpr int kIdCopy = 57634;
constexpr int kIdDeleteRows = 36946;
constexpr int kIdDividendReset = 36948;
constexpr int kIdAddRow = 36961;
extern const char* const kStatementCodes[7];   // "IS" .. "OR" in id order
extern const char* const kStatementNames[7];   // "Income Statement" .. "Operating Ratios"
// The menu id of a statement code (without regard to case), 0 for none.
int StatementMenuId(const std::string& code);
// The columns of a dividend history that are numbers (and can be charted).
bool IsNumericDividendColumn(const std::string& name);
// A dividend date YYYY-MM-DD as MM-DD-YY; any other text as it is.
std::string DividendBarLabel(const std::string& date);
} // namespace fund

// How the context menu shows at this moment.
struct FUND_MENU_STATE {
    bool dividends = false;            // "&Dividends" checked
    int checkedStatement = 0;          // the statement's id, 0 none
    int checkedTimeFrame = 0;          // kIdAnnual, kIdQuarterly or 0
    bool timeFramesEnabled = true;
    bool deleteRowsShown = false;
    bool dividendItemsShown = false;   // "Dividend Reset" and "Add Row"
    bool mergeEnabled = false;
    bool hideEnabled = false;          // "Hide Selected" and "Hide Unselected"
    bool showAllEnabled = false;
};

class CFundSplitCore {
public:
    explicit CFundSplitCore(FUND_SERVICES services);

    // The pane's window was made: 10 x 10 cells, the templates built, the
    // grid titled with the first general template.
    void OnCreate(int timeFrame);
    // The pane goes: pending dividend edits are written first.
    void OnDestroy() { CommitDividendEdits(true); }

    void LoadXbrl(const std::string& symbol, long securityId);
    void ShowXbrlStatement(const std::string& statement);
    void LoadDividends(const std::string& symbol, long securityId);
    // Writes the rows of the changed cells; true when a row was sent.
    bool CommitDividendEdits(bool force);
    void Clear();

    bool ChartRow(int row);
    bool ChartDividendColumn(int column);
    void SetBarStyle(int bar, double value, double largest, double smallest, int quarter);
    // The first column (from 1) whose header is `header` without regard to case; 0 none.
    int FindColumn(const std::string& header) const;

    // Commands of the context menu. `symbol` and `securityId` are the stock
    // profile's current security where the command loads.
    void OnTimeFrame(int timeFrame, const std::string& symbol, long securityId);
    void MergeFields();
    void HideRows(bool selected);
    void ShowAllFields();
    void Rebuild();
    void DeleteRows();
    void DividendReset();
    void AddRow();
    FUND_MENU_STATE MenuState() const;
    // Tells the user (a refusal, a failure).
    void Tell(const std::string& text) const;

    // The grid's events.
    void OnCellChanged(int row, int col) { m_view.NoteChangedCell(row, col); }
    void OnEditEnded();
    void OnCurrentCellMoved(int row, int col);
    void OnRefreshKey();  // F5 in edit mode

    // State (read by the window and the tests).
    CFundViewCore& View() { return m_view; }
    const CFundViewCore& View() const { return m_view; }
    CFChartCore& Chart() { return m_chart; }
    const CFundTemplateMgr& Templates() const { return m_templates; }
    const std::string& Symbol() const { return m_symbol; }
    long SecurityId() const { return m_securityId; }
    std::string m_cik;                 // written by the profile before each load
    bool DividendsMode() const { return m_dividendsMode; }
    bool XbrlMode() const { return m_xbrlMode; }
    const std::string& StatementCode() const { return m_statement; }
    bool Cleared() const { return m_cleared; }
    const CResultSet* DividendReply() const { return m_dividendReply.get(); }
    std::array<int, 3> m_maxChartPeriods{100, 200, 200};
    // Set when a display asks the window to fit the column widths.
    bool m_fitColumns = false;

private:
    fund::FUND_COMPANY Company() const { return {m_cik, m_symbol}; }
    std::string Period() const { return fund::PeriodKind(m_statement, m_view.m_timeFrame); }
    bool Updated(int result, const std::string& what) const;
    void ApplyDividendStyle(int row, int col);
    void ChartChanged() { ++m_chartVersion; }

    FUND_SERVICES m_services;
    CFundViewCore m_view;
    CFChartCore m_chart;
    CFundTemplateMgr m_templates;
    std::string m_symbol;
    long m_securityId = 0;
    bool m_dividendsMode = false;
    std::unique_ptr<CResultSet> m_dividendReply;
    bool m_xbrlMode = true;
    std::string m_statement = "IS";
    int m_gridRows = 10;
    int m_gridCols = 10;
    bool m_cleared = true;

public:
    // Counts the chart's changes (the window repaints when it moves).
    int m_chartVersion = 0;
};

class CKestroServer;
// The services over a server session: statements from the filings server,
// dividends from the data server. An update whose reply is an error (the
// session leaves the error text where the call was) counts as refused.
// The message and settings services are left for the caller.
FUND_SERVICES FundServerServices(CKestroServer& server);
