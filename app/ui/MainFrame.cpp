#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameMultiChart.h"
#include "app/ui/MainFrameWeb.h"
#include "commands/AppCommandsWnd.h"
#include "app/ui/MainFrameAlerts.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/MainFrameDde.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/StockProfile.h"
#include "app/ui/TosSplit.h"
#include "shell/AppDde.h"
#include "app/ui/MonitorBar.h"

#include "shell/QuoteHubStart.h"
#include "quotes/QuoteHub.h"
#include "quotes/QuoteRecords.h"

#include "shell/KestroApp.h"
#include "shell/FrameFit.h"
#include "shell/ProfileBatch.h"
#include "shell/KestroConfig.h"
#include "shell/QuickButtonTip.h"
#include "app/ui/MainFrameOptions.h"
#include "app/ui/MainFrameTools.h"
#include "shell/Updates.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/CustomizeSheet.h"
#include "app/ui/DetachBar.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ListCombo.h"
#include "app/ui/LogonDlg.h"
#include "app/ui/QuoteServerDlg.h"
#include "chartwnd/AnnotSubscribers.h"
#include "chartwnd/AnnotationDlgWnd.h"
#include "app/ui/SymbolSearch.h"
#include "filterwnd/FilterCommands.h"
#include "reportwnd/ReportWnd.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"
#include "multichart/DataTableWnd.h"
#include "multichart/GroupWnd.h"
#include "listbar/DocManagerDlg.h"
#include "listbar/ListEditorDlg.h"
#include "platform/ui/DialogTemplate.h"
#include "res/CommandIds.h"
#include "res/Resources.h"
#include "res/StringTable.h"
#include "res/ToolBars.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace {

constexpr const char* kSettings = "Settings";
constexpr int kToolPictureSize = 16;

// The items a menu of the menu bar gains while the program runs: "Ridgeline
// Comparison" at the end of Tools; "Create ATR Table" at the end of Help on
// the administrative workstation (101). They are added before the menu
// opens: GTK sizes a menu as it opens, and one that grows then shows only
// part of itself, with scroll arrows.
void AddRunTimeItems(wxMenu* menu, const std::function<int()>& workstationId) {
    if (!menu || menu->GetMenuItemCount() == 0) return;
    const int first = menu->FindItemByPosition(0)->GetId();
    const size_t count = menu->GetMenuItemCount();
    if (first == ids::kToolsCustomize) {
        if (menu->FindItemByPosition(count - 1)->GetId() != ids::kRidgelineComparison)
            menu->Append(ids::kRidgelineComparison, "Ridgeline Comparison");
    } else if (first == ids::kHelpContents) {
        if (count <= 7 && workstationId && workstationId() == 101)
            menu->Append(ids::kCreateAtrTable, "Create ATR Table");
    }
}

using pv::ui::BarPlace;

struct DockingBarDef {
    int id;
    const char* title;
    const char* className;
    int sides;
    BarPlace place;
};

BarPlace Docked(BarPlace::Side side, int column, int row, double share, int thickness) {
    BarPlace p;
    p.side = side;
    p.column = column;
    p.row = row;
    p.share = share;
    p.thickness = thickness;
    return p;
}

BarPlace Floating(int x, int y, bool vertical, wxSize size) {
    BarPlace p;
    p.side = BarPlace::Floating;
    p.floatAt = wxPoint(x, y);
    p.vertical = vertical;
    p.floatSize = size;
    return p;
}

