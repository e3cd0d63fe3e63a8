/*
 * Builds the calls that send and answer feedback reports, and turns the server's replies into ids,
 * topic names and list cells. SendReport drives the sending: it looks up the symbol, reduces that
 * reply to an id text and gives it to SendCall, whose text becomes the second query. The remaining
 * functions keep no state between calls, so the list code can use them in any order, provided the
 * columns and cells come from the same reply.
 */
#include "commands/Feedback.h"

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <cstdlib>

namespace feedback {

namespace {

bool FeedbackSameWord(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

} // namespace

std::string PriorityWord(int index) {
    switch (index) {
    case 0: return "LOW";
    case 2: return "HIGH";
    case 3: return "URGENT";
    default: return "MEDIUM";
    }
}

std::string StatusWord(int index) {
    // The order matches the words in StatusIndex, so StatusIndex(StatusWord(i)) gives back i for 0
    // to 3. A change to one table has to be made in the other.
    static const char* const words[] = {"OPEN", "ASSIGNED", "UNRESOLVED", "RESOLVED"};
    return index >= 0 && index < 4 ? words[index] : "";
}

int StatusIndex(const std::string& status) {
    static const char* const words[] = {"open", "assigned", "unresolved", "resolved"};
    for (int i = 0; i < 4; ++i)
        if (FeedbackSameWord(status, words[i])) return i;
    return -1;
}

int AssigneeCode(int entry) {
    static const int codes[] = {100, 101, 104, 108};
    return entry >= 1 && entry <= 3 ? codes[entry] : 100;
}

std::string DigitsOr(const std::string& cell, const std::string& otherwise) {
    // Nine digits are at most 999999999, which fits a 32-bit int, so atoi on an accepted cell
    // cannot overflow. A sign is not a digit: "-5" gives the fallback.
    if (cell.empty() || cell.size() > 9) return otherwise;
    for (char c : cell)
        if (c < '0' || c > '9') return otherwise;
    return cell;
}

std::string SecurityIdText(const CResultSet* reply) {
    if (!reply || reply->GetStoredRowCount() < 1) return "0";
    return DigitsOr(reply->GetField(0, "security_id"), "0");
}

std::string SecurityInfoCall(const std::string& symbol) { return BuildCall("view_security_info", symbol, kSqlNull, 0); }

std::string SubjectSent(const FEEDBACK_REPORT& report, Sender sender) {
    if (!report.subject.empty()) return report.subject;
    const int c = report.category;
    // Category 4 depends on the sender: with an empty subject and the symbol "ABC", Command sends
    // "ABC" and StatusList sends an empty text.
    const bool symbolSubject = c == 1 || c == 3 || (sender == Sender::Command && c == 4);
    return symbolSubject ? report.symbol : std::string();
}

std::string SendCall(const FEEDBACK_REPORT& report, Sender sender, const std::string& securityId) {
    CallBuilder call("bug_list_set_properties");
    call.Int(-1).Int(report.category).Str(SubjectSent(report, sender)).Str(report.comment);
    // The id is checked again because a caller may pass any text; "12a" goes out as 0.
    call.Int(std::atoi(DigitsOr(securityId, "0").c_str()));
    call.Str(PriorityWord(report.priority)).Str("KESTRO");
    return call.Text();
}

std::string ResponseCall(int reportId, const std::string& response, int assignee, int statusIndex) {
    return BuildCall("bug_list_response", reportId, response, assignee, StatusWord(statusIndex));
}

void SendReport(CKestroServer& server, const FEEDBACK_REPORT& report, Sender sender) {
    std::string securityId = "0";
    if (!report.symbol.empty()) {
        std::string lookup = SecurityInfoCall(report.symbol);
        std::unique_ptr<CResultSet> info(server.Query(lookup, kServerData));
        // A null reply, one without rows or a cell that is not digits becomes "0" here, so a
        // failed lookup does not stop the report.
        securityId = SecurityIdText(info.get());
    }
    std::string call = SendCall(report, sender, securityId);
    std::unique_ptr<CResultSet> ignored(server.Query(call, kServerLogon));
}

std::vector<std::string> TopicNames(const CResultSet* categories) {
    // The single topic fits CategoryId, which gives 0 for a null reply. A reply without rows gives
    // an empty list instead.
    if (!categories) return {"General"};
    std::vector<std::string> names;
    for (int r = 0; r < categories->GetStoredRowCount(); ++r) names.push_back(categories->GetField(r, "bl_cat_desc"));
    return names;
}

int CategoryId(const CResultSet* categories, int row) {
    if (!categories || row < 0 || row >= categories->GetStoredRowCount()) return 0;
    return std::atoi(DigitsOr(categories->GetField(row, "bl_cat_id"), "0").c_str());
}

std::vector<STATUS_COLUMN> StatusColumns(const CResultSet& reply,
                                         const std::function<int(const std::string&)>& extent) {
    std::vector<STATUS_COLUMN> columns;
    // Starting at 1 makes columns[i] describe reply column i + 1. StatusRowCells skips the same
    // column; if the two differed, cells would stand under the wrong headings.
    for (int c = 1; c < reply.GetStoredColCount(); ++c) {
        STATUS_COLUMN column;
        column.name = reply.GetColumnName(c);
        column.width = FeedbackSameWord(column.name, "date") ? extent("2007-88-88-88") : 2 * extent(column.name);
        columns.push_back(column);
    }
    return columns;
}

void ApplyColWidths(const std::string& stored, std::vector<STATUS_COLUMN>* columns) {
    std::size_t next = 0;
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t comma = stored.find(',', start);
        if (comma == std::string::npos) comma = stored.size();
        const std::string field = stored.substr(start, comma - start);
        // An empty field is skipped without using up a column: "40,,60" sets the first column to
        // 40 and the second to 60. Columns left without a field keep their width.
        if (!field.empty()) {
            // More fields than columns: the rest is ignored.
            if (next >= columns->size()) break;
            (*columns)[next++].width = std::atoi(field.c_str());
        }
        start = comma + 1;
    }
}

// Writes the form ApplyColWidths reads: {40, 60} becomes "40,60". No widths give an empty text,
// which changes nothing when applied.
std::string JoinColWidths(const std::vector<int>& widths) {
    std::string out;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(widths[i]);
    }
    return out;
}

std::vector<std::string> StatusRowCells(const CResultSet& reply, int row) {
    std::vector<std::string> cells;
    for (int c = 1; c < reply.GetStoredColCount(); ++c)
        cells.push_back(reply.GetCell(row, c));
    return cells;
}

void WidenTextColumns(int freeWidth, std::vector<STATUS_COLUMN>* columns) {
    if (freeWidth <= 0) return;
    // The share is a whole-number third, however many columns match: 100 adds 33 to each, and 2
    // adds nothing.
    for (STATUS_COLUMN& column : *columns)
        if (FeedbackSameWord(column.name, "category") || FeedbackSameWord(column.name, "bug description") ||
            FeedbackSameWord(column.name, "bug comment"))
            column.width += freeWidth / 3;
}

int ReportId(const CResultSet& reply, int row) {
    // The column and row are checked before the cell is read, so a reply without "ID" or a row
    // outside it gives 0.
    if (reply.FindColumn("ID") < 0 || row < 0 || row >= reply.GetStoredRowCount()) return 0;
    return std::atoi(DigitsOr(reply.GetField(row, "ID"), "0").c_str());
}

} // namespace feedback
