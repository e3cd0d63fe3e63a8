// The main frame's part of the options, the quick buttons, the time frames
// and the file lists: the commands, and the program's services the cores ask
// for.
#include "app/ui/MainFrameOptions.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/OptionsCore.h"
#include "shell/QuickButtons.h"
#include "shell/ServerProfiles.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsDialogs.h"
#include "app/ui/OptionsSheet.h"
#include "app/ui/StockProfile.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewCommands.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"
#include "platform/base/Prompt.h"
#include "quotes/QuoteHub.h"
#include "reports/ReportFormat.h"
#include "reportwnd/ReportWnd.h"

#include <cstdlib>

namespace {

constexpr int kRunOptions = 32974;
constexpr int kEditTimeFrames = 32937;
constexpr int kTagAllCommand = 32878;
constexpr int kCreateReportCommand = 32897;

OPTIONS_HOST MakeOptionsHost(CMainFrame& frame) {
    OPTIONS_HOST h;
    h.updateChartWindows = [&frame](int code) { frame.UpdateChartWindows(code); };
    h.setStatusBarOptions = [&frame](const STATUS_BAR_OPTIONS& page) { frame.SetStatusBarOptions(page); };
    // The report windows take their print headers when they print.
    h.refreshReportHeaders = [] {};
    // "Show Srv Msgs" adds or removes the stock profile's "Srv Msgs" tab now.
    h.showServerMessagesTab = [&frame](int show) {
        if (CStockProfile* profile = GetStockProfile(frame)) profile->ShowServerMessagesTab(show);
    };
    h.applyMonitorOnTrade = [&frame](int flag) { frame.ApplyMonitorOnTrade(flag); };
    h.pollAlarms = [](int refresh, int kind) {
        if (theApp.m_quoteFactory) theApp.m_quoteFactory->PollAlarms(refresh, kind);
    };
    h.serverSwitched = [&frame] { pv::PostMessage(frame.GetSafeHwnd(), WM_SERVER_SWITCHED, 0, 0); };
    h.message = [](const std::string& text) { pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION); };
    return h;
}

// The report window a run just opened: the active child, when a report.
reportwnd::CReportFrame* ActiveReport(CMainFrame& frame) {
    return frame.GetMdiClient() ? dynamic_cast<reportwnd::CReportFrame*>(frame.GetMdiClient()->GetActiveChild())
                                : nullptr;
}

QUICK_RUN_HOST MakeQuickRunHost(CMainFrame& frame) {
    QUICK_RUN_HOST h;
    h.saveModifiedFiles = [](int kind) { return theApp.SaveModifiedFiles(kind); };
    h.editQuickButtons = [&frame](int start) { EditQuickButtons(frame, start); };
    h.resetReportFormat = [] { theApp.m_reportFormat.ResetContents(); };
    // The file as it stands becomes the active list; the local list (which
    // applies the list rules as it loads) is what the filter steps run over.
    h.loadList = [](const std::string& path) {
        CLocalList list;
        if (!list.LoadFile(path)) return false;
        // Lines left out are told (a file that is not text fails the load).
        list.TellFileMessage();
        if (list.GetCount() == 0) return false;
        theApp.m_localList.LoadFile(path);
        ListHandOverServices s = theApp.MakeListOpenServices();
        s.updateListCaptions = nullptr; // the run refreshes the captions itself
        s.openChart = nullptr;          // and opens the chart at its end
        return MakeActiveList(list, s);
    };
    h.updateListCaptions = [] { theApp.UpdateListCaptions(1, 1, 1); };
    h.tagAll = [&frame] { frame.Router().Execute(kTagAllCommand); };
    h.loadFilter = [](const std::string& path, std::string* title) {
        if (!theApp.m_activeFilter.LoadFile(path)) return false;
        *title = theApp.m_activeFilter.GetTitle();
        return true;
    };
    h.runFilter = [] {
        if (g_pLocalData) g_pLocalData->RunFilter(&theApp.m_localList, &theApp.m_activeFilter);
    };
    h.setFilterCombo = [&frame](const std::string& title) { frame.SetFilterComboFile(title); };
    // The filtered local list becomes the active list.
    h.refreshActiveList = [] {
        ListHandOverServices s = theApp.MakeListOpenServices();
        s.openChart = nullptr;
        if (theApp.m_localList.GetCount() > 0) MakeActiveList(theApp.m_localList, s);
    };
    h.listCount = [] { return static_cast<int>(theApp.m_localList.GetCount()); };
    h.loadCustomFilter = [](const std::string& path, std::string* title) {
        if (!theApp.m_activeCustomFilter.LoadFile(path)) return false;
        *title = theApp.m_activeCustomFilter.GetTitle();
        return true;
    };
    h.setCustomFilterCombo = [&frame](const std::string& title) { frame.SetCustomFilterComboFile(title); };
    h.runIndexFilter = [] {
        auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
        if (!local || !local->RunIndexFilter(&theApp.m_localList, &theApp.m_activeCustomFilter)) return false;
        ListHandOverServices s = theApp.MakeListOpenServices();
        s.updateListCaptions = nullptr;
        s.openChart = nullptr;
        if (theApp.m_localList.GetCount() > 0) MakeActiveList(theApp.m_localList, s);
        return true;
    };
    // Each format becomes the active report format, named in the report
    // combo, and opens a report window over the active list.
    h.openReports = [&frame](const std::vector<std::string>& paths) {
        bool opened = false;
        for (const std::string& path : paths) {
            if (!theApp.m_reportFormat.LoadFile(path)) continue;
            frame.SetReportComboFile(theApp.m_reportFormat.GetTitle());
            frame.Router().Execute(kCreateReportCommand);
            opened = ActiveReport(frame) != nullptr || opened;
        }
        return opened;
    };
    h.cascade = [&frame] {
        if (frame.GetMdiClient()) frame.GetMdiClient()->CascadeChildren();
    };
    h.loadReportFormat = [](const std::string& path, std::string* title) {
        if (!theApp.m_reportFormat.LoadFile(path)) return false;
        *title = theApp.m_reportFormat.GetTitle();
        return true;
    };
    h.setReportCombo = [&frame](const std::string& title) { frame.SetReportComboFile(title); };
    h.browseTopChart = [&frame] {
        CChartFrame* chart = frame.GetTopChartFrame();
        if (!chart) return false;
        chart->Activate();
        frame.Router().Execute(chartcmd::kBrowseNext);
        return true;
    };
    h.createChart = [&frame] { frame.OnCreateChart(); };
    h.message = [](const std::string& text, int icon) {
        pv::MessageBox(text, pv::MB_OK | (icon == 1 ? pv::MB_ICONERROR : icon == 2 ? pv::MB_ICONEXCLAMATION : 0u));
    };
    return h;
}

} // namespace

