#pragma once
// The stock profile's "Quote" tab: the data boxes of the snap quote drawn
// left to right, the optional company summary after them, and the CIK,
// FIGI and CUSIP values as links.
#include "profile/SnapQuote.h"

#include <wx/font.h>
#include <wx/window.h>

#include <functional>
#include <string>

class wxTextCtrl;

class CSnapQuote : public wxWindow {
public:
    static constexpr int kId = 3093;
    static constexpr int kSummaryId = 100;

    CSnapQuote(wxWindow* parent, int id = kId);

    profile::CSnapQuoteData& Data() { return m_data; }
    profile::SNAP_FLAGS m_flags;
    // The link templates ("~cik~", "~figi~", "~cusip~").
    std::string m_cikLink, m_figiLink, m_cusipLink;

    // A link to open (an http or https address) / a refused one.
    std::function<void(const std::string& address)> m_openLink;
    std::function<void(const std::string& why)> m_refuseLink;
    // The context menu at a client point (the summary pane's own when inside it).
    std::function<void(const wxPoint& client, bool inSummary)> m_onContextMenu;
    std::function<void(int ch)> m_onChar;

    void SetTextFont(const wxFont& font);
    const wxFont& GetTextFont() const { return m_font; }
    void Measure();
    void ShowSummary(bool show);
    wxTextCtrl* SummaryPane() const { return m_summary; }
    // The link rectangles of the last paint (empty when not drawn).
    wxRect m_cikRect, m_figiRect, m_cusipRect, m_sicRect, m_industryRect;
    // A click at a client point: opens the link there; true when one was hit.
    bool ClickLink(const wxPoint& p);
    // Repaints only the performance values.
    void RefreshPerformance();
    // Paints the panel into `dc` at the window's size (the paint handler's work).
    void PaintTo(wxDC& dc);

private:
    void OnPaint(wxPaintEvent&);
    void PlaceSummary();
    void DrawBox(wxDC& dc, profile::Box which, const wxRect& r);

    profile::CSnapQuoteData m_data;
    wxFont m_font, m_underlined;
    int m_lineHeight = 16, m_charWidth = 7;
    wxTextCtrl* m_summary = nullptr;
    wxRect m_performanceValues;
    profile::SNAP_LAYOUT m_layout;
};
