/*
 * Opens comparison and group windows for commands, charts, reports and saved files. WireMultiChart
 * installs lambdas in the frame's command table, in global services and in the document templates;
 * they hold the MDI client pointer, so the client must outlive them. Where a window needs more
 * than a path, the details pass through globals or g_config, set just before the open call and put
 * back or cleared right after it. A comparison without a saved file goes through
 * OpenComparisonFor, which does both steps.
 */
#include "app/ui/MainFrameMultiChart.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgressDlg.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/DocTemplates.h"
#include "data/KestroData.h"
#include "multichart/ComparisonWnd.h"
#include "multichart/GroupWnd.h"
#include "platform/base/Prompt.h"
#include "reports/Report.h"
#include "reportwnd/ReportWnd.h"

#include <string>

namespace {

// The "Loading Comparison Data" box of a daily load or recompute.
class CCompareProgressBox : public ICompareProgress {
public:
    explicit CCompareProgressBox(wxWindow* owner) : m_owner(owner), m_dlg(123) {}
    void Begin(int count) override {
        m_shown = m_dlg.Create(m_owner);
        m_dlg.SetRange(0, count);
    }
    bool Cancelled() override { return m_shown && m_dlg.CheckCancelButton(); }
    void Step() override {
        if (m_shown) m_dlg.StepIt();
    }
    void End() override {
        if (m_shown) m_dlg.DestroyWindow();
        m_shown = false;
    }

private:
    wxWindow* m_owner;
    CProgressDlg m_dlg;
    // True only between a successful Begin and End. When the box could not be created, Step and
    // End do nothing and Cancelled answers false, so the load is not stopped.
    bool m_shown = false;
};

// Opens a comparison for the request and empties it again.
bool OpenComparisonFor(pv::ui::MdiClient* client, const COMPARE_REQUEST& request) {
    g_compareRequest = request;
    const bool opened = multichart::OpenComparisonWindow(client, std::string()) != nullptr;
    // Reset whether or not the window opened: a later open by path sets no request of its own and
    // would otherwise meet this one.
    g_compareRequest = COMPARE_REQUEST{};
    return opened;
}

void CompareActiveList(pv::ui::MdiClient* client, bool relative) {
    if (theApp.GetActiveListCount() <= 0) {
        pv::MessageBox("No stocks in the active list", pv::MB_ICONEXCLAMATION);
        return;
    }
    COMPARE_REQUEST r;
    r.relative = relative;
    OpenComparisonFor(client, r);
}

void CompareFile(pv::ui::MdiClient* client, int n, bool relative) {
    const std::vector<std::string>& files = g_config.m_comparisonListFiles;
    // Both limits apply: with 3 files n = 2 is the last one taken, and n = 50 is turned away
    // however long the list is.
    if (n < 0 || n >= 50 || n >= static_cast<int>(files.size())) return;
    COMPARE_REQUEST r;
    r.relative = relative;
    r.listFile = files[static_cast<size_t>(n)];
    OpenComparisonFor(client, r);
}

} // namespace

