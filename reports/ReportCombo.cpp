/*
 * Offers two fixed entries followed by the server's titled reports, and turns the entry picked
 * into a filled descriptor plus a verdict on whether a window can open. Fill builds two id arrays
 * in step with the entries after the second, so Choose subtracts two from an entry's index to
 * reach them. The reply itself is kept as well, so that Choose can often fill the descriptor
 * without asking the server again.
 */
#include "reports/ReportCombo.h"

#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <strings.h>

void CReportComboModel::Fill() {
    m_entries = {" <default report>", " <new report>"};
    m_reportIds.clear();
    m_listIds.clear();
    if (!m_server) return;
    std::string call = reportcall::ReportList();
    int unused = 0;
    std::unique_ptr<CResultSet> reply(m_server->QueryDataEx(call, &unused));
    if (!reply) return;
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        const std::string title = reply->GetField(r, "Report Title");
        if (EqualsNoCaseR(title, "(untitled)")) continue;
        m_entries.push_back(title);
        m_reportIds.push_back(ReportIntOf(reply->GetCellView(r, 0)));
        m_listIds.push_back(ReportIntOf(reply->GetFieldView(r, "List ID")));
    }
    m_list = std::move(reply);
}

int CReportComboModel::FindPrefix(const std::string& text) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].size() >= text.size() && ::strncasecmp(m_entries[i].c_str(), text.c_str(), text.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

CReportComboModel::Choice CReportComboModel::Choose(int index, int activeCount, CISReport* report) {
    if (index == 0 || index == 1) {
        report->Reset();
        report->m_viewId = -1;
        report->m_reportId = index == 0 ? -1 : 0;
        return Choice::OpenWindow;
    }
    const int e = index - 2;
    if (e < 0 || e >= static_cast<int>(m_reportIds.size())) return Choice::Nothing;
    const int id = m_reportIds[static_cast<std::size_t>(e)];
    // Skipped untitled rows make e fall behind the reply's rows. With rows A, (untitled), B, entry
    // 3 gives e = 1, which is the untitled row; its id differs from B's, so B is loaded by id
    // instead.
    int r = -1;
    if (m_list && e < m_list->GetStoredRowCount()) r = ReportIntOf(m_list->GetCellView(e, 0));
    if (r == id) {
        report->Reset();
        report->m_reportId = r;
        report->TakeRow(*m_list, e);
    } else if (m_server) {
        report->Load(*m_server, id, -1);
    }
    report->m_viewId = -1;
    if (m_listIds[static_cast<std::size_t>(e)] != 0 || activeCount >= 1) return Choice::OpenWindow;
    if (!m_server) return Choice::NoSymbols;
    std::string call = reportcall::Views(id);
    std::unique_ptr<CResultSet> views(m_server->Query(call, 0));
    if (views)
        for (int v = 0; v < views->GetStoredRowCount(); ++v)
            if (views->GetFieldView(v, "list_id").empty()) return Choice::OpenWindow;
    return Choice::NoSymbols;
}
