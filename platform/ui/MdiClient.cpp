#include "platform/ui/MdiClient.h"

#include "platform/base/HeapTrim.h"
#include "platform/ui/MdiLayout.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcbuffer.h>
#include <wx/choicdlg.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace pv::ui {

wxDEFINE_EVENT(EVT_MDI_ACTIVATED, wxCommandEvent);

namespace {

constexpr int kIconWidth = 180;

MdiRect ToMdi(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }
wxRect ToWx(const MdiRect& r) { return wxRect(r.x, r.y, r.w, r.h); }

constexpr int kTabPadding = 10;
constexpr int kTabMinWidth = 36;
constexpr int kTabMaxWidth = 220;

} // namespace

// ---------------------------------------------------------------- tab strip

// The workbook's row of tabs along the bottom of the client: one per child in
// creation order, the active child's tab drawn selected (joined to the sheet
// above it); a press on a tab activates its child.
class MdiTabStrip : public wxWindow {
public:
    explicit MdiTabStrip(MdiClient* client)
        : wxWindow(client, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
          m_client(client) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &MdiTabStrip::OnPaint, this);
        Bind(wxEVT_LEFT_DOWN, &MdiTabStrip::OnLeftDown, this);
    }

    static int StripHeight() { return MdiClient::CaptionHeight() + 4; }

    std::vector<MdiRect> Tabs() const {
        wxClientDC dc(const_cast<MdiTabStrip*>(this));
        return Tabs(dc);
    }
    // The labels measured with `dc`: a paint measures with its own context.
    std::vector<MdiRect> Tabs(wxDC& dc) const {
        // Measured in the selected tab's bold face, so a label fits either way.
        wxFont bold = TabFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(bold);
        std::vector<int> widths;
        for (const wxString& label : m_client->TabLabels())
            widths.push_back(dc.GetTextExtent(label).x);
        const wxSize sz = GetClientSize();
        return TabStripRects(widths, {2, 0, std::max(0, sz.x - 4), sz.y}, kTabPadding,
                             kTabMinWidth, kTabMaxWidth);
    }

private:
    static wxFont TabFont() { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT); }

    void OnLeftDown(wxMouseEvent& event) {
        const int hit = TabAt(Tabs(), event.GetX(), event.GetY());
        if (hit >= 0)
            m_client->ActivateTab(hit);
    }

    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        const wxSize sz = GetClientSize();
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
        dc.SetBackground(wxBrush(face));
        dc.Clear();
        dc.SetPen(wxPen(dark));
        dc.DrawLine(0, 0, sz.x, 0);
        dc.SetFont(TabFont());
        const std::vector<wxString> labels = m_client->TabLabels();
        const std::vector<MdiRect> tabs = Tabs(dc);
        const int selected = m_client->SelectedTab();
        for (size_t i = 0; i < tabs.size() && i < labels.size(); ++i) {
            const bool sel = static_cast<int>(i) == selected;
            wxRect r = ToWx(tabs[i]);
            r.height -= sel ? 3 : 5; // the selected tab stands a little taller
            // A sheet tab: flat top joined to the sheet, slanted sides below.
            const int slant = std::min(6, r.width / 6);
            const wxPoint pts[4] = {wxPoint(r.x, r.y), wxPoint(r.GetRight(), r.y),
                                    wxPoint(r.GetRight() - slant, r.GetBottom()),
                                    wxPoint(r.x + slant, r.GetBottom())};
            dc.SetBrush(wxBrush(sel ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)
                                    : face.ChangeLightness(92)));
            dc.SetPen(wxPen(dark));
            dc.DrawPolygon(4, pts);
            if (sel) {
                dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
                dc.DrawLine(r.x + 1, r.y, r.GetRight(), r.y);
            }
            wxFont font = TabFont();
            if (sel)
                font.SetWeight(wxFONTWEIGHT_BOLD);
            dc.SetFont(font);
            dc.SetTextForeground(text);
            const wxRect textRect = wxRect(r).Deflate(slant + 2, 0);
            dc.SetClippingRegion(textRect);
            dc.DrawLabel(wxControl::Ellipsize(labels[i], dc, wxELLIPSIZE_END, textRect.width),
                         textRect, wxALIGN_CENTER);
            dc.DestroyClippingRegion();
        }
    }

    MdiClient* m_client;
};

// ---------------------------------------------------------------- client

MdiClient::MdiClient(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_strip = new MdiTabStrip(this);
    m_strip->Hide();
    Bind(wxEVT_SIZE, &MdiClient::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &MdiClient::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &MdiClient::OnMouseDown, this);
    Bind(wxEVT_PAINT, &MdiClient::OnPaint, this);
    // After the toolkit's own handler has painted the workspace (OnPaint),
    // the children are drawn in z-order and the toolkit's drawing of them in
    // the order they were added is skipped.
    m_drawHandler = g_signal_connect(
        m_wxwindow, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer client) -> gboolean {
            static_cast<MdiClient*>(client)->DrawChildren(cr);
            g_signal_stop_emission_by_name(widget, "draw");
            return TRUE;
        }),
        this);
}

