#include "app/ui/ITabWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/ClassicIds.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

wxColour Sys(wxSystemColour c) { return wxSystemSettings::GetColour(c); }

} // namespace

uint32_t ToColorRef(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}

static int ClassicTabId(int id) {
    pv::ui::AllowClassicCommandIds();
    return id;
}

CITabCtrl::CITabCtrl(wxWindow* parent, wxWindowID id, long tabStyle)
    : wxWindow(parent, ClassicTabId(id), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Initialise(tabStyle);
    Bind(wxEVT_PAINT, &CITabCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CITabCtrl::OnLeftDown, this);
}

void CITabCtrl::Initialise(long tabStyle) {
    m_scrollFlags = (tabStyle & kStyleTwoScrollButtons) ? 6 : (tabStyle & kStyleFourScrollButtons) ? 15 : 0;
    // The horizontal scroll bar's height + 1; GTK's overlay bars report
    // very little, so the strip never goes below a readable height.
    const int fontH = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().y;
    m_tabHeight = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this) + 1, fontH + 8);
    const int px = std::max(8, m_tabHeight - 2 - 6);
    m_normalFont = wxFont(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS).FaceName("Liberation Sans Narrow"));
    if (!m_normalFont.IsOk())
        m_normalFont = wxFont(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS));
    m_boldFont = m_normalFont.Bold();
}

wxSize CITabCtrl::DoGetBestSize() const { return wxSize(100, m_tabHeight); }

int CITabCtrl::InsertTab(int index, const wxString& label) {
    index = std::clamp(index, 0, GetTabCount());
    m_labels.insert(m_labels.begin() + index, label);
    m_selected.insert(m_selected.begin() + index, false);
    if (m_current >= index)
        ++m_current;
    Refresh();
    return index;
}

void CITabCtrl::RemoveTab(int index) {
    if (index < 0 || index >= GetTabCount())
        return;
    m_labels.erase(m_labels.begin() + index);
    m_selected.erase(m_selected.begin() + index);
    if (m_current == index)
        m_current = std::min(index, GetTabCount() - 1);
    else if (m_current > index)
        --m_current;
    Refresh();
}

void CITabCtrl::SetCurrent(int index) {
    m_current = (index >= 0 && index < GetTabCount()) ? index : -1;
    Refresh();
}

void CITabCtrl::SetTabSelected(int index, bool selected) {
    if (index >= 0 && index < GetTabCount())
        m_selected[index] = selected;
    Refresh();
}

void CITabCtrl::AppendColours(uint32_t text, uint32_t fill) {
    m_textColours.push_back(text);
    m_fillColours.push_back(fill);
}

void CITabCtrl::InsertColours(int index, uint32_t text, uint32_t fill) {
    index = std::clamp(index, 0, static_cast<int>(m_textColours.size()));
    m_textColours.insert(m_textColours.begin() + index, text);
    m_fillColours.insert(m_fillColours.begin() + index, fill);
}

void CITabCtrl::RemoveColours(int index) {
    if (index < 0 || index >= static_cast<int>(m_textColours.size()))
        return;
    m_textColours.erase(m_textColours.begin() + index);
    m_fillColours.erase(m_fillColours.begin() + index);
}

int CITabCtrl::ScrollButtonsShown() const {
    int n = 0;
    for (int bit = 1; bit <= 8; bit <<= 1)
        if (m_scrollFlags & bit)
            ++n;
    return n;
}

std::vector<wxRect> CITabCtrl::TabRects(wxDC& dc) const {
    std::vector<wxRect> rects;
    int x = ScrollButtonsShown() * ScrollButtonWidth();
    for (int i = 0; i < GetTabCount(); ++i) {
        dc.SetFont(i == m_current ? m_boldFont : m_normalFont);
        const int width = dc.GetTextExtent(m_labels[i]).x + m_tabHeight;
        rects.emplace_back(x, 0, width, m_tabHeight);
        x += width;
    }
    return rects;
}