// The nine docking bars in creation order. Their contents belong to the
// subsystems that fill them (stock profile, alerts, pop-up view, list viewer,
// chart quote and area, market watch, quote monitors, intra-day charts).
const std::vector<DockingBarDef>& DockingBars() {
    static const std::vector<DockingBarDef> bars = {
        {ids::kBarStockProfile, "Stock Profile", "CStockProfile", pv::ui::kDockAny,
         Docked(BarPlace::Bottom, 0, 0, 0.5, 130)},
        {ids::kBarAlerts, "KESTRO Alerts", "CMsgBoard", pv::ui::kDockNone,
         Floating(50, 25, true, wxSize(260, 320))},
        {ids::kBarPopupView, "Popup View", "CPopView", pv::ui::kDockNone,
         Floating(50, 25, true, wxSize(260, 320))},
        {ids::kBarListViewer, "List Viewer", "CIListView", pv::ui::kDockAny,
         Docked(BarPlace::Left, 0, 0, 1.0, 200)},
        {ids::kBarChartQuote, "Chart Quote", "CPopQuote", pv::ui::kDockNone,
         Floating(100, 50, false, wxSize(320, 56))},
        {ids::kBarChartArea, "Chart Area", "CPopQuote", pv::ui::kDockNone,
         Floating(100, 50, false, wxSize(320, 56))},
        {ids::kBarMarketWatch, "Market Watch", "CMarketWatch", pv::ui::kDockAny,
         Docked(BarPlace::Bottom, 1, 0, 0.5, 130)},
        {ids::kBarQuoteMonitors, "Quote Monitors", "CMonitorBar", pv::ui::kDockAny,
         Docked(BarPlace::Left, 0, 0, 1.0, 200)},
        {ids::kBarIntraday, "Intra-day Charts", "CInterDayBar", pv::ui::kDockAny,
         Docked(BarPlace::Bottom, 2, 0, 0.25, 100)},
    };
    return bars;
}

const DockingBarDef* FindDockingBar(int id) {
    for (const auto& d : DockingBars())
        if (d.id == id)
            return &d;
    return nullptr;
}

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    // The frame's end begins: no event reaches its windows (they go after
    // its class), and what watches its end hears of it while it is whole.
    SendDestroyEvent();
    m_closing = true;
    // What it handed the chart, group, report and document windows, which
    // outlive its class, goes first.
    g_chartServices = ChartServices();
    multichart::g_groupServices = multichart::GROUP_SERVICES();
    reportwnd::g_openGroupPie = nullptr;
    multichart::g_dataTableProgress = nullptr;
    for (const DOC_TEMPLATE& t : g_docTemplates.Templates())
        if (DOC_TEMPLATE* opened = g_docTemplates.Find(t.resource)) opened->open = nullptr;
    ForgetStartupRepliesForHub();
    if (m_mdi) m_mdi->onChildrenChanged = nullptr;
    StopAppCommands();
    theApp.m_serverPrompt.m_setStatusText = nullptr;
    theApp.m_frame = APP_FRAME_SERVICES();
    if (theApp.m_quoteFactory) theApp.m_quoteFactory->m_monitorAlarms = nullptr;
    g_ddeFrame = DDE_FRAME_HOOKS();
    for (CDetachBar* bar : m_detachBars)
        bar->ForgetFrame();
    m_detachBars.clear();
    if (m_docks)
        m_docks.reset();
}

wxAuiToolBar* CMainFrame::GetToolBarById(int id) const {
    auto it = m_toolBars.find(id);
    return it == m_toolBars.end() ? nullptr : it->second;
}

wxWindow* CMainFrame::GetBar(int id) const {
    auto it = m_bars.find(id);
    return it == m_bars.end() ? nullptr : it->second;
}

