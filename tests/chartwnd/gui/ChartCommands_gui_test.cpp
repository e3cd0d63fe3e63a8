// The chart window's view commands in the program's main frame under the test
// display, against the stand-in: the chart menu joins the menu bar while a
// chart window is active, menu commands and keys reach the active view
// through the router, and the scaling bar changes the bars shown. A picture
// of the window with its scaling bar and context menu goes to
// PV_CHART_COMMANDS_PNG when that is set.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>

namespace {

// The scaling bar shows in new chart windows.
class ChartCommands : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        g_config.m_showScalingBar = 1;
    }
};

int Shown(CChartView* v) { return v->Core().m_layout.m_lastBar - v->Core().m_layout.m_firstBar + 1; }

void SendChar(wxWindow* w, int ch, bool shift = false) {
    wxKeyEvent e(wxEVT_CHAR);
    e.m_keyCode = ch;
    e.m_uniChar = ch;
    e.m_shiftDown = shift;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// The window as the screen shows it, with the context menu's items beside it.
void WritePicture(CChartFrame* f, const std::vector<CHART_MENU_ITEM>& menu, const std::string& path) {
    const wxRect r = f->GetScreenRect();
    const int menuWidth = 230, rowHeight = 17;
    wxBitmap shot(r.width + menuWidth, std::max(r.height, rowHeight * (static_cast<int>(menu.size()) + 4) + 8), 24);
    wxMemoryDC dc(shot);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxScreenDC screen;
    dc.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
    dc.DrawRectangle(r.width + 4, 2, menuWidth - 8, rowHeight * (static_cast<int>(menu.size()) + 4) + 4);
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    // the items, with the time ranges' submenu opened below its item
    std::vector<std::pair<const CHART_MENU_ITEM*, int>> rows;
    for (const CHART_MENU_ITEM& item : menu) {
        rows.push_back({&item, 0});
        if (item.text == "&Time Frame")
            for (const CHART_MENU_ITEM& sub : item.children) rows.push_back({&sub, 1});
    }
    int y = 4;
    for (const auto& [item, depth] : rows) {
        const int x = r.width + 12 + depth * 16;
        if (item->IsSeparator()) {
            dc.DrawLine(x, y + rowHeight / 2, r.width + menuWidth - 8, y + rowHeight / 2);
        } else {
            wxString text = wxString::FromUTF8(item->text);
            text.Replace("&&", "\x01");
            text.Replace("&", "");
            text.Replace("\x01", "&");
            const wxString key = text.AfterFirst('\t');
            dc.DrawText(text.BeforeFirst('\t') + (item->submenu ? "  >" : ""), x, y + 1);
            if (!key.empty()) dc.DrawText(key, r.width + menuWidth - 16 - dc.GetTextExtent(key).x, y + 1);
        }
        y += rowHeight;
    }
    dc.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));
}

} // namespace