std::vector<wxRect> CITabCtrl::TabRects() const {
    wxClientDC dc(const_cast<CITabCtrl*>(this));
    return TabRects(dc);
}

int CITabCtrl::TabWidth(int index) const {
    return TabRect(index).width;
}

wxRect CITabCtrl::TabRect(int index) const {
    const std::vector<wxRect> rects = TabRects();
    return index >= 0 && index < static_cast<int>(rects.size()) ? rects[index] : wxRect();
}

void CITabCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize sz = GetClientSize();
    dc.SetBackground(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // Scroll buttons.
    int x = 0;
    for (int bit = 1; bit <= 8; bit <<= 1) {
        if (!(m_scrollFlags & bit))
            continue;
        const wxRect r(x, 0, ScrollButtonWidth(), m_tabHeight);
        dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(r);
        dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNTEXT)));
        const int cx = r.x + r.width / 2, cy = r.y + r.height / 2, d = r.height / 5;
        const bool left = bit == 1 || bit == 2;
        wxPoint tri[3] = {{cx + (left ? d : -d), cy - d}, {cx + (left ? d : -d), cy + d}, {cx + (left ? -d : d), cy}};
        dc.DrawPolygon(3, tri);
        x += r.width;
    }
    // Measured with the paint's own context: another one made for the
    // window while it paints costs the display a round of its own.
    const std::vector<wxRect> rects = TabRects(dc);
    dc.SetClippingRegion(wxRect(x, 0, std::max(0, sz.x - x), m_tabHeight));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    auto drawTab = [&](int i, const wxColour& text, const wxColour& fill, const wxColour& frame,
                       const wxFont& font) {
        const wxRect& r = rects[i];
        const int slant = m_tabHeight / 3;
        wxPoint pts[4] = {{r.x, 0}, {r.x + slant, r.height - 1}, {r.GetRight() - slant, r.height - 1},
                          {r.GetRight(), 0}};
        dc.SetPen(wxPen(frame));
        dc.SetBrush(wxBrush(fill));
        dc.DrawPolygon(4, pts);
        dc.SetFont(font);
        dc.SetTextForeground(text);
        dc.DrawLabel(m_labels[i], r, wxALIGN_CENTER);
    };
    // Unselected tabs, then selected ones, the current one last and bold.
    for (int i = 0; i < GetTabCount(); ++i)
        if (i != m_current && !m_selected[i])
            drawTab(i, Sys(wxSYS_COLOUR_BTNTEXT), Sys(wxSYS_COLOUR_BTNFACE), Sys(wxSYS_COLOUR_BTNTEXT), m_normalFont);
    for (int i = 0; i < GetTabCount(); ++i)
        if (i != m_current && m_selected[i])
            drawTab(i, Sys(wxSYS_COLOUR_WINDOWTEXT), Sys(wxSYS_COLOUR_WINDOW), Sys(wxSYS_COLOUR_WINDOWTEXT), m_normalFont);
    dc.DestroyClippingRegion();
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_WINDOWTEXT)));
    if (m_current >= 0 && m_current < GetTabCount()) {
        const int i = m_current;
        const wxColour text = i < static_cast<int>(m_textColours.size()) ? pv::ui::ColourOf(m_textColours[i]) : Sys(wxSYS_COLOUR_WINDOWTEXT);
        const wxColour fill = i < static_cast<int>(m_fillColours.size()) ? pv::ui::ColourOf(m_fillColours[i]) : Sys(wxSYS_COLOUR_WINDOW);
        drawTab(i, text, fill, text, m_boldFont);
        // The base line runs across the strip, not under the current tab.
        const wxRect& r = rects[i];
        dc.SetPen(wxPen(Sys(wxSYS_COLOUR_WINDOWTEXT)));
        if (r.x > x)
            dc.DrawLine(x, 0, r.x, 0);
        dc.DrawLine(r.GetRight() - 1, 0, sz.x, 0);
    } else {
        dc.DrawLine(x, 0, sz.x, 0);
    }
}