bool CMainFrame::LoadFrame() {
    res::LoadResources();
    if (!Create(nullptr, ids::kMainFrame, pv::ui::FromCp(std::string(res::LoadString(128))),
                wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE))
        return false;
    {
        wxIcon icon;
        icon.CopyFromBitmap(res::AboutPicture(32));
        SetIcon(icon);
    }

    // Menus and accelerators from the resources.
    if (wxMenuBar* menu = wxXmlResource::Get()->LoadMenuBar(nullptr, "128"))
        SetMenuBar(menu);
    wxAcceleratorEntry accel[2];
    accel[0].Set(wxACCEL_CTRL, 'O', ids::kFileOpen);
    accel[1].Set(wxACCEL_CTRL, 'N', ids::kFileNew);
    SetAcceleratorTable(wxAcceleratorTable(2, accel));

    m_msg.Attach(this);
    // A close asked for through the message layer (the update command once
    // the updater runs) is a close of the window that its children may refuse.
    m_msg.On(pv::WM_CLOSE, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
        Close();
        return 0;
    });
    // The quote hub announces itself: the quote windows may subscribe now.
    m_msg.On(WM_FEED_READY, [this](pv::WPARAM wParam, pv::LPARAM) -> pv::LRESULT {
        return OnQuoteFactoryReady(reinterpret_cast<pv::HWND>(wParam));
    });
    // A lost feed connection says so in the message pane instead of leaving
    // the quotes standing still; a server link that comes back says that too.
    m_msg.On(WM_FEED_STATE, [this](pv::WPARAM wParam, pv::LPARAM) -> pv::LRESULT {
        const auto link = static_cast<FeedLink>(wParam);
        const bool lost = link == FeedLink::ServerLost || link == FeedLink::Dropped;
        if (m_statusBar && (lost || m_statusBar->GetPaneText(0) == FeedLinkText(FeedLink::ServerLost)))
            m_statusBar->SetPaneText(0, FeedLinkText(link));
        return 0;
    });
    m_docks = std::make_unique<pv::ui::DockHost>(this);
    m_mdi = new CIMDIClient(this);
    m_mdi->onChildrenChanged = [this] { UpdateWindowMenu(); };
    m_docks->SetCentre(m_mdi);

    // The session's services, until a caller gives others.
    m_workstationId = [] { return theApp.m_server.IsLoggedOn() ? int(theApp.m_server.m_workstationId) : 0; };
    m_queryData = [](std::string& call) { return theApp.m_server.QueryData(call); };

    if (!CreateToolBars())
        return false;
    // The quick buttons loaded at start-up give their tool tips.
    UpdateQuickButtonTips();

    // The status bar with its settings; live quotes are off at creation.
    m_statusBar = new CIStatusBar(this);
    SetStatusBar(m_statusBar);
    SetStatusBarPane(0);
    m_statusBar->LoadSettings();
    m_statusBar->RebuildPanes(0);
    // The server session's status text ("CONNECTED TO BACKUP SERVER").
    theApp.m_serverPrompt.m_setStatusText = [this](const std::string& text) {
        if (m_statusBar)
            m_statusBar->SetPaneText(0, text);
    };

    if (!CreateDockingBars())
        return false;

    m_statusBar->SetPaneText(m_statusBar->CommandToIndex(StatusPane::kListCount), "List 0");
    m_statusBar->SetPaneText(m_statusBar->CommandToIndex(StatusPane::kWorkList), "Wk List 0");
    // The application's services reach this frame's windows from here on.
    InstallAppServices();
    // The windows start overlapping, not as workbook tabs.
    m_mdi->SetTabbedMode(false);

    // Placement: the saved one when its left or top is above -25.
    FRAME_PLACEMENT current;
    const wxRect r = GetRect();
    current = {r.x, r.y, r.width, r.height, 1};
    FRAME_PLACEMENT saved = kDefaultFramePlacement;
    g_config.GetMainWindowPlacement(&saved.left, &saved.top, &saved.width, &saved.height,
                                    &saved.maximized);
    m_placement = ChooseFramePlacement(current, saved);
    {
        const int display = wxDisplay::GetFromPoint(wxPoint(m_placement.left, m_placement.top));
        const wxRect area = wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
        m_placement = FitFramePlacement(m_placement, area.x, area.y, area.width, area.height);
    }
    SetSize(m_placement.left, m_placement.top, m_placement.width, m_placement.height);

    LoadBarState();

    if (NeedsMenuReset(&g_config.m_menuVersion)) {
        if (wxMenuBar* menu = wxXmlResource::Get()->LoadMenuBar(nullptr, "128")) {
            wxMenuBar* old = GetMenuBar();
            SetMenuBar(menu);
            delete old;
            UpdateWindowMenu();
        }
        g_config.WriteProfileInt(kSettings, "Menu Vs.", g_config.m_menuVersion);
    }

    // The chart quote and chart area bars take their computed size again.
    for (int id : {ids::kBarChartQuote, ids::kBarChartArea})
        m_docks->Pane(id).FloatingSize(FindDockingBar(id)->place.floatSize);
    m_docks->Update();


    BuildCommandTable();
    // The chart windows' services and commands.
    InstallChartServices();
    MakeListBar();
    WireFilters();
    WireReports();
    MakeChartBars();
    MakeIntradayBar(*this);
    // The Market Watch: the ticker tape and the stock ticker.
    MakeMarketWatchBar(*this);
    // The stock profile's bar: quote line, snap quote and panes.
    MakeStockProfile(*this);
    // The Quote Monitors bar: a tab per saved monitor.
    MakeMonitorBar(*this);
    WireQuoteMonitors(*this);
    // Options: Tools > Options, time frames, quick buttons, file lists.
    WireOptions(*this);
    // Application tools: trendline analysis and alarms, exports, help.
    WireAppTools(*this);
    // Alerts: the "KESTRO Alerts" bar, fed by the hub and the monitors.
    MakeAlertsBoard(*this);
    // The active chart window's active view takes commands before the frame.
    m_router.activeTarget = [this]() -> pv::ui::CommandTarget* {
        auto* frame = m_mdi ? dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild()) : nullptr;
        return frame ? frame->GetActiveView() : nullptr;
    };
    WireComposite();
    // Comparison and group membership charts (their windows take commands first when active).
    WireMultiChart(*this);
    // Web: HTML windows, web links, the user profile and feedback.
    WireWeb(*this);
    m_router.AddTarget(this);
    // DDE quotes: "Chart Quote Active" (its rule is the application table's).
    WireDdeCommands(*this);
    InstallAppCommands();
    m_router.Attach(this);
    BindTextEntryEdits();

    Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        for (size_t i = 0; GetMenuBar() && i < GetMenuBar()->GetMenuCount(); ++i)
            AddRunTimeItems(GetMenuBar()->GetMenu(i), m_workstationId);
    });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseFrame, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSizeFrame, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnMoveFrame, this);
    Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& e) {
        if (auto* bar = dynamic_cast<CDetachBar*>(e.GetPane()->window))
            if (!bar->OnHide())
                e.Veto();
    });
    // The frame's timers, its messages from the session and later starts.
    StartFrameTimers();
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        if (m_mdi && m_mdi->GetActiveChild())
            m_mdi->GetActiveChild()->GetBody()->SetFocus();
        else
            e.Skip();
    });
    return true;
}

