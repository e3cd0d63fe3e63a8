// The main frame's part of the server reports: Create > Report, the
// "IReport" document template's opener and the application's service that
// opens a stored report (the document manager's Load).
#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/DocTemplates.h"
#include "listbar/SelectListDlg.h"
#include "reports/Report.h"
#include "reportwnd/ReportDialogs.h"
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
    // Save Report View Format picks its list in "Select List", every category.
    reportwnd::g_reportListChooser = [](wxWindow* parent, int* listId, std::string* title) {
        CGetListModel pick;
        if (!CGetListDlg::Run(parent, &pick)) return false;
        *listId = pick.m_listId;
        *title = pick.m_title;
        return true;
    };
    // A stored report by id: view -1 opens every visible view.
    theApp.m_frame.openServerReport = [client = m_mdi](std::int32_t reportId, std::int32_t viewId) {
        g_reportRequest.Clear();
        g_report.Load(theApp.m_server, reportId, viewId);
        reportwnd::OpenReportWindow(client);
    };
}
