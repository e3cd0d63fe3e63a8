// The chart view's context menu as a popup: the model of ChartContextMenu
// made into a menu at the point, with the view's state.
#include "chartwnd/ChartViewWnd.h"

#include "chartwnd/ChartAnnotCmds.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MdiClient.h"
#include "quotes/QuoteRecords.h"
#include "series/ChartMacro.h"

#include <wx/menu.h>
#include <wx/utils.h>

namespace {

// Whether the update handler that the routing finds for `id` (this view's,
// the frame's or the application's) checks it: then its item is a check
// item, which the toolkit needs before it can show a check.
bool IsChecked(wxWindow* owner, int id) {
    wxUpdateUIEvent ask(id);
    ask.SetEventObject(owner);
    owner->ProcessWindowEvent(ask);
    return ask.GetSetChecked();
}

void FillMenu(wxWindow* owner, wxMenu* menu, const std::vector<CHART_MENU_ITEM>& items) {
    for (const CHART_MENU_ITEM& item : items) {
        const wxString text = pv::ui::FromCp(item.text);
        if (item.submenu) {
            auto* sub = new wxMenu;
            FillMenu(owner, sub, item.children);
            menu->AppendSubMenu(sub, text);
        } else if (item.IsSeparator()) {
            menu->AppendSeparator();
        } else if (IsChecked(owner, item.id)) {
            menu->AppendCheckItem(item.id, text);
        } else {
            menu->Append(item.id, text);
        }
    }
}

} // namespace

CHART_MENU_INPUT CChartView::MenuInput() const {
    CHART_MENU_INPUT in;
    const CKestroChart& chart = GetDocument()->m_chart;
    const int tf = m_core.m_layout.m_timeFrame;
    in.timeFrame = tf;
    in.barCount = chart.GetBarCount(tf);
    for (int i = 0; i < 4; ++i) in.rangeStart[i] = chart.GetRangeStart(i, tf);
    for (int j = 0; j < 7; ++j)
        for (int k = 0; k < g_chartMacro.GetViewCount(j); ++k) {
            std::string name;
            g_chartMacro.GetViewName(j, k, name);
            in.viewNames[j].push_back(name);
        }
    for (const auto& t : g_config.m_userTemplates)
        if (t) in.templates.push_back(t->m_name);
    in.hasQuoteHub = g_hQuoteFactory != nullptr;
    if (in.hasQuoteHub && g_chartServices.quoteMonitorNames) g_chartServices.quoteMonitorNames(in.monitors);
    CKestroServer& server = theApp.m_server;
    if (server.m_sendToNames.empty() && server.IsConnected()) {
        wxBusyCursor wait;
        server.LoadSendToLists();
    }
    in.sendToLists = server.m_sendToNames;
    in.canEditPrice = !server.m_disabled && ((tf == 0 && server.IsLoggedOn()) || tf == 3);
    return in;
}

void CChartView::ShowContextMenu(const wxPoint& at) {
    if (m_frame) m_frame->SetActiveView(this);
    // what is under the click is what the menu's annotation commands act on
    CHART_MENU_INPUT in = MenuInput();
    in.under = m_core.AnnotCmds().PickForMenu(pv::gfx::Point{at.x, at.y});
    wxMenu menu;
    FillMenu(this, &menu, BuildChartContextMenu(in));
    // Tracked at the point; its update and command events come to this view
    // first and go on through the main frame's routing.
    PopupMenu(&menu, at);
}