void CITabCtrl::OnLeftDown(wxMouseEvent& event) {
    const std::vector<wxRect> rects = TabRects();
    for (int i = 0; i < static_cast<int>(rects.size()); ++i)
        if (rects[i].Contains(event.GetPosition())) {
            if (auto* wnd = dynamic_cast<CITabWnd*>(GetParent()))
                wnd->ActivateTab(i);
            else
                SetCurrent(i);
            return;
        }
}

CITabWnd::CITabWnd(wxWindow* parent, wxWindowID id, long tabStyle)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    m_tabs = new CITabCtrl(this, kTabCtrlId, tabStyle);
    // In a sizer it needs no more than its strip: a page reaches up past its
    // top when it is shorter (LayoutPages). Unset, its least size would be
    // its best one, the room its pages last had, and a bar made shorter
    // would push the strip off its bottom edge.
    wxSize least = pv::ui::ToolkitLeastSize(m_tabs);
    least.IncTo(wxSize(1, m_tabs->m_tabHeight));
    SetMinSize(least);
    Bind(wxEVT_SIZE, &CITabWnd::OnSize, this);
}

int CITabWnd::AddTab(wxWindow* page, const wxString& label) {
    return InsertTab(m_tabs->GetTabCount(), page, label);
}

int CITabWnd::InsertTab(int index, wxWindow* page, const wxString& label) {
    index = m_tabs->InsertTab(index, label);
    m_pages.insert(m_pages.begin() + index, page);
    m_tabs->InsertColours(index, ToColorRef(Sys(wxSYS_COLOUR_WINDOWTEXT)), ToColorRef(Sys(wxSYS_COLOUR_WINDOW)));
    if (m_tabs->GetCurrent() < 0)
        ActivateTab(index);
    else
        page->Hide();
    LayoutPages();
    return index;
}

void CITabWnd::RemoveTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_pages.erase(m_pages.begin() + index);
    m_tabs->RemoveTab(index);
    m_tabs->RemoveColours(index);
    ActivateTab(m_tabs->GetCurrent());
    LayoutPages();
}

void CITabWnd::ActivateTab(int index) {
    m_tabs->SetCurrent(index);
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        m_pages[i]->Show(i == m_tabs->GetCurrent());
    LayoutPages();
}

void CITabWnd::LayoutPages() {
    const wxSize sz = GetClientSize();
    const int h = m_tabs->m_tabHeight;
    m_tabs->SetSize(0, std::max(0, sz.y - h), sz.x, h);
    // A page keeps the room of its scroll bars: when the window is shorter,
    // it reaches up past the window's top (clipped) and leaves the strip be.
    const int room = std::max(0, sz.y - h);
    const int top = std::min(0, room - pv::ui::kLeastScrolledSide);
    for (wxWindow* p : m_pages)
        pv::ui::PlaceWithScrollBarRoom(p, wxRect(0, top, sz.x, room - top));
    int needed = 1 + m_tabs->ScrollButtonsShown() * m_tabs->ScrollButtonWidth();
    for (const wxRect& tab : m_tabs->TabRects())
        needed += tab.width;
    m_neededWidth = needed;
}

void CITabWnd::OnSize(wxSizeEvent& event) {
    LayoutPages();
    event.Skip();
}

CITabLazyPage::CITabLazyPage(wxWindow* tabs, Maker make)
    : wxPanel(tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_make(std::move(make)) {
    // Made as it shows, before it paints: the user sees the page as though
    // it had been there all along.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) Content();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (m_content) m_content->SetSize(GetClientSize());
    });
}

wxWindow* CITabLazyPage::Content() {
    if (!m_content && m_make) {
        const Maker make = std::move(m_make);
        m_make = nullptr;
        m_content = make(this);
        if (m_content) m_content->SetSize(GetClientSize());
    }
    return m_content;
}
