// The main frame's part of the chart window's commands: the chart menu that
// joins the menu bar (after "View") while a chart window is active, with the
// active chart's view names in its "Chart View" submenus; the chart keys of
// accelerator table 128; and the services the chart view commands use.
#include "app/ui/MainFrame.h"

#include "shell/Accelerators.h"
#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "platform/ui/DialogTemplate.h"
#include "res/CommandIds.h"
#include "series/ChartMacro.h"

#include <wx/menu.h>
#include <wx/textentry.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace {

// wxWidgets key code of a classic virtual key of the table (F keys and letters).
int WxKeyOf(unsigned short vk) {
    if (vk >= kVkF1 && vk < kVkF1 + 12) return WXK_F1 + (vk - kVkF1);
    switch (vk) {
    case kVkBack: return WXK_BACK;
    case kVkInsert: return WXK_INSERT;
    case kVkDelete: return WXK_DELETE;
    default: return vk;
    }
}

int WxFlagsOf(unsigned char modifiers) {
    int flags = wxACCEL_NORMAL;
    if (modifiers & ACCEL_ENTRY::kShift) flags |= wxACCEL_SHIFT;
    if (modifiers & ACCEL_ENTRY::kControl) flags |= wxACCEL_CTRL;
    if (modifiers & ACCEL_ENTRY::kAlt) flags |= wxACCEL_ALT;
    return flags;
}

} // namespace

namespace {

// Menu resource 129's one menu and its title (null when it is missing).
wxMenu* LoadChartMenu(wxString* title) {
    wxMenu* menu = nullptr;
    if (wxMenuBar* bar = wxXmlResource::Get()->LoadMenuBar(nullptr, std::to_string(ids::kChartMenu))) {
        if (bar->GetMenuCount() > 0) {
            *title = bar->GetMenuLabel(0);
            menu = bar->Remove(0);
        }
        delete bar;
    }
    return menu;
}

} // namespace

void CMainFrame::InstallChartMenu() {
    m_chartMenu = LoadChartMenu(&m_chartMenuTitle);
    m_chartMenuOwned.reset(m_chartMenu);
    // The keys of table 128: the function keys with Open and New always;
    // every other key of the table while a chart window is active
    // (SyncChartKeys).
    SyncChartKeys(false);
    ChartServices& s = g_chartServices;
    s.functionKey = [this](int id) { OnFunctionKey(id); };
    s.timeFrameKey = [this](int id) { OnTimeFrameKey(id); };
    s.snapshotRecording = [this] { return m_snapshotOnLoad; };
    s.takeSnapshot = [this] { TakeSnapshot(); };
    s.quoteMonitorNames = [this](std::vector<std::string>& names) { GetQuoteMonitorNames(&names); };
    s.addSymbolToMonitor = [this](int index, const std::string& symbol) { return AddSymbolToMonitor(index, symbol); };

    Bind(pv::ui::EVT_MDI_ACTIVATED, [this](wxCommandEvent& e) {
        e.Skip();
        // A new window is activated from its frame's constructor, before it
        // is a chart window. A chart window takes the menu at once; any
        // other is looked at again once the event is over, so that a chart
        // window opening over a chart does not take the Chart menu off the
        // bar for a moment (and move the titles after it under the pointer).
        if (dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild()))
            SyncChartMenu();
        else
            CallAfter([this] { SyncChartMenu(); });
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        SyncChartMenu();
    });
    SyncChartMenu();
}

// A clipboard or undo key, or the Edit menu's command, while a text box of
// the frame has the focus works on that text, not on the chart. Bound after
// the router, so that it is asked first.
void CMainFrame::BindTextEntryEdits() {
    constexpr int kEditCut = 57635;
    constexpr int kEditUndo = 57643;
    Bind(wxEVT_MENU, [](wxCommandEvent& e) {
        auto* text = dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
        if (!text || !text->IsEditable()) {
            e.Skip();
            return;
        }
        switch (e.GetId()) {
        case ids::kEditCopy: text->Copy(); break;
        case kEditCut: text->Cut(); break;
        case ids::kEditPaste: text->Paste(); break;
        case kEditUndo: text->Undo(); break;
        default: e.Skip(); break;
        }
    });
}

void CMainFrame::SyncChartKeys(bool chart) {
    if (m_chartKeys == static_cast<int>(chart)) return;
    m_chartKeys = chart;
    std::vector<wxAcceleratorEntry> keys;
    for (const ACCEL_ENTRY& a : AcceleratorTable128()) {
        const bool fkey = a.key >= kVkF1 && a.key < kVkF1 + 12;
        if (chart || fkey || a.command == ids::kFileOpen || a.command == ids::kFileNew)
            keys.emplace_back(WxFlagsOf(a.modifiers), WxKeyOf(a.key), a.command);
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

void CMainFrame::SyncChartMenu() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !m_chartMenu || m_closing) return;
    int at = wxNOT_FOUND;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (bar->GetMenu(i) == m_chartMenu) at = static_cast<int>(i);
    if (at == wxNOT_FOUND && !m_chartMenuOwned) {
        // the menu bar it was in was replaced (and deleted with it)
        m_chartMenu = LoadChartMenu(&m_chartMenuTitle);
        m_chartMenuOwned.reset(m_chartMenu);
        m_chartMenuViews.clear();
        if (!m_chartMenu) return;
    }
    const bool chart = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild()) != nullptr;
    SyncChartKeys(chart || (m_activeTakesChartKeys && m_activeTakesChartKeys()));
    if (chart && at == wxNOT_FOUND) {
        // after "View", else before the last two ("Window", "Help")
        int view = bar->FindMenu("View");
        const int pos = view != wxNOT_FOUND ? view + 1 : std::max(0, static_cast<int>(bar->GetMenuCount()) - 2);
        bar->Insert(static_cast<size_t>(pos), m_chartMenuOwned.release(), m_chartMenuTitle);
    } else if (!chart && at != wxNOT_FOUND) {
        m_chartMenuOwned.reset(bar->Remove(static_cast<size_t>(at)));
    }
    if (!chart) return;
    // "Chart View": the current macro's view names with their keys
    std::vector<std::string> names;
    for (int j = 0; j < 7; ++j)
        for (int k = 0; k < g_chartMacro.GetViewCount(j); ++k) {
            std::string name;
            g_chartMacro.GetViewName(j, k, name);
            names.push_back(std::to_string(j) + ":" + name);
        }
    if (names == m_chartMenuViews) return;
    m_chartMenuViews = names;
    wxMenuItem* first = m_chartMenu->FindItemByPosition(0);
    wxMenu* views = first ? first->GetSubMenu() : nullptr;
    if (!views) return;
    for (int j = 0, pos = 0; j < 7; ++j, ++pos) {
        if (j == 3) ++pos;  // the separator between the day and the minute frames
        wxMenu* sub = views->FindItemByPosition(static_cast<size_t>(pos))->GetSubMenu();
        if (!sub) continue;
        while (sub->GetMenuItemCount() > 0) sub->Destroy(sub->FindItemByPosition(0));
        const int count = g_chartMacro.GetViewCount(j);
        if (count == 0) sub->Append(33016 + j, "Price && Vol");
        for (int k = 0; k < count && k < 100; ++k) {
            std::string name;
            g_chartMacro.GetViewName(j, k, name);
            sub->Append(ChartViewCommandBase(j) + k, pv::ui::FromCp(MenuEscape(name) + ChartViewKeyLabel(j, k)));
        }
    }
}
