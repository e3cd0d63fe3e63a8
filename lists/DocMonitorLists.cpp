/*
 * Loads the rows picked in a document view into work-list handles, either one new handle per row
 * or one merged handle, and returns the count.
 */
#include "lists/DocMonitorLists.h"

#include "lists/DocManager.h"
#include "server/ResultSet.h"

MONITOR_LISTS g_monitorLists;

int LoadMonitorLists(CISList& merged, std::vector<std::unique_ptr<CISList>>& perList, const CResultSet& view,
                     const std::vector<int>& rows, bool onePerList, const std::string& tabName) {
    if (!onePerList) {
        const int loaded = docmgr::CDocCommands().LoadLists(merged, view, rows);
        // A merge of several takes the name the user gave it.
        if (loaded > 1 && !tabName.empty()) merged.m_title = tabName;
        return loaded;
    }
    int loaded = 0;
    for (int row : rows) {
        // Row numbers outside the stored rows are passed over, so perList can gain fewer entries
        // than rows has.
        if (row < 0 || row >= view.GetStoredRowCount()) continue;
        auto list = std::make_unique<CISList>();
        list->Load(docmgr::DocumentId(view, row), true);
        docmgr::TakeRowProperties(*list, view, row);
        perList.push_back(std::move(list));
        ++loaded;
    }
    return loaded;
}
