// The main frame's messages and timers: the four timers of CFrameTimers on
// the frame's handle, the server switch, a command line handed over by a
// later start, View/Snapshot, clicks on the status bar and the "Custom
// Report" combo. The decisions are the cores' (shell/FrameTimers.h,
// shell/FrameMessages.h); this file does the window side.
#include "app/ui/MainFrame.h"
#include "app/ui/IMDIClient.h"
#include "reportwnd/QueryWnd.h"
#include "app/ui/ProgressDlg.h"
#include "app/ui/MainFrameAlerts.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/TosSplit.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/MainFrameTools.h"

#include "shell/AppDde.h"
#include "shell/AppServices.h"
#include "shell/FrameMessages.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/IStatusBar.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/DocTemplates.h"
#include "data/KestroData.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/ImageWriter.h"
#include "app/ui/StockProfile.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileCalls.h"
#include "platform/ui/ModalState.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"

#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/utils.h>

#include <algorithm>
#include <ctime>

namespace {

// The part of the screen under `rect` as a bitmap.
pv::gfx::Bitmap GrabScreen(const wxRect& rect) {
    wxScreenDC screen;
    wxBitmap shot(std::max(1, rect.width), std::max(1, rect.height));
    {
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const wxImage image = shot.ConvertToImage();
    pv::gfx::Bitmap out(image.GetWidth(), image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            out.SetPixel(x, y, pv::gfx::RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
    return out;
}

} // namespace

void CMainFrame::StartFrameTimers() {
    // The chart windows' operations (the snapshot's picture is the chart
    // windows' own, filled with the chart services).
    m_chartHooks.updateChartWindows = [this](int code) { UpdateChartWindows(code); };
    m_chartHooks.topChart = [this](TOP_CHART_INFO* info) {
        CChartFrame* frame = GetTopChartFrame();
        CChartDoc* doc = frame ? frame->GetDocument() : nullptr;
        if (!doc)
            return false;
        doc->GetSymbol(info->symbol);
        doc->m_chart.GetSecurityName(info->companyName);
        doc->m_chart.GetCik(info->cik);
        info->securityId = doc->m_chart.m_securityId;
        return true;
    };
    // The template tells the user when it cannot open the file.
    m_chartHooks.openChartDocument = [](const std::string& path) {
        g_docTemplates.OpenDocumentFile(path);
        return true;
    };

    FrameTimerServices s;
    s.trendlineAtStartup = [] { return g_config.GetStartupOption(1) != 0; };
    // The start-up trendline analysis asks the server: only in a session.
    s.runTrendlineAnalysis = [this] {
        if (theApp.m_server.IsLoggedOn()) RunTrendlineTool(*this, false);
    };
    s.runStartupTrendlineAnalysis = [this] {
        if (theApp.m_server.IsLoggedOn()) RunTrendlineTool(*this, true);
    };
    s.ddeChartQuotes = [] { return theApp.m_ddeChartQuoteActive != 0; };
    s.updateChartWindows = [this](int code) {
        if (m_chartHooks.updateChartWindows)
            m_chartHooks.updateChartWindows(code);
    };
    s.server = &theApp.m_server;
    s.takeLogLines = [](std::vector<std::string>* lines) { theApp.m_server.m_msgLog.TakeMessages(lines); };
    // The stock profile's "Srv Msgs" list box.
    s.serverLogList = [this]() -> IServerLogList* {
        CStockProfile* profile = GetStockProfile(*this);
        return profile ? profile->ServerLog() : nullptr;
    };
    m_timers = std::make_unique<CFrameTimers>(GetSafeHwnd(), s);

    m_msg.On(pv::WM_TIMER, [this](pv::WPARAM id, pv::LPARAM) -> pv::LRESULT {
        if (m_timers)
            m_timers->OnTimer(id);
        return 0;
    });
    m_msg.On(WM_SERVER_SWITCHED, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
        OnServerSwitched();
        return 0;
    });
    m_msg.On(pv::WM_COPYDATA, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        const auto* record = reinterpret_cast<const pv::COPYDATASTRUCT*>(lParam);
        if (!record || record->dwData != 1 || !record->lpData)
            return 0;
        const char* data = static_cast<const char*>(record->lpData);
        const std::string text(data, strnlen(data, record->cbData));
        // Handled after the sender has its answer: a message box may show.
        HandOver(text);
        return 0;
    });
    m_timers->Start(theApp.m_server.IsLoggedOn() != 0);

    m_commands.On(ids::kRefreshQuotes, [this](int) { OnServerSwitched(); });
    m_commands.On(ids::kViewSnapshot, [this](int) {
        if (m_snapshotOnLoad) {
            m_snapshotOnLoad = false;
            return;
        }
        if (wxGetKeyState(WXK_CONTROL))
            m_snapshotOnLoad = true;
        TakeSnapshot();
    }, [this](pv::ui::CommandState& state) { state.SetCheck(m_snapshotOnLoad); });

    if (m_statusBar) {
        auto click = [this](wxMouseEvent& event) {
            event.Skip();
            int index = -1;
            for (int i = 0; i < m_statusBar->GetFieldsCount(); ++i) {
                wxRect r;
                if (m_statusBar->GetFieldRect(i, r) && r.Contains(event.GetPosition()))
                    index = i;
            }
            const std::vector<int>& ids = m_statusBar->PaneIds();
            if (index < 0 || index >= static_cast<int>(ids.size()))
                return;
            const int pane = ids[static_cast<std::size_t>(index)];
            if (pane == StatusPane::kAlert) {
                ShowAlertsBar();
                return;
            }
            if (pane == StatusPane::kListCount) {
                ShowListViewer();
                return;
            }
            CStockProfile* stock = GetStockProfile(*this);
            // The homepage pane opens the company's website that the stock
            // profile shows, only as a web address.
            if (pane == StatusPane::kHomepage) {
                if (!stock || stock->Loader().Website().empty()) return;
                std::string why;
                const std::string address = profile::WebsiteAddress(stock->Loader().Website(), &why);
                if (address.empty())
                    m_statusBar->SetPaneText(0, why);
                else if (theApp.m_frame.openUrl)
                    theApp.m_frame.openUrl(address);
                return;
            }
            // The link panes open their address for the topmost chart's
            // security, without a chart for the one the stock profile shows.
            const int link = pane - StatusPane::kFirstWebLink;
            if (link < 0 || link >= StatusPane::kMaxWebLinks)
                return;
            TOP_CHART_INFO top;
            if (!m_chartHooks.topChart || !m_chartHooks.topChart(&top)) {
                top = TOP_CHART_INFO();
                if (stock) {
                    const profile::CProfileLoader& shown = stock->Loader();
                    top.symbol = shown.Symbol();
                    if (shown.RecordLoaded()) {
                        top.companyName = shown.Record().m_companyName;
                        top.cik = shown.Record().m_cik;
                    }
                }
            }
            if (top.symbol.empty()) return;
            std::string url, marker;
            if (!m_statusBar->GetWebLink(link, &url, &marker) || url.empty())
                return;
            // Only an http or https address opens, its values percent-encoded;
            // a value the security lacks (no CIK) leaves its field empty.
            const std::string address = ExpandLinkAddress(url, marker, top.symbol, top.companyName, top.cik);
            if (address.empty()) {
                m_statusBar->SetPaneText(0, "A web link that is not an http or https address was not opened");
                return;
            }
            if (theApp.m_frame.openUrl) theApp.m_frame.openUrl(address);
        };
        m_statusBar->Bind(wxEVT_LEFT_DOWN, click);
        m_statusBar->Bind(wxEVT_LEFT_DCLICK, click);
    }
    if (m_customReportCombo) {
        m_customReportCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
            const int row = event.GetSelection();
            if (!m_customReports || row < 0 || row >= m_customReports->GetStoredRowCount())
                return;
            int id = 0;
            m_customReports->GetIntField(row, "custom_report_id", &id);
            TOP_CHART_INFO top;
            const bool chart = m_chartHooks.topChart && m_chartHooks.topChart(&top);
            reportwnd::CUSTOM_REPORT_CONTEXT context;
            if (chart) {
                context.chartSecurityId = top.securityId;
                context.chartSymbol = top.symbol;
            }
            context.listId = theApp.m_activeList.m_listId;
            context.instanceId = theApp.m_activeList.m_instanceId;
            // The newest trading day (the server's list runs newest first).
            if (!theApp.m_tradeDates.empty())
                context.newestTradeDate = static_cast<long>(
                    *std::max_element(theApp.m_tradeDates.begin(), theApp.m_tradeDates.end()));
            reportwnd::RunCustomReport(this, m_mdi, id, m_customReports->GetField(row, "custom_report_desc"),
                                       m_customReports->GetField(row, "params"), context);
        });
    }
}

