/*
 * Runs the group window: OpenGroupWindow builds the document and frame, and CreateTabs asks the
 * server which breakdowns to offer and adds a view for each. A view loads its data when its tab is
 * selected. User actions change the view core, then set the scroll bars and ask for a repaint; the
 * paint refills m_geometry, which the tip and the menu use to find an item. Menu commands work on
 * the point where the menu was opened, kept in m_menuPoint.
 */
#include "multichart/GroupWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Notebook.h"
#include "platform/ui/SymbolKeys.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace multichart {

// Its functions start out empty, so the commands below test openReport and openChart before
// calling them.
GROUP_SERVICES g_groupServices;

// ---- view ----

CGroupView::CGroupView(wxWindow* parent, CGroupFrame* frame, int kind)
    : PictureView(parent, wxID_ANY, wxSize(400, 300), wxBORDER_NONE | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
      m_frame(frame),
      m_core(kind, g_config.m_groupByMkt != 0),
      m_tipTimer(this, kGroupTipTimer) {
    // The chart is laid out from the window size, so a resize repaints all of it.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Refresh(false); });
    // wx sends each kind of scroll as its own event type; they share one handler, which tells them
    // apart by that type.
    Bind(wxEVT_SCROLLWIN_TOP, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CGroupView::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CGroupView::OnScroll, this);
    Bind(wxEVT_MOTION, &CGroupView::OnMotion, this);
    // Stops the wait as well as hiding the tip, or one could still appear after the pointer has
    // left.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
        m_tipTimer.Stop();
        HideTip();
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTipTimer(); }, kGroupTipTimer);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        // A menu opened from the keyboard carries no position and goes near the top left corner; a
        // mouse position comes in screen coordinates and must be converted.
        const wxPoint p = e.GetPosition() == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(e.GetPosition());
        ShowContextMenu(p);
    });
    Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        const int c = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : 0;
        // Printable characters above the space start symbol entry in the application; other keys
        // are skipped on to normal handling.
        if (pv::ui::TypesSymbolCharacter(e) && c > 32 && c < 127) {
            theApp.EnterSymbol(c);
            return;
        }
        e.Skip();
    });
    InstallCommands();
    // The router is given a pointer to m_commands, not a copy, so the table must stay in place
    // while the view lives.
    pv::ui::BindOwnerCommands(this, [this]() -> const pv::ui::CommandTable* { return &m_commands; });
    SyncScrollBars();
}

CGroupView::~CGroupView() { m_tipTimer.Stop(); }

void CGroupView::Load() {
    // Returning to a loaded tab costs no query, while a tab whose load failed tries again when
    // next selected.
    if (m_core.m_loaded) return;
    wxBusyCursor wait;
    CGroupDoc& doc = m_frame->Doc();
    if (!m_core.Load(&theApp.m_server, doc.m_pieList, doc.m_marketList)) return;
    m_frame->SetDocTitle(m_core.m_docTitle);
    // The bars were first set before any data was there, so they are set again from the loaded
    // core.
    SyncScrollBars();
    Refresh(false);
}

void CGroupView::SyncScrollBars() {
    if (m_core.m_weightMode) {
        // A zero range takes the bar away; tilt and rotation mean nothing to the bar chart.
        SetScrollbar(wxVERTICAL, 0, 0, 0);
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        return;
    }
    // Tilt runs from 1 to 90 but positions from 0 to 89, hence the -1 here and the +1 in OnScroll.
    // With a thumb of 1, a range of 90 ends at position 89.
    SetScrollbar(wxVERTICAL, m_core.m_tilt - 1, 1, 90);
    // The range is one more than the maximum so that the last rotation can be reached: a maximum
    // of 4 gives positions 0 to 4.
    SetScrollbar(wxHORIZONTAL, m_core.m_rotation, 1, m_core.m_rotationMax + 1);
}