bool CMainFrame::CreateToolBars() {
    for (const res::ToolBarDef& def : res::kToolBars) {
        long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_PLAIN_BACKGROUND;
        if (def.side == res::ToolSide::Left || def.side == res::ToolSide::Right)
            style |= wxAUI_TB_VERTICAL;
        auto* bar = new wxAuiToolBar(this, def.id, wxDefaultPosition, wxDefaultSize, style);
        bar->SetName(def.title);
        bar->SetToolBitmapSize(wxSize(kToolPictureSize, kToolPictureSize));
        for (const res::ToolButton& b : def.buttons) {
            if (b.id == 0) {
                bar->AddSeparator();
                continue;
            }
            if (const res::ComboButtonDef* c = res::FindComboButton(b.id)) {
                if (b.id == ids::kComboLoadList) {
                    // The user's stored lists (app/ui/ListCombo).
                    CListCombo* list = MakeListCombo(bar, b.id, c->width);
                    list->SetToolTip(b.tip);
                    bar->AddControl(list, b.tip);
                    continue;
                }
                if (b.id == ids::kComboLoadMacro) {
                    // The built-in default and the documents folder's macros.
                    wxControl* macros = MakeMacroCombo(bar, b.id, c->width);
                    macros->SetToolTip(b.tip);
                    bar->AddControl(macros, b.tip);
                    continue;
                }
                if (b.id == ids::kComboLoadFilter) {
                    // The user's saved filters (filterwnd/FilterCombo).
                    wxControl* filters = filterwnd::MakeFilterCombo(bar, b.id, c->width);
                    filters->SetToolTip(b.tip);
                    bar->AddControl(filters, b.tip);
                    continue;
                }
                if (b.id == ids::kComboLoadReport) {
                    // The user's server reports (reportwnd/ReportCombo).
                    wxControl* reports = reportwnd::MakeReportCombo(bar, b.id, c->width, m_mdi);
                    reports->SetToolTip(b.tip);
                    bar->AddControl(reports, b.tip);
                    continue;
                }
                long cstyle = wxCB_READONLY | wxCB_DROPDOWN;
                if (c->sorted)
                    cstyle |= wxCB_SORT;
                auto* combo = new wxComboBox(bar, b.id, wxString(), wxDefaultPosition,
                                             wxSize(std::max(70, c->width), -1), 0, nullptr, cstyle);
                combo->SetToolTip(b.tip);
                bar->AddControl(combo, b.tip);
                if (b.id == ids::kComboMarkupAccess) {
                    for (const char* s : {"Private", "Shared", "Read-Only", "Public"})
                        combo->Append(s);
                    const int sel = g_config.m_markupAccess;
                    combo->SetSelection(sel >= 0 && sel <= 3 ? sel : 0);
                    combo->Bind(wxEVT_COMBOBOX, &CMainFrame::OnMarkupAccess, this);
                    m_markupAccessCombo = combo;
                } else if (b.id == ids::kComboMarkupFontSize) {
                    for (const char* s : {"8", "10", "12", "14"})
                        combo->Append(s);
                    const int size = g_config.m_markupFontSize;
                    combo->SetSelection(size == 10 ? 1 : size == 12 ? 2 : size == 14 ? 3 : 0);
                    combo->Bind(wxEVT_COMBOBOX, &CMainFrame::OnMarkupFontSize, this);
                    m_markupFontCombo = combo;
                } else if (b.id == ids::kComboCustomReport) {
                    m_customReportCombo = combo;
                    // Filled from the catalogue as it is made; again when it
                    // drops down empty.
                    LoadCustomReports();
                    combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
                        if (m_customReportCombo->IsListEmpty())
                            LoadCustomReports();
                        e.Skip();
                    });
                }
                continue;
            }
            const wxString tip = b.tip ? wxString(b.tip)
                                       : (b.id >= 32887 && b.id <= 32895)
                                             ? wxString::Format("Quick %d", b.id - 32887 + 1)
                                             : wxString();
            bar->AddTool(b.id, tip, res::ToolPicture(b.id, kToolPictureSize), tip);
        }
        const int sides = def.anySide ? pv::ui::kDockAny : (pv::ui::kDockTop | pv::ui::kDockBottom);
        BarPlace::Side side = def.side == res::ToolSide::Top      ? BarPlace::Top
                              : def.side == res::ToolSide::Bottom ? BarPlace::Bottom
                              : def.side == res::ToolSide::Left   ? BarPlace::Left
                                                                  : BarPlace::Right;
        m_docks->AddToolBar(def.id, bar, def.title, sides, side, def.after, def.visible);
        m_toolBars[def.id] = bar;
    }
    return true;
}