MdiClient::~MdiClient() {
    g_signal_handler_disconnect(m_wxwindow, m_drawHandler);
    // Children unregister themselves while the base class destroys them;
    // nothing may be activated or restacked any more.
    m_destroying = true;
    m_active = nullptr;
    for (MdiChildFrame* c : m_created)
        c->m_client = nullptr;
    m_zorder.clear();
    m_created.clear();
    m_stateBefore.clear();
}

int MdiClient::CaptionHeight() {
    const int fontH = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().y;
    return std::max(20, (fontH > 0 ? fontH : 13) + 10);
}

wxRect MdiClient::OpenArea() const {
    wxRect area(wxPoint(0, 0), GetClientSize());
    if (m_tabbed)
        area.height = std::max(0, area.height - MdiTabStrip::StripHeight());
    return area;
}

void MdiClient::PlaceTabStrip() {
    const wxSize sz = GetClientSize();
    const int h = MdiTabStrip::StripHeight();
    m_strip->SetSize(0, std::max(0, sz.y - h), sz.x, h);
}

wxRect MdiClient::WorkArea() const {
    wxRect area = OpenArea();
    bool anyMinimised = false;
    for (MdiChildFrame* c : m_created)
        if (c->m_state == MdiChildFrame::State::Minimised)
            anyMinimised = true;
    if (anyMinimised)
        area.height = std::max(0, area.height - (CaptionHeight() + 2 * MdiChildFrame::kBorder));
    return area;
}

void MdiClient::AddChild(MdiChildFrame* child) {
    m_created.push_back(child);
    m_zorder.insert(m_zorder.begin(), child);
    RefreshTabs();
    NotifyChildrenChanged();
}

void MdiClient::RemoveChild(MdiChildFrame* child) {
    std::erase(m_created, child);
    std::erase(m_zorder, child);
    std::erase_if(m_stateBefore, [child](const auto& e) { return e.first == child; });
    if (m_active == child) {
        m_active = nullptr;
        if (!m_destroying) {
            std::vector<MdiState> states;
            for (MdiChildFrame* c : m_zorder)
                states.push_back(c->m_state);
            const int next = NextActiveIndex(states);
            if (next >= 0)
                ActivateChild(m_zorder[next]);
            else
                NotifyActivated();
        }
    }
    if (!m_destroying) {
        RefreshTabs();
        NotifyChildrenChanged();
        // Once the child's windows are gone too, what they held goes back
        // to the system rather than staying with the process.
        CallAfter([] { pv::ReturnFreedMemory(); });
    }
}

void MdiClient::BringToTop(MdiChildFrame* child) {
    auto it = std::find(m_zorder.begin(), m_zorder.end(), child);
    if (it == m_zorder.end())
        return;
    m_zorder.erase(it);
    m_zorder.insert(m_zorder.begin(), child);
    // No child is ever taken out of the client to restack it: that would
    // re-create its widgets while an event (the key that chose it, the press
    // on it) is still being delivered to them. The children's own windows
    // are stacked as the z-order says (the pointer goes by them) and the
    // client draws its children in that order (DrawChildren).
    for (auto c = m_zorder.rbegin(); c != m_zorder.rend(); ++c)
        (*c)->Raise();
    m_strip->Raise();
    child->Refresh();
}

void MdiClient::DrawChildren(void* cairo) {
    // The toolkit draws a container's children in the order they were added;
    // the client takes that over: other windows first, then its children from
    // the bottom of the z-order up, the tab strip last.
    auto* container = GTK_CONTAINER(m_wxwindow);
    auto* cr = static_cast<cairo_t*>(cairo);
    auto isChildOf = [this](wxWindow* w) { return w && gtk_widget_get_parent(w->m_widget) == m_wxwindow; };
    // A child frame already taken off the client's lists is going: its own
    // parts may be gone while the next child's activation paints (the
    // frame's class destroyed, its base still removing it), so it is not
    // drawn again.
    auto going = [this](wxWindow* w) {
        auto* frame = dynamic_cast<MdiChildFrame*>(w);
        return w->IsBeingDeleted() ||
               (frame && std::find(m_created.begin(), m_created.end(), frame) == m_created.end());
    };
    std::vector<GtkWidget*> order;
    for (wxWindow* w : GetChildren())
        if (isChildOf(w) && w != m_strip && !going(w) &&
            std::find(m_zorder.begin(), m_zorder.end(), w) == m_zorder.end())
            order.push_back(w->m_widget);
    // The child frames and the strip paint every pixel of their own: each
    // covers what lies under it.
    const std::size_t firstOpaque = order.size();
    for (auto c = m_zorder.rbegin(); c != m_zorder.rend(); ++c)
        if (isChildOf(*c)) order.push_back((*c)->m_widget);
    if (isChildOf(m_strip)) order.push_back(m_strip->m_widget);
    // Each window is drawn only where none above it covers it, so one that a
    // maximised child hides is not painted at all. From the top down: the
    // part of each in sight, then what it covers of those below it.
    std::vector<cairo_region_t*> inSight(order.size());
    cairo_region_t* covered = cairo_region_create();
    for (std::size_t i = order.size(); i-- > 0;) {
        GtkAllocation a;
        gtk_widget_get_allocation(order[i], &a);
        const cairo_rectangle_int_t box{a.x, a.y, a.width, a.height};
        inSight[i] = cairo_region_create_rectangle(&box);
        cairo_region_subtract(inSight[i], covered);
        if (i >= firstOpaque && gtk_widget_is_drawable(order[i])) cairo_region_union_rectangle(covered, &box);
    }
    cairo_region_destroy(covered);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!cairo_region_is_empty(inSight[i])) {
            cairo_save(cr);
            gdk_cairo_region(cr, inSight[i]);
            cairo_clip(cr);
            gtk_container_propagate_draw(container, order[i], cr);
            cairo_restore(cr);
        }
        cairo_region_destroy(inSight[i]);
    }
}

