#pragma once
// The tick chart window: a thin window over CTickChartCore. It measures its
// fonts, lays the core out when sized, shows the core's back buffer, takes
// the quote hub's WM_QUOTE_CHANGE through its message-layer handle, leaves
// the hub when destroyed, and offers the intraday charts' context menu
// (menu 3003), whose chart commands reach the host bar through the hooks
// below.
#include "intraday/InterChartMenuWnd.h"
#include "intraday/TickChart.h"
#include "platform/ui/MessageWindow.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <string>

class CTickChart : public wxWindow {
public:
    // Menu 3003 and its commands (shared with the minute chart).
    static constexpr int kMenuId = intraday_menu::kMenuId;
    static constexpr int kIdAddChart = intraday_menu::kIdAddChart;
    static constexpr int kIdRemoveChart = intraday_menu::kIdRemoveChart;
    static constexpr int kIdProperties = intraday_menu::kIdProperties;
    static constexpr int kIdInterval1 = intraday_menu::kIdInterval1;
    static constexpr int kIdInterval5 = intraday_menu::kIdInterval5;
    static constexpr int kIdInterval15 = intraday_menu::kIdInterval15;
    // "Add Chart..." asks for a tick chart of this many ticks.
    static constexpr int kAddedChartTicks = 100;

    CTickChart();
    ~CTickChart() override;

    // Creates the window as a visible child of `parent` for `symbol` (as the
    // user entered it; the subscription uses it unchanged).
    bool Create(wxWindow* parent, int id, const std::string& symbol);

    // Subscribes the symbol at the quote hub (nothing without a symbol or a
    // hub); sets the range from the quote and repaints.
    void SubscribeQuote();
    bool IsSubscribed() const { return m_core.m_subscribed != 0; }
    // The hub is about to stop: the chart leaves it and forgets its record,
    // keeping what it shows; a new hub subscribes it again.
    void ReleaseHub();

    // The preferred number of ticks shown (500 at construction). Setting it
    // takes effect at the next Relayout.
    void SetPreferredTicks(int ticks);
    int GetPreferredTicks() const { return m_core.m_preferredTicks; }
    // Lays the chart out for its client size and repaints it.
    void Relayout();

    // ---- hooks the host fills
    // The price range shown (bottom, top): the pair hands it to its minute
    // chart as the range band.
    std::function<void(float bottom, float top)> onRangeBand;
    // "Add Chart...": the host asks for a symbol and adds a tick chart of
    // kAddedChartTicks ticks for it.
    std::function<void()> onAddChart;
    // "Remove Chart": the host removes its active tick chart.
    std::function<void()> onRemoveChart;
    // "Properties...": the host runs the intraday chart properties dialog on
    // `ticks`; true on OK with the new number in `ticks`.
    std::function<bool(int& ticks)> onProperties;
    // After the properties changed the number of ticks (stored, laid out and
    // repainted): the host saves it where it keeps its tick charts.
    std::function<void(int ticks)> onPreferredTicksChanged;

    // The context menu's command (as chosen from the menu).
    void OnMenuCommand(int id);

    // ---- inspection
    CTickChartCore& Core() { return m_core; }
    const CTickChartCore& Core() const { return m_core; }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    // What the window shows (its back buffer).
    wxBitmap Picture() const;
    // Quote changes handled and repaints asked of the toolkit.
    int QuoteChanges() const { return m_quoteChanges; }
    int Repaints() const { return m_repaints; }

private:
    // The context menu's states for the routing (intraday_menu::BindStates).
    pv::ui::CommandTable m_menuStates;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnQuoteChange(pv::WPARAM tradeSize, pv::LPARAM quote);
    void ShowChanged(const pv::gfx::Rect& changed);
    void Leave();

    CTickChartCore m_core;
    pv::ui::MessageWindow m_msg;
    int m_quoteChanges = 0;
    int m_repaints = 0;
};