bool CMainFrame::CreateDockingBars() {
    for (const DockingBarDef& d : DockingBars()) {
        auto* panel = new wxPanel(this, d.id, wxDefaultPosition,
                                  d.place.floatSize.IsFullySpecified() ? d.place.floatSize
                                                                       : wxSize(200, 130));
        if (!panel)
            return false;
        panel->SetName(d.className);
        // Docked bars show at the first start; the floating ones (alerts,
        // pop-up view, chart quote and area) come when asked for.
        const bool visible = d.place.side != BarPlace::Floating;
        m_docks->AddBar(d.id, panel, d.title, d.sides, d.place, visible);
        m_bars[d.id] = panel;
    }
    m_docks->Update();
    return true;
}

void CMainFrame::ShowPlaced() {
    const FRAME_PLACEMENT kept = m_placement;
    if (kept.maximized) {
        // Fill the work area first, so the window is as large as a
        // maximised one even where no window manager maximises it.
        const int display = wxDisplay::GetFromWindow(this);
        SetSize(wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea());
        Maximize(true);
    }
    Show(true);
    Raise();
    // The bars the restored layout floated stay over it (once it is up:
    // the display maps the window after the show returns).
    CallAfter([this] { m_docks->RaiseFloatingBars(); });
    // What is kept is the restored placement, not the maximised rectangle.
    m_placement = kept;
}

void CMainFrame::BringToFront() {
    Show(true);
    Raise();
}

void CMainFrame::SaveBarState() {
    const std::string section = kBarStateName;
    // The whole layout in one save of the settings file.
    ProfileBatch batch(theApp.m_profile);
    for (const auto& [key, value] : m_docks->SaveLayout())
        g_config.WriteProfileString(section, key, value.c_str());
    // The status bar is one of the frame's bars: hidden, it stays hidden.
    if (m_statusBar) g_config.WriteProfileInt(section, kStatusBarKey, m_statusBar->IsShown() ? 1 : 0);
}