void MdiClient::ActivateChild(MdiChildFrame* child) {
    if (!child || m_destroying) return;
    MdiChildFrame* old = m_active;
    if (old == child) {
        BringToTop(child);
        GiveInput(child);
        return;
    }
    // A maximised window hands its state to the window activated after it;
    // in the tabbed mode every window stays maximised.
    const bool carryMaximise = !m_tabbed && old &&
                               old->m_state == MdiChildFrame::State::Maximised &&
                               child->m_state == MdiChildFrame::State::Normal;
    m_active = child;
    if (old)
        old->SetActiveLook(false);
    BringToTop(child);
    child->SetActiveLook(true);
    if (carryMaximise) {
        old->Restore();
        child->Maximise();
    }
    if (m_tabbed && child->m_state != MdiChildFrame::State::Maximised)
        child->Maximise();
    RefreshTabs();
    GiveInput(child);
    NotifyActivated();
}

void MdiClient::GiveInput(MdiChildFrame* child) {
    if (!child || child != m_active || !child->IsShownOnScreen()) return;
    wxWindow* input = child->InputWindow();
    if (!input || input->HasFocus()) return;
    // The focus stays on a window of the contents that has it already (a
    // press on it activated the child); on the frame or its body, which
    // take no key, or outside the child it goes to the input window.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != child && focus != child->m_body) {
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == child) return;
    }
    input->SetFocus();
}

void MdiClient::NotifyChildrenChanged() {
    if (onChildrenChanged && !m_destroying) onChildrenChanged();
}

void MdiClient::NotifyActivated() {
    NotifyChildrenChanged();
    wxCommandEvent ev(EVT_MDI_ACTIVATED, GetId());
    ev.SetEventObject(m_active);
    ev.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    GetEventHandler()->ProcessEvent(ev);
}

void MdiClient::TileChildren(bool sideBySide) {
    std::vector<MdiChildFrame*> tiled;
    // Windows are tiled in z-order (the active one takes the first place).
    for (MdiChildFrame* c : m_zorder)
        if (c->m_state != MdiChildFrame::State::Minimised)
            tiled.push_back(c);
    if (tiled.empty())
        return;
    for (MdiChildFrame* c : tiled)
        if (c->m_state == MdiChildFrame::State::Maximised)
            c->Restore();
    ArrangeIcons();
    const auto rects = TileRects(static_cast<int>(tiled.size()), ToMdi(WorkArea()), sideBySide);
    for (size_t i = 0; i < tiled.size(); ++i)
        tiled[i]->SetNormalRect(ToWx(rects[i]));
}

void MdiClient::CascadeChildren() {
    std::vector<MdiChildFrame*> list;
    // The bottom window first, so the active one ends on top at the last place.
    for (auto it = m_zorder.rbegin(); it != m_zorder.rend(); ++it)
        if ((*it)->m_state != MdiChildFrame::State::Minimised)
            list.push_back(*it);
    if (list.empty())
        return;
    for (MdiChildFrame* c : list)
        if (c->m_state == MdiChildFrame::State::Maximised)
            c->Restore();
    ArrangeIcons();
    const auto rects = CascadeRects(static_cast<int>(list.size()), ToMdi(WorkArea()),
                                    CaptionHeight() + MdiChildFrame::kBorder);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetNormalRect(ToWx(rects[i]));
    for (MdiChildFrame* c : list) // restack bottom to top
        BringToTop(c);
    if (m_active)
        BringToTop(m_active);
}

void MdiClient::ArrangeIcons() {
    const wxRect all = OpenArea();
    const int h = CaptionHeight() + 2 * MdiChildFrame::kBorder;
    int index = 0;
    for (MdiChildFrame* c : m_created)
        if (c->m_state == MdiChildFrame::State::Minimised)
            c->SetSize(ToWx(IconSlot(index++, ToMdi(all), kIconWidth, h)));
}