void CMainFrame::SetRefreshTimer(int seconds) {
    if (m_timers)
        m_timers->SetRefreshTimer(seconds);
}

pv::LRESULT CMainFrame::OnQuoteFactoryReady(pv::HWND hub) {
    // An announcement that arrives once the close has begun (queued before
    // the hub stopped) finds no hub to subscribe at and windows on their way
    // out; the loading boxes it would open would run the frame's deletion
    // under its own handlers.
    if (m_closing || IsBeingDeleted()) return 0;
    if (m_timers)
        m_timers->BeginHubAnnouncement();
    // Quotes come from the hub now, no longer from a DDE provider.
    DisconnectDdeQuotes();
    // The hub's handle for every quote window; server polling starts where
    // that is the mode. (DDE quotes are not part of the program yet; the
    // stock profile reads the hub's handle at each load.)
    AlertsHubReady(*this);
    QuoteHubReady(hub);
    // The intra-day bar's Dow chart, when it shows, follows the hub.
    SubscribeIntradayDow(*this);
    // The ticker tape takes the hub's trades; the stock ticker its rows.
    if (CMarketWatch* watch = GetMarketWatch(*this))
        watch->HubReady(hub);
    ProfileTimeSalesHub(*this, hub);
    // The quote monitors take the hub and re-sort.
    if (CMonitorBar* monitors = GetMonitorBar(*this))
        monitors->HubReady(hub);
    if (g_pLocalData)
        g_pLocalData->AdvanceDates();
    // The relative-strength base security is kept current at the hub.
    const std::string rs = g_config.GetRSSymbol();
    if (!rs.empty()) {
        QUOTE_REQUEST request{};
        // Never cut: a symbol that does not fit is refused by the request.
        request.SetSymbol(g_config.GetFeedSymbol(rs));
        request.type = 0;
        request.quote = nullptr;
        pv::SendMessage(hub, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(GetSafeHwnd()),
                        reinterpret_cast<pv::LPARAM>(&request));
    }
    if (m_statusBar) {
        m_statusBar->RebuildPanes(1);
        m_statusBar->UpdateQuotePanes();
        m_statusBar->Refresh();
    }
    if (g_pLocalData && !rs.empty())
        g_pLocalData->RefreshSecurity(rs);
    ForgetStartupRepliesForHub();
    // The start-up trendline analysis, when its timer has not run it.
    if (m_timers)
        m_timers->EndHubAnnouncement();
    return 0;
}

