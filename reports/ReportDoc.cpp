/*
 * Opens a report on the server tab by tab and keeps each tab's grid, column definitions and server
 * instance in step. Create settles title and views first; with several views CopyList must follow,
 * since OpenCall then names the list copy's instance. Load sends the opening call and fills the
 * grid, after which the column commands take definition row r for grid column r. Definitions go
 * stale with a server change, so they are replaced by a command's reply, fetched again or dropped.
 */
#include "reports/ReportDoc.h"

#include "lists/ListBrowser.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cstdlib>

namespace {


CResultSet* Ask(const std::string& text) {
    CKestroServer* server = CISList::GetServer();
    if (!server) return nullptr;
    std::string call = text;
    return server->Query(call, kServerData);
}

void Tell(const std::string& text) {
    if (CKestroServer* server = CISList::GetServer()) server->Execute(text, kServerData);
}

// The view need not end in a null character, which atoi relies on, so the text is copied into a
// string first. A cell without a leading number counts as 0.
int IntField(const CResultSet& set, int row, const char* name) {
    return std::atoi(std::string(set.GetFieldView(row, name)).c_str());
}

} // namespace

// ----- document -----

CISReportDoc::~CISReportDoc() = default;  // the list copy releases its instance

void CISReportDoc::Create(const CISReport& report, const REPORT_REQUEST& request, const std::string& activeListTitle) {
    if (!request.call.empty()) {
        m_pendingCall = true;
        m_callText = request.call;
        m_title = request.title.empty() ? std::string("(untitled)") : request.title;
        m_reportId = request.id;
        m_groupSymbols = request.groupSymbols;
        return;
    }
    m_reportId = report.m_reportId;
    m_viewId = report.m_viewId;
    if (m_reportId < 0) m_columns = report.m_columns;
    // Only a real report opened without a particular view has its views read. For the default
    // report (-1), a new one (0) or a fixed view id, m_views keeps its defaults: several is false
    // and one tab opens.
    if (m_reportId > 0 && m_viewId < 0) {
        std::unique_ptr<CResultSet> reply(Ask(reportcall::Views(m_reportId)));
        m_views = REPORT_VIEWS::FromReply(reply.get());
    }
    if (m_views.several && !m_views.views.empty()) {
        m_title = m_views.views.front().description;
        return;
    }
    m_title = report.m_title;
    if (m_title.empty() || EqualsNoCaseR(m_title, "(untitled)")) m_title = activeListTitle;
    // A window always has a name: without a report or list title, the one
    // of an untitled document.
    if (m_title.empty()) m_title = "(untitled)";
}

void CISReportDoc::CopyList(const CISList& active) {
    if (!m_views.several) return;
    m_listCopy.EnsureInstance();
    std::unique_ptr<CResultSet> reply(Ask(reportcall::ListCopy(m_listCopy.m_instanceId, active.m_instanceId)));
    if (reply) m_listCopy.UpdateFromInstanceTable(reply.get());
}

std::vector<std::string> CISReportDoc::TabNames() const {
    if (m_views.several && !m_views.views.empty()) {
        std::vector<std::string> names;
        for (const s_IR_VIEWINFO& v : m_views.views) names.push_back(v.description);
        return names;
    }
    return {m_title};
}

// ----- tab -----

void CReportTab::TakeView() {
    s_IR_VIEWINFO view;
    if (m_doc->m_views.several) {
        if (m_index >= 0 && m_index < static_cast<int>(m_doc->m_views.views.size()))
            view = m_doc->m_views.views[static_cast<std::size_t>(m_index)];
    } else {
        view = m_doc->m_views.single;
    }
    m_reportId = m_doc->m_reportId;
    if (m_doc->m_views.several) m_name = view.description;
    m_viewId = view.viewId;
    m_listId = view.listId;
    m_filterId = view.filterId;
    m_rowLimit = view.rowLimit;
    m_rights = view.rights;
}