bool CMainFrame::LoadBarState() {
    const std::string section = kBarStateName;
    if (m_statusBar && g_config.GetProfileInt(section, kStatusBarKey, 1) == 0) m_statusBar->Hide();
    return m_docks->LoadLayout([&](const std::string& key) {
        return g_config.GetProfileString(section, key, "");
    });
}

CDetachBar* CMainFrame::DetachWindow(wxWindow* window, int barId) {
    if (!window)
        return nullptr;
    const auto taken = [this](int id) { return m_docks->HasBar(id) || FindWindow(id); };
    int id = barId >= ids::kFirstDetachBar && !taken(barId) ? barId : ids::kFirstDetachBar;
    while (taken(id))
        ++id;
    auto* bar = new CDetachBar(this, id);
    bar->Host(window);
    m_detachBars.push_back(bar);
    BarPlace place = Floating(100, 50, false, wxSize(360, 220));
    m_docks->AddBar(id, bar, window->GetLabel().empty() ? window->GetName() : window->GetLabel(),
                    pv::ui::kDockAny, place, true);
    m_docks->Update();
    return bar;
}

void CMainFrame::ReattachWindow(wxWindow* window, int flag) {
    if (flag != 0 || !window)
        return;
    if (m_reattachMonitor)
        m_reattachMonitor(window);
}

void CMainFrame::ToggleBarCommand(int barId, int) {
    m_docks->ToggleBar(barId);
}