bool MdiClient::CloseAll() {
    const std::vector<MdiChildFrame*> list = m_created;
    for (MdiChildFrame* c : list)
        c->Close();
    // Destroyed children leave the list at once (wxWindow::Destroy of a
    // child window is immediate).
    return m_created.empty();
}

std::vector<MdiChildFrame*> MdiClient::MenuChildren() const {
    const std::size_t count = std::min<std::size_t>(m_created.size(), kMaxMenuChildren);
    std::vector<MdiChildFrame*> listed(m_created.begin(),
                                       m_created.begin() + static_cast<std::ptrdiff_t>(count));
    if (m_active && !listed.empty() && std::find(listed.begin(), listed.end(), m_active) == listed.end() &&
        std::find(m_created.begin(), m_created.end(), m_active) != m_created.end())
        listed.back() = m_active;
    return listed;
}

MdiChildFrame* MdiClient::MenuChild(int id) const {
    const int index = id - kFirstChildMenuId;
    const std::vector<MdiChildFrame*> listed = MenuChildren();
    return index >= 0 && index < static_cast<int>(listed.size()) ? listed[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

void MdiClient::UpdateWindowMenu(wxMenu* menu) const {
    if (!menu)
        return;
    // The items listed already keep their place and take the new titles; only
    // what is missing is added and what is too much removed. The list may
    // change while the menu is open on the screen (the program opens, closes
    // or retitles a window meanwhile), and an item made again there would
    // lose the click under the pointer.
    const std::vector<MdiChildFrame*> listed = MenuChildren();
    const int count = static_cast<int>(listed.size());
    const bool more = m_created.size() > static_cast<std::size_t>(kMaxMenuChildren);
    for (int i = count; i < kMaxMenuChildren; ++i)
        if (wxMenuItem* item = menu->FindItem(kFirstChildMenuId + i))
            menu->Destroy(item);
    wxMenuItem* moreItem = menu->FindItem(kMoreWindowsMenuId);
    if (moreItem && !more) {
        menu->Destroy(moreItem);
        moreItem = nullptr;
    }
    wxMenuItem* sep = nullptr;
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->IsSeparator() && item->GetHelp() == "mdi-list")
            sep = item;
    if (count == 0) {
        if (sep)
            menu->Destroy(sep);
        return;
    }
    if (!sep)
        menu->AppendSeparator()->SetHelp("mdi-list");
    for (int n = 0; n < count; ++n) {
        const MdiChildFrame* c = listed[static_cast<size_t>(n)];
        wxString label = wxString::Format("&%d %s", n + 1, c->GetTitle());
        label.Replace("&", "&&");
        label.replace(0, 2, "&"); // keep the mnemonic of the number
        wxMenuItem* item = menu->FindItem(kFirstChildMenuId + n);
        if (!item) {
            // Before "More Windows..." when it is there already.
            if (moreItem)
                item = menu->InsertCheckItem(static_cast<size_t>(menu->GetMenuItems().IndexOf(moreItem)),
                                             kFirstChildMenuId + n, label);
            else
                item = menu->AppendCheckItem(kFirstChildMenuId + n, label);
        } else if (item->GetItemLabel() != label) {
            item->SetItemLabel(label);
        }
        item->Check(c == m_active);
    }
    if (more && !moreItem) menu->Append(kMoreWindowsMenuId, "&More Windows...");
}

bool MdiClient::ActivateByMenuId(int id) {
    if (id == kMoreWindowsMenuId) {
        ChooseWindow();
        return true;
    }
    MdiChildFrame* c = MenuChild(id);
    if (!c) return false;
    if (c->m_state == MdiChildFrame::State::Minimised)
        c->Restore();
    ActivateChild(c);
    return true;
}

void MdiClient::ChooseWindow() {
    if (m_created.empty()) return;
    wxArrayString titles;
    int current = 0;
    for (std::size_t i = 0; i < m_created.size(); ++i) {
        titles.Add(m_created[i]->GetTitle());
        if (m_created[i] == m_active) current = static_cast<int>(i);
    }
    int chosen = -1;
    {
        wxSingleChoiceDialog dlg(wxGetTopLevelParent(this), "Select Window:", "Select Window", titles);
        dlg.SetSelection(current);
        if (dlg.ShowModal() == wxID_OK) chosen = dlg.GetSelection();
    }
    // The children may have changed while the dialog was up.
    if (chosen < 0 || chosen >= static_cast<int>(m_created.size()) ||
        m_created[static_cast<std::size_t>(chosen)]->GetTitle() != titles[static_cast<std::size_t>(chosen)])
        return;
    MdiChildFrame* c = m_created[static_cast<std::size_t>(chosen)];
    if (c->m_state == MdiChildFrame::State::Minimised) c->Restore();
    ActivateChild(c);
}

void MdiClient::SetTabbedMode(bool on) {
    if (on == m_tabbed)
        return;
    if (on) {
        m_stateBefore.clear();
        for (MdiChildFrame* c : m_created)
            m_stateBefore.emplace_back(c, c->m_state);
        m_tabbed = true;
        PlaceTabStrip();
        m_strip->Show();
        for (MdiChildFrame* c : m_created) {
            if (c->m_state == MdiChildFrame::State::Normal)
                c->m_restore = c->GetRect();
            c->m_state = MdiChildFrame::State::Maximised;
        }
        const wxRect area = WorkArea(); // no icons any more
        for (MdiChildFrame* c : m_created) {
            c->m_body->Show();
            c->SetSize(area);
            c->Layout2();
            c->Refresh();
        }
        if (m_active)
            BringToTop(m_active);
    } else {
        m_tabbed = false;
        m_strip->Hide();
        std::vector<MdiState> before;
        int activeIndex = -1;
        for (MdiChildFrame* c : m_created) {
            MdiState s = MdiState::Normal; // made while the tabs were shown
            for (const auto& [child, state] : m_stateBefore)
                if (child == c)
                    s = state;
            if (c == m_active)
                activeIndex = static_cast<int>(before.size());
            before.push_back(s);
        }
        m_stateBefore.clear();
        const std::vector<MdiState> after = StatesAfterTabbedMode(before, activeIndex);
        for (size_t i = 0; i < m_created.size(); ++i) {
            MdiChildFrame* c = m_created[i];
            c->m_state = after[i];
            c->m_body->Show(after[i] != MdiState::Minimised);
            if (after[i] == MdiState::Normal)
                c->SetSize(c->m_restore);
        }
        ArrangeIcons();
        const wxRect area = WorkArea();
        for (MdiChildFrame* c : m_created) {
            if (c->m_state == MdiChildFrame::State::Maximised)
                c->SetSize(area);
            c->Layout2();
            c->Refresh();
        }
    }
    Refresh();
}

wxString MdiClient::TabLabel(MdiChildFrame* child) const {
    return tabLabel ? tabLabel(child) : child->GetTitle();
}

std::vector<wxString> MdiClient::TabLabels() const {
    std::vector<wxString> out;
    for (MdiChildFrame* c : m_created)
        out.push_back(TabLabel(c));
    return out;
}

int MdiClient::SelectedTab() const {
    const auto it = std::find(m_created.begin(), m_created.end(), m_active);
    return it == m_created.end() ? -1 : static_cast<int>(it - m_created.begin());
}

wxRect MdiClient::TabRect(int index) const {
    const std::vector<MdiRect> tabs = m_strip->Tabs();
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return wxRect();
    return ToWx(tabs[index]);
}

wxWindow* MdiClient::GetTabStrip() const { return m_strip; }

bool MdiClient::ActivateTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_created.size()))
        return false;
    MdiChildFrame* c = m_created[index];
    if (c->m_state == MdiChildFrame::State::Minimised && !m_tabbed)
        c->Restore();
    ActivateChild(c);
    return true;
}