void RunOptions(CMainFrame& frame, int startPage) {
    STATUS_BAR_OPTIONS status;
    frame.GetStatusBarOptions(&status);
    CKestroServer& server = theApp.m_server;
    OPTIONS_PAGES pages = LoadOptionsPages(g_config, server, status);
    pages.snapshotProfiles = ReadSnapshotProfiles(ServerProfilePath(theApp.m_programFolder));
    OPTIONS_SHEET_SERVICES services;
    services.clearMru = [] { ClearMruHistory(theApp.m_server); };
    services.openUrl = theApp.m_frame.openUrl;
    services.snapshotLink = SnapshotLinkText(server.m_snapshotHost, server.m_dataHost, server.m_workstationId);
    services.uploadAddress = server.m_snapshotHost;
    COptions sheet(&frame, pages, services);
    if (!sheet.Run(startPage)) return;
    ApplyOptions(pages, g_config, server, MakeOptionsHost(frame));
}

void RunQuickButton(CMainFrame& frame, int n) {
    RunQuickButtonRecipe(theApp.m_quickButtons, n, MakeQuickRunHost(frame));
}

void EditQuickButtons(CMainFrame& frame, int start) {
    CEditQuickDlg dlg(&frame, theApp.m_quickButtons, start);
    if (!dlg.Run()) return;
    theApp.m_quickButtons = dlg.m_core.m_buttons;
    // Kept in the profile, so the buttons are there after a restart.
    SaveQuickButtons(g_config, theApp.m_quickButtons);
    frame.UpdateQuickButtonTips();
}

void EditTimeFrames(CMainFrame& frame) {
    // Without a data-access object the counts come from the settings alone.
    CViewBars own;
    CViewBars* bars = g_pViewBars;
    if (!bars) {
        g_config.LoadTimeFrames(&own);
        bars = &own;
    }
    CTimeFrameDlg dlg(&frame, *bars);
    for (int i = 0; i < 3; ++i) dlg.m_viewExpanded[i] = g_config.m_viewExpanded[i];
    if (!dlg.Run(*bars)) return;
    for (int i = 0; i < 3; ++i) g_config.m_viewExpanded[i] = dlg.m_viewExpanded[i];
    g_config.SaveTimeFrames(bars);
}

void WireOptions(CMainFrame& frame) {
    pv::ui::CommandTable& t = frame.Commands();
    t.On(kRunOptions, [&frame](int) { RunOptions(frame, 0); });
    t.On(kEditTimeFrames, [&frame](int) { EditTimeFrames(frame); });
    t.OnRange(kQuickButtonFirst, kQuickButtonFirst + 8,
              [&frame](int id) { RunQuickButton(frame, id - kQuickButtonFirst + 1); });
    t.On(kConfigureQuickButtons, [&frame](int) { EditQuickButtons(frame, 0); });
    for (int id : kFileListCommands)
        t.On(id, [&frame](int command) {
            RunEditFileLists(&frame, FileListStartPage(command), g_config, &theApp.m_server);
        });
}