namespace {

// Start-up's replies go at the user's first key or click: what the user does
// next may change what they answer (the bookmarks, the RS symbol).
class StartupRepliesFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (m_kept) {
            const wxEventType type = event.GetEventType();
            if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
                type == wxEVT_MIDDLE_DOWN) {
                m_kept = false;
                theApp.ForgetStartupReplies();
            }
        }
        return Event_Skip;
    }

private:
    bool m_kept = true;
};

} // namespace

bool CMainFrame::KeepStartupRepliesForHub() {
    if (m_closing || !theApp.m_quoteFactory || g_hQuoteFactory || m_repliesForHub) return false;
    m_repliesForHub = std::make_unique<StartupRepliesFilter>();
    wxEvtHandler::AddFilter(m_repliesForHub.get());
    return true;
}

void CMainFrame::ForgetStartupRepliesForHub() {
    if (!m_repliesForHub) return;
    wxEvtHandler::RemoveFilter(m_repliesForHub.get());
    m_repliesForHub.reset();
    theApp.ForgetStartupReplies();
}

void CMainFrame::OnServerSwitched() {
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    if (!hub || !g_hQuoteFactory || hub->m_feedMode.load())
        return;
    wxBusyCursor wait;
    if (hub->m_serverPolling) {
        hub->ResendAllSymbols();
        hub->PollQuotes(1);
        hub->m_lastPoll = std::time(nullptr);
    }
    // The monitor bar and the stock profile are not part of the program yet.
    if (m_chartHooks.updateChartWindows)
        m_chartHooks.updateChartWindows(8);
    if (m_statusBar) {
        m_statusBar->UpdateQuotePanes();
        m_statusBar->Refresh();
    }
    Refresh();
}

