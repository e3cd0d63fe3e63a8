/*
 * Identifies a report and its views from server replies and builds the text of the report calls.
 * CISReport finds its row in the report list, then may take its title from the chosen view.
 * REPORT_VIEWS sorts a views reply into one view or several, from which the open calls take their
 * ids. The builders in reportcall only return text; sending it is left to the caller. The `result`
 * number given when a report is opened ties the later column, run and save calls to it.
 */
#include "reports/Report.h"

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <cstdlib>

CISReport g_report;
REPORT_REQUEST g_reportRequest;

bool EqualsNoCaseR(std::string_view a, std::string_view b) {
    // The lengths are compared first, which also keeps strncasecmp inside both views, as they need
    // not be NUL-terminated.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int ReportRightsOf(std::string_view rights) {
    if (EqualsNoCaseR(rights, "shared")) return 1;
    if (EqualsNoCaseR(rights, "read_only")) return 2;
    if (EqualsNoCaseR(rights, "public")) return 3;
    if (EqualsNoCaseR(rights, "shared d&e")) return 4;
    // Unknown or empty text also ends as 0.
    return 0;
}

// The copy supplies the NUL that atoi needs. Text that does not start with a number gives 0, and
// "12 rows" gives 12.
int ReportIntOf(std::string_view text) { return std::atoi(std::string(text).c_str()); }

s_IR_VIEWINFO s_IR_VIEWINFO::FromRow(const CResultSet& reply, int row) {
    s_IR_VIEWINFO v;
    // A column absent from the reply leaves the record's initial value in place instead of turning
    // it into 0.
    auto number = [&](const char* name, int& out) {
        if (reply.FindColumn(name) >= 0) out = ReportIntOf(reply.GetFieldView(row, name));
    };
    number("report_id", v.reportId);
    number("report_view_id", v.viewId);
    v.description = reply.GetField(row, "report_view_desc");
    v.isDefault = EqualsNoCaseR(reply.GetFieldView(row, "Default"), "yes");
    number("list_id", v.listId);
    number("filter_id", v.filterId);
    number("row_limit", v.rowLimit);
    v.rights = ReportRightsOf(reply.GetFieldView(row, "Rights"));
    number("owner_id", v.ownerId);
    return v;
}

// The view id is not touched here; both loaders set it right after this call.
void CISReport::Reset() {
    m_reportId = 0;
    m_name.clear();
    m_title.clear();
    m_rowLimit = 0;
    m_columns.clear();
}

// The report id is not taken from the row: the loaders set it themselves, Load even before it has
// a row.
void CISReport::TakeRow(const CResultSet& list, int row) {
    m_title = list.GetField(row, "Report Title");
    m_name = list.GetField(row, "Report Name");
    m_rowLimit = ReportIntOf(list.GetFieldView(row, "Row Limit"));
    m_owner = EqualsNoCaseR(list.GetFieldView(row, "Owner"), "yes");
    m_rights = ReportRightsOf(list.GetFieldView(row, "Rights"));
}

void CISReport::LoadByName(CKestroServer& server, const std::string& name, const std::string& title) {
    Reset();
    m_viewId = -1;
    if (name.empty() && title.empty()) return;
    std::string call = reportcall::ReportList();
    std::unique_ptr<CResultSet> list(server.QueryData(call));
    if (!list) return;
    for (int r = 0; r < list->GetStoredRowCount(); ++r) {
        // The title is compared only when no name was given; a name that matches nothing does not
        // fall back to the title.
        const bool match = !name.empty() ? EqualsNoCaseR(list->GetFieldView(r, "Report Name"), name)
                                         : EqualsNoCaseR(list->GetFieldView(r, "Report Title"), title);
        if (!match) continue;
        // The id is read by position, from the first column, as Load does when it searches the
        // same list.
        m_reportId = ReportIntOf(list->GetCellView(r, 0));
        TakeRow(*list, r);
        return;
    }
}

void CISReport::Load(CKestroServer& server, int reportId, int viewId) {
    Reset();
    // The ids are stored before any query, so they stay set when the list cannot be read or lacks
    // the report.
    m_reportId = reportId;
    m_viewId = viewId;
    if (reportId <= 0) return;
    std::string call = reportcall::ReportList();
    if (std::unique_ptr<CResultSet> list(server.QueryData(call)); list) {
        for (int r = 0; r < list->GetStoredRowCount(); ++r)
            if (ReportIntOf(list->GetCellView(r, 0)) == reportId) {
                TakeRow(*list, r);
                break;
            }
    }
    // A negative view id means no particular view, which saves the second query; 0 is still looked
    // up.
    if (viewId < 0) return;
    call = reportcall::Views(reportId);
    std::unique_ptr<CResultSet> views(server.Query(call, 0));
    if (!views) return;
    for (int r = 0; r < views->GetStoredRowCount(); ++r)
        if (views->FindColumn("report_view_id") >= 0 &&
            ReportIntOf(views->GetFieldView(r, "report_view_id")) == viewId) {
            // A view's description replaces the report title, but an empty one leaves the title
            // from the list.
            const std::string desc = views->GetField(r, "report_view_desc");
            if (!desc.empty()) m_title = desc;
            break;
        }
}

