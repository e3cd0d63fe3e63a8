#pragma once
// Feedback reports to the maker, without a window toolkit: the calls that
// send a report and an answer, the words the server takes, and the rules of
// the "Feedback Status" list (its columns from the reply, the stored column
// widths, the widening of the text columns, the row a click or "Respond"
// reads). Every text goes into its call through the call builder; ids read
// from reply cells are taken only when they are digits.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;
class CKestroServer;

namespace feedback {

// A report as "Send Feedback" leaves it.
struct FEEDBACK_REPORT {
    int category = 0;
    int priority = 1;  // 0 Low, 1 Medium, 2 High, 3 Urgent
    std::string symbol;
    std::string subject;
    std::string comment;
};

// Who sends: Help > Send Feedback takes the symbol as the subject of an empty
// subject for categories 1, 3 and 4; the list's "Add Item" for 1 and 3.
enum class Sender { Command, StatusList };

// "LOW", "HIGH", "URGENT"; any other index "MEDIUM".
std::string PriorityWord(int index);
// "OPEN", "ASSIGNED", "UNRESOLVED", "RESOLVED" for 0-3, else empty.
std::string StatusWord(int index);
// "open" 0, "assigned" 1, "unresolved" 2, "resolved" 3 (any case); else -1.
int StatusIndex(const std::string& status);
// The response dialog's assignee entry: 101, 104, 108 for 1-3, else 100.
int AssigneeCode(int entry);
// A cell that is all digits (at most nine), else `otherwise`.
std::string DigitsOr(const std::string& cell, const std::string& otherwise);

// The security id text of "view_security_info": row 0's "security_id" when
// it is digits, else "0".
std::string SecurityIdText(const CResultSet* reply);
std::string SecurityInfoCall(const std::string& symbol);
// The subject sent: the report's, or its symbol for an empty one of the
// categories the sender fills.
std::string SubjectSent(const FEEDBACK_REPORT& report, Sender sender);
std::string SendCall(const FEEDBACK_REPORT& report, Sender sender, const std::string& securityId);
std::string ResponseCall(int reportId, const std::string& response, int assignee, int statusIndex);

// Looks up the symbol's security id on the data server and sends the report
// on the logon server (its result is not checked).
void SendReport(CKestroServer& server, const FEEDBACK_REPORT& report, Sender sender);

// The category list of "Send Feedback": each row's "bl_cat_desc", or the
// single "General" without a reply.
std::vector<std::string> TopicNames(const CResultSet* categories);
// The category id of topic row `row` (0 when the row or its id is not valid).
int CategoryId(const CResultSet* categories, int row);
// A category of 10 or more asks for a subject (and clears the symbol).
inline bool WantsSubject(int category) { return category >= 10; }

// ---- the "Feedback Status" list ----
struct STATUS_COLUMN {
    std::string name;  // the reply's column name
    int width = 0;
};
// The list's columns: every reply column but the first. The width of a
// "date" column is the extent of "2007-88-88-88", of any other twice the
// extent of its name (`extent` measures in the list's font).
std::vector<STATUS_COLUMN> StatusColumns(const CResultSet& reply, const std::function<int(const std::string&)>& extent);
// Applies "ColWidths": each non-empty field sets the next column's width.
void ApplyColWidths(const std::string& stored, std::vector<STATUS_COLUMN>* columns);
std::string JoinColWidths(const std::vector<int>& widths);
// The cells of row `row` as the list shows them: columns 1, 2, ...
std::vector<std::string> StatusRowCells(const CResultSet& reply, int row);
// After a resize: a third of `freeWidth` is added to each "category", "bug
// description" and "bug comment" column (none when it is not positive).
void WidenTextColumns(int freeWidth, std::vector<STATUS_COLUMN>* columns);
// The report id of a row: its "ID" cell when digits, else 0.
int ReportId(const CResultSet& reply, int row);

} // namespace feedback
