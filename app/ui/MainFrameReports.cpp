// The main frame's part of the server reports: Create > Report and the
// "IReport" document template's opener.
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/DocTemplates.h"
#include "reportwnd/ReportWnd.h"

void CMainFrame::WireReports() {
    reportwnd::RegisterReportCommands(m_commands, m_mdi);
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    // A new report window opens whatever the report descriptor holds.
    if (DOC_TEMPLATE* t = g_docTemplates.Find(130))
        t->open = [client = m_mdi](const std::string& path) {
            // The document keeps nothing in a file: every window is built from the server.
            if (!path.empty()) return false;
            return reportwnd::OpenReportWindow(client) != nullptr;
        };
}
