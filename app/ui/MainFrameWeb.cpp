// The main frame's part of the web: HTML windows for the "HTML Doc"
// template (files from the File menu, addresses and pages the program
// writes), web links, the user profile and feedback.
#include "app/ui/MainFrameWeb.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StockProfile.h"
#include "app/ui/WebFeedback.h"
#include "app/ui/WebLinksDlg.h"
#include "app/ui/WebProfileDlg.h"
#include "app/ui/WebView.h"
#include "shell/KestroApp.h"
#include "shell/WebLinkOpen.h"
#include "chart/KestroChart.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/DocTemplates.h"
#include "data/KestroData.h"

void WireWeb(CMainFrame& frame) {
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    if (DOC_TEMPLATE* t = g_docTemplates.Find(webids::kHtmlTemplate))
        t->open = [client = frame.GetMdiClient()](const std::string& path) {
            return OpenWebWindow(client, path) != nullptr;
        };

    // A chart that brings a new security opens the on-browse web links with
    // that chart's security name and CIK.
    g_chartServices.setCurrentSymbol = [&frame, previous = g_chartServices.setCurrentSymbol](
                                           const std::string& symbol, int id, CChartData* data) {
        const bool changed = !symbol.empty() && symbol != theApp.m_currentSymbol.symbol;
        if (previous) previous(symbol, id, data);
        if (!changed) return;
        std::string company, cik;
        if (const CKestroChart* chart = ChartOfCurrentSymbol(frame, symbol, data)) {
            chart->GetSecurityName(company);
            chart->GetCik(cik);
        }
        if (company.empty() && g_pLocalData) company = g_pLocalData->GetCompanyName(symbol);
        OpenBrowseWebLinks(symbol, company, cik);
    };

    pv::ui::CommandTable& t = frame.Commands();
    CMainFrame* f = &frame;
    t.On(webids::kWebLinks, [f](int) {
        RunWebLinksCommand(f, [f] {
            // Index quotes are subscribed again only when live quotes can come.
            if (CIStatusBar* bar = f->GetIStatusBar()) bar->RebuildPanes(f->LiveStatusQuotes() ? 1 : 0);
        });
    });
    t.On(webids::kUserProfile, [f](int) { RunUserProfileCommand(f); });
    t.On(webids::kSendFeedback, [f](int) { RunSendFeedbackCommand(f, f->GetTopChartSymbol()); });
    t.On(webids::kViewFeedback, [](int) { RunViewFeedbackCommand(); });
    // The feedback list has no parent: it goes with the frame.
    frame.Bind(wxEVT_DESTROY, [f](wxWindowDestroyEvent& e) {
        e.Skip();
        if (e.GetEventObject() != f) return;
        if (CViewFeedback* list = g_pViewFeedback) {
            g_pViewFeedback = nullptr;
            list->Destroy();
        }
    });
}