void CMainFrame::LoadListFromOutside(const std::string& path, bool openChart) {
    ListHandOverServices s = theApp.MakeListOpenServices();
    if (!openChart) s.openChart = nullptr;
    s.saveChangedList = [] { return theApp.SaveModifiedFiles(1); };
    s.message = [](const std::string& text) { pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION); };
    s.updateListCaptions = [] { theApp.UpdateListCaptions(1, 1, 1); };
    // A long list goes up batch by batch under the progress box: the window
    // keeps answering and Cancel stops the upload (the active list stays).
    std::unique_ptr<CProgressDlg> box;
    s.progress = [this, &box](std::size_t sent, std::size_t total) {
        if (total <= kListProgressFrom)
            return true;
        if (!box) {
            box = std::make_unique<CProgressDlg>();
            if (!box->Create(this)) {
                box.reset();
                return true;
            }
            // the box's own caption is the reports' ("Creating Report")
            box->GetDialog()->SetTitle("Loading List");
            box->SetRange(0, static_cast<int>(total));
        }
        box->m_model.SetPos(static_cast<int>(sent) - box->m_model.Step());
        box->StepIt();
        return !box->CheckCancelButton();
    };
    s.endProgress = [&box] {
        if (box)
            box->DestroyWindow();
        box.reset();
    };
    LoadHandedOverList(path, s);
}

void CMainFrame::HandOver(const std::string& commandLine, bool ownStart) {
    if (!m_handOvers) {
        m_handOvers = std::make_unique<CHandOverQueue>(
            [this](const HAND_OVER& h) { OnCopyData(h.commandLine, h.ownStart); });
        pv::ui::WatchModalDialogs();
        // A hand-over that waits runs at the first idle moment the program is
        // free again (the dialog before it closed).
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            if (m_handOvers->Waiting() > 0) RunHandOvers();
        });
    }
    m_handOvers->Add(commandLine, ownStart);
    // Never inside the caller's own work (the sender waits for its answer).
    CallAfter([this] { RunHandOvers(); });
}

void CMainFrame::RunHandOvers() {
    if (m_handOvers && !m_closing) m_handOvers->RunWaiting([] { return pv::ui::ProgramFree(); });
}

void CMainFrame::OnCopyData(const std::string& commandLine, bool ownStart) {
    std::string path;
    const HandOverKind kind = HandOverDocument(commandLine, &path);
    if (kind == HandOverKind::None)
        return;
    // A path from another process is opened only when it is a regular file
    // this user can read.
    if (kind == HandOverKind::List) {
        LoadListFromOutside(path, ownStart);
        return;
    }
    const std::string problem = HandOverPathProblem(path);
    if (!problem.empty()) {
        pv::MessageBox("Unable to open " + pv::FileNameText(path) + ": " + problem, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    if (!m_chartHooks.openChartDocument || !m_chartHooks.openChartDocument(path))
        pv::MessageBox("Unable to open chart file " + pv::FileNameText(path), pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

void CMainFrame::TakeSnapshot() {
    const std::string folder = g_config.m_snapLocalPath;
    if (g_config.m_snapChartOnly) {
        TOP_CHART_INFO top;
        if (!m_chartHooks.topChart || !m_chartHooks.topChart(&top))
            return;
        const bool svg = g_config.m_snapChartSVG != 0;
        const std::string name = SnapshotName(top.symbol);
        const std::string ext = svg ? ".SVG" : ".JPG";
        const std::string path = pv::JoinPath(folder, name + ext);
        // a picture that was not written (SVG or JPEG) is not uploaded
        const bool written = m_chartHooks.writeTopChartImage && m_chartHooks.writeTopChartImage(path, svg);
        if (!written)
            return;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Uploaded only from a logged-on session; the address is opened only
        // when the upload went through.
        std::string url;
        if (theApp.m_server.IsLoggedOn() &&
            theApp.m_server.PublishFile(path, SnapshotUploadName(name, ext, local), &url) == 0 && !url.empty())
            pv::ui::OpenWebAddress(pv::ui::FromCp(url));
        return;
    }
    const std::string path = pv::JoinPath(folder, "kestro_img.JPG");
    if (!pv::gfx::WriteJpeg(GrabScreen(GetScreenRect()), path, 100))
        return;
    std::string url;
    if (theApp.m_server.IsLoggedOn())
        theApp.m_server.PublishFile(path, "kestro_img.JPG", &url);
}
