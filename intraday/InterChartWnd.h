#pragma once
// The minute chart window: a thin window over CInterChartCore. It measures
// its fonts, lays the core out when sized, paints the core's picture, takes
// the quote hub's WM_QUOTE_CHANGE through its message-layer handle, leaves
// the hub when destroyed, and offers the intraday charts' context menu
// (menu 3003), whose chart commands reach the host bar through the hooks
// below.
#include "intraday/InterChart.h"
#include "intraday/InterChartMenuWnd.h"
#include "platform/gfx/KeptPicture.h"
#include "platform/ui/MessageWindow.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <string>

class CInterChart : public wxWindow {
public:
    // Menu 3003's chart commands.
    static constexpr int kIdAddChart = intraday_menu::kIdAddChart;
    static constexpr int kIdRemoveChart = intraday_menu::kIdRemoveChart;
    static constexpr int kIdProperties = intraday_menu::kIdProperties;

    CInterChart();
    ~CInterChart() override;

    // Creates the window as a visible child of `parent` with `text` as its
    // window text.
    bool Create(wxWindow* parent, int id, const std::string& text);

    // The symbol of the title and the daily history, and the symbol of the
    // subscription and the minute history ("I:DJI" both at construction).
    void SetSymbol(const std::string& symbol) { m_core.m_symbol = symbol; }
    void SetFeedSymbol(const std::string& symbol) { m_core.m_feedSymbol = symbol; }
    const std::string& GetSymbol() const { return m_core.m_symbol; }

    // Subscribes the feed symbol at the quote hub (nothing without one or
    // without a hub), loads the day's minutes and the daily averages and
    // repaints.
    void SubscribeQuote();
    bool IsSubscribed() const { return m_core.m_subscribed != 0; }
    // The hub is about to stop: the chart leaves it and forgets its record,
    // keeping what it shows; a new hub subscribes it again.
    void ReleaseHub();
    // The tick chart's visible price range: stored and repainted.
    void SetRangeBand(float bottom, float top);

    // ---- hooks the host fills
    // Set by a tick pair: "Remove Chart" and "Properties..." are enabled.
    bool m_inTickPair = false;
    // "Add Chart...": the host asks for a symbol and adds a tick chart.
    std::function<void()> onAddChart;
    // "Remove Chart": the host removes its active tick chart.
    std::function<void()> onRemoveChart;
    // "Properties...": the pair runs the properties of its tick chart.
    std::function<void()> onProperties;

    // The context menu's command (as chosen from the menu).
    void OnMenuCommand(int id);
    // Whether the menu enables `id`.
    bool IsMenuItemEnabled(int id) const;

    // ---- inspection
    CInterChartCore& Core() { return m_core; }
    const CInterChartCore& Core() const { return m_core; }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    // What the window shows.
    wxBitmap Picture() const;
    // A chart asked to paint shows something new: its picture is drawn
    // again. A paint the toolkit starts by itself (the chart uncovered)
    // shows the picture the chart kept.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // How often the chart painted, and drew its picture for it (tests).
    int PaintCount() const { return m_paints; }
    int Draws() const { return m_picture.Draws(); }
    int QuoteChanges() const { return m_quoteChanges; }

private:
    // The context menu's states for the routing (intraday_menu::BindStates).
    pv::ui::CommandTable m_menuStates;
    void OnPaint(wxPaintEvent& event);
    // The picture at the client size, drawn again when it is not current.
    const pv::gfx::Bitmap& CurrentPicture() const;
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void Leave();

    CInterChartCore m_core;
    mutable pv::gfx::KeptPicture m_picture;
    int m_paints = 0;
    pv::ui::MessageWindow m_msg;
    int m_quoteChanges = 0;
    bool m_left = false;
};

// Today as YYYYMMDD in local time.
int LocalTodayYmd();
