/*
 * Draws a strip of tabs along the bottom of a window and shows the page that belongs to the
 * current tab. The strip keeps labels, selection flags, the current index and the first tab in
 * view; the window keeps a list of pages in the same order, so insertions and removals go through
 * the window to hold labels, pages and colours in step. A click on a tab goes up to the window,
 * which sets the current tab, scrolls it into view, shows its page and lays everything out again.
 * Scrolling moves by whole tabs. A lazy page puts off building its content until it is shown or
 * asked for.
 */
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

// Packs red into the low byte, then green, then blue; alpha is dropped. Red 255, green 128, blue 0
// gives 0x000080FF.
uint32_t ToColorRef(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}

// Passes the id through unchanged. It is called inside the base class initialiser so that
// AllowClassicCommandIds has run before wxWindow receives the id.
static int ClassicTabId(int id) {
    pv::ui::AllowClassicCommandIds();
    return id;
}

CITabCtrl::CITabCtrl(wxWindow* parent, wxWindowID id, long tabStyle)
    : wxWindow(parent, ClassicTabId(id), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    // wxAutoBufferedPaintDC needs this style set. The background is then not erased beforehand, so
    // OnPaint has to fill the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Initialise(tabStyle);
    Bind(wxEVT_PAINT, &CITabCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CITabCtrl::OnLeftDown, this);
    // A quick second click on a scroll button (or a tab) comes as a double
    // click: it scrolls (or selects) as the first did.
    Bind(wxEVT_LEFT_DCLICK, &CITabCtrl::OnLeftDown, this);
}

void CITabCtrl::Initialise(long tabStyle) {
    // The flags are a bit set of buttons, from left to right: 1 to the first tab, 2 one back, 4
    // one on, 8 to the end. Two buttons give 2 + 4 = 6, four give 15; the two-button style wins if
    // both are set, and 0 means no scrolling.
    m_scrollFlags = (tabStyle & kStyleTwoScrollButtons) ? 6 : (tabStyle & kStyleFourScrollButtons) ? 15 : 0;
    // The horizontal scroll bar's height + 1; GTK's overlay bars report
    // very little, so the strip never goes below a readable height.
    const int fontH = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().y;
    m_tabHeight = std::max(wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this) + 1, fontH + 8);
    // The font leaves 8 pixels of the strip's height free, but is not less than 8 pixels high: a
    // strip of 24 gets a 16 pixel font.
    const int px = std::max(8, m_tabHeight - 2 - 6);
    m_normalFont = wxFont(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS).FaceName("Liberation Sans Narrow"));
    // The narrow face may not be installed; the general sans serif family then stands in. The bold
    // font is derived afterwards so that it follows whichever was taken.
    if (!m_normalFont.IsOk())
        m_normalFont = wxFont(wxFontInfo(wxSize(0, px)).Family(wxFONTFAMILY_SWISS));
    m_boldFont = m_normalFont.Bold();
}

wxSize CITabCtrl::DoGetBestSize() const { return wxSize(100, m_tabHeight); }

// Clamps the index, so a too large one appends, and returns the place really used. Callers must
// use that result for any list they keep beside the tabs. The current tab stays the same tab: with
// 2 current, inserting at 2 makes it 3. With none current, -1 is below every index and stays.
int CITabCtrl::InsertTab(int index, const wxString& label) {
    index = std::clamp(index, 0, GetTabCount());
    m_labels.insert(m_labels.begin() + index, label);
    m_selected.insert(m_selected.begin() + index, false);
    if (m_current >= index)
        ++m_current;
    // The tabs in view stay in view.
    if (m_firstVisible > index) ++m_firstVisible;
    Refresh();
    return index;
}

void CITabCtrl::RemoveTab(int index) {
    if (index < 0 || index >= GetTabCount())
        return;
    m_labels.erase(m_labels.begin() + index);
    m_selected.erase(m_selected.begin() + index);
    // The tab that moves into the gap becomes current; after the last tab is removed it is the one
    // before, and -1 once the strip is empty. Of tabs 0 to 2 with 2 current, removing 2 gives
    // min(2, 1) = 1.
    if (m_current == index)
        m_current = std::min(index, GetTabCount() - 1);
    else if (m_current > index)
        --m_current;
    if (m_firstVisible > index) --m_firstVisible;
    m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, GetTabCount() - 1));
    Refresh();
}

