#pragma once
// The document manager's "Load as Quote Monitor" and "Load as Position
// Monitor": the selected lists become the application's monitor lists,
// either one list per monitor tab or merged into the scratch list
// (`theApp.m_monitorList`), and the monitor windows are built from them.
#include "lists/ISList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

// The application's monitor lists and the services that build monitors from
// them (filled by the main frame; empty while the program has no window
// that takes them, and the document manager's button stays off).
struct MONITOR_LISTS {
    // One list per monitor tab wanted (emptied before the document manager
    // opens, which releases their server instances).
    std::vector<std::unique_ptr<CISList>> lists;
    // A monitor tab per list was asked for.
    bool perList = false;
    // Builds quote monitors from the lists (or the scratch list).
    std::function<void()> reloadMonitorLists;
    // A position monitor over the lists; empty until the program has one.
    std::function<void()> newPositionMonitor;
};
extern MONITOR_LISTS g_monitorLists;

// With `onePerList` each row's list is loaded into a list of its own (with
// the row's properties) appended to `perList`; otherwise the first row's
// list goes into `merged` with its properties and the others are merged in,
// the result titled `tabName` ("Merge List" when empty). The number loaded.
int LoadMonitorLists(CISList& merged, std::vector<std::unique_ptr<CISList>>& perList, const CResultSet& view,
                     const std::vector<int>& rows, bool onePerList, const std::string& tabName);