void CMainFrame::BuildCommandTable() {
    using pv::ui::CommandState;
    auto& t = m_commands;
    auto barToggle = [this, &t](int command, int bar) {
        t.On(command, [this, bar](int) { m_docks->ToggleBar(bar); },
             [this, bar](CommandState& s) { s.SetCheck(m_docks->IsBarVisible(bar)); });
    };
    barToggle(ids::kViewStockProfile, ids::kBarStockProfile);
    barToggle(ids::kViewMarketWatch, ids::kBarMarketWatch);
    barToggle(ids::kViewQuoteMonitors, ids::kBarQuoteMonitors);
    barToggle(ids::kViewIntraday, ids::kBarIntraday);
    barToggle(ids::kViewAlerts, ids::kBarAlerts);
    barToggle(ids::kViewBrowseList, ids::kBarListViewer);
    t.On(ids::kViewPopupQuote, [this](int) {
        if (m_windowMoved) {
            // Back to the top-left corner of the workspace first.
            wxAuiPaneInfo& pane = m_docks->Pane(ids::kBarChartQuote);
            pane.FloatingPosition(m_mdi->ClientToScreen(wxPoint(0, 0)));
            m_windowMoved = false;
        }
        m_docks->ToggleBar(ids::kBarChartQuote);
    }, [this](CommandState& s) { s.SetCheck(m_docks->IsBarVisible(ids::kBarChartQuote)); });
    auto redock = [this, &t](int command, int bar) {
        t.On(command, [this, bar](int) { m_docks->DockAtInitialPlace(bar); });
    };
    redock(ids::kRedockMarketWatch, ids::kBarMarketWatch);
    redock(ids::kRedockMonitors, ids::kBarQuoteMonitors);
    redock(ids::kRedockStockProfile, ids::kBarStockProfile);
    // Edit > Subscriber Table: the application's, with or without a chart.
    t.On(CSubscriberTable::kCommand, [this](int) { RunSubscriberTable(this); });
    redock(ids::kRedockIntraday, ids::kBarIntraday);
    redock(ids::kRedockBrowseList, ids::kBarListViewer);
    t.On(ids::kViewStatusBar, [this](int) {
        m_statusBar->Show(!m_statusBar->IsShown());
        SendSizeEvent();
    }, [this](CommandState& s) { s.SetCheck(m_statusBar->IsShown()); });
    // The toolbars page of the customise sheet serves both commands.
    t.On(ids::kViewToolbar, [this](int) {
        CCustomizeSheet sheet(this);
        sheet.ShowModal();
    });
    t.On(ids::kToolsCustomize, [this](int) {
        CCustomizeSheet sheet(this);
        sheet.ShowModal();
    });
    t.On(ids::kViewFullScreen, [this](int) { ShowFullScreen(!IsFullScreen(), wxFULLSCREEN_NOCAPTION); },
         [this](CommandState& s) { s.SetCheck(IsFullScreen()); });
    t.On(ids::kViewWorkbookMode, [this](int) { m_mdi->SetTabbedMode(!m_mdi->IsTabbedMode()); },
         [this](CommandState& s) { s.SetCheck(m_mdi->IsTabbedMode()); });
    // Windows.
    t.On(ids::kWindowTileHorz, [this](int) { m_mdi->TileChildren(false); },
         [this](CommandState& s) { s.Enable(!m_mdi->Children().empty()); });
    t.On(ids::kWindowTileVert, [this](int) { m_mdi->TileChildren(true); },
         [this](CommandState& s) { s.Enable(!m_mdi->Children().empty()); });
    t.On(ids::kWindowCascade, [this](int) { m_mdi->CascadeChildren(); },
         [this](CommandState& s) { s.Enable(!m_mdi->Children().empty()); });
    t.On(ids::kWindowArrange, [this](int) { m_mdi->ArrangeIcons(); },
         [this](CommandState& s) { s.Enable(!m_mdi->Children().empty()); });
    t.On(ids::kWindowCloseAll, [](int) { theApp.OnCloseAll(); },
         [this](CommandState& s) { s.Enable(!m_mdi->Children().empty()); });
    t.OnRange(
        pv::ui::MdiClient::kFirstChildMenuId,
        pv::ui::MdiClient::kFirstChildMenuId + pv::ui::MdiClient::kMaxMenuChildren - 1,
        [this](int id) { m_mdi->ActivateByMenuId(id); },
        [this](CommandState& s) {
            const pv::ui::MdiChildFrame* child = m_mdi->MenuChild(s.id);
            s.SetCheck(child && child == m_mdi->GetActiveChild());
        });
    t.On(
        pv::ui::MdiClient::kMoreWindowsMenuId, [this](int id) { m_mdi->ActivateByMenuId(id); },
        [this](CommandState& s) {
            s.Enable(m_mdi->Children().size() > pv::ui::MdiClient::kMaxMenuChildren);
        });
    t.On(ids::kAppExit, [this](int) { Close(); });
    // The active files.
    t.On(ids::kSaveList, [](int) { theApp.SaveActiveList(); });
    t.On(ids::kEditStockList, [this](int) { EditActiveStockList(this); });
    t.On(ids::kDocumentManager, [this](int) { RunDocumentManager(this); });
    t.On(ids::kDocManagerMenu, [this](int) { RunDocumentManager(this); });
    t.On(ids::kResetFiles, [](int) { theApp.OnResetFiles(); });
    t.On(ids::kAppAbout, [this](int) {
        CAboutDlg dlg;
        const ABOUT_LINES lines = theApp.AboutLines();
        dlg.m_quoteServer = lines.quoteServer;
        dlg.m_logonServer = lines.logonServer;
        dlg.m_dataServer = lines.dataServer;
        dlg.DoModal(this);
    });
    // Logon and logoff of the server session.
    t.On(ids::kLogon, [this](int) {
        LogonCommandHooks hooks;
        hooks.logon = [](const std::string& email, const std::string& password, int keepHosts) {
            std::string message;
            const int result = theApp.m_server.Logon(email, password, &message, keepHosts);
            if (result == 1) theApp.SessionLoggedOn();
            return result;
        };
        hooks.requestPassword = [](const std::string& email) {
            std::string message;
            theApp.m_server.RequestPassword(email, &message, 1);
            return message;
        };
        RunLogonCommand(this, theApp.m_server, hooks);
    });
    t.On(
        ids::kLogoff, [](int) { theApp.LogoffSession(); },
        [](CommandState& s) { s.Enable(theApp.m_server.IsLoggedOn() != 0); });
    // The program update check (the application's command).
    t.On(ids::kCheckProgramUpdates, [](int) { RunUpdateCommand(); });
    // The quote source, taken at the next start.
    t.On(ids::kEditQuoteServer, [this](int) { RunQuoteServerCommand(this); });
    // The chart macro editor and the P&F data defaults (no menu item).
    t.On(ids::kEditChartMacro, [this](int) { RunChartMacroEditor(); });
    t.On(ids::kEditPnFDefaults, [](int) { RunPnFDefaults(); });
    // The company search, then a chart of the chosen symbol.
    t.On(kEditSymbolSearch, [this](int) { RunSymbolSearchCommand(this); });
    // The toolbar combo buttons are always available.
    for (const res::ComboButtonDef& c : res::kComboButtons)
        t.OnUpdate(c.id, [](CommandState& s) { s.Enable(true); });
}

