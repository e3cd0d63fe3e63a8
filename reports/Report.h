#pragma once
// The server report: the descriptor of the report the next report window
// opens, one view of a report, the pending request another window leaves for
// it, how a window's views are read from "report_view_views", and the
// "report_open" call of each way a tab opens.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKestroServer;
class CResultSet;

// Rights from a "Rights" text (without regard to case): "shared" 1,
// "read_only" 2, "public" 3, "shared d&e" 4, anything else 0.
int ReportRightsOf(std::string_view rights);
bool EqualsNoCaseR(std::string_view a, std::string_view b);
// The number a reply cell begins with (as atoi: 0 when none).
int ReportIntOf(std::string_view text);

// One view of a server report (a "report_view_views" row).
struct s_IR_VIEWINFO {
    int reportId = -1;
    int viewId = 0;
    std::string description;
    bool isDefault = false;
    int listId = 0;  // > 0: the view always runs over that server list
    int filterId = 0;
    int rowLimit = 0;
    int rights = 0;
    int ownerId = 0;

    static s_IR_VIEWINFO FromRow(const CResultSet& reply, int row);
};

// The descriptor of the report that the next report window opens.
class CISReport {
public:
    // Report id 0 (none), name, title and row limit empty; the view id,
    // rights and owner stay.
    void Reset();
    // The report whose "Report Name" (or, with no name, "Report Title")
    // equals the text, from "report_view(-1)". The view id becomes -1: a
    // report found by name opens all its visible views.
    void LoadByName(CKestroServer& server, const std::string& name, const std::string& title);
    // Report and view by id; the view's description, when given, is the title.
    void Load(CKestroServer& server, int reportId, int viewId);
    // Title, name, row limit, owner and rights from a "report_view" row.
    void TakeRow(const CResultSet& list, int row);

    int m_reportId = 0;  // 0 none, -1 the server's default report
    int m_viewId = -1;   // -1: every visible view
    std::string m_name;
    std::string m_title;
    int m_rights = 0;
    bool m_owner = true;
    int m_rowLimit = 0;
    // The columns the default report shows, in order (the active report
    // format's); empty: the server's own.
    std::vector<int> m_columns;
};

// The request the group pie chart leaves for the report window it opens;
// the caller clears it right after the window opened.
struct REPORT_REQUEST {
    std::string call;  // a ready call, or "grouppie_detail"
    std::string title;
    int id = -1;
    const CResultSet* groupSymbols = nullptr;  // borrowed
    int listInstance = 0;
    void Clear() { *this = REPORT_REQUEST(); }
};

extern CISReport g_report;
extern REPORT_REQUEST g_reportRequest;

// The views of a report window, read from the "report_view_views" reply.
struct REPORT_VIEWS {
    bool several = false;  // one tab per visible view over a list copy
    s_IR_VIEWINFO single;  // the view of a report with one view row
    std::vector<s_IR_VIEWINFO> views;  // visible views, the default first
    int defaultRow = -1;
    std::string tabTitle;  // the default view's description, when several

    // Two or more rows make several views; two or more rows of which none
    // is visible open as one view, as a report with no visible view does.
    static REPORT_VIEWS FromReply(const CResultSet* reply);
};

// The "report_open" calls of a tab, by the way it opens. `result` is the
// tab's result instance.
namespace reportcall {
// A tab of a window with several views: over the window's list copy, or over
// the view's own list when it names one.
std::string OpenView(const s_IR_VIEWINFO& view, int reportId, int listCopyInstance, int result);
// The first tab of a window with one view (or none) over the active list.
std::string OpenSingle(int reportId, int viewId, int activeInstance, int result);
// A later tab of a window without several views.
std::string OpenLater(int reportId, int activeInstance, int result);
std::string ViewColumns(int result);
std::string Run(int result);
std::string Views(int reportId);
std::string ReportList();
std::string Reset(int instance);
std::string ListCopy(int copyInstance, int activeInstance);
// A column's nine values (see report_modify_column).
struct COLUMN_VALUES {
    int columnId = 0;
    int sortOrder = 0;
    int reportOrder = 0;
    std::string operand, highRange, sortDirection, lowOperand, lowRange;
};
std::string ModifyColumn(int result, const COLUMN_VALUES& v);
// predecessor < 0: the block goes first (NULL).
std::string MoveColumn(int result, int columnId, int predecessorId);
std::string Save(int result, const std::string& name, int rowLimit, int listId, int filterId, int access);
std::string SetDefaultView(int reportId, int viewId);
std::string SetVisible(int reportId, int viewId, bool visible);
std::string ListInfo(int listId);
std::string Categories();
std::string CategoryColumns(int categoryId, int result);
} // namespace reportcall
