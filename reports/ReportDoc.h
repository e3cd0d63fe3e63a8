#pragma once
// A report window's document and the state of each of its tabs, without a
// toolkit. The document reads the report's views and keeps a server copy of
// the active list when the report has several; a tab opens its view into a
// result instance of its own and every column command acts on that instance.
// The server is the work-list handles' (CISList::GetServer).
#include "lists/ISList.h"
#include "reports/Report.h"
#include "reports/ReportGrid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

class CISReportDoc {
public:
    CISReportDoc() = default;
    CISReportDoc(const CISReportDoc&) = delete;
    CISReportDoc& operator=(const CISReportDoc&) = delete;
    ~CISReportDoc();

    // Takes the pending request or the descriptor and reads the views
    // (the frame's client creation); `activeListTitle` names a window of a
    // report without a title.
    void Create(const CISReport& report, const REPORT_REQUEST& request, const std::string& activeListTitle);
    // Copies the active list into the document's own instance when the
    // report has several views.
    void CopyList(const CISList& active);
    // The tab names in order (one at least).
    std::vector<std::string> TabNames() const;

    bool m_pendingCall = false;
    std::string m_callText;
    // The group chart's table of symbols by group for the call
    // "grouppie_detail" (borrowed while the window opens).
    const CResultSet* m_groupSymbols = nullptr;
    std::string m_title;
    int m_reportId = 0;
    int m_viewId = -1;
    // The default report's columns (CISReport::m_columns).
    std::vector<int> m_columns;
    REPORT_VIEWS m_views;
    CISList m_listCopy;
};

class CReportTab {
public:
    CReportTab(CISReportDoc* doc, int index) : m_index(index), m_doc(doc) {}
    CReportTab(const CReportTab&) = delete;
    CReportTab& operator=(const CReportTab&) = delete;

    // Opens the tab's view on the server and fills the grid (first tab:
    // OnInitialUpdate; later ones when first shown). `activeInstance` is the
    // active list's instance; `step` as CReportGrid::Fill.
    void Load(int activeInstance, const std::function<bool(int)>& step = {});
    // "report_run" of the result instance into the grid.
    void Run(const std::function<bool(int)>& step = {});
    // The call Load sends (for a tab not loaded yet).
    std::string OpenCall(int activeInstance);

    // Column commands; each marks the tab changed where the server took it.
    // Grid columns are 0-based visible columns.
    void AddColumns(const std::vector<int>& columnIds);
    // Removes the columns from the rightmost to the leftmost.
    void RemoveColumns(std::vector<int> columns);
    // Moves grid columns from..to so that the block starts at column `dest`
    // (0-based, counted after the move), then on the server: each moved
    // column after the column that now stands left of the block.
    void MoveColumns(int from, int to, int dest);
    // The filter dialog's conditions; the definitions are fetched first when
    // the tab holds none.
    std::vector<FILTER_CONDITION> FilterConditions();
    void ApplyFilter(const std::vector<FILTER_CONDITION>& conditions);
    // Saves the view: the sort keys (column index into the definitions, or
    // -1; ascending), name, row limit, list id, filter id and access.
    struct SAVE_VALUES {
        std::string name;
        int rowLimit = 0;
        int listId = 0;
        int filterId = 0;
        int access = 0;
        int sortKey[3] = {-1, -1, -1};
        bool ascending[3] = {true, true, true};
    };
    // The dialog's starting values from fresh definitions (names of the
    // definition rows in `columnNames`).
    SAVE_VALUES SaveStart(std::vector<std::string>* columnNames);
    // Returns the saved name; empty when nothing was sent.
    std::string Save(const SAVE_VALUES& start, const SAVE_VALUES& chosen);
    void SetDefault();
    // Hides the view on the server (several views only); false when the
    // server was not asked.
    bool Hide();
    void AllVisible();

    // The symbols of rows (all rows when fewer than two are given): the
    // ticker column's text when the session uses tickers and there is one,
    // else "#" and the key; only well-formed symbols.
    std::vector<std::string> Symbols(const std::vector<int>& rows, bool tickers) const;
    // A row's security for the charts: its ticker cell when the grid has a
    // ticker column (and it holds a symbol), else "#" and the key.
    std::string SymbolOf(int row) const;

    CReportGrid m_grid;
    const CResultSet* Definitions() const { return m_defs.get(); }
    int ResultInstance() const { return m_result.m_instanceId; }
    bool m_loaded = false;
    bool m_changed = false;
    std::string m_name;
    int m_reportId = -1;
    int m_viewId = 0;
    int m_listId = 0, m_filterId = 0, m_rowLimit = 0, m_rights = 0;
    int m_index = 0;

private:
    void TakeView();
    // Gives the result instance exactly `columns` in their order (each the
    // server knows), then runs it into the grid.
    void SetColumns(const std::vector<int>& columns, const std::function<bool(int)>& step);
    void FillFrom(CResultSet* reply, const std::function<bool(int)>& step);
    void FetchDefinitions();
    reportcall::COLUMN_VALUES ValuesOf(int row) const;

    CISReportDoc* m_doc;
    CISList m_result;  // released on the server with the tab
    std::unique_ptr<CResultSet> m_defs;
};
