#pragma once
// One grid of the time and sales pane: a thin window over CTosCore. A caption
// strip across the top ("Summary", "Records - Current" or the minute shown)
// and a read-only grid below it whose rows and colours come from the core.
// The trades grid takes the quote hub's WM_QUOTE_CHANGE through its
// message-layer handle and leaves the hub when destroyed; the summary grid
// hands a selected minute to its linked trades grid. Menu 3609 ("Trades
// Only", "Refresh Summary" / "Show Current", "Copy") opens at the mouse or,
// from the keyboard, 5 pixels into the grid. When the trades grid's visible
// rows change (scrolled, resized) it asks the session for the next page of
// older ticks, which go below its rows.
#include "intraday/TimeSales.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

#include <wx/grid.h>
#include <wx/window.h>

#include <string>
#include <utility>

class CTosGrid : public wxWindow {
public:
    CTosGrid(bool summary, TOS_SERVICES services);
    ~CTosGrid() override;

    bool Create(wxWindow* parent, int id);

    void SetQuoteFactory(pv::HWND hub) { m_core.SetQuoteFactory(hub); }
    // The hub is about to stop (CTosCore::ReleaseQuoteFactory).
    void ReleaseQuoteFactory() { m_core.ReleaseQuoteFactory(); }
    void LoadSymbol(const std::string& symbol);
    void Clear();
    // The summary grid's selection goes to this trades grid.
    void SetLinkedTrades(CTosGrid* trades);
    // The menu's command (as chosen from the menu).
    void OnMenuCommand(int id);
    // The selected cells as tab-separated lines (the current cell alone
    // when nothing is selected).
    std::string SelectionText() const;
    // Copies SelectionText to the clipboard; false when there is nothing.
    bool CopySelection();

    // ---- inspection
    CTosCore& Core() { return m_core; }
    const CTosCore& Core() const { return m_core; }
    wxGrid* Grid() const { return m_grid; }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    int QuoteChanges() const { return m_quoteChanges; }
    // The first and last data rows (from 0) in view; -1 without rows.
    std::pair<int, int> VisibleRows() const;
    // The rows in view have been seen since the rows were last rebuilt.
    bool VisibleRowsKnown() const { return m_visibleKnown; }

private:
    class Table;
    // Rebuilds the grid's rows from the core and repaints.
    void Reshow();
    void OnQuoteChange(pv::WPARAM tradeSize, pv::LPARAM quote);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ShowMenu(wxPoint at);
    void Leave();
    // After a paint of the trades grid: older ticks when the rows in view changed.
    void CheckVisibleRows();

    CTosCore m_core;
    wxGrid* m_grid = nullptr;
    Table* m_table = nullptr;  // owned by the grid
    CTosGrid* m_linkedTrades = nullptr;
    pv::ui::CommandTable m_commands;
    pv::ui::MessageWindow m_msg;
    int m_quoteChanges = 0;
    bool m_clicked = false;  // the next cursor move comes from a click
    std::pair<int, int> m_visible{-1, -1};
    bool m_visibleKnown = false;
    bool m_checkQueued = false;
};