void WireMultiChart(CMainFrame& frame) {
    pv::ui::MdiClient* client = frame.GetMdiClient();
    pv::ui::CommandTable& t = frame.Commands();
    using namespace multichart;
    g_compareProgress = [](wxWindow* owner) -> std::unique_ptr<ICompareProgress> {
        return std::make_unique<CCompareProgressBox>(owner);
    };
    auto hasList = [](pv::ui::CommandState& s) { s.Enable(theApp.GetActiveListCount() > 0); };
    t.On(kRelCompareList, [client](int) { CompareActiveList(client, true); }, hasList);
    t.On(kAbsCompareList, [client](int) { CompareActiveList(client, false); }, hasList);
    // The index comparisons carry no hasList check, so an empty active list does not disable them.
    t.On(kRelCompareIndices, [client](int) {
        COMPARE_REQUEST r;
        r.relative = true;
        r.indices = true;
        OpenComparisonFor(client, r);
    });
    t.On(kAbsCompareIndices, [client](int) {
        COMPARE_REQUEST r;
        r.indices = true;
        OpenComparisonFor(client, r);
    });
    // The distance from the first id is the index into the file list: kAbsCompareFile + 3 opens
    // files[3], the fourth entry.
    t.OnRange(kAbsCompareFile, kAbsCompareFile + 50, [client](int id) { CompareFile(client, id - kAbsCompareFile, false); });
    t.OnRange(kRelCompareFile, kRelCompareFile + 50, [client](int id) { CompareFile(client, id - kRelCompareFile, true); });
    t.On(kGroupChart, [client](int) { OpenGroupWindow(client, std::string()); }, hasList);
    t.On(kGroupChartFromReport, [client](int) { OpenGroupWindow(client, std::string()); });

    // The chart view's comparison with the market and the group.
    g_chartServices.openComparisonChart = [client](const std::string& symbol, const std::string& groupSymbol,
                                                   const std::string& groupName) {
        COMPARE_REQUEST r;
        r.relative = true;
        r.symbol = symbol;
        r.groupSymbol = groupSymbol;
        r.groupName = groupName;
        return OpenComparisonFor(client, r);
    };

    // The report window's "Group Pie Chart": the report's securities by count.
    reportwnd::g_openGroupPie = [client](int resultInstance) {
        if (resultInstance > 0) g_groupReportListInstance = resultInstance;
        // The pie counts securities, so grouping by market cap is switched off while the window
        // opens, and the user's setting is put back afterwards.
        const int byMarketCap = g_config.m_groupByMkt;
        g_config.m_groupByMkt = 0;
        OpenGroupWindow(client, std::string());
        g_config.m_groupByMkt = byMarketCap;
        g_groupReportListInstance = 0;
    };

    g_groupServices.openReport = [client](const std::string& call, const std::string& title, int view) {
        g_reportRequest.Clear();
        g_reportRequest.call = call;
        g_reportRequest.title = title;
        // A negative view leaves the id as Clear set it.
        if (view >= 0) g_reportRequest.id = view;
        reportwnd::OpenReportWindow(client);
        g_reportRequest.Clear();
    };
    g_groupServices.openChart = [](const std::string& symbol) { theApp.OpenChart(symbol, -1); };
    g_groupServices.companyName = [](const std::string& symbol) {
        return g_pLocalData ? g_pLocalData->GetCompanyName(symbol) : std::string();
    };

    // WireReports makes the same test, so whichever runs first registers the templates. Find needs
    // them registered before the openers below can be attached.
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    if (DOC_TEMPLATE* c = g_docTemplates.Find(132))
        c->open = [client](const std::string& path) {
            // An empty path means a new comparison with a default request; otherwise the file is
            // opened and the request stays untouched.
            if (path.empty()) return OpenComparisonFor(client, COMPARE_REQUEST{});
            return OpenComparisonWindow(client, path) != nullptr;
        };
    if (DOC_TEMPLATE* g = g_docTemplates.Find(135))
        g->open = [client](const std::string& path) { return OpenGroupWindow(client, path) != nullptr; };

    // The active comparison or group window takes commands before the frame.
    pv::ui::CommandRouter& router = frame.Router();
    // Copied before the replacement, so that other windows, or no active child at all, still get
    // the earlier routing.
    auto previous = router.activeTarget;
    router.activeTarget = [client, previous]() -> pv::ui::CommandTarget* {
        pv::ui::MdiChildFrame* child = client ? client->GetActiveChild() : nullptr;
        if (auto* compare = dynamic_cast<CCompareFrame*>(child)) return compare->View();
        if (auto* group = dynamic_cast<CGroupFrame*>(child)) return group->ActiveView();
        return previous ? previous() : nullptr;
    };
}