// An index out of range means no current tab (-1). This neither scrolls nor switches pages;
// CITabWnd::ActivateTab does both.
void CITabCtrl::SetCurrent(int index) {
    m_current = (index >= 0 && index < GetTabCount()) ? index : -1;
    Refresh();
}

// Selection is kept apart from the current tab: several tabs can be selected at once, and the
// current one is painted as current whatever its flag says.
void CITabCtrl::SetTabSelected(int index, bool selected) {
    if (index >= 0 && index < GetTabCount())
        m_selected[index] = selected;
    Refresh();
}

// The two colour lists run parallel and are indexed by tab, so text and fill are always added and
// removed as a pair. OnPaint uses them for the current tab only.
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

// Adds up the buttons to the left of this one: with flags 6, button 4 starts one button width in;
// with 15, two. A button not in the flags gives an empty rectangle, which contains no point, so
// OnLeftDown can test all four bits.
wxRect CITabCtrl::ScrollButtonRect(int bit) const {
    if (!(m_scrollFlags & bit)) return wxRect();
    int x = 0;
    for (int b = 1; b < bit; b <<= 1)
        if (m_scrollFlags & b) x += ScrollButtonWidth();
    return wxRect(x, 0, ScrollButtonWidth(), m_tabHeight);
}

// Widths depend on which tab is current, since that one is measured in bold; a width list is stale
// once the current tab changes. The extra strip height covers the two slanted sides, a third each,
// and leaves a third as margin round the text.
std::vector<int> CITabCtrl::TabWidths(wxDC& dc) const {
    std::vector<int> widths;
    for (int i = 0; i < GetTabCount(); ++i) {
        dc.SetFont(i == m_current ? m_boldFont : m_normalFont);
        widths.push_back(dc.GetTextExtent(m_labels[i]).x + m_tabHeight);
    }
    return widths;
}

std::vector<wxRect> CITabCtrl::TabRects(wxDC& dc) const {
    const std::vector<int> widths = TabWidths(dc);
    int x = ScrollButtonsShown() * ScrollButtonWidth();
    // Starts far enough left that the first visible tab lands just after the buttons. With 40
    // pixels of buttons, widths 50, 60, 70 and first visible 1, x starts at -10 and the tabs lie
    // at -10, 40 and 100. Tabs scrolled off keep a rectangle, so indexes match the labels.
    for (int i = 0; i < m_firstVisible && i < static_cast<int>(widths.size()); ++i)
        x -= widths[i];
    std::vector<wxRect> rects;
    for (int width : widths) {
        rects.emplace_back(x, 0, width, m_tabHeight);
        x += width;
    }
    return rects;
}

// True when all tabs from `first` to the last fit beside the buttons. With 40 pixels of buttons,
// widths 50, 60, 70 and a client width of 180, from 1 it needs 170 and fits; from 0 it needs 220
// and does not.
bool CITabCtrl::FitsFrom(int first, const std::vector<int>& widths) const {
    long long right = ScrollButtonsShown() * ScrollButtonWidth();
    for (int i = std::max(0, first); i < static_cast<int>(widths.size()); ++i)
        right += widths[i];
    return right <= GetClientSize().x;
}

// The last tab can't be scrolled past, even if it is wider than the strip. This also guarantees
// that the loop for button 8 in ScrollTabs ends.
bool CITabCtrl::CanScrollOn() const {
    if (!m_scrollFlags || m_firstVisible >= GetTabCount() - 1) return false;
    wxClientDC dc(const_cast<CITabCtrl*>(this));
    return !FitsFrom(m_firstVisible, TabWidths(dc));
}

void CITabCtrl::ScrollTabs(int bit) {
    if (!(m_scrollFlags & bit)) return;
    const int before = m_firstVisible;
    if (bit == 1)
        m_firstVisible = 0;
    else if (bit == 2)
        m_firstVisible = std::max(0, m_firstVisible - 1);
    else if (bit == 4 && CanScrollOn())
        ++m_firstVisible;
    else if (bit == 8)
        while (CanScrollOn())
            ++m_firstVisible;
    if (m_firstVisible != before) Refresh();
}