void CGroupView::OnScroll(wxScrollWinEvent& e) {
    const bool vertical = e.GetOrientation() == wxVERTICAL;
    const wxEventType t = e.GetEventType();
    if (vertical) {
        if (m_core.m_weightMode) return;
        int tilt = m_core.m_tilt;
        if (t == wxEVT_SCROLLWIN_LINEUP) tilt -= 1;
        else if (t == wxEVT_SCROLLWIN_LINEDOWN) tilt += 1;
        else if (t == wxEVT_SCROLLWIN_PAGEUP) tilt -= 5;
        else if (t == wxEVT_SCROLLWIN_PAGEDOWN) tilt += 5;
        else if (t == wxEVT_SCROLLWIN_TOP) tilt = 1;
        else if (t == wxEVT_SCROLLWIN_BOTTOM) tilt = 90;
        else tilt = e.GetPosition() + 1;
        // A page down from 88 gives 93 and ends at 90.
        tilt = std::clamp(tilt, 1, 90);
        // At either end further scrolling changes nothing, so no repaint is spent on it.
        if (tilt == m_core.m_tilt) return;
        m_core.SetTilt(tilt);
    } else {
        if (m_core.m_weightMode) return;
        int rotation = m_core.m_rotation;
        // Rotation moves in single steps, so a page goes no further than a line.
        if (t == wxEVT_SCROLLWIN_LINEUP || t == wxEVT_SCROLLWIN_PAGEUP) rotation -= 1;
        else if (t == wxEVT_SCROLLWIN_LINEDOWN || t == wxEVT_SCROLLWIN_PAGEDOWN) rotation += 1;
        else if (t == wxEVT_SCROLLWIN_TOP) rotation = 0;
        else if (t == wxEVT_SCROLLWIN_BOTTOM) rotation = m_core.m_rotationMax;
        else rotation = e.GetPosition();
        rotation = std::clamp(rotation, 0, m_core.m_rotationMax);
        if (rotation == m_core.m_rotation) return;
        m_core.SetRotation(rotation);
    }
    // wx leaves moving the thumb to the handler, so it is set from the clamped value in the core.
    SyncScrollBars();
    Refresh(false);
}

void CGroupView::PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) {
    // Painting fills m_geometry, so hit tests follow the chart last drawn. An empty tip text
    // stands for no tip.
    PaintGroupView(canvas, m_core, width, height, &m_geometry, m_tip.text.empty() ? nullptr : &m_tip);
}

void CGroupView::HideTip() {
    // OnMotion calls this on each move, so without this test moving the mouse would repaint the
    // chart all the time.
    if (m_tip.text.empty()) return;
    m_tip.text.clear();
    Refresh(false);
}

void CGroupView::OnMotion(wxMouseEvent& e) {
    e.Skip();
    const wxPoint p = e.GetPosition();
    // A window in the background shows no tips and drops one that is pending.
    if (!m_frame->IsActive()) {
        m_tipTimer.Stop();
        HideTip();
        return;
    }
    // An event without real movement would otherwise take down a shown tip and start the wait
    // again.
    if (p == m_lastMouse) return;
    m_lastMouse = p;
    m_tipTimer.Stop();
    HideTip();
    // Each move starts the delay afresh: moves at 0 and 1000 ms bring the tip at 2500 ms.
    m_tipTimer.StartOnce(kGroupTipDelayMs);
}

void CGroupView::OnTipTimer() {
    // The mouse position and the geometry are both in client pixels. A point outside the items
    // shows nothing until the mouse moves again.
    const int hit = GroupHitTest(m_geometry, m_lastMouse.x, m_lastMouse.y);
    if (hit < 0) return;
    m_tip.text = m_core.TipText(hit, g_groupServices.companyName);
    m_tip.x = m_lastMouse.x;
    m_tip.y = m_lastMouse.y;
    Refresh(false);
}

// Uses the point where the menu opened, since the pointer has moved onto the menu by the time a
// command is picked. Gives -1 when no item was there.
int CGroupView::HitAtMenu() const { return GroupHitTest(m_geometry, m_menuPoint.x, m_menuPoint.y); }

void CGroupView::ShowContextMenu(const wxPoint& at) {
    // Set before the popup, because the state handlers that enable and name the menu entries look
    // up the item at this point.
    m_menuPoint = at;
    res::LoadResources();
    // LoadMenu hands over a new menu and PopupMenu doesn't take it, so it is freed here once the
    // popup has closed.
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("3581"));
    if (!menu) return;
    PopupMenu(menu.get(), at);
}