TEST_F(ChartCommands, MenuKeysAndScalingBarDriveTheActiveView) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FindMenu("Chart"), wxNOT_FOUND);

    std::string typed = "ZEL";
    std::vector<int> dialogs;
    frame->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY& entry) {
        dialogs.push_back(ch);
        entry.symbol = typed;
        return true;
    };
    frame->EnterSymbol('Z');
    CChartView* view = chartwnd_gui::PaintedChart(frame);
    ASSERT_NE(view, nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();

    // the chart menu joins the menu bar after "View"
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->FindMenu("Chart") != wxNOT_FOUND; }));
    EXPECT_EQ(bar->FindMenu("Chart"), bar->FindMenu("View") + 1);
    EXPECT_NE(bar->FindItem(32881), nullptr);
    // its "Chart View" submenus name the macro's views with their keys
    ASSERT_NE(bar->FindItem(33025), nullptr);
    EXPECT_TRUE(bar->FindItem(33025)->GetItemLabel().Contains("\tF1"));

    // menu commands through the router: semi-log (checked), 50 Day, a weekly view
    pv::ui::CommandRouter& router = frame->Router();
    EXPECT_FALSE(router.QueryState(32881).checked);
    EXPECT_TRUE(router.Execute(32881));
    EXPECT_EQ(view->Core().m_layout.m_semiLog, 1);
    EXPECT_TRUE(router.QueryState(32881).checked);
    EXPECT_TRUE(router.Execute(32938));
    EXPECT_EQ(view->Core().m_layout.m_candlesticks, 1);
    const int twoYears = Shown(view);
    EXPECT_TRUE(router.Execute(32874));
    EXPECT_EQ(view->Core().m_layout.m_timeRange, 0);
    EXPECT_LT(Shown(view), twoYears);
    EXPECT_TRUE(router.Execute(33125));
    EXPECT_EQ(view->Core().m_layout.m_timeFrame, 1);
    EXPECT_TRUE(router.Execute(33025));
    EXPECT_EQ(view->Core().m_layout.m_timeFrame, 0);

    // the scaling bar shows the view and scales it
    CChartScaleBarWnd* scale = chart->ScaleBar();
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->IsShown());
    uitest::Pump();
    EXPECT_EQ(scale->m_elementsEdit->GetValue(), std::to_string(Shown(view)));
    EXPECT_GE(view->GetScreenRect().y, scale->GetScreenRect().GetBottom());
    scale->m_elementsEdit->ChangeValue("80");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, scale->m_elementsEdit->GetId());
    enter.SetEventObject(scale->m_elementsEdit);
    scale->m_elementsEdit->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(Shown(view), 80);
    const int last = view->Core().m_layout.m_lastBar;
    scale->m_range->SetValue(last - 40);
    wxCommandEvent slide(wxEVT_SLIDER, scale->m_range->GetId());
    slide.SetEventObject(scale->m_range);
    slide.SetInt(last - 40);
    scale->m_range->GetEventHandler()->ProcessEvent(slide);
    EXPECT_EQ(view->Core().m_layout.m_lastBar, last - 40);
    EXPECT_EQ(Shown(view), 80);
    // a key or a command elsewhere shows in the bar when the program idles
    EXPECT_TRUE(router.Execute(32873));
    ASSERT_TRUE(uitest::PumpUntil([&] { return scale->m_elementsEdit->GetValue() == std::to_string(Shown(view)); }));

    // the context menu's model for this view
    const std::vector<CHART_MENU_ITEM> menu = BuildChartContextMenu(view->MenuInput());
    ASSERT_NE(FindChartMenuItem(menu, 32871), nullptr);
    EXPECT_NE(FindChartMenuItem(menu, 32871)->text.find("\tF9"), std::string::npos);
    EXPECT_NE(FindChartMenuItem(menu, 33025), nullptr);
    EXPECT_NE(FindChartMenuItem(menu, 34317), nullptr);  // Daily and logged on
    if (const char* path = std::getenv("PV_CHART_COMMANDS_PNG")) {
        chart->SetSize(1060, 560);
        uitest::Pump(20);
        WritePicture(chart, menu, path);
    }

    // "Scaling Bar": hidden, checked off, stored; the panes take the room
    EXPECT_TRUE(router.QueryState(ids::kChartToggleScalingBar).checked);
    EXPECT_TRUE(router.Execute(ids::kChartToggleScalingBar));
    uitest::Pump();
    EXPECT_FALSE(scale->IsShown());
    EXPECT_FALSE(router.QueryState(ids::kChartToggleScalingBar).checked);
    EXPECT_EQ(theApp.GetProfileInt("Settings", "Show Chart Scaling Bar", -1), 0);
    EXPECT_EQ(view->GetParent()->GetPosition().y, 0);
    router.Execute(ids::kChartToggleScalingBar);
    EXPECT_TRUE(scale->IsShown());

    // keys over the chart: Space browses the list, a letter asks for a symbol
    std::vector<std::string> list = {"OLBE", "KALF"};
    size_t at = 0;
    g_chartServices.browse = [&](bool next, std::string& symbol, int& id) {
        if (!next) return false;
        symbol = list[at++ % list.size()];
        id = -1;
        return true;
    };
    g_chartServices.browseCount = [&] { return static_cast<int>(list.size()); };
    SendChar(view, ' ');
    EXPECT_EQ(chart->GetDocument()->m_chart.m_symbol, "OLBE");
    SendChar(view, ' ');
    EXPECT_EQ(chart->GetDocument()->m_chart.m_symbol, "KALF");
    typed = "ZEL";
    SendChar(view, 'z');
    uitest::Pump();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back(), 'z');
    EXPECT_EQ(chart->GetDocument()->m_chart.m_symbol, "ZEL");

    // without a chart window the chart menu leaves the menu bar
    chart->Close();
    uitest::Pump();
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->FindMenu("Chart") == wxNOT_FOUND; }));
    g_chartServices.browse = nullptr;
    g_chartServices.browseCount = nullptr;
    frame->Close(true);
    uitest::Pump();
}