void CMainFrame::UpdateQuickButtonTips(const std::vector<QUICK_BUTTON_TIP_SOURCE>& buttons) {
    wxAuiToolBar* bar = GetToolBarById(ids::kTbQuickButtons);
    if (!bar)
        return;
    for (int n = 0; n < 9; ++n) {
        const std::string tip = QuickButtonTip(
            n < static_cast<int>(buttons.size()) ? buttons[n] : QUICK_BUTTON_TIP_SOURCE{}, n);
        bar->SetToolShortHelp(32887 + n, pv::ui::FromCp(tip));
    }
}

void CMainFrame::UpdateQuickButtonTips() {
    std::vector<QUICK_BUTTON_TIP_SOURCE> sources;
    for (const QUICK_BUTTON& b : theApp.m_quickButtons)
        sources.push_back({b.title, b.listCode, b.listPath, b.filterPath, b.customPath, b.reportPath, b.quantPath});
    UpdateQuickButtonTips(sources);
}

void CMainFrame::LoadCustomReports() {
    if (!m_customReportCombo)
        return;
    if (!m_customReports && m_queryData) {
        std::string call = "custom_report_view(NULL,NULL,NULL,NULL,NULL,NULL)";
        m_customReports.reset(m_queryData(call));
    }
    m_customReportCombo->Clear();
    if (!m_customReports)
        return; // the combo stays empty and its selections do nothing
    for (int row = 0; row < m_customReports->GetStoredRowCount(); ++row)
        m_customReportCombo->Append(
            pv::ui::FromCp(m_customReports->GetField(row, "custom_report_desc")));
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    // Added at the idle passes already; a menu opened before one ran still
    // gets them.
    AddRunTimeItems(event.GetMenu(), m_workstationId);
}

void CMainFrame::UpdateWindowMenu() {
    // The menu whose first item is Cascade lists the windows.
    wxMenuBar* bar = GetMenuBar();
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i) {
        wxMenu* menu = bar->GetMenu(i);
        if (menu->GetMenuItemCount() > 0 && menu->FindItemByPosition(0)->GetId() == ids::kWindowCascade) {
            m_mdi->UpdateWindowMenu(menu);
            return;
        }
    }
}

void CMainFrame::OnMarkupAccess(wxCommandEvent& event) {
    const int sel = event.GetSelection();
    if (sel < 0 || sel > 3)
        return;
    g_config.m_markupAccess = sel;
    g_config.WriteProfileInt(kSettings, "Markup Access", sel);
}

void CMainFrame::OnMarkupFontSize(wxCommandEvent& event) {
    static const int sizes[4] = {8, 10, 12, 14};
    const int sel = event.GetSelection();
    if (sel < 0 || sel > 3)
        return;
    const int size = sizes[sel];
    if (size == g_config.m_markupFontSize)
        return;
    g_config.m_markupFontSize = size;
    g_config.WriteProfileInt(kSettings, "Markup Font Size", size);
    // Chart windows rebuild their fonts when they arrive (code 10 of the
    // chart update).
}

void CMainFrame::OnSizeFrame(wxSizeEvent& event) {
    event.Skip();
    if (IsIconized() || !IsShown() || IsFullScreen())
        return;
    if (IsMaximized()) {
        m_placement.maximized = 1;
        return;
    }
    m_placement.maximized = 0;
    const wxRect r = GetRect();
    if (r != wxRect(m_placement.left, m_placement.top, m_placement.width, m_placement.height))
        m_windowMoved = true;
    m_placement = {r.x, r.y, r.width, r.height, 0};
}

void CMainFrame::OnMoveFrame(wxMoveEvent& event) {
    event.Skip();
    if (IsIconized() || IsMaximized() || IsFullScreen())
        return;
    const wxPoint p = GetPosition();
    if (p.x != m_placement.left || p.y != m_placement.top)
        m_windowMoved = true;
    m_placement.left = p.x;
    m_placement.top = p.y;
}