void CGroupView::InstallCommands() {
    // Works the state out anew at each call, so entries follow the current item and mode; the
    // handlers below keep their own copy of this lambda.
    auto state = [this] { return m_core.MenuState(HitAtMenu()); };
    m_commands.On(kRecalcMktCap, [this](int) {
        // Remembered before the reload, so that a view showing the bars can return to them.
        const bool weights = m_core.m_weightMode;
        m_core.m_byMktCap = !m_core.m_byMktCap;
        g_config.m_groupByMkt = m_core.m_byMktCap ? 1 : 0;
        // The choice is written to the profile and kept in g_config, where views created later
        // pick it up.
        g_config.WriteProfileInt("Settings", "Group By Mkt", g_config.m_groupByMkt);
        // Load returns at once for a loaded core, so it must be unloaded first for the new
        // weighting to be queried.
        m_core.Unload();
        Load();
        // The bar chart is built again from the new reply.
        if (weights && m_core.m_loaded && m_core.BuildWeights()) m_core.m_weightMode = true;
        SyncScrollBars();
        Refresh(false);
    }, [state](pv::ui::CommandState& s) {
        const GROUP_MENU_STATE m = state();
        s.Enable(m.recalcEnabled);
        s.SetText(pv::ui::FromCp(m.recalcText));
    });
    m_commands.OnRange(kColorsDefault, kColorsBySubSector, [this](int id) {
        // The three ids are consecutive, so the distance from the first is the mode: 36965 gives
        // 0, 36966 gives 1 and 36967 gives 2.
        m_core.SetColorMode(id - kColorsDefault);
        Refresh(false);
    }, [state](pv::ui::CommandState& s) {
        const GROUP_MENU_STATE m = state();
        const int mode = s.id - kColorsDefault;
        s.SetCheck(mode == m.colorChecked);
        // Only the two sector modes can be greyed out; the default one is left enabled.
        if (mode == 1) s.Enable(m.bySectorEnabled);
        if (mode == 2) s.Enable(m.bySubSectorEnabled);
    });
    m_commands.On(kShowSelectedGroup, [this](int id) { RunSliceCommand(id); }, [state](pv::ui::CommandState& s) {
        const GROUP_MENU_STATE m = state();
        s.Enable(m.selectedEnabled);
        s.SetText(pv::ui::FromCp(m.selectedText));
    });
    m_commands.On(kShowEntireGroup, [this](int id) { RunSliceCommand(id); }, [state](pv::ui::CommandState& s) {
        const GROUP_MENU_STATE m = state();
        s.Enable(m.entireEnabled);
        s.SetText(pv::ui::FromCp(m.entireText));
    });
    m_commands.On(kKestroGroupChart, [this](int id) { RunSliceCommand(id); }, [state](pv::ui::CommandState& s) {
        const GROUP_MENU_STATE m = state();
        s.Enable(m.chartEnabled);
        s.SetText(pv::ui::FromCp(m.chartText));
    });
    // Nothing to show: the view holds no symbols by group.
    m_commands.On(kPieSymbolsByGroup, [](int) {}, [state](pv::ui::CommandState& s) { s.Enable(state().symbolsEnabled); });
    m_commands.On(kWeightVsMarket, [this](int) {
        if (!m_core.ToggleWeight()) return;
        // A tip naming a slice of the pie would be out of place over the bars, and the other way
        // round.
        HideTip();
        SyncScrollBars();
        Refresh(false);
    }, [state](pv::ui::CommandState& s) { s.SetText(pv::ui::FromCp(state().weightText)); });
    m_commands.On(57604, [](int) { theApp.SaveActiveList(); });
}

