/*
 * Serves the document manager for lists, filters, reports, attachments and models. Replies to
 * doc_view calls are described by the column tables, which drive both cell text and sorting, and
 * selected row numbers then decide the buttons, menus and questions. Commands turn those row
 * numbers into document ids and send one call per document, so the rows must belong to the same
 * view the user selected them in. Running filters works on server-side list instances and replaces
 * the active list only at the end. The rest reads filter and model properties, sends model rebuild
 * requests and stores attachments on disk.
 */
#include "lists/DocManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/Escape.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"

namespace docmgr {

namespace {

using session_text::EqualNoCase;

bool IsYes(std::string_view cell) { return EqualNoCase(cell, "y"); }

// Selections arrive as plain row numbers, so the functions here test them against the view before
// reading cells; a null view fails for every row.
bool ValidRow(const CResultSet* view, int row) { return view && row >= 0 && row < view->GetStoredRowCount(); }

// The title column has a different name in each kind of view; models use the default.
const char* TitleColumn(int kind) {
    switch (kind) {
        case kList: return "List Title";
        case kFilter: return "Filter Title";
        case kAttachment: return "Attachment Title";
        default: return "Title";
    }
}

const char* Noun(int kind) {
    switch (kind) {
        case kList: return "list";
        case kFilter: return "filter";
        case kAttachment: return "attachment";
        default: return "model";
    }
}

std::string JsonEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// These words are the document types sent in doc_view and doc_delete calls. An unknown kind gives
// an empty word.
const char* KindWord(int kind) {
    switch (kind) {
        case kList: return "LIST";
        case kReport: return "REPORT";
        case kFilter: return "FILTER";
        case kAttachment: return "ATTACHMENT";
        case kModel: return "MODEL";
        default: return "";
    }
}

// Unrecognised text, an empty cell included, gives 0, the same value a merged list gets in
// LoadLists.
int AccessOfRights(std::string_view rights) {
    if (EqualNoCase(rights, "shared")) return 1;
    if (EqualNoCase(rights, "read_only")) return 2;
    if (EqualNoCase(rights, "public")) return 3;
    if (EqualNoCase(rights, "shared d&e")) return 4;
    return 0;
}

// A null or empty reply leaves `replied` false, which lets the caller tell it from a reply that
// has sets. Rows of an unknown doc_type are dropped, though `replied` is still true then.
SET_TREE ReadDocSets(const CResultSet* reply) {
    SET_TREE tree;
    if (!reply || reply->GetStoredRowCount() == 0) return tree;
    tree.replied = true;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const std::string_view type = reply->GetFieldView(r, "doc_type");
        SET_NODE node{reply->GetField(r, "set_desc"), std::atoi(reply->GetField(r, "set_id").c_str())};
        if (EqualNoCase(type, "list"))
            tree.lists.push_back(node);
        else if (EqualNoCase(type, "filter"))
            tree.filters.push_back(node), tree.hasFilters = true;
        else if (EqualNoCase(type, "report"))
            tree.reports.push_back(node), tree.hasReports = true;
        else if (EqualNoCase(type, "model"))
            tree.models.push_back(node);
        else if (EqualNoCase(type, "attachment"))
            tree.other.push_back(node), tree.hasOther = true;
    }
    return tree;
}

std::string DocViewCall(int kind, int setId, bool showHidden) {
    return CallBuilder("doc_view").Str(KindWord(kind)).Int(setId).Str(showHidden ? "Y" : "N").Text();
}

// Sorting addresses a column by its position in these tables, so moving an entry changes what a
// given column number means to CompareRows. The tables are static, and the returned reference
// stays valid. Kinds without a table, reports among them, get the empty one.
const std::vector<DOC_COLUMN>& DocColumns(int kind) {
    using C = DOC_COLUMN;
    static const std::vector<DOC_COLUMN> lists = {
        {"List Title", "List Title", C::Text, C::ByText, "Really long list title even longer"},
        {"List Name", "List Name", C::Text, C::ByText, "SHORT NAME"},
        {"Type", "List Type", C::Text, C::ByText, "Ticker List "},
        {"Access", "Rights", C::Access, C::ByText, " READ ONLY "},
        {"Count", "Count", C::Text, C::ByNumber, "Count "},
        {"Modified", "Last Edit", C::Date, C::ByDate, " 2006-12-31"},
        {"Last Used", "Last Used", C::Date, C::ByDate, " 2006-12-31"},
        {"History", "History", C::History, C::ByText, "Audit History "},
        {"ID", "ID", C::Text, C::ByNumber, "888888"},
        {"Hidden", "Hidden", C::Hidden, C::ByText, "Hidden "},
        {"Owner", "Owner", C::Text, C::ByText, "Owner "}};
    static const std::vector<DOC_COLUMN> filters = {
        {"Filter Title", "Filter Title", C::Text, C::ByText, "Really Long Filter Title 52"},
        {"Filter Name", "Filter Name", C::Text, C::ByText, "Filter Name "},
        {"Type", "Filter Type", C::Text, C::ByText, "Filter Type"},
        {"Access", "Rights", C::Access, C::ByText, " READ ONLY "},
        {"Modified", "Last Edit", C::Date, C::ByDate, " 2006-12-31"},
        {"Last Used", "Last Used", C::Date, C::ByDate, " 2006-12-31"},
        {"Owner", "Owner", C::Text, C::ByText, "Owner "}};
    static const std::vector<DOC_COLUMN> attachments = {
        {"Title", "Attachment Title", C::Text, C::ByText, "Really Long Attachment Title 00"},
        {"Name", "Attachment Name", C::Text, C::ByText, "Attach Name "},
        {"Type", "Attachment Type", C::Text, C::ByText, "Attach Type"},
        {"Access", "Rights", C::Access, C::ByText, " READ ONLY "},
        {"Modified", "Last Edit", C::Date, C::ByDate, " 2006-12-31"},
        {"Owner", "Owner", C::Text, C::ByText, "Owner "}};
    static const std::vector<DOC_COLUMN> models = {
        {"Model Title", "Title", C::Text, C::ByText, "Really Long Document Title 00"},
        {"Model Name", "Name", C::Text, C::ByText, "MODEL Name "},
        {"Type", "Type", C::Text, C::ByText, "MODEL Type"},
        {"Cycle", "Cycle", C::Text, C::ByText, "CYCLE NAME"},
        {"Stop Loss %", "Stop Loss %", C::Text, C::ByNumber, "STOP LOSS % "},
        {"Access", "Rights", C::Access, C::ByText, " READ ONLY "},
        {"Modified", "Last Edit", C::Date, C::ByDate, " 2006-12-31"},
        {"Last Used", "Last Used", C::Date, C::ByDate, " 2006-12-31"},
        {"Owner", "Owner", C::Text, C::ByText, "Owner "}};
    static const std::vector<DOC_COLUMN> none;
    switch (kind) {
        case kList: return lists;
        case kFilter: return filters;
        case kAttachment: return attachments;
        case kModel: return models;
        default: return none;
    }
}

std::string DocCellText(const CResultSet& view, int row, const DOC_COLUMN& column) {
    const std::string cell = view.GetField(row, column.replyColumn);
    switch (column.shown) {
        // Private access is shown as a blank cell, so only rights that differ from it stand out.
        case DOC_COLUMN::Access: return EqualNoCase(cell, "Private") ? std::string() : cell;
        case DOC_COLUMN::Date: {
            // Cuts off the time: "2006-12-31 10:15:00" shows as "2006-12-31". A cell that starts
            // with a blank is left whole.
            const std::size_t blank = cell.find(' ');
            return blank != std::string::npos && blank > 0 ? cell.substr(0, blank) : cell;
        }
        case DOC_COLUMN::Hidden: return IsYes(cell) ? "H" : "";
        case DOC_COLUMN::History: return IsYes(cell) ? "Yes" : "";
        default: return cell;
    }
}

namespace {

// atoll of a cell: blanks and a sign, then digits (no copy: sorting reads
// every cell many times).
long long CellNumber(std::string_view cell) {
    std::string_view piece = cell;
    while (!piece.empty() && (piece.front() == ' ' || (piece.front() >= '\t' && piece.front() <= '\r')))
        piece.remove_prefix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == '-' || piece.front() == '+')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    long long v = 0;
    for (char c : piece) {
        // The limit is tested before multiplying: a value of at most 10^17 grows to no more than
        // 10^18 + 9, which fits a long long. Longer digit strings are cut off there instead of
        // overflowing.
        if (c < '0' || c > '9' || v > 100000000000000000LL) break;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

}  // namespace

int ReadDocDate(std::string_view cell) {
    auto num = [&](std::size_t at, std::size_t n) { return static_cast<int>(CellNumber(cell.substr(at, n))); };
    // The length tests also keep substr inside the cell. "2006-12-31" is read at offsets 0, 5 and
    // 8 as 2006 * 10000 + 12 * 100 + 31 = 20061231; without separators the offsets are 0, 4 and 6.
    // Shorter cells count as no date, 0.
    if (cell.size() == 19 || (cell.size() > 9 && cell.find('-') != std::string_view::npos))
        return num(0, 4) * 10000 + num(5, 2) * 100 + num(8, 2);
    if (cell.size() > 7) return num(0, 4) * 10000 + num(4, 2) * 100 + num(6, 2);
    return 0;
}

namespace {

// strcasecmp over two cells: -1, 0 or 1.
int CompareNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) {
        // Going through unsigned char puts bytes above 0x7F after the ASCII letters, whatever the
        // sign of char.
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : static_cast<int>(u);
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = lower(a[i]), y = lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

// Works as a three-way comparison for sorting row numbers of one view. Invalid rows or columns
// compare as equal, so they do not disturb the order of the others by an arbitrary result.
int CompareRows(const CResultSet* view, int kind, int column, bool ascending, int a, int b) {
    if (!ValidRow(view, a) || !ValidRow(view, b) || column < 0) return 0;
    const auto& columns = DocColumns(kind);
    if (column >= static_cast<int>(columns.size())) return 0;
    const DOC_COLUMN& c = columns[static_cast<std::size_t>(column)];
    const int col = view->FindColumn(c.replyColumn);
    const std::string_view x = view->GetCellView(a, col), y = view->GetCellView(b, col);
    int result = 0;
    if (c.compare == DOC_COLUMN::ByText) {
        result = CompareNoCase(x, y);
    } else {
        // a number or date column the reply lacks leaves the rows equal
        if (col < 0) return 0;
        // Numbers compare by value, so 9 comes before 10, which text order would reverse. Dates
        // compare as YYYYMMDD, so two edits on the same day are equal whatever their time.
        const long long vx = c.compare == DOC_COLUMN::ByNumber ? CellNumber(x) : ReadDocDate(x);
        const long long vy = c.compare == DOC_COLUMN::ByNumber ? CellNumber(y) : ReadDocDate(y);
        result = vx < vy ? -1 : vx > vy ? 1 : 0;
    }
    // Negating leaves 0 as 0: ties stay ties in both directions.
    return ascending ? result : -result;
}

std::vector<REPORT_NODE> GroupReportRows(const CResultSet* reply) {
    std::vector<REPORT_NODE> nodes;
    if (!reply || reply->FindColumn("ID") < 0) return nodes;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const std::int32_t id = static_cast<std::int32_t>(std::atol(reply->GetField(r, "ID").c_str()));
        const std::int32_t viewId = static_cast<std::int32_t>(std::atol(reply->GetField(r, "View ID").c_str()));
        const std::string title = reply->GetField(r, "Report Title");
        // The first row with an ID becomes the report node, and later rows with that ID become its
        // views, even if other reports lie between them. IDs 7, 9, 7 give report 7 with one view
        // and report 9 with none.
        auto it = std::find_if(nodes.begin(), nodes.end(), [id](const REPORT_NODE& n) { return n.reportId == id; });
        if (it == nodes.end())
            nodes.push_back(REPORT_NODE{title, id, {}});
        else
            it->views.push_back(REPORT_VIEW{title, viewId});
    }
    return nodes;
}

// Loading and deleting accept several documents, while export and properties need exactly one.
// With two lists selected, load, delete and both monitors are on, and export and properties are
// off.
BUTTON_STATES ButtonStates(int kind, int n) {
    BUTTON_STATES s;
    s.load = s.del = n >= 1;
    s.exp = n == 1 && kind == kList;
    s.properties = n == 1 && (kind == kList || kind == kFilter || kind == kModel);
    s.quoteMonitor = s.positionMonitor = n >= 1 && kind == kList;
    return s;
}

BUTTON_STATES ReportButtonStates(bool itemSelected, bool isReport) {
    BUTTON_STATES s;
    s.load = itemSelected;
    // A view under a report can be loaded but not deleted by itself.
    s.del = itemSelected && isReport;
    return s;
}

std::vector<MENU_ITEM> ContextMenu(int kind, const CResultSet* view, const std::vector<int>& rows, bool showHidden) {
    const int n = static_cast<int>(rows.size());
    // An invalid row counts as neither owned nor hidden, so the entries that depend on it fall
    // back to the cautious choice.
    auto owned = [&](int row) { return ValidRow(view, row) && EqualNoCase(view->GetFieldView(row, "Owner"), "yes"); };
    auto hidden = [&](int row) { return ValidRow(view, row) && IsYes(view->GetFieldView(row, "Hidden")); };
    if (kind == kList) {
        std::string hide = "Hide List";
        if (n == 1 && hidden(rows[0])) hide = "Show List";
        // One command serves both directions and only its label changes. A mixed selection reads
        // "Hide Lists"; "Show Lists" appears only when all selected rows are hidden.
        if (n > 1) hide = std::all_of(rows.begin(), rows.end(), hidden) ? "Show Lists" : "Hide Lists";
        return {{hide, kHideList, n >= 1},
                {"Show Hidden Lists", kShowHiddenLists, true, showHidden},
                {"Delete", kDeleteCommand, n > 1 || (n == 1 && owned(rows[0]))},
                {"Clear Symbols", kClearSymbols, n == 1 && owned(rows[0])},
                {"Properties", kPropertiesCommand, n == 1}};
    }
    if (kind == kModel)
        return {{"New Model", kNewModel, true},
                {"Delete", kDeleteCommand, n > 1 || (n == 1 && owned(rows[0]))},
                {"Rebuild Model History", kRebuildModelHistory, n > 1 || (n == 1 && owned(rows[0]))},
                {"Properties", kPropertiesCommand, n == 1}};
    return {};
}

std::string DeleteQuestion(int kind, const CResultSet* view, const std::vector<int>& rows) {
    const std::string noun = Noun(kind);
    // A single document is named by its title if it has one. The plural wording covers every other
    // row count, so callers should ask only when something is selected.
    if (rows.size() == 1) {
        const std::string title = ValidRow(view, rows[0]) ? view->GetField(rows[0], TitleColumn(kind)) : std::string();
        if (!title.empty()) return "Are you sure you want to delete '" + title + "'?";
        return "Are you sure you want to delete the selected " + noun + "?";
    }
    return "Are you sure you want to delete the selected " + noun + "s?";
}

std::string ModelRebuildRequest(const std::string& title, std::int32_t modelId, long startDate) {
    const std::string captionTitle = JsonEscape(title);
    // The mail title ends up in a quoted SQL literal inside a JSON string. It is therefore escaped
    // for SQL first and for JSON second, because the JSON layer is undone first on reading. The
    // caption is plain JSON text and needs only the second step.
    const std::string mailTitle = JsonEscape(EscapeSqlLiteral(title.empty() ? std::string("Model") : title));
    std::string out;
    out += "{\r\n\t\"iproc\": [\r\n\t\t{\r\n\t\t\t\"name\": \"wp_filter_model_execute_history\",\r\n";
    out += "\t\t\t\"caption\": \"Updating Model " + captionTitle + "\",\r\n";
    out += "\t\t\t\"server\": \"data\",\r\n";
    // Both values travel in one string: model 12 from 20190315 gives ["12,20190315"].
    out += "\t\t\t\"params\": [\"" + std::to_string(modelId) + "," + std::to_string(startDate) + "\"]\r\n";
    out += "\t\t},\r\n";
    out += "\t\t{\r\n\t\t\t\"name\": \"wp_send_mail\",\r\n\t\t\t\"caption\": \"Sending Email\",\r\n";
    out += "\t\t\t\"server\": \"data\",\r\n";
    out += "\t\t\t\t\"params\": [\"NULL,'Filter Model Update Complete','Completed updating of " + mailTitle +
           "'\"]\r\n";
    out += "\t\t}\r\n\t]\r\n}";
    return out;
}

// Copies what the view knows about a list into `list`. An invalid row changes nothing, and the id
// is not set here, so the list has to be loaded separately.
void TakeRowProperties(CISList& list, const CResultSet& s, int row) {
    if (!ValidRow(&s, row)) return;
    list.m_title = s.GetField(row, "List Title");
    list.m_name = s.GetField(row, "List Name");
    list.m_access = AccessOfRights(s.GetFieldView(row, "Rights"));
    CKestroServer* server = CISList::GetServer();
    // Without a server the type name cannot be looked up, and type 1 is used.
    list.m_listType = server ? server->LoadListTypes(s.GetField(row, "List Type").c_str()) : 1;
    list.m_editable = EqualNoCase(s.GetFieldView(row, "Owner"), "yes");
    list.m_sendTo = IsYes(s.GetFieldView(row, "Send To"));
    list.m_history = IsYes(s.GetFieldView(row, "History"));
    list.m_static = IsYes(s.GetFieldView(row, "Static"));
    list.m_sticky = IsYes(s.GetFieldView(row, "sticky"));
    list.m_color = static_cast<int>(std::atol(s.GetField(row, "Color Value").c_str()));
    list.m_lastDate = ReadDocDate(s.GetFieldView(row, "Last Date"));
    // These two columns are optional in the view; when one is absent the list keeps the value it
    // had.
    if (s.FindColumn("List Set") >= 0) list.m_listSetId = std::atoi(s.GetField(row, "List Set").c_str());
    if (s.FindColumn("stop_loss_pct") >= 0) list.m_stopLossPct = std::atoi(s.GetField(row, "stop_loss_pct").c_str());
}

std::int32_t DocumentId(const CResultSet& view, int row) {
    if (!ValidRow(&view, row)) return 0;
    // The id is taken from the first column by position, not by name, so it works for each kind of
    // view as long as the id comes first.
    return static_cast<std::int32_t>(std::atol(std::string(view.GetCellView(row, 0)).c_str()));
}

// Returns the rows for which a request went out, in selection order. The server's answer is not
// examined, so a returned row means sent, not confirmed.
std::vector<int> CDocCommands::Delete(int kind, const CResultSet& view, const std::vector<int>& rows) {
    std::vector<int> sent;
    for (int row : rows) {
        if (!ValidRow(&view, row)) continue;
        AskDataServer(CallBuilder("doc_delete").Str(KindWord(kind)).Int(DocumentId(view, row)).Text());
        sent.push_back(row);
    }
    return sent;
}

void CDocCommands::DeleteReport(std::int32_t reportId) {
    AskDataServer(CallBuilder("doc_delete").Str("REPORT").Int(reportId).Text());
}

// Counts the requests sent; as in Delete, the replies are not examined.
int CDocCommands::Hide(const CResultSet& view, const std::vector<int>& rows) {
    int sent = 0;
    for (int row : rows) {
        if (!ValidRow(&view, row)) continue;
        AskDataServer(CallBuilder("doc_hide").Str("LIST").Int(DocumentId(view, row)).Text());
        ++sent;
    }
    return sent;
}

bool CDocCommands::ClearSymbols(const CResultSet& view, int row) {
    const std::int32_t id = DocumentId(view, row);
    // DocumentId gives 0 for an invalid row, and no clear request goes out without a positive id.
    if (id <= 0) return false;
    AskDataServer(CallBuilder("list_clear_detail").Str("LIST").Int(id).Text());
    return true;
}

int CDocCommands::LoadLists(CISList& active, const CResultSet& view, const std::vector<int>& rows) {
    int loaded = 0;
    for (int row : rows) {
        if (!ValidRow(&view, row)) continue;
        const std::int32_t id = DocumentId(view, row);
        // The count of loaded rows decides which one is first, not the loop position, so an
        // invalid row at the front does not turn the first real list into a merge.
        if (loaded == 0) {
            active.Load(id, true);
            // Taken after Load, so the values from the view's row are the ones that remain.
            TakeRowProperties(active, view, row);
        } else {
            active.Load(id, false);
            // An unsaved merge.
            active.m_position = -1;
            // Wipes the title, ids, rights and flags that came from the first list. With list id 0
            // and the modified flag set, the combined symbols no longer pass for that saved list.
            active.m_title = "Merge List";
            active.m_listId = 0;
            active.m_listSetId = 0;
            active.m_name.clear();
            active.m_access = 0;
            active.m_editable = true;
            active.m_modified = true;
            active.m_history = active.m_static = active.m_sticky = active.m_sendTo = false;
            active.m_color = active.m_lastDate = active.m_stopLossPct = 0;
            active.m_isFindResult = false;
            active.m_quickFilterButton = 0;
        }
        ++loaded;
    }
    return loaded;
}

// ----- several filters

namespace {

// Loads filter `id` into the server's work filter and runs it over
// `source` into `target`; false when the filter did not load.
bool RunFilterInto(std::int32_t id, int source, int target) {
    // The execute call names no filter and runs whatever the work filter holds, so a failed load
    // has to stop here or the previous filter would run again.
    if (!AskDataServer(CallBuilder("work_filter_load").Int(id).Text())) return false;
    AskDataServer(CallBuilder("work_filter_execute").Null().Str("N").Int(source).Int(target).Str("N").Text());
    return true;
}

std::string PassedText(int count) {
    return count == 1 ? "1 Stock passed the filter" : std::to_string(count) + " Stocks passed the filter";
}

}  // namespace

// Runs the selected filters over the active list and replaces its contents with the outcome. The
// option chooses between stocks that pass all filters, stocks that pass at least one, and the list
// without the stocks that passed. `changed` stays false when an extraction stops early, and the
// active list has not been handed anything by then.
FILTER_RUN RunFilters(CISList& active, const CResultSet& view, const std::vector<int>& rows, int option) {
    FILTER_RUN run;
    CISList result;
    result.EnsureInstance();
    active.EnsureInstance();
    bool first = true;
    for (int row : rows) {
        if (!ValidRow(&view, row)) continue;
        const std::int32_t id = DocumentId(view, row);
        if (first) {
            // `first` stays set until a filter has loaded. If the first one fails, the next runs
            // straight into the result instead of being intersected with an instance no filter has
            // filled.
            first = !RunFilterInto(id, active.m_instanceId, result.m_instanceId);
            continue;
        }
        // Every later filter runs into a scratch instance of its own, which
        // is then merged into the result or cut down to what both hold.
        CISList scratch;
        scratch.EnsureInstance();
        // A later filter that does not load is left out; it neither adds stocks nor cuts the
        // result down.
        if (!RunFilterInto(id, active.m_instanceId, scratch.m_instanceId)) continue;
        // If one filter passes A, B, C and another B, C, D, passing all leaves B and C, while
        // merging gives A, B, C and D. Extraction uses the merge, so it removes stocks that passed
        // any of the filters.
        if (option == kPassAllFilters)
            result.Common(scratch.m_instanceId);
        else
            result.Merge(scratch.m_instanceId, 0);
    }
    std::unique_ptr<CResultSet> table = AskDataServer(CallBuilder("work_list_clear").Int(0).Text());
    // The reply is searched for the result's own instance, whose security_count becomes the count;
    // without such a row it is 0.
    const int at = CISList::FindInstanceRow(table.get(), result.m_instanceId);
    run.count = at >= 0 ? std::atoi(table->GetField(at, "security_count").c_str()) : 0;
    result.m_count = run.count;
    result.m_modified = true;
    if (option == kExtractFilters) {
        CISList extracted;
        extracted.EnsureInstance();
        CKestroServer* server = CISList::GetServer();
        if (!server) return run;
        // Extraction works on a copy: the active instance is copied, the passed stocks are cut out
        // of the copy, and only then does HandOver replace the active list. If either call fails,
        // the function returns before that point.
        std::string copyCall = CallBuilder("work_list_copy").Int(extracted.m_instanceId).Int(active.m_instanceId).Text();
        std::unique_ptr<CResultSet> copy(server->Query(copyCall, kServerData));
        if (!copy) return run;
        extracted.SetFromInstanceRow(copy.get(), -1);
        std::string cutCall = CallBuilder("work_list_extract").Int(extracted.m_instanceId).Int(result.m_instanceId).Text();
        std::unique_ptr<CResultSet> cut(server->Query(cutCall, kServerData));
        if (!cut) return run;
        extracted.SetFromInstanceRow(cut.get(), -1);
        extracted.m_title.clear();
        extracted.m_name.clear();
        extracted.m_modified = true;
        extracted.HandOver(&active);
        run.changed = true;
        // The first number is what was cut out, the second what the active list holds after the
        // hand-over: 12 of 50 gives "12 Stocks extracted from list, 38 remaining".
        if (run.count < 1)
            run.message = "No stocks extracted from list";
        else if (run.count == 1)
            run.message = "1 Stock extracted from list, " + std::to_string(active.m_count) + " remaining";
        else
            run.message = std::to_string(run.count) + " Stocks extracted from list, " +
                          std::to_string(active.m_count) + " remaining";
        return run;
    }
    result.m_title = option == kPassAllFilters ? "Multiple Filter Results" : "Merged Filter Results";
    result.HandOver(&active);
    run.changed = true;
    run.message = PassedText(run.count);
    return run;
}

// ----- filter properties

bool ReadFilterProperties(const CResultSet* reply, FILTER_PROPERTIES* out) {
    // On false `out` is left untouched.
    if (!reply || reply->GetStoredRowCount() < 1) return false;
    out->name = reply->GetField(0, "filter_user_name");
    out->description = reply->GetField(0, "filter_user_desc");
    out->access = std::atoi(reply->GetField(0, "access_id").c_str());
    out->sell = EqualNoCase(reply->GetFieldView(0, "filter_type"), "sell");
    // A reply without the write_access column is treated as read-only, so editing needs an
    // explicit non-zero value.
    out->readOnly = reply->FindColumn("write_access") < 0 || std::atoi(reply->GetField(0, "write_access").c_str()) == 0;
    return true;
}

bool FilterPropertiesChanged(const FILTER_PROPERTIES& before, const FILTER_PROPERTIES& after) {
    // A read-only filter does not count as changed, whatever the dialog returned. For the others,
    // a name or description that differs only in letter case is no change either.
    if (before.readOnly) return false;
    return !EqualNoCase(before.name, after.name) || !EqualNoCase(before.description, after.description) ||
           before.access != after.access || before.sell != after.sell;
}

// ----- filter models

bool ReadModelRow(const CResultSet& view, int row, MODEL_DOCUMENT* out) {
    if (!ValidRow(&view, row) || view.FindColumn("ID") < 0) return false;
    out->id = static_cast<std::int32_t>(std::atol(view.GetField(row, "ID").c_str()));
    out->name = view.GetField(row, "Name");
    out->title = view.GetField(row, "Title");
    out->cycle = view.GetField(row, "Cycle");
    out->type = view.GetField(row, "Type");
    out->rights = view.GetField(row, "Rights");
    // The stop loss column is optional; without it `out` keeps the value the caller put there.
    if (view.FindColumn("Stop Loss %") >= 0)
        out->stopLoss = static_cast<float>(std::atof(view.GetField(row, "Stop Loss %").c_str()));
    return true;
}

void RebuildTitleAndId(const CResultSet& view, int row, std::string* title, std::int32_t* id) {
    *title = ValidRow(&view, row) ? view.GetField(row, "Title") : std::string();
    // The name stands in for an empty title. If both are empty, ModelRebuildRequest still writes
    // "Model" into the mail text.
    if (title->empty() && ValidRow(&view, row)) *title = view.GetField(row, "Name");
    *id = DocumentId(view, row);
}

// Writes the request to a file in `folder` and uploads that file. An empty return means success;
// otherwise the text says which of the two steps failed. The local file is not removed afterwards,
// and the next request uses the same name.
std::string SendRebuildRequest(const std::string& folder, const std::string& title, std::int32_t modelId,
                               long startDate) {
    const std::string path = pv::JoinPath(folder, "model_rebuild.json");
    std::string why;
    if (!pv::SaveFileAtomic(path, ModelRebuildRequest(title, modelId, startDate), &why))
        return "Unable to write " + pv::FileNameText(path) + ": " + why;
    CKestroServer* server = CISList::GetServer();
    if (!server || server->UploadFile(path, "model_rebuild.json", nullptr, "private_user", nullptr) != 0)
        return "Unable to send the rebuild request to the server";
    return {};
}

long FiveYearsBack(long today) {
    const long year = today / 10000 - 5, month = today / 100 % 100;
    long day = today % 100;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February 29 may not exist in the target year: 20240229 becomes 20190228. Other days carry
    // over, so 20240315 becomes 20190315.
    if (month == 2 && day == 29 && !leap) day = 28;
    return year * 10000 + month * 100 + day;
}

// ----- attachments

AttachmentAction AttachmentActionOf(std::string_view title) {
    const std::string base = pv::SafeBaseName(title);
    const std::size_t dot = base.rfind('.');
    if (title.find('.') == std::string_view::npos || dot == std::string::npos) return AttachmentAction::Skip;
    // The part after the last dot decides, so "notes.pdf.sh" counts as sh and is kept, not opened.
    // A title without a dot is skipped altogether.
    const std::string ext = base.substr(dot + 1);
    if (EqualNoCase(ext, "chm")) return AttachmentAction::ChartMacro;
    // Documents only: nothing that runs (programs, scripts, desktop entries,
    // pages with scripts) is handed to the desktop's opener.
    static const char* const documents[] = {"txt", "csv", "pdf", "png", "jpg", "jpeg", "gif", "bmp", "tif",
                                            "tiff", "rtf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt",
                                            "ods", "odp"};
    for (const char* d : documents)
        if (EqualNoCase(ext, d)) return AttachmentAction::Open;
    // Files of other types are kept without being handed to the opener, so a new type has to be
    // added to the list above before it opens.
    return AttachmentAction::Keep;
}

std::string WriteNewAttachment(const std::string& folder, const std::string& title, std::string_view bytes) {
    const std::string base = pv::SafeBaseName(title);
    if (base.empty() || !pv::MakeDirs(folder)) return {};
    const std::size_t dot = base.rfind('.');
    // A name with no dot, or only a leading one, is all stem. That way a copy of ".notes" becomes
    // ".notes (2)" and not " (2).notes".
    const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot);
    for (int n = 1; n < 1000; ++n) {
        const std::string path = pv::JoinText(folder, n == 1 ? base : stem + " (" + std::to_string(n) + ")" + ext);
        // O_EXCL joins the test for an existing file with its creation, so no file that appears in
        // between is overwritten. Mode 0600 limits access to the owner.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Only a taken name leads to the next number: "chart.csv", "chart (2).csv" and so on
            // up to 999. Other errors would hit the next name as well, so they end the attempt.
            if (errno == EEXIST) continue;
            return {};
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            // write may take only part of the data or be interrupted by a signal, so the loop goes
            // on from `done` until everything is out or a real error occurs.
            const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        // The path is returned only if all bytes were written, flushed and closed without error;
        // otherwise the partial file is removed. fsync needs the open descriptor and so comes
        // before close.
        const bool whole = done == bytes.size() && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !whole) {
            ::unlink(path.c_str());
            return {};
        }
        return path;
    }
    return {};
}

std::string FetchAttachment(std::int32_t id, const std::string& title, const std::string& folder, bool* failed) {
    *failed = false;
    CKestroServer* server = CISList::GetServer();
    if (!server) return {};
    int size = 0;
    const std::vector<char> bytes =
        server->LoadAttachment(CallBuilder("attachment_view").Int(id).Text(), 0, &size, kServerData);
    // An empty path has two meanings. Without a server or data, `failed` stays false; it becomes
    // true only when data arrived but could not be stored.
    if (bytes.empty() || size <= 0) return {};
    const std::string path =
        WriteNewAttachment(folder, title, std::string_view(bytes.data(), static_cast<std::size_t>(size)));
    *failed = path.empty();
    return path;
}

}  // namespace docmgr