std::string CReportTab::OpenCall(int activeInstance) {
    if (m_doc->m_pendingCall) {
        m_reportId = m_doc->m_reportId;
        m_name = m_doc->m_title;
        return m_doc->m_callText;
    }
    m_result.EnsureInstance();
    const int result = m_result.m_instanceId;
    TakeView();
    if (m_doc->m_views.several) {
        s_IR_VIEWINFO view;
        view.viewId = m_viewId;
        view.listId = m_listId;
        return reportcall::OpenView(view, m_reportId, m_doc->m_listCopy.m_instanceId, result);
    }
    // The first tab sends the document's view id, which may be -1 for every visible view, and not
    // the one TakeView has just stored.
    if (m_index == 0) {
        m_name = m_doc->m_title;
        return reportcall::OpenSingle(m_reportId, m_doc->m_viewId, activeInstance, result);
    }
    return reportcall::OpenLater(m_reportId, activeInstance, result);
}

void CReportTab::Load(int activeInstance, const std::function<bool(int)>& step) {
    m_loaded = true;
    if (m_doc->m_pendingCall && m_doc->m_callText == "grouppie_detail") {
        // The group chart's table: no server call and no result instance.
        m_doc->m_title = m_name = "Symbols by Group";
        if (m_doc->m_groupSymbols && m_doc->m_groupSymbols->GetStoredRowCount() > 0)
            m_grid.FillGroupSymbols(*m_doc->m_groupSymbols);
        m_doc->m_groupSymbols = nullptr;
        return;
    }
    const std::string call = OpenCall(activeInstance);
    std::unique_ptr<CResultSet> reply(Ask(call));
    // The default report with the columns of the report format.
    if (reply && !m_doc->m_pendingCall && m_reportId < 0 && !m_doc->m_columns.empty() &&
        ResultInstance() >= 1) {
        // The opened rows are not shown: SetColumns first rearranges the instance's columns and
        // then runs it, which fills the grid with the final layout.
        SetColumns(m_doc->m_columns, step);
        return;
    }
    FillFrom(reply.get(), step);
}

// Adds the wanted columns first, then takes out whatever else the instance holds. Positions count
// accepted columns only: for {7, 8, 7, 9} with 8 refused, column 7 gets 1, the repeated 7 is
// skipped and 9 gets 2.
void CReportTab::SetColumns(const std::vector<int>& columns, const std::function<bool(int)>& step) {
    std::vector<int> placed;
    for (int id : columns) {
        if (std::find(placed.begin(), placed.end(), id) != placed.end()) continue;
        reportcall::COLUMN_VALUES v;
        v.columnId = id;
        v.reportOrder = static_cast<int>(placed.size()) + 1;
        // A column the server does not know is left out.
        std::unique_ptr<CResultSet> reply(Ask(reportcall::ModifyColumn(ResultInstance(), v)));
        if (reply) placed.push_back(id);
    }
    std::unique_ptr<CResultSet> defs(Ask(reportcall::ViewColumns(ResultInstance())));
    for (int row = 0; defs && defs->FindColumn("report_column_id") >= 0 && row < defs->GetStoredRowCount();
         ++row) {
        const int id = IntField(*defs, row, "report_column_id");
        if (std::find(placed.begin(), placed.end(), id) != placed.end()) continue;
        // Report order 0 takes a column out; RemoveColumns sends the same otherwise empty values.
        reportcall::COLUMN_VALUES v;
        v.columnId = id;
        std::unique_ptr<CResultSet> gone(Ask(reportcall::ModifyColumn(ResultInstance(), v)));
    }
    Run(step);
}

// The definitions are read after the open or run, so that they describe the columns in the reply.
// They replace m_defs even when there is no reply to show, and become null for a tab without an
// instance.
void CReportTab::FillFrom(CResultSet* reply, const std::function<bool(int)>& step) {
    std::unique_ptr<CResultSet> defs;
    if (ResultInstance() >= 1) defs.reset(Ask(reportcall::ViewColumns(ResultInstance())));
    if (reply) m_grid.Fill(*reply, defs.get(), step);
    m_defs = std::move(defs);
}

void CReportTab::Run(const std::function<bool(int)>& step) {
    if (ResultInstance() < 1) return;
    std::unique_ptr<CResultSet> reply(Ask(reportcall::Run(ResultInstance())));
    if (reply) FillFrom(reply.get(), step);
}

void CReportTab::FetchDefinitions() {
    if (!m_defs && ResultInstance() > 0) m_defs.reset(Ask(reportcall::ViewColumns(ResultInstance())));
}

