#pragma once
// The indices board: a hand-painted board of market indices, exchange-traded
// funds and interest rates, one cell each with its last price, change and
// percent change on a fill coloured by the direction of the day. Quotes come
// from the quote hub; a quote change repaints only its cell; a click on a
// cell makes its symbol the application's current security.
#include "shell/IndicesBoard.h"
#include "platform/ui/MessageWindow.h"

#include <wx/font.h>
#include <wx/window.h>

#include <array>
#include <string>
#include <unordered_map>

class CIndicesWnd : public wxWindow {
public:
    CIndicesWnd(wxWindow* parent, int id, const wxString& text);
    ~CIndicesWnd() override;

    // Subscribes the board's symbols at the hub under a progress box
    // (nothing happens without a hub).
    void LoadQuotes(pv::HWND hub);
    pv::HWND GetHub() const { return m_hub; }
    // The hub is about to stop: the board leaves it and shows empty cells.
    void ReleaseHub();
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }

    const indices::Layout& GetLayout() const { return m_layout; }
    // The symbol an entry shows (after the index alias file), and the one
    // the hub knows it by.
    const std::string& DisplaySymbol(int entry) const { return m_display[static_cast<std::size_t>(entry)]; }
    std::string FeedSymbol(int entry) const;
    int GetFocusedEntry() const { return m_focused; }
    int GetSubscribedCount() const { return m_subscribed; }
    // The cells the last paint drew, and how many paints there were.
    int LastPaintedCells() const { return m_paintedCells; }
    int PaintCount() const { return m_paints; }
    // The board at its full size (pictures).
    wxBitmap Picture();
    // A cell's box on the window (scrolled), empty when it has none.
    wxRect CellRect(int entry) const;

private:
    void Measure();
    void Paint(wxDC& dc, const wxRegion& update);
    void OnQuoteChange(const RTQUOTE* quote);
    void OnLeftDown(wxMouseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void SetScrollBars();

    pv::ui::MessageWindow m_msg;
    wxFont m_font;
    indices::Layout m_layout;
    std::array<std::string, indices::kEntries> m_display;
    pv::HWND m_hub = nullptr;
    // The hub's records the board holds, each with the entry it was asked
    // for: a change is read only for one of these.
    std::unordered_map<const RTQUOTE*, int> m_quoteEntries;
    int m_rowOffset = 0, m_columnOffset = 0, m_visibleRows = 0, m_visibleColumns = 0;
    int m_focused = -1;
    int m_subscribed = 0;
    int m_paintedCells = 0, m_paints = 0;
};