void CGroupView::RunSliceCommand(int id) {
    const int hit = HitAtMenu();
    GROUP_COMMAND cmd;
    CGroupDoc& doc = m_frame->Doc();
    // Called only after the core has accepted the item, so a refused command leaves the windows as
    // they were. It acts only when this frame is maximised.
    auto cascadeFirst = [this] {
        if (m_frame->GetState() == pv::ui::MdiState::Maximised && m_frame->GetClient()) m_frame->GetClient()->CascadeChildren();
    };
    if (id == kShowSelectedGroup) {
        if (!m_core.SelectedGroup(hit, doc.m_pieList, &cmd)) return;
        cascadeFirst();
        if (g_groupServices.openReport) g_groupServices.openReport(cmd.reportCall, cmd.reportTitle, -1);
    } else if (id == kShowEntireGroup) {
        if (!m_core.EntireGroup(hit, &cmd)) return;
        CISList group;
        // The list needs an instance id before the calls below, which name it to the server: the
        // first loads the group into it, the second opens a report over it.
        group.EnsureInstance();
        std::string load = BuildCall("work_list_load", group.m_instanceId, cmd.loadListId, 1);
        std::unique_ptr<CResultSet> reply(theApp.m_server.QueryData(load));
        // Without a reply the list isn't updated, but the report is still opened over the
        // instance.
        if (reply) group.UpdateFromInstanceTable(reply.get());
        cascadeFirst();
        const std::string call = BuildCall("report_open", 1, 0, group.m_instanceId, group.m_instanceId, 0, "Y");
        if (g_groupServices.openReport) g_groupServices.openReport(call, cmd.reportTitle, cmd.reportView);
    } else if (id == kKestroGroupChart) {
        if (!m_core.GroupChart(hit, &cmd)) return;
        if (g_groupServices.openChart) g_groupServices.openChart(cmd.chartSymbol);
    }
    // Reached only when the command was accepted; the early returns leave the tip alone.
    HideTip();
}

// ---- frame ----

CGroupFrame::CGroupFrame(pv::ui::MdiClient* client, std::unique_ptr<CGroupDoc> doc)
    : pv::ui::MdiChildFrame(client, "Group Breakdown"), m_doc(std::move(doc)) {
    // A size of its own from the start: a notebook or scroll bar laid out
    // in nothing upsets the toolkit.
    m_tabs = new pv::ui::Notebook(GetBody(), 59648, wxDefaultPosition, wxSize(480, 360), wxNB_BOTTOM);
    // Tabs other than the first get their data here, when they are selected.
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        const int index = e.GetSelection();
        if (index < 0) return;
        if (CGroupView* v = View(index)) v->Load();
    });
}

CGroupView* CGroupFrame::View(int index) const {
    // An index out of range, such as the -1 of a notebook without a selection, gives null, so
    // callers must test the result.
    return index >= 0 && index < ViewCount() ? m_views[static_cast<size_t>(index)] : nullptr;
}

CGroupView* CGroupFrame::ActiveView() const { return m_tabs ? View(m_tabs->GetSelection()) : nullptr; }

void CGroupFrame::SetDocTitle(const std::string& title) { SetTitle(pv::ui::FromCp(title)); }

void CGroupFrame::CreateTabs() {
    std::string call = GroupSetCall();
    std::unique_ptr<CResultSet> reply(theApp.m_server.Query(call, kServerData));
    // The query may replace the text of the call with a message. Comparing with a fresh
    // GroupSetCall tells such a message from the unchanged call, which isn't shown to the user.
    if (!reply && !call.empty() && call != GroupSetCall()) pv::MessageBox(call, pv::MB_ICONEXCLAMATION);
    bool sectors = true, subSectors = true;
    ReadGroupSet(reply.get(), &sectors, &subSectors);
    for (const GROUP_TAB& tab : GroupTabs(sectors, subSectors)) {
        // The notebook is the parent and destroys the view, so m_views only borrows the pointer.
        auto* view = new CGroupView(m_tabs, this, tab.kind);
        // Stored before AddPage, because adding a page may select it at once and the handler then
        // looks the view up by index.
        m_views.push_back(view);
        m_tabs->AddPage(view, pv::ui::FromCp(tab.label));
    }
    if (!m_views.empty()) {
        m_tabs->SetSelection(0);
        // Selecting a page that is already current may send no event, so the first tab is loaded
        // directly; if an event did load it, this returns at once.
        m_views.front()->Load();
    }
}

CGroupFrame* OpenGroupWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    // Read before the frame exists, as the new frame would itself become the active child.
    const bool firstChild = client->GetActiveChild() == nullptr;
    wxBusyCursor wait;
    // An instance id below 1 means no report list was set, and the active list is used.
    const int source = g_groupReportListInstance >= 1 ? g_groupReportListInstance : theApp.m_activeList.m_instanceId;
    auto doc = std::make_unique<CGroupDoc>(&theApp.m_server, source, theApp.m_activeList);
    if (path.empty()) doc->OnNewDocument();
    auto* frame = new CGroupFrame(client, std::move(doc));
    frame->Activate();
    if (firstChild) frame->Maximise();
    // Comes last, so the frame already has its final size and its document when the first tab
    // queries the server.
    frame->CreateTabs();
    return frame;
}

} // namespace multichart