// A modify call carries a column's whole set of values, so a command that changes one of them
// starts from the current ones here; a default left in place would wipe the rest. m_defs must not
// be null.
reportcall::COLUMN_VALUES CReportTab::ValuesOf(int row) const {
    reportcall::COLUMN_VALUES v;
    const CResultSet& d = *m_defs;
    v.columnId = IntField(d, row, "report_column_id");
    v.sortOrder = IntField(d, row, "sort_order");
    v.reportOrder = IntField(d, row, "report_order");
    v.operand = d.GetField(row, "operand");
    v.highRange = d.GetField(row, "high_range");
    v.sortDirection = d.GetField(row, "sort_direction");
    v.lowOperand = d.GetField(row, "low_operand");
    v.lowRange = d.GetField(row, "low_range");
    return v;
}

void CReportTab::AddColumns(const std::vector<int>& columnIds) {
    // No column call without an instance of this tab's own.
    if (columnIds.empty() || ResultInstance() < 1) return;
    int position = m_grid.Columns() + 1;  // the key column's place, one past the last shown
    // Zero ids use up no position. With four columns shown, {12, 0, 15} puts 12 at 5 and 15 at 6.
    for (int id : columnIds) {
        if (id == 0) continue;
        reportcall::COLUMN_VALUES v;
        v.columnId = id;
        v.reportOrder = position++;
        std::unique_ptr<CResultSet> reply(Ask(reportcall::ModifyColumn(ResultInstance(), v)));
    }
    Run();
    m_changed = true;
}

void CReportTab::RemoveColumns(std::vector<int> columns) {
    if (!m_defs || ResultInstance() < 1) return;
    // Each removal shifts the columns to its right, so the work goes from the highest index down:
    // {1, 3, 1} becomes 3, then 1. A repeated index has to go, or the neighbour that moved into
    // its place would leave the grid as well.
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::unique_ptr<CResultSet> last;
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        const int c = *it;
        if (c < 0 || c >= m_defs->GetStoredRowCount() || m_defs->FindColumn("report_column_id") < 0) continue;
        reportcall::COLUMN_VALUES v;
        v.columnId = IntField(*m_defs, c, "report_column_id");
        std::unique_ptr<CResultSet> reply(Ask(reportcall::ModifyColumn(ResultInstance(), v)));
        if (!reply) continue;
        m_grid.RemoveColumn(c);
        // The reply holds the new definitions, but the loop still reads ids by the old row
        // numbers, so the last reply takes over only after the loop.
        last = std::move(reply);
    }
    if (last) m_defs = std::move(last);
    m_changed = true;
}

void CReportTab::MoveColumns(int from, int to, int dest) {
    // The whole block must fit at its destination: two columns in a grid of five can start at 3 at
    // the latest. Moving columns 1 to 2 there hands the grid 3 + 1 + 1 = 5, one past its last
    // column.
    if (from < 0 || to < from || to >= m_grid.Columns() || dest < 0 || dest + (to - from) >= m_grid.Columns() ||
        dest == from)
        return;
    // The grid's move counts its destination before the block is taken out.
    m_grid.MoveColumns(from, to, dest > from ? dest + (to - from) + 1 : dest);
    if (!m_defs || ResultInstance() < 1) return;
    const int rows = m_defs->GetStoredRowCount();
    // Grid columns count from 1 there: the predecessor 0 puts the block first.
    const std::optional<int> p = MovePredecessor(from + 1, to + 1, dest + 1, rows);
    if (!p) return;
    // A predecessor p counts from 1, so its definition is row p - 1. With p = 0 the -1 stays and
    // asks for the first place; a negative id read from the definitions is turned away, since it
    // would ask for the same.
    int predecessor = -1;
    if (*p > 0) {
        if (m_defs->FindColumn("report_column_id") < 0) {
            m_changed = true;
            return;
        }
        predecessor = IntField(*m_defs, *p - 1, "report_column_id");
        if (predecessor < 0) {
            m_changed = true;
            return;
        }
    }
    std::unique_ptr<CResultSet> last;
    for (int k = from; k <= to && k < rows; ++k) {
        const int id = IntField(*m_defs, k, "report_column_id");
        std::unique_ptr<CResultSet> reply(Ask(reportcall::MoveColumn(ResultInstance(), id, predecessor)));
        if (reply) last = std::move(reply);
    }
    if (last) m_defs = std::move(last);
    m_changed = true;
}

