#pragma once
// The active list's history on the server: Export List History (34441)
// writes the stored list's history ("view_list_history_by_list") as
// tab-separated text, and Current List History (34445) opens a report
// window on "list_history_current", the lists' memberships still open.
#include "commands/AppCommands.h"

#include <functional>
#include <string>

namespace appcmd {

// The history call of a stored list.
std::string ListHistoryCall(int listId);

// The file name the export proposes for a list (its name or title made safe,
// then " History.txt"; "List History.txt" for neither).
std::string ListHistoryFileName(const std::string& name, const std::string& title);

struct LIST_HISTORY_HOST {
    // Asks where to write, proposing a file name; empty when cancelled.
    std::function<std::string(const std::string& proposed)> choosePath;
};

// 34441: for an active list bound to a stored list, asks the server for the
// list's history, then for a file, and writes the reply there (column names
// first, as a report's text export). A server failure shows the server's
// text (or that it did not answer), a list without history says so, a file
// that cannot be written "Unable to open file %s.". True when the file was
// written.
bool ExportListHistory(const LIST_HISTORY_HOST& host);

// The report window's call and title of 34445.
inline constexpr const char* kCurrentListHistoryCall = "list_history_current";
inline constexpr const char* kCurrentListHistoryTitle = "Current List History";
// 34445: a report window that runs the call, the request emptied again after.
DocOpen OpenCurrentListHistory(const DOC_OPEN_HOST& host);

} // namespace appcmd
