/*
 * Fetches list history from the server, either into a text file or into a report window. The
 * export queries first and asks for a path only once it has a reply, so a failure never leads to a
 * file prompt. The report window instead takes its call and title from the shared g_reportRequest,
 * which is filled just before the document opens.
 */
#include "commands/ListHistory.h"

#include "shell/KestroApp.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "reports/Report.h"
#include "reports/ReportGrid.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <memory>

namespace appcmd {

std::string ListHistoryCall(int listId) {
    return BuildCall("view_list_history_by_list", listId);
}

std::string ListHistoryFileName(const std::string& name, const std::string& title) {
    std::string base = pv::SafeBaseName(name);
    if (base.empty()) base = pv::SafeBaseName(title);
    if (base.empty()) base = "List";
    // the whole name within the 255 bytes a file name may have
    constexpr std::size_t kRoom = 255 - sizeof(" History.txt") + 1;
    // The suffix has 12 bytes and sizeof also counts its terminating zero, so kRoom is 255 - 13 +
    // 1 = 243; 243 + 12 fills the 255 exactly.
    if (base.size() > kRoom) base.resize(kRoom);
    return base + " History.txt";
}

bool ExportListHistory(const LIST_HISTORY_HOST& host) {
    const CISList& list = theApp.m_activeList;
    if (list.m_listId <= 0) return false;
    std::string call = ListHistoryCall(list.m_listId);
    std::unique_ptr<CResultSet> reply(theApp.m_server.QueryData(call));
    if (!reply) {
        // The session leaves the server's own text in the call when it
        // answered with one; an answer without rows is a list with no history.
        std::string text = call;
        // The server's own text wins; the two fallbacks apply only while the text is empty, the
        // failure before the empty history.
        if (text.empty() && theApp.m_server.m_lastQueryFailed)
            text = "Unable to get the history of the list from the server";
        if (text.empty())
            text = "The server holds no history of the list " +
                   (list.m_title.empty() ? list.m_name : list.m_title) + ".";
        pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    const std::string path =
        host.choosePath ? host.choosePath(ListHistoryFileName(list.m_name, list.m_title)) : "";
    // A cancelled prompt and a host without choosePath both end here, with no message.
    if (path.empty()) return false;
    if (!pv::SaveFileAtomic(path, ExportTextOf(*reply))) {
        pv::MessageBox("Unable to open file " + pv::FileNameText(path) + ".", pv::MB_OK);
        return false;
    }
    return true;
}

DocOpen OpenCurrentListHistory(const DOC_OPEN_HOST& host) {
    // Cleared first so that no field of an earlier request gets into this report.
    g_reportRequest.Clear();
    g_reportRequest.call = kCurrentListHistoryCall;
    g_reportRequest.title = kCurrentListHistoryTitle;
    const DocOpen result = OpenDocumentByName("IReport", std::string(), true, host);
    // Cleared again so that the next report window does not pick up this call; the result is
    // already held.
    g_reportRequest.Clear();
    return result;
}

} // namespace appcmd