std::vector<FILTER_CONDITION> CReportTab::FilterConditions() {
    FetchDefinitions();
    std::vector<FILTER_CONDITION> out;
    if (!m_defs) return out;
    for (int r = 0; r < m_defs->GetStoredRowCount(); ++r) {
        const bool percent = IntField(*m_defs, r, "report_column_style_id") == 5;
        COLUMN_FILTER f{m_defs->GetField(r, "operand"), m_defs->GetField(r, "high_range"),
                        m_defs->GetField(r, "low_operand"), m_defs->GetField(r, "low_range")};
        if (auto c = ConditionOfFilter(m_defs->GetField(r, "report_column_desc"), f, percent)) out.push_back(*c);
    }
    return out;
}

// The conditions are the complete filter: a column that none of them names has its filter cleared.
// Nothing is run here, so the grid keeps its rows until Run is called.
void CReportTab::ApplyFilter(const std::vector<FILTER_CONDITION>& conditions) {
    FetchDefinitions();
    if (!m_defs || ResultInstance() < 1) return;
    const int rows = m_defs->GetStoredRowCount();
    std::vector<std::optional<COLUMN_FILTER>> marked(static_cast<std::size_t>(rows));
    // A condition goes to the first definition row with its name, and a name without a row is
    // ignored. When two conditions name one column, the later one replaces the earlier.
    for (const FILTER_CONDITION& c : conditions)
        for (int r = 0; r < rows; ++r)
            if (EqualsNoCaseR(m_defs->GetFieldView(r, "report_column_desc"), c.column)) {
                const bool percent = IntField(*m_defs, r, "report_column_style_id") == 5;
                marked[static_cast<std::size_t>(r)] = FilterOfCondition(c.min, c.max, percent);
                break;
            }
    std::unique_ptr<CResultSet> last;
    for (int r = 0; r < rows; ++r) {
        reportcall::COLUMN_VALUES v = ValuesOf(r);
        const auto& f = marked[static_cast<std::size_t>(r)];
        v.operand = f ? f->operand : "";
        v.highRange = f ? f->highRange : "";
        v.lowOperand = f ? f->lowOperand : "";
        v.lowRange = f ? f->lowRange : "";
        if (CKestroServer* server = CISList::GetServer()) {
            std::string call = reportcall::ModifyColumn(ResultInstance(), v);
            server->Update(call, kServerData);
        }
    }
    // The definitions as the server now holds them.
    m_defs.reset(Ask(reportcall::ViewColumns(ResultInstance())));
    m_changed = true;
}

CReportTab::SAVE_VALUES CReportTab::SaveStart(std::vector<std::string>* columnNames) {
    SAVE_VALUES s;
    s.name = m_name;
    s.rowLimit = m_rowLimit;
    s.listId = m_listId;
    s.filterId = m_filterId;
    s.access = m_rights;
    columnNames->clear();
    if (ResultInstance() < 1) return s;
    m_defs.reset(Ask(reportcall::ViewColumns(ResultInstance())));
    if (!m_defs) return s;
    for (int r = 0; r < m_defs->GetStoredRowCount(); ++r) {
        // The name is added before a row can be skipped, so that an index into the names is also a
        // row of the definitions, as sortKey needs.
        columnNames->push_back(m_defs->GetField(r, "report_column_desc"));
        if (m_defs->GetFieldView(r, "report_column_id").empty()) continue;
        const int order = IntField(*m_defs, r, "sort_order");
        // Orders 1 to 3 land in slots 0 to 2: row 4 with sort_order 2 and direction "D" gives
        // sortKey[1] = 4 and ascending[1] = false. An empty direction counts as ascending.
        if (order >= 1 && order <= 3) {
            s.sortKey[order - 1] = r;
            s.ascending[order - 1] = !EqualsNoCaseR(m_defs->GetFieldView(r, "sort_direction"), "d");
        }
    }
    return s;
}