void MdiClient::RefreshTabs() {
    if (m_strip && m_tabbed)
        m_strip->Refresh();
}

void MdiClient::OnSize(wxSizeEvent& event) {
    PlaceTabStrip();
    const wxRect area = WorkArea();
    for (MdiChildFrame* c : m_created)
        if (c->m_state == MdiChildFrame::State::Maximised)
            c->SetSize(area);
    ArrangeIcons();
    Refresh();
    event.Skip();
}

void MdiClient::OnMouseDown(wxMouseEvent&) {
    // The press is not passed on.
    if (onEmptyAreaClick)
        onEmptyAreaClick();
}

void MdiClient::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // A workspace darker than the windows on it (GTK reports the window
    // colour as the application workspace colour).
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).ChangeLightness(72)));
    dc.Clear();
}

// ---------------------------------------------------------------- child frame

MdiChildFrame::MdiChildFrame(MdiClient* client, const wxString& title, const wxRect& rect)
    : wxWindow(client, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxBORDER_NONE | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE | wxTAB_TRAVERSAL),
      m_client(client), m_title(title) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_body = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_NONE | wxTAB_TRAVERSAL);
    m_body->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_PAINT, &MdiChildFrame::OnPaint, this);
    Bind(wxEVT_SIZE, &MdiChildFrame::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &MdiChildFrame::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MdiChildFrame::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &MdiChildFrame::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &MdiChildFrame::OnMotion, this);
    Bind(wxEVT_CHILD_FOCUS, &MdiChildFrame::OnChildFocus, this);
    Bind(wxEVT_CLOSE_WINDOW, &MdiChildFrame::OnCloseWindow, this);
    m_body->Bind(wxEVT_LEFT_DOWN, &MdiChildFrame::OnBodyMouseDown, this);
    m_body->Bind(wxEVT_RIGHT_DOWN, &MdiChildFrame::OnBodyMouseDown, this);
    m_body->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        // A single child of the body fills it, as a frame's only child does,
        // but never below the least size the toolkit or its sizer lays it
        // out in (a tab strip, a scroll bar): in a smaller body it is
        // clipped.
        const wxWindowList& kids = m_body->GetChildren();
        if (kids.GetCount() == 1 && !m_body->GetSizer()) {
            wxSize size = m_body->GetClientSize();
            size.IncTo(ContentsLeastSize());
            kids.GetFirst()->GetData()->SetSize(size);
        }
        e.Skip();
    });

    wxRect r = rect;
    if (r.IsEmpty()) {
        // Default place: cascaded after the existing children.
        const wxRect area = client->WorkArea();
        const int step = MdiClient::CaptionHeight() + kBorder;
        const int n = static_cast<int>(client->Children().size());
        const auto rects = CascadeRects(n + 1, {area.x, area.y, area.width, area.height}, step);
        r = wxRect(rects.back().x, rects.back().y, rects.back().w, rects.back().h);
    }
    SetSize(r);
    m_restore = r;
    client->AddChild(this);
    Layout2();
    client->ActivateChild(this);
    // The window's own contents come after this constructor (the derived
    // frame's, and what its opener adds, maximises or activates): its first
    // layout runs once they are all there, whatever size the frame took
    // meanwhile.
    CallAfter([this] { FirstLayout(); });
}

