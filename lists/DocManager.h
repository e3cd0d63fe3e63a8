#pragma once
// The document manager's core: what the "Document Manager" dialog
// (listbar/DocManagerDlg) decides without a window toolkit.
//
// The server keeps the user's documents (lists, reports, filters,
// attachments, filter models) in document sets ("doc_view_sets()"); one
// "doc_view" call per kind and set lists them, and the reply stays whole as
// the view: each row of the window's list refers to its reply row by index,
// so sorting and every command read the document's fields from it. A
// document's id is the first cell of its row, kept in 32 bits (ids above
// 65,535 exist; report and view keys stay two 32-bit numbers).
//
// Every call text is built with CallBuilder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/ResultSet.h"

class CISList;

namespace docmgr {
// Kinds, as the dialog numbers them.
enum Kind : int { kList = 0, kReport = 1, kFilter = 2, kAttachment = 3, kModel = 4 };
// Controls and commands.
enum : int {
    kLoad = 1,
    kDelete = 1315,
    kExport = 2042,
    kProperties = 1926,
    kLoadQuoteMonitor = 2047,
    kLoadPositionMonitor = 2077,
    kSetTree = 1927,
    kDocList = 1928,
    kReportTree = 1929,
    kShowHidden = 1930,
    kHideList = 34615,
    kShowHiddenLists = 34616,
    kDeleteCommand = 34617,
    kPropertiesCommand = 34620,
    kClearSymbols = 36913,
    kNewModel = 36903,
    kRebuildModelHistory = 36906,
};

// The server word of a kind.
const char* KindWord(int kind);

// The tree of document sets: the roots and their children, in reply order.
struct SET_NODE {
    std::string text;
    int setId = 0;
};
struct SET_TREE {
    std::vector<SET_NODE> lists, filters, reports, models, other;
    bool hasFilters = false, hasReports = false, hasOther = false;
    bool replied = false;  // "Models" stands once the reply came
};
SET_TREE ReadDocSets(const CResultSet* reply);

// "doc_view('LIST',12,'N')"; a report root is set 0.
std::string DocViewCall(int kind, int setId, bool showHidden);

// One column of the list view.
struct DOC_COLUMN {
    const char* title;
    const char* replyColumn;
    enum Rule { Text, Access, Date, Hidden, History } shown;
    enum Compare { ByText, ByNumber, ByDate, None } compare;
    const char* sample;  // its width
};
const std::vector<DOC_COLUMN>& DocColumns(int kind);
// The text a column shows for reply row `row`.
std::string DocCellText(const CResultSet& view, int row, const DOC_COLUMN& column);

// A date cell as YYYYMMDD: "2004-03-15", "2004-03-15 00:00:00" or eight
// digits; 0 otherwise.
int ReadDocDate(std::string_view cell);

// The list view's sort: -1, 0 or 1 for reply rows a and b.
int CompareRows(const CResultSet* view, int kind, int column, bool ascending, int a, int b);

// Reports: one node per report id (in the order of first appearance), its
// saved views as children, wherever they stand in the reply.
struct REPORT_VIEW {
    std::string title;
    std::int32_t viewId = 0;
};
struct REPORT_NODE {
    std::string title;
    std::int32_t reportId = 0;
    std::vector<REPORT_VIEW> views;
};
std::vector<REPORT_NODE> GroupReportRows(const CResultSet* reply);

// Buttons after a selection change (n rows selected).
struct BUTTON_STATES {
    bool load = false, del = false, exp = false, properties = false, quoteMonitor = false, positionMonitor = false;
};
BUTTON_STATES ButtonStates(int kind, int selected);
BUTTON_STATES ReportButtonStates(bool itemSelected, bool isReport);

// The context menu of the lists or models: texts, ids and states over the
// selected reply rows (empty for other kinds).
struct MENU_ITEM {
    std::string text;
    int id = 0;
    bool enabled = false;
    bool checked = false;
};
std::vector<MENU_ITEM> ContextMenu(int kind, const CResultSet* view, const std::vector<int>& rows, bool showHidden);

// The delete question for the selected rows; the noun of the kind.
std::string DeleteQuestion(int kind, const CResultSet* view, const std::vector<int>& rows);

// The access code of a "Rights" cell.
int AccessOfRights(std::string_view rights);

// The rebuild request file's bytes for a model: the title escaped for the
// SQL string it lands in and then for JSON; CR LF line ends, tab indents.
std::string ModelRebuildRequest(const std::string& title, std::int32_t modelId, long startDate);

// A list's properties from its document row (title, name, access, type,
// owner, send-to, history, band, colour, last date, list set).
void TakeRowProperties(CISList& list, const CResultSet& view, int row);

// The server's side of the commands: each call with the document's id.
class CDocCommands {
public:
    // Deletes the documents of the rows (their reply rows); the reply rows
    // whose call was sent.
    std::vector<int> Delete(int kind, const CResultSet& view, const std::vector<int>& rows);
    void DeleteReport(std::int32_t reportId);
    // Hides or shows each list; the number of calls sent.
    int Hide(const CResultSet& view, const std::vector<int>& rows);
    // Empties the stored list of the row.
    bool ClearSymbols(const CResultSet& view, int row);
    // Loads the lists of the rows into `active`: the first as the list, the
    // others merged ("Merge List"); the number loaded.
    int LoadLists(CISList& active, const CResultSet& view, const std::vector<int>& rows);
};

// The document id of a reply row (its first cell), 0 when unreadable.
std::int32_t DocumentId(const CResultSet& view, int row);

// ----- several filters loaded at once

// How their results combine (the "Multiple Filter Options" choice).
enum MultiFilterOption : int { kMergeFilters = 0, kPassAllFilters = 1, kExtractFilters = 2 };
struct FILTER_RUN {
    bool changed = false;  // the active list is a new version
    int count = 0;         // securities that passed (or were extracted)
    std::string message;   // what the user reads; empty: nothing is shown
};
// Runs each filter of `rows` over `active` into an instance of its own and
// combines those: merged, common to all (the intersection), or taken out of
// a copy of the active list. The scratch instances are released; the new
// list, when there is one, is handed to `active`.
FILTER_RUN RunFilters(CISList& active, const CResultSet& view, const std::vector<int>& rows, int option);

// ----- filter properties

struct FILTER_PROPERTIES {
    std::string name, description;
    int access = 0;
    bool sell = false;
    bool readOnly = true;
};
// From the first row of "work_filter_load": name, description, access,
// type, and read-only unless "write_access" is there and not 0. False
// without a row.
bool ReadFilterProperties(const CResultSet* reply, FILTER_PROPERTIES* out);
// Whether the edited values are to be stored: not read-only and the name,
// description (both without regard to case), access or type changed.
bool FilterPropertiesChanged(const FILTER_PROPERTIES& before, const FILTER_PROPERTIES& after);

// ----- filter models

// A model's row as the model editor takes it (texts as the server gave
// them; the editor parses cycle, type and access).
struct MODEL_DOCUMENT {
    std::int32_t id = 0;
    std::string title, name, cycle, type, rights;
    float stopLoss = 0;
};
// False when the reply has no "ID" column or the row is not in it.
bool ReadModelRow(const CResultSet& view, int row, MODEL_DOCUMENT* out);
// The rebuild request for the model of `row`: its title ("Title", else
// "Name") and id (first cell).
void RebuildTitleAndId(const CResultSet& view, int row, std::string* title, std::int32_t* id);
// Writes the rebuild request to "model_rebuild.json" in `folder` (whole,
// through the atomic save) and uploads it into the user's private folder on
// the server. Empty when sent, else what went wrong.
std::string SendRebuildRequest(const std::string& folder, const std::string& title, std::int32_t modelId,
                               long startDate);
// Today (YYYYMMDD) five years back, the same month and day (29 February
// becomes 28 February in a common year).
long FiveYearsBack(long today);

// ----- attachments

enum class AttachmentAction {
    Skip,        // no '.' in the title: not fetched
    ChartMacro,  // ".chm": read as the current chart macro
    Open,        // a document type the desktop's opener may show
    Keep,        // written to the folder only
};
AttachmentAction AttachmentActionOf(std::string_view title);
// Writes `bytes` as a new file in `folder` named by the safe base name of
// `title` ("Notes (2).txt" and so on when that name is taken): no file is
// ever replaced, and the folder is made when missing. The path written, or
// empty when the title gives no safe name or the file could not be written
// whole (nothing is left behind then).
std::string WriteNewAttachment(const std::string& folder, const std::string& title, std::string_view bytes);
// Fetches attachment `id` ("attachment_view") and writes it as above. The
// path, or empty: no bytes came (`*failed` false) or they could not be
// written (`*failed` true).
std::string FetchAttachment(std::int32_t id, const std::string& title, const std::string& folder, bool* failed);

}  // namespace docmgr
