#pragma once
// A tabbed window whose tab strip paints each tab in colours of its owner's
// choosing (the current tab bold in its own text and fill colours), with
// colour lists kept in step with the tabs.
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <vector>

// The tab strip.
class CITabCtrl : public wxWindow {
public:
    static constexpr long kStyleTwoScrollButtons = 0x2; // style bit 1
    static constexpr long kStyleFourScrollButtons = 0x4; // style bit 2

    CITabCtrl(wxWindow* parent, wxWindowID id, long tabStyle);

    int InsertTab(int index, const wxString& label);
    void RemoveTab(int index);
    int GetTabCount() const { return static_cast<int>(m_labels.size()); }
    const wxString& GetLabel(int index) const { return m_labels[index]; }
    void SetCurrent(int index);
    int GetCurrent() const { return m_current; }
    // The per-tab selection flag (several tabs may be selected).
    void SetTabSelected(int index, bool selected);
    bool IsTabSelected(int index) const { return m_selected[index]; }

    // Colour lists, one entry per tab (0x00BBGGRR).
    void AppendColours(uint32_t text, uint32_t fill);
    void InsertColours(int index, uint32_t text, uint32_t fill);
    void RemoveColours(int index);
    std::vector<uint32_t> m_textColours;
    std::vector<uint32_t> m_fillColours;

    int m_scrollFlags = 0; // one bit per scroll button (1, 2, 4, 8)
    int m_tabHeight = 0;
    int ScrollButtonWidth() const { return m_tabHeight; }
    int ScrollButtonsShown() const;
    // The scroll buttons' box at the strip's left end (empty without them).
    wxRect ScrollButtonRect(int bit) const;
    int TabWidth(int index) const;
    wxRect TabRect(int index) const;
    // Every tab's box, the labels measured with `dc` (a paint's own), or
    // with a context made for the purpose. The tabs start right of the
    // scroll buttons with the first tab in view; those scrolled off lie
    // left of the buttons.
    std::vector<wxRect> TabRects(wxDC& dc) const;
    std::vector<wxRect> TabRects() const;

    // Scrolling: the tab shown first right of the buttons. The buttons
    // scroll to the first tab (1), one tab back (2), one on (4), and as far
    // on as the last tab needs (8); a strip without buttons never scrolls.
    int GetFirstVisible() const { return m_firstVisible; }
    bool CanScrollBack() const { return m_firstVisible > 0; }
    bool CanScrollOn() const;
    void ScrollTabs(int bit);
    // Brings a tab into view whole, as far as the strip is wide enough.
    void ScrollToTab(int index);
    // After a new size: no room left empty right of the last tab while
    // tabs are scrolled off on the left.
    void KeepTabsInView();

private:
    void Initialise(long tabStyle);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    wxSize DoGetBestSize() const override;
    std::vector<int> TabWidths(wxDC& dc) const;
    // Whether the tabs from `first` on end within the strip.
    bool FitsFrom(int first, const std::vector<int>& widths) const;

    std::vector<wxString> m_labels;
    std::vector<bool> m_selected;
    int m_current = -1;
    int m_firstVisible = 0;
    wxFont m_boldFont, m_normalFont;
};

// The tabbed window: pages above, the strip below.
class CITabWnd : public wxPanel {
public:
    static constexpr int kTabCtrlId = 59952;

    CITabWnd(wxWindow* parent, wxWindowID id, long tabStyle = 0);

    int AddTab(wxWindow* page, const wxString& label);
    int InsertTab(int index, wxWindow* page, const wxString& label);
    void RemoveTab(int index);
    void ActivateTab(int index);
    wxWindow* GetPage(int index) const { return m_pages[index]; }
    CITabCtrl* GetTabControl() const { return m_tabs; }
    // 1 + the width of each scroll button shown + the widths of all tabs.
    int m_neededWidth = 0;

private:
    void OnSize(wxSizeEvent& event);
    void LayoutPages();

    CITabCtrl* m_tabs = nullptr;
    std::vector<wxWindow*> m_pages;
};

// A tab's page whose content is made when the tab first shows, or when the
// program first asks for it: the tab window holds this light panel from the
// start, and the content, once made, fills it. A bar with many pages makes
// only the one the user sees when the program starts.
class CITabLazyPage : public wxPanel {
public:
    using Maker = std::function<wxWindow*(wxWindow* parent)>;

    CITabLazyPage(wxWindow* tabs, Maker make);
    // The content, made now when it was not yet.
    wxWindow* Content();
    // The content; null while it is not made.
    wxWindow* MadeContent() const { return m_content; }

private:
    Maker m_make;
    wxWindow* m_content = nullptr;
};

// The colour value of a toolkit colour.
uint32_t ToColorRef(const wxColour& c);