// Moves the strip as little as needed to show the tab. One to the left becomes the first visible.
void CITabCtrl::ScrollToTab(int index) {
    if (!m_scrollFlags || index < 0 || index >= GetTabCount()) return;
    const int before = m_firstVisible;
    if (index < m_firstVisible) {
        m_firstVisible = index;
    } else {
        // Not before the strip has room for more than its buttons.
        const int width = GetClientSize().x;
        if (width > ScrollButtonsShown() * ScrollButtonWidth()) {
            wxClientDC dc(this);
            const std::vector<int> widths = TabWidths(dc);
            auto rightOf = [&] {
                long long right = ScrollButtonsShown() * ScrollButtonWidth();
                for (int i = m_firstVisible; i <= index; ++i)
                    right += widths[i];
                return right;
            };
            // Drops tabs at the left until the wanted one ends inside the strip. With a width of
            // 150, 40 of buttons and tabs of 50, 60, 70, tab 2 ends at 220, then 170, then 110, so
            // the first visible becomes 2. Stopping at the tab itself keeps its left end in view
            // when it is too wide to fit.
            while (m_firstVisible < index && rightOf() > width)
                ++m_firstVisible;
        }
    }
    if (m_firstVisible != before) Refresh();
}

// Uses up room freed by widening the window or removing tabs: it scrolls back while the tabs from
// the one before up to the last would all fit, so nothing is pushed out at the right.
void CITabCtrl::KeepTabsInView() {
    const int before = m_firstVisible;
    if (!m_scrollFlags) {
        m_firstVisible = 0;
    } else {
        m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, GetTabCount() - 1));
        if (m_firstVisible > 0 && GetClientSize().x > 0) {
            wxClientDC dc(this);
            const std::vector<int> widths = TabWidths(dc);
            while (m_firstVisible > 0 && FitsFrom(m_firstVisible - 1, widths))
                --m_firstVisible;
        }
    }
    if (m_firstVisible != before) Refresh();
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
    // Measured with the paint's own context: another one made for the
    // window while it paints costs the display a round of its own.
    const std::vector<wxRect> rects = TabRects(dc);
    const std::vector<int> widths = TabWidths(dc);
    // Scroll buttons, an arrow greyed where the tabs go no further.
    const bool back = m_firstVisible > 0;
    // The same test as CanScrollOn, made with the widths already measured here so that no second
    // context is needed during the paint.
    const bool on = m_firstVisible < GetTabCount() - 1 && !FitsFrom(m_firstVisible, widths);
    int x = 0;
    for (int bit = 1; bit <= 8; bit <<= 1) {
        if (!(m_scrollFlags & bit))
            continue;
        const wxRect r(x, 0, ScrollButtonWidth(), m_tabHeight);
        dc.SetPen(wxPen(Sys(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(wxBrush(Sys(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(r);
        const bool left = bit == 1 || bit == 2;
        const wxColour arrow = Sys((left ? back : on) ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_BTNSHADOW);
        dc.SetPen(wxPen(arrow));
        dc.SetBrush(wxBrush(arrow));
        const int cx = r.x + r.width / 2, cy = r.y + r.height / 2, d = r.height / 5;
        wxPoint tri[3] = {{cx + (left ? d : -d), cy - d}, {cx + (left ? d : -d), cy + d}, {cx + (left ? -d : d), cy}};
        dc.DrawPolygon(3, tri);
        // The outer buttons go to the ends: a bar at the arrow's point.
        if (bit == 1 || bit == 8) {
            const int bar = cx + (left ? -d - 1 : d + 1);
            dc.DrawLine(bar, cy - d, bar, cy + d + 1);
        }
        x += r.width;
    }
    // The tabs show right of the buttons only.
    const wxRect tabArea(x, 0, std::max(0, sz.x - x), m_tabHeight);
    // Every tab is drawn, including those scrolled off to the left; without the clipping they
    // would paint over the buttons.
    dc.SetClippingRegion(tabArea);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    auto drawTab = [&](int i, const wxColour& text, const wxColour& fill, const wxColour& frame,
                       const wxFont& font) {
        const wxRect& r = rects[i];
        const int slant = m_tabHeight / 3;
        // The tab hangs from the top edge: full width at y 0, drawn in by a third of the strip's
        // height on both sides at the bottom.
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
            drawTab(i, Sys(wxSYS_COLOUR_WINDOWTEXT), Sys(wxSYS_COLOUR_WINDOW), Sys(wxSYS_COLOUR_WINDOWTEXT),
                    m_normalFont);
    dc.SetPen(wxPen(Sys(wxSYS_COLOUR_WINDOWTEXT)));
    if (m_current >= 0 && m_current < GetTabCount()) {
        const int i = m_current;
        // A strip used without colours, or with fewer than it has tabs, falls back to the system
        // window colours.
        const wxColour text = i < static_cast<int>(m_textColours.size()) ? pv::ui::ColourOf(m_textColours[i]) : Sys(wxSYS_COLOUR_WINDOWTEXT);
        const wxColour fill = i < static_cast<int>(m_fillColours.size()) ? pv::ui::ColourOf(m_fillColours[i]) : Sys(wxSYS_COLOUR_WINDOW);
        drawTab(i, text, fill, text, m_boldFont);
        // The base line runs across the strip, not under the current tab.
        const wxRect& r = rects[i];
        // drawTab left its frame pen set, which may be the tab's own colour, so the pen is set
        // again for the base line. Either part of the line starts no further left than the end of
        // the buttons.
        dc.SetPen(wxPen(Sys(wxSYS_COLOUR_WINDOWTEXT)));
        if (r.x > x)
            dc.DrawLine(x, 0, r.x, 0);
        dc.DrawLine(std::max(x, r.GetRight() - 1), 0, sz.x, 0);
    } else {
        dc.DrawLine(x, 0, sz.x, 0);
    }
    dc.DestroyClippingRegion();
}

void CITabCtrl::OnLeftDown(wxMouseEvent& event) {
    for (int bit = 1; bit <= 8; bit <<= 1)
        if (ScrollButtonRect(bit).Contains(event.GetPosition())) {
            ScrollTabs(bit);
            return;
        }
    // A tab scrolled off behind the buttons takes no click.
    if (event.GetX() < ScrollButtonsShown() * ScrollButtonWidth()) return;
    const std::vector<wxRect> rects = TabRects();
    for (int i = 0; i < static_cast<int>(rects.size()); ++i)
        if (rects[i].Contains(event.GetPosition())) {
            // Inside a CITabWnd the page has to change with the tab, so the window does the
            // switch; a strip with another parent just marks the tab.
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

// The strip clamps the index first, and its result is used for the pages and colours so that the
// three lists stay aligned. The first page added becomes the current one; later ones are hidden
// until activated.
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

// Takes the page out of the list without hiding or destroying it; that is left to the caller. The
// strip has picked the next current tab by then, and activating it shows its page.
void CITabWnd::RemoveTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size()))
        return;
    m_pages.erase(m_pages.begin() + index);
    m_tabs->RemoveTab(index);
    m_tabs->RemoveColours(index);
    ActivateTab(m_tabs->GetCurrent());
    LayoutPages();
}

// Reads the index back from the strip, since SetCurrent turns one out of range into -1; all pages
// are then hidden.
void CITabWnd::ActivateTab(int index) {
    m_tabs->SetCurrent(index);
    m_tabs->ScrollToTab(m_tabs->GetCurrent());
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        m_pages[i]->Show(i == m_tabs->GetCurrent());
    LayoutPages();
}

void CITabWnd::LayoutPages() {
    const wxSize sz = GetClientSize();
    const int h = m_tabs->m_tabHeight;
    m_tabs->SetSize(0, std::max(0, sz.y - h), sz.x, h);
    // Must follow SetSize, because it measures against the strip's new width.
    m_tabs->KeepTabsInView();
    // A page keeps the room of its scroll bars: when the window is shorter,
    // it reaches up past the window's top (clipped) and leaves the strip be.
    const int room = std::max(0, sz.y - h);
    // With enough room, top is 0 and the page fills it. Otherwise top is negative and the height,
    // room - top, comes out at exactly kLeastScrolledSide. Hidden pages are placed too, so they
    // have their size when shown.
    const int top = std::min(0, room - pv::ui::kLeastScrolledSide);
    for (wxWindow* p : m_pages)
        pv::ui::PlaceWithScrollBarRoom(p, wxRect(0, top, sz.x, room - top));
    // The width that would show all buttons and tabs at once, plus 1. It sums widths, not
    // positions, so scrolling doesn't change it: two buttons of 20 and tabs of 50, 60, 70 give
    // 221.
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

// Builds the content on the first call and returns the same window afterwards. The maker runs at
// most once: if it returned null, later calls return null as well.
wxWindow* CITabLazyPage::Content() {
    if (!m_content && m_make) {
        const Maker make = std::move(m_make);
        // Cleared before the maker runs, so a call to Content() from within it gets null instead
        // of starting a second build. A moved-from callable need not be empty, hence the explicit
        // null.
        m_make = nullptr;
        m_content = make(this);
        // The panel may already have its final size, in which case no size event would come to fit
        // the new content.
        if (m_content) m_content->SetSize(GetClientSize());
    }
    return m_content;
}