REPORT_VIEWS REPORT_VIEWS::FromReply(const CResultSet* reply) {
    REPORT_VIEWS out;
    if (!reply) return out;
    const int rows = reply->GetStoredRowCount();
    std::vector<s_IR_VIEWINFO> visible;
    int defaultAt = -1;
    int defaultRow = -1;
    for (int r = 0; r < rows; ++r) {
        if (!EqualsNoCaseR(reply->GetFieldView(r, "Visible"), "yes")) continue;
        s_IR_VIEWINFO v = s_IR_VIEWINFO::FromRow(*reply, r);
        if (v.isDefault && defaultAt < 0) {
            // Two positions are kept because hidden rows are skipped. With rows hidden, A, B and B
            // the default, defaultAt is 1 among the visible views while defaultRow is 2 in the
            // reply. The first default wins.
            defaultAt = static_cast<int>(visible.size());
            defaultRow = r;
        }
        visible.push_back(std::move(v));
    }
    // The count includes hidden rows, so a reply of one visible and one hidden view still counts
    // as several.
    if (rows > 1 && !visible.empty()) {
        out.several = true;
        if (defaultAt >= 0) {
            // Copied out before the erase, which destroys the element. The default moves to the
            // front and the others keep their order: A, B, C with default C becomes C, A, B.
            s_IR_VIEWINFO first = visible[static_cast<std::size_t>(defaultAt)];
            visible.erase(visible.begin() + defaultAt);
            visible.insert(visible.begin(), std::move(first));
            out.defaultRow = defaultRow;
            out.tabTitle = visible.front().description;
        }
        out.views = std::move(visible);
    } else if (!visible.empty()) {
        out.single = visible.front();
    }
    return out;
}

namespace reportcall {

std::string OpenView(const s_IR_VIEWINFO& view, int reportId, int listCopyInstance, int result) {
    CallBuilder b("report_open");
    b.Int(reportId).Int(view.viewId);
    // A view without a list of its own runs on the copied work list; otherwise NULL goes in that
    // place.
    if (view.listId < 1)
        b.Int(listCopyInstance);
    else
        b.Null();
    return b.Int(result).Int(1).Str("Y").Text();
}

std::string OpenSingle(int reportId, int viewId, int activeInstance, int result) {
    CallBuilder b("report_open");
    b.Spaced();
    // The order of the tests matters, since the report id decides before the view id is looked at.
    // Report -5 sends -1 and NULL, report 0 sends NULL twice, report 7 with view -1 sends 7 and 0,
    // and report 7 with view 3 sends both.
    if (reportId < 0)
        b.Int(-1).Null();
    else if (reportId == 0)
        b.Null().Null();
    else if (viewId < 0)
        b.Int(reportId).Int(0);
    else
        b.Int(reportId).Int(viewId);
    return b.Int(activeInstance).Int(result).Int(1).Str("Y").Text();
}

std::string OpenLater(int reportId, int activeInstance, int result) {
    return CallBuilder("report_open").Spaced().Int(reportId).Null().Int(activeInstance).Int(result).Int(1).Str("Y").Text();
}

std::string ViewColumns(int result) {
    // NULL stands where CategoryColumns puts a category id, so the columns are asked for by result
    // alone.
    return CallBuilder("report_view_columns").Null().Int(result).Str("REPORT_ORDER").Text();
}
std::string Run(int result) { return CallBuilder("report_run").Int(result).Text(); }
std::string Views(int reportId) { return CallBuilder("report_view_views").Int(reportId).Text(); }
std::string ReportList() { return CallBuilder("report_view").Int(-1).Text(); }
std::string Reset(int instance) { return CallBuilder("work_list_reset").Int(instance).Text(); }
std::string ListCopy(int copyInstance, int activeInstance) {
    return CallBuilder("work_list_copy").Int(copyInstance).Int(activeInstance).Text();
}

std::string ModifyColumn(int result, const COLUMN_VALUES& v) {
    // The arguments go by position, and the low operand and low range come after the sort
    // direction, apart from the high ones. A swap of two strings would still compile.
    return CallBuilder("report_modify_column")
        .Int(result).Int(v.columnId).Int(v.sortOrder).Int(v.reportOrder)
        .Str(v.operand).Str(v.highRange).Str(v.sortDirection).Str(v.lowOperand).Str(v.lowRange)
        .Text();
}

std::string MoveColumn(int result, int columnId, int predecessorId) {
    CallBuilder b("report_move_column");
    b.Int(result).Int(columnId);
    // Only a negative predecessor becomes NULL; 0 is sent as a number, unlike the result in
    // CategoryColumns, where 0 becomes NULL too.
    if (predecessorId < 0)
        b.Null();
    else
        b.Int(predecessorId);
    return b.Text();
}

std::string Save(int result, const std::string& name, int rowLimit, int listId, int filterId, int access) {
    return CallBuilder("report_save").Int(result).Str(name).Int(rowLimit).Int(listId).Int(filterId).Int(access).Text();
}
std::string SetDefaultView(int reportId, int viewId) {
    return CallBuilder("report_view_set_default").Int(reportId).Int(viewId).Text();
}
std::string SetVisible(int reportId, int viewId, bool visible) {
    return CallBuilder("report_view_set_visible").Int(reportId).Int(viewId).Str(visible ? "Y" : "N").Text();
}
std::string ListInfo(int listId) { return CallBuilder("list_info").Int(listId).Text(); }
std::string Categories() { return CallBuilder("lookup").Str("Report Column Categories").Text(); }
std::string CategoryColumns(int categoryId, int result) {
    CallBuilder b("report_view_columns");
    b.Int(categoryId);
    if (result < 1)
        b.Null();
    else
        b.Int(result);
    return b.Str("CATEGORY_ORDER").Text();
}

} // namespace reportcall