void MdiChildFrame::FirstLayout() {
    Layout2();
    // The body's size did not change since its contents came: they are
    // told its size once, as a resize tells them.
    m_body->SendSizeEvent();
    Refresh();
}

MdiChildFrame::~MdiChildFrame() {
    // The window's end begins (it already has when Destroy() deleted it): no
    // event reaches its parts while the next child takes the activation and
    // the keyboard from them, for the derived frame's class is gone already.
    SendDestroyEvent();
    m_capture.Release();
    if (m_client)
        m_client->RemoveChild(this);
}

void MdiChildFrame::SetTitle(const wxString& title) {
    m_title = title;
    Refresh();
    if (m_client) {
        m_client->RefreshTabs();
        m_client->NotifyChildrenChanged();
    }
}

wxSize MdiChildFrame::ContentsLeastSize() const {
    const wxWindowList& kids = m_body->GetChildren();
    if (kids.GetCount() != 1 || m_body->GetSizer()) return wxSize(0, 0);
    wxWindow* only = kids.GetFirst()->GetData();
    wxSize least = ToolkitLeastSize(only);
    // a panel laid out by a sizer: the least size its sizer lays its
    // windows out in (a sizer squeezes them below their own)
    if (wxSizer* laidOut = only->GetSizer()) least.IncTo(laidOut->GetMinSize());
    return least;
}

wxSize MdiChildFrame::LeastSize() const {
    const wxSize frame(2 * kBorder, 2 * kBorder + MdiClient::CaptionHeight());
    wxSize least(120, frame.y + 20);
    least.IncTo(ContentsLeastSize() + frame);
    return least;
}

void MdiChildFrame::SetNormalRect(const wxRect& r) {
    if (m_state != State::Normal) {
        m_state = State::Normal;
        m_body->Show();
    }
    SetSize(r);
    m_restore = r;
    Layout2();
    Refresh();
}

void MdiChildFrame::Minimise() {
    if (m_state == State::Minimised)
        return;
    if (m_state == State::Normal)
        m_restore = GetRect();
    m_state = State::Minimised;
    m_body->Hide();
    m_client->ArrangeIcons();
    for (MdiChildFrame* c : m_client->m_created)
        if (c->m_state == State::Maximised)
            c->SetSize(m_client->WorkArea());
    Layout2();
    Refresh();
    // The active window passes activation on to the next normal one.
    if (m_client->m_active == this) {
        std::vector<MdiChildFrame*> others;
        std::vector<MdiState> states;
        for (MdiChildFrame* c : m_client->m_zorder)
            if (c != this) {
                others.push_back(c);
                states.push_back(c->m_state);
            }
        const int next = NextActiveIndex(states);
        if (next >= 0 && states[next] != State::Minimised)
            m_client->ActivateChild(others[next]);
    }
}

void MdiChildFrame::Maximise() {
    if (m_state == State::Maximised)
        return;
    if (m_state == State::Normal)
        m_restore = GetRect();
    const bool wasMinimised = m_state == State::Minimised;
    m_state = State::Maximised;
    m_body->Show();
    if (wasMinimised)
        m_client->ArrangeIcons();
    SetSize(m_client->WorkArea());
    Layout2();
    Refresh();
    m_client->ActivateChild(this);
}

void MdiChildFrame::Restore() {
    if (m_state == State::Normal)
        return;
    const bool wasMinimised = m_state == State::Minimised;
    m_state = State::Normal;
    m_body->Show();
    SetSize(m_restore);
    if (wasMinimised)
        m_client->ArrangeIcons();
    Layout2();
    Refresh();
}