// Both sets of sort keys are row numbers in the definitions SaveStart fetched, so m_defs must not
// be replaced between the two calls. A returned name means that the save was sent, not that the
// server confirmed it.
std::string CReportTab::Save(const SAVE_VALUES& start, const SAVE_VALUES& chosen) {
    if (ResultInstance() < 1) return {};
    const std::string name = chosen.name.empty() ? "New View" : chosen.name;
    CKestroServer* server = CISList::GetServer();
    if (!server) return {};
    bool keysChanged = false;
    for (int k = 0; k < 3; ++k)
        keysChanged |= start.sortKey[k] != chosen.sortKey[k] || start.ascending[k] != chosen.ascending[k];
    // The old sort keys are cleared before the new ones are set, so that no dropped key stays in
    // the sort.
    if (m_defs && keysChanged) {
        for (int r = 0; r < m_defs->GetStoredRowCount(); ++r)
            if (IntField(*m_defs, r, "sort_order") > 0) {
                reportcall::COLUMN_VALUES v = ValuesOf(r);
                v.sortOrder = 0;
                v.sortDirection.clear();
                std::string call = reportcall::ModifyColumn(ResultInstance(), v);
                server->Update(call, kServerData);
            }
        // Unused slots leave no gap in the numbering: keys {-1, 4, 2} give row 4 order 1 and row 2
        // order 2.
        int order = 1;
        for (int k = 0; k < 3; ++k) {
            const int r = chosen.sortKey[k];
            if (r < 0 || r >= m_defs->GetStoredRowCount()) continue;
            reportcall::COLUMN_VALUES v = ValuesOf(r);
            v.sortOrder = order++;
            v.sortDirection = chosen.ascending[k] ? "A" : "D";
            std::string call = reportcall::ModifyColumn(ResultInstance(), v);
            server->Update(call, kServerData);
        }
    }
    server->Execute(reportcall::Save(ResultInstance(), name, std::max(0, chosen.rowLimit), std::max(0, chosen.listId),
                                     chosen.filterId, chosen.access),
                    kServerData);
    m_changed = false;
    // The calls above may have changed the server's columns but not this copy, so it is dropped
    // and the next FetchDefinitions reads it anew.
    m_defs.reset();
    return name;
}

void CReportTab::SetDefault() {
    if (m_reportId > 0 && m_viewId >= 0) Tell(reportcall::SetDefaultView(m_reportId, m_viewId));
}

bool CReportTab::Hide() {
    if (!m_doc->m_views.several || m_reportId <= 0 || m_viewId < 0) return false;
    Tell(reportcall::SetVisible(m_reportId, m_viewId, false));
    return true;
}

void CReportTab::AllVisible() {
    if (m_reportId <= 0) return;
    std::unique_ptr<CResultSet> views(Ask(reportcall::Views(m_reportId)));
    // Without the id column each row would read as view 0, so nothing is sent at all.
    if (!views || views->FindColumn("report_view_id") < 0) return;
    for (int r = 0; r < views->GetStoredRowCount(); ++r)
        Tell(reportcall::SetVisible(m_reportId, IntField(*views, r, "report_view_id"), true));
}

std::vector<std::string> CReportTab::Symbols(const std::vector<int>& rows, bool tickers) const {
    std::vector<int> take = rows;
    // One selected row counts as no selection: {3} yields the whole grid, {3, 7} just those two
    // rows.
    if (take.size() < 2) {
        take.clear();
        for (int r = 0; r < m_grid.Rows(); ++r) take.push_back(r);
    }
    const int ticker = tickers ? m_grid.FindTickerColumn() : -1;
    std::vector<std::string> out;
    for (int r : take) {
        if (r < 0 || r >= m_grid.Rows()) continue;
        // With a ticker column in use, a row whose cell holds no symbol is dropped and its key is
        // not tried; SymbolOf does fall back to the key.
        const std::string s = ticker >= 0 ? m_grid.Raw(r, ticker) : (m_grid.Key(r).empty() ? "" : "#" + m_grid.Key(r));
        if (!s.empty() && IsListSymbol(s)) out.push_back(s);
    }
    return out;
}

std::string CReportTab::SymbolOf(int row) const {
    // The row is passed on unchecked, and the result is empty when the row has neither a ticker
    // symbol nor a key.
    const int ticker = m_grid.FindTickerColumn();
    if (ticker >= 0 && IsListSymbol(m_grid.Raw(row, ticker))) return m_grid.Raw(row, ticker);
    return m_grid.Key(row).empty() ? std::string() : "#" + m_grid.Key(row);
}