wxRect MdiChildFrame::ButtonRect(int index) const {
    const int cap = MdiClient::CaptionHeight();
    const int b = m_state == State::Maximised ? 0 : kBorder;
    const int size = cap - 6;
    const wxSize sz = GetClientSize();
    return wxRect(sz.x - b - 3 - (index + 1) * (size + 2), b + 3, size, size);
}

void MdiChildFrame::Layout2() {
    const wxSize sz = GetClientSize();
    const int b = m_state == State::Maximised ? 0 : kBorder;
    const int cap = MdiClient::CaptionHeight();
    if (m_state != State::Minimised)
        m_body->SetSize(b, b + cap, std::max(0, sz.x - 2 * b), std::max(0, sz.y - 2 * b - cap));
}

MdiChildFrame::Hit MdiChildFrame::HitTestFrame(const wxPoint& p) const {
    const wxSize sz = GetClientSize();
    const int cap = MdiClient::CaptionHeight();
    for (int i = 0; i < 3; ++i)
        if (ButtonRect(i).Contains(p))
            return i == 0 ? Hit::Close : i == 1 ? Hit::MaxRestore : Hit::Minimise;
    if (m_state == State::Normal) {
        const int grip = kBorder + 4; // corners are easier to catch
        const bool left = p.x < kBorder, right = p.x >= sz.x - kBorder;
        const bool top = p.y < kBorder, bottom = p.y >= sz.y - kBorder;
        const bool nearLeft = p.x < grip, nearRight = p.x >= sz.x - grip;
        const bool nearTop = p.y < grip, nearBottom = p.y >= sz.y - grip;
        if ((top && nearLeft) || (left && nearTop))
            return Hit::TopLeft;
        if ((top && nearRight) || (right && nearTop))
            return Hit::TopRight;
        if ((bottom && nearLeft) || (left && nearBottom))
            return Hit::BottomLeft;
        if ((bottom && nearRight) || (right && nearBottom))
            return Hit::BottomRight;
        if (left)
            return Hit::Left;
        if (right)
            return Hit::Right;
        if (top)
            return Hit::Top;
        if (bottom)
            return Hit::Bottom;
    }
    const int b = m_state == State::Maximised ? 0 : kBorder;
    if (p.y < b + cap)
        return Hit::Caption;
    return Hit::Body;
}

void MdiChildFrame::SetActiveLook(bool active) {
    m_active = active;
    Refresh();
}

void MdiChildFrame::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize sz = GetClientSize();
    const int cap = MdiClient::CaptionHeight();
    const int b = m_state == State::Maximised ? 0 : kBorder;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    wxColour capColour = m_active ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                                  : face.ChangeLightness(90);
    wxColour capText = m_active ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);

    // Frame: face colour with a dark outline; the caption band over it.
    dc.SetPen(wxPen(dark));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(0, 0, sz.x, sz.y);
    const wxRect capRect(b, b, sz.x - 2 * b, cap);
    dc.GradientFillLinear(capRect, capColour, capColour.ChangeLightness(m_active ? 120 : 105),
                          wxEAST);

    // Buttons: minimise, maximise or restore, close.
    int textRight = sz.x - b - 6;
    for (int i = 0; i < 3; ++i) {
        const wxRect br = ButtonRect(i);
        textRight = br.x - 4;
        const bool pressed = (m_pressedButton == Hit::Close && i == 0) ||
                             (m_pressedButton == Hit::MaxRestore && i == 1) ||
                             (m_pressedButton == Hit::Minimise && i == 2);
        dc.SetPen(wxPen(dark));
        dc.SetBrush(wxBrush(pressed ? face.ChangeLightness(80) : face));
        dc.DrawRoundedRectangle(br, 2);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const wxRect g = wxRect(br).Deflate(br.width / 4);
        if (i == 0) {
            dc.DrawLine(g.GetLeft(), g.GetTop(), g.GetRight() + 1, g.GetBottom() + 1);
            dc.DrawLine(g.GetLeft(), g.GetBottom(), g.GetRight() + 1, g.GetTop() - 1);
        } else if (i == 1) {
            if (m_state == State::Normal) {
                dc.DrawRectangle(g);
            } else {
                const int d = g.width / 3;
                dc.DrawRectangle(g.x, g.y + d, g.width - d, g.height - d);
                dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), 1));
                dc.DrawLine(g.x + d, g.y, g.GetRight(), g.y);
                dc.DrawLine(g.GetRight(), g.y, g.GetRight(), g.GetBottom() - d);
            }
        } else {
            dc.DrawLine(g.GetLeft(), g.GetBottom(), g.GetRight(), g.GetBottom());
        }
    }
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(capText);
    const wxRect textRect(b + 6, b, std::max(0, textRight - b - 6), cap);
    dc.SetClippingRegion(textRect);
    const wxString shown = wxControl::Ellipsize(m_title, dc, wxELLIPSIZE_END, textRect.width);
    dc.DrawLabel(shown, textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    dc.DestroyClippingRegion();
}

void MdiChildFrame::OnSize(wxSizeEvent& event) {
    Layout2();
    Refresh();
    event.Skip();
}

void MdiChildFrame::OnLeftDown(wxMouseEvent& event) {
    Activate();
    const Hit hit = HitTestFrame(event.GetPosition());
    if (hit == Hit::Close || hit == Hit::MaxRestore || hit == Hit::Minimise) {
        m_pressedButton = hit;
        Refresh();
    } else if (hit == Hit::Caption) {
        if (m_state == State::Maximised)
            return; // a maximised window does not move
        m_drag = hit;
    } else if (hit != Hit::Body && hit != Hit::None) {
        m_drag = hit;
    } else {
        return;
    }
    m_dragStartMouse = ClientToScreen(event.GetPosition());
    m_dragStartRect = GetRect();
    // A window the press brought to the front may not take the pointer
    // yet: the press then only activated it.
    if (!m_capture.Take()) OnCaptureLost();
}

void MdiChildFrame::OnLeftUp(wxMouseEvent& event) {
    m_capture.Release();
    const Hit pressed = m_pressedButton;
    m_pressedButton = Hit::None;
    m_drag = Hit::None;
    if (pressed != Hit::None) {
        Refresh();
        if (HitTestFrame(event.GetPosition()) != pressed)
            return;
        if (pressed == Hit::Close)
            Close();
        else if (pressed == Hit::Minimise)
            m_state == State::Minimised ? Restore() : Minimise();
        else
            m_state == State::Normal ? Maximise() : Restore();
    }
}

void MdiChildFrame::OnLeftDClick(wxMouseEvent& event) {
    if (HitTestFrame(event.GetPosition()) != Hit::Caption)
        return;
    if (m_state == State::Normal)
        Maximise();
    else
        Restore();
}

void MdiChildFrame::OnMotion(wxMouseEvent& event) {
    const Hit hit = m_drag != Hit::None ? m_drag : HitTestFrame(event.GetPosition());
    switch (hit) {
    case Hit::Left: case Hit::Right: SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    case Hit::Top: case Hit::Bottom: SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case Hit::TopLeft: case Hit::BottomRight: SetCursor(wxCursor(wxCURSOR_SIZENWSE)); break;
    case Hit::TopRight: case Hit::BottomLeft: SetCursor(wxCursor(wxCURSOR_SIZENESW)); break;
    default: SetCursor(wxNullCursor); break;
    }
    if (m_drag == Hit::None || !event.LeftIsDown())
        return;
    const wxPoint now = ClientToScreen(event.GetPosition());
    const int dx = now.x - m_dragStartMouse.x, dy = now.y - m_dragStartMouse.y;
    wxRect r = m_dragStartRect;
    const wxSize least = LeastSize();
    const int minW = least.x, minH = least.y;
    auto moveLeft = [&] { const int nx = std::min(r.x + dx, r.GetRight() - minW); r.width += r.x - nx; r.x = nx; };
    auto moveTop = [&] { const int ny = std::min(r.y + dy, r.GetBottom() - minH); r.height += r.y - ny; r.y = ny; };
    auto moveRight = [&] { r.width = std::max(minW, r.width + dx); };
    auto moveBottom = [&] { r.height = std::max(minH, r.height + dy); };
    switch (m_drag) {
    case Hit::Caption:
        r.Offset(dx, dy);
        // Keep part of the caption reachable inside the client.
        r.y = std::max(r.y, 0);
        break;
    case Hit::Left: moveLeft(); break;
    case Hit::Right: moveRight(); break;
    case Hit::Top: moveTop(); break;
    case Hit::Bottom: moveBottom(); break;
    case Hit::TopLeft: moveTop(); moveLeft(); break;
    case Hit::TopRight: moveTop(); moveRight(); break;
    case Hit::BottomLeft: moveBottom(); moveLeft(); break;
    case Hit::BottomRight: moveBottom(); moveRight(); break;
    default: return;
    }
    if (m_state == State::Minimised) {
        SetSize(r);
        return;
    }
    SetNormalRect(r);
}

void MdiChildFrame::OnCaptureLost() {
    m_drag = Hit::None;
    m_pressedButton = Hit::None;
    Refresh();
}

wxWindow* MdiChildFrame::InputWindow() const {
    wxWindow* last = m_lastFocus.get();
    if (last && last->IsShownOnScreen() && last->IsEnabled()) return last;
    return m_body;
}

void MdiChildFrame::TakeInput() {
    if (m_client) m_client->GiveInput(this);
}

void MdiChildFrame::OnChildFocus(wxChildFocusEvent& event) {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != m_body && focus != this && m_body->IsDescendant(focus)) m_lastFocus = focus;
    if (m_client && m_client->m_active != this)
        Activate();
    event.Skip();
}

void MdiChildFrame::OnBodyMouseDown(wxMouseEvent& event) {
    Activate();
    event.Skip();
}

void MdiChildFrame::OnCloseWindow(wxCloseEvent&) {
    // Handlers bound by the child's owner run first and may veto (not Skip).
    Destroy();
}

} // namespace pv::ui
