#include "platform/ui/DockHost.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalState.h"

#include <wx/aui/auibar.h>
#include <wx/aui/floatpane.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <set>
#include <cstdlib>

namespace pv::ui {

namespace {

constexpr int kToolBarLayer = 10; // toolbars stand outside the docking bars
constexpr const char* kLayoutTag = "layout2";

ToolBarCustomiser* g_customiser = nullptr;

// What a toolbar button was made with, to make it again.
struct ToolCopy {
    int kind = wxITEM_NORMAL;
    wxString label, shortHelp, longHelp;
    wxBitmapBundle picture, disabled;
    wxControl* control = nullptr;
};

// Saved places of bars that a host's loaded layout named before they were
// added (a window detached again at start-up), by host and pane name; a bar
// takes its place as it is added.
std::map<const DockHost*, std::map<std::string, wxString>>& SavedPlacesOfLaterBars() {
    static std::map<const DockHost*, std::map<std::string, wxString>> places;
    return places;
}

// The parts of a layout text. The manager ends each part with '|' and
// writes a '|' or ';' in a bar's caption (the user's text: a monitor's
// name) as a backslash before it, which stays in its part.
wxArrayString LayoutParts(const wxString& all) {
    wxArrayString parts;
    wxString part;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (*it == '\\') {
            auto next = it + 1;
            if (next != all.end() && (*next == '|' || *next == ';')) {
                part += *it;
                part += *next;
                it = next;
                continue;
            }
        }
        if (*it == '|') {
            if (!part.empty()) parts.Add(part);
            part.clear();
        } else {
            part += *it;
        }
    }
    if (!part.empty()) parts.Add(part);
    return parts;
}

// A pane's part of a layout text without its caption item (up to the next
// ';' that is not written as part of the caption).
wxString WithoutCaption(const wxString& part) {
    const wxString key = "caption=";
    size_t at = part.StartsWith(key) ? 0 : part.find(";" + key);
    if (at == wxString::npos) return part;
    if (part[at] == ';') ++at;
    size_t end = at + key.length();
    while (end < part.length() && part[end] != ';') {
        if (part[end] == '\\' && end + 1 < part.length() && (part[end + 1] == ';' || part[end + 1] == '|')) ++end;
        ++end;
    }
    if (end < part.length()) ++end;
    return part.substr(0, at) + part.substr(end);
}

// Alt and a letter typed in a floating frame: the managed frame's menu bar
// opens the menu of its mnemonic (true), from the key event being handled.
bool OpenManagedFrameMenu(const wxAuiFloatingFrame& floating, const wxKeyEvent& key) {
    if (!key.AltDown() || key.ControlDown() || key.MetaDown()) return false;
    const wxAuiManager* manager = floating.GetOwnerManager();
    const wxWindow* frame = manager ? manager->GetManagedWindow() : nullptr;
    GtkWidget* window = frame && frame->IsEnabled() ? frame->GetHandle() : nullptr;
    GdkEvent* event = window && GTK_IS_WINDOW(window) ? gtk_get_current_event() : nullptr;
    if (!event) return false;
    const bool opened =
        (event->type == GDK_KEY_PRESS) && gtk_window_activate_key(GTK_WINDOW(window), &event->key);
    gdk_event_free(event);
    return opened;
}

// A view given its overlay indicators back, once the toolkit has laid it out
// again: it hears of the room the scroll bars leave (the toolkit tells a
// window of a client size only when it differs from the one it allocated
// last, which it may already have been told of before the view was laid
// out at its size with plain scroll bars).
void LayOutOnceAllocated(GtkWidget* widget, GdkRectangle*, gpointer data) {
    const wxWeakRef<wxWindow> view = *static_cast<wxWeakRef<wxWindow>*>(data);
    // (Frees `data`.)
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(LayOutOnceAllocated), data);
    RunAtLaterTurn([view] {
        if (view) view->SendSizeEvent();
    });
}

// Gives a parked view its overlay scroll indicators back once it shows again
// (tried for a while; a view that never shows keeps plain scroll bars): once
// its widget is mapped, so that the toolkit lays it out again at once. A
// quote monitor that a start detaches before its main window shows, given
// its indicators before, kept the smaller size it had been laid out at with
// plain scroll bars, black below it.
void RestoreWhenShown(wxWeakRef<wxWindow> window, int tries) {
    if (!window) return;
    GtkWidget* widget = window->GetHandle();
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget)) return;
    if (!window->IsShownOnScreen() || !gtk_widget_get_mapped(widget)) {
        if (tries > 0) RunAtLaterTurn([window, tries] { RestoreWhenShown(window, tries - 1); });
        return;
    }
    if (gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(widget))) return;
    g_signal_connect_data(
        widget, "size-allocate", G_CALLBACK(LayOutOnceAllocated), new wxWeakRef<wxWindow>(window.get()),
        [](gpointer data, GClosure*) { delete static_cast<wxWeakRef<wxWindow>*>(data); }, GConnectFlags(0));
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), TRUE);
}

// A parked view mapped in its new place: the tries above start from here
// (its window may show long after the move: at a start, a bar detached
// again shows with the main window).
void RestoreOnceMapped(GtkWidget* widget, gpointer data) {
    const wxWeakRef<wxWindow> view = *static_cast<wxWeakRef<wxWindow>*>(data);
    // (Frees `data`.)
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(RestoreOnceMapped), data);
    RunAtLaterTurn([view] { RestoreWhenShown(view, 200); });
}

} // namespace

void ParkScrolledViews(wxWindow* window) {
    if (!window) return;
    GtkWidget* widget = window->GetHandle();
    if (widget && GTK_IS_SCROLLED_WINDOW(widget) &&
        gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(widget))) {
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
        // From a later turn: the move itself runs on from here.
        RunAtLaterTurn([view = wxWeakRef<wxWindow>(window)] { RestoreWhenShown(view, 200); });
        g_signal_connect_data(
            widget, "map", G_CALLBACK(RestoreOnceMapped), new wxWeakRef<wxWindow>(window),
            [](gpointer data, GClosure*) { delete static_cast<wxWeakRef<wxWindow>*>(data); },
            GConnectFlags(0));
    }
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) ParkScrolledViews(child);
}

wxAuiFloatingFrame* DockManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) {
    wxAuiFloatingFrame* floating = wxAuiManager::CreateFloatingFrame(parent, pane);
    if (floating) {
        ParkScrolledViews(pane.window);
        floating->Bind(wxEVT_CHAR_HOOK, [floating](wxKeyEvent& e) {
            if (!OpenManagedFrameMenu(*floating, e)) e.Skip();
        });
    }
    return floating;
}

void DockHost::SetToolBarCustomiser(ToolBarCustomiser* customiser) { g_customiser = customiser; }

wxAuiToolBar* DockHost::GetToolBar(int id) const {
    auto it = m_bars.find(id);
    if (it == m_bars.end() || !it->second.toolbar)
        return nullptr;
    return dynamic_cast<wxAuiToolBar*>(GetBarWindow(id));
}

static std::vector<int> ButtonsOf(const wxAuiToolBar* bar) {
    std::vector<int> out;
    if (!bar)
        return out;
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        const wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
        out.push_back(item->GetKind() == wxITEM_SEPARATOR ? 0 : item->GetId());
    }
    return out;
}

std::vector<int> DockHost::DefaultToolBarButtons(int id) const {
    auto it = m_bars.find(id);
    return it == m_bars.end() ? std::vector<int>() : it->second.defaults;
}

std::vector<int> DockHost::ToolBarButtons(int id) const { return ButtonsOf(GetToolBar(id)); }

void DockHost::SetToolBarButtons(int id, const std::vector<int>& buttons) {
    wxAuiToolBar* bar = GetToolBar(id);
    if (!bar || ButtonsOf(bar) == buttons)
        return;
    std::map<int, ToolCopy> copies;
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
        if (item->GetKind() == wxITEM_SEPARATOR)
            continue;
        ToolCopy c;
        c.kind = item->GetKind();
        c.label = item->GetLabel();
        c.shortHelp = item->GetShortHelp();
        c.longHelp = item->GetLongHelp();
        c.picture = item->GetBitmapBundle();
        c.disabled = item->GetDisabledBitmapBundle();
        c.control = dynamic_cast<wxControl*>(item->GetWindow());
        copies[item->GetId()] = c;
    }
    // Controls the toolbar held earlier and no longer shows are its hidden
    // children with the command's id.
    bar->Clear();
    std::set<wxWindow*> placed;
    for (int command : buttons) {
        if (command == 0) {
            bar->AddSeparator();
            continue;
        }
        auto it = copies.find(command);
        wxControl* control = it != copies.end() ? it->second.control : nullptr;
        if (!control && it == copies.end())
            control = dynamic_cast<wxControl*>(bar->FindWindow(command));
        if (control && control->GetParent() == bar) {
            bar->AddControl(control, it != copies.end() ? it->second.label : wxString());
            control->Show();
            placed.insert(control);
        } else if (it != copies.end() && !it->second.control) {
            const ToolCopy& c = it->second;
            bar->AddTool(command, c.label, c.picture, c.disabled, static_cast<wxItemKind>(c.kind),
                         c.shortHelp, c.longHelp, nullptr);
        } else {
            wxString tip;
            wxBitmap picture;
            if (g_customiser && g_customiser->DescribeTool(command, bar->GetToolBitmapSize().GetHeight(), tip, picture) && picture.IsOk())
                bar->AddTool(command, tip, picture, tip);
        }
    }
    for (wxWindow* child : bar->GetChildren())
        if (dynamic_cast<wxControl*>(child) && child->GetId() > 0 && !placed.count(child))
            child->Hide();
    bar->Realize();
    wxAuiPaneInfo& pane = Pane(id);
    if (pane.IsOk()) {
        pane.BestSize(bar->GetBestSize());
        if (pane.IsFloating())
            pane.FloatingSize(wxDefaultSize);
    }
    m_mgr.Update();
    bar->Refresh();
}

int DockHost::ToolBarIndexAt(int id, const wxPoint& at) const {
    const wxAuiToolBar* bar = GetToolBar(id);
    if (!bar)
        return 0;
    const bool vertical = bar->HasFlag(wxAUI_TB_VERTICAL) ||
                          bar->GetClientSize().y > bar->GetClientSize().x;
    const int n = static_cast<int>(bar->GetToolCount());
    for (int i = 0; i < n; ++i) {
        wxSizerItem* s = bar->FindToolByIndex(i)->GetSizerItem();
        if (!s)
            continue;
        const wxRect r = s->GetRect();
        const int middle = vertical ? r.y + r.height / 2 : r.x + r.width / 2;
        if ((vertical ? at.y : at.x) < middle)
            return i;
    }
    return n;
}

DockHost::DockHost(wxFrame* frame) : m_frame(frame) {
    m_mgr.SetManagedWindow(frame);
    m_mgr.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT |
                   wxAUI_MGR_HINT_FADE | wxAUI_MGR_NO_VENETIAN_BLINDS_FADE |
                   wxAUI_MGR_LIVE_RESIZE);
}

DockHost::~DockHost() {
    SavedPlacesOfLaterBars().erase(this);
    m_mgr.UnInit();
}

std::string DockHost::PaneName(int id) { return "bar" + std::to_string(id); }

void DockHost::SetCentre(wxWindow* centre) {
    m_mgr.AddPane(centre, wxAuiPaneInfo().Name("centre").CenterPane().PaneBorder(false));
}

void DockHost::ApplyPlace(wxAuiPaneInfo& info, const BarPlace& place) {
    info.Dock();
    switch (place.side) {
    case BarPlace::Top: info.Top(); break;
    case BarPlace::Bottom: info.Bottom(); break;
    case BarPlace::Left: info.Left(); break;
    case BarPlace::Right: info.Right(); break;
    case BarPlace::Floating:
        info.Float().FloatingPosition(place.floatAt);
        if (place.floatSize.IsFullySpecified())
            info.FloatingSize(place.floatSize);
        return;
    }
    info.Row(place.row).Position(place.column);
    if (!info.IsToolbar()) {
        info.Layer(0);
        info.dock_proportion = std::max(1, static_cast<int>(place.share * 100000));
        if (place.side == BarPlace::Top || place.side == BarPlace::Bottom)
            info.BestSize(-1, place.thickness);
        else
            info.BestSize(place.thickness, -1);
    }
}

void DockHost::AddBar(int id, wxWindow* window, const wxString& title, int sides,
                      const BarPlace& place, bool visible) {
    wxAuiPaneInfo info;
    info.Name(PaneName(id)).Caption(title).CloseButton(true).MaximizeButton(false)
        .MinSize(60, 40).DestroyOnClose(false);
    info.TopDockable(sides & kDockTop).BottomDockable(sides & kDockBottom)
        .LeftDockable(sides & kDockLeft).RightDockable(sides & kDockRight);
    if (place.side == BarPlace::Floating && place.floatSize.IsFullySpecified())
        info.BestSize(place.floatSize);
    ApplyPlace(info, place);
    // A bar the loaded layout named comes back where it was left; its
    // title and shown state stay the caller's.
    auto& later = SavedPlacesOfLaterBars()[this];
    if (const auto saved = later.find(PaneName(id)); saved != later.end()) {
        m_mgr.LoadPaneInfo(saved->second, info);
        info.Caption(title);
        later.erase(saved);
    }
    info.Show(visible);
    m_mgr.AddPane(window, info);
    m_bars[id] = Bar{false, place, sides, 0, {}};
    m_order.push_back(id);
}

void DockHost::AddToolBar(int id, wxAuiToolBar* bar, const wxString& title, int sides,
                          BarPlace::Side side, int after, bool visible) {
    BarPlace place;
    place.side = side;
    // Rows: a toolbar that follows another takes its row and the next column.
    int row = 0, column = 0;
    if (after && m_bars.count(after)) {
        row = m_bars[after].place.row;
        column = m_bars[after].place.column + 1;
    } else {
        for (const auto& [otherId, b] : m_bars)
            if (b.toolbar && b.place.side == side)
                row = std::max(row, b.place.row + 1);
    }
    place.row = row;
    place.column = column;
    wxAuiPaneInfo info;
    info.Name(PaneName(id)).Caption(title).ToolbarPane().Gripper(true).Layer(kToolBarLayer)
        .LeftDockable(sides & kDockLeft).RightDockable(sides & kDockRight)
        .TopDockable(sides & kDockTop).BottomDockable(sides & kDockBottom);
    if (side == BarPlace::Left || side == BarPlace::Right)
        info.GripperTop(true);
    ApplyPlace(info, place);
    info.Show(visible);
    bar->Realize();
    m_mgr.AddPane(bar, info);
    m_bars[id] = Bar{true, place, sides, after, ButtonsOf(bar)};
    m_order.push_back(id);
}

bool DockHost::HasBar(int id) const { return m_bars.count(id) != 0; }

void DockHost::RemoveBar(int id) {
    if (wxWindow* w = GetBarWindow(id))
        m_mgr.DetachPane(w);
    m_bars.erase(id);
    std::erase(m_order, id);
    m_mgr.Update();
}

wxAuiPaneInfo& DockHost::Pane(int id) { return m_mgr.GetPane(PaneName(id)); }

wxWindow* DockHost::GetBarWindow(int id) const {
    auto& pane = const_cast<DockManager&>(m_mgr).GetPane(PaneName(id));
    return pane.IsOk() ? pane.window : nullptr;
}

wxString DockHost::GetBarTitle(int id) const {
    auto& pane = const_cast<DockManager&>(m_mgr).GetPane(PaneName(id));
    return pane.IsOk() ? pane.caption : wxString();
}

std::vector<int> DockHost::BarIds() const {
    std::vector<int> out;
    for (int id : m_order)
        if (!m_bars.at(id).toolbar)
            out.push_back(id);
    return out;
}

std::vector<int> DockHost::ToolBarIds() const {
    std::vector<int> out;
    for (int id : m_order)
        if (m_bars.at(id).toolbar)
            out.push_back(id);
    return out;
}

bool DockHost::IsBarVisible(int id) const {
    auto& pane = const_cast<DockManager&>(m_mgr).GetPane(PaneName(id));
    return pane.IsOk() && pane.IsShown();
}

bool DockHost::IsBarFloating(int id) const {
    auto& pane = const_cast<DockManager&>(m_mgr).GetPane(PaneName(id));
    return pane.IsOk() && pane.IsFloating();
}

void DockHost::ShowBar(int id, bool show) {
    wxAuiPaneInfo& pane = Pane(id);
    if (!pane.IsOk())
        return;
    pane.Show(show);
    m_mgr.Update();
}

void DockHost::DockAtInitialPlace(int id) {
    auto it = m_bars.find(id);
    wxAuiPaneInfo& pane = Pane(id);
    if (it == m_bars.end() || !pane.IsOk())
        return;
    ApplyPlace(pane, it->second.place);
    pane.Show(true);
    m_mgr.Update();
}

void DockHost::FloatBar(int id, const wxPoint& at) {
    wxAuiPaneInfo& pane = Pane(id);
    if (!pane.IsOk())
        return;
    pane.Float().FloatingPosition(at).Show(true);
    m_mgr.Update();
}

void DockHost::RaiseFloatingBars() {
    wxAuiPaneInfoArray& panes = m_mgr.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        const wxAuiPaneInfo& pane = panes.Item(i);
        if (!pane.IsFloating() || !pane.IsShown() || !pane.frame) continue;
        // Raised only: the toolkit's Raise also gives the bar the keyboard,
        // which belongs to the frame.
        if (GdkWindow* window = gtk_widget_get_window(pane.frame->GetHandle())) gdk_window_raise(window);
    }
}

void DockHost::SetBarContents(int id, wxWindow* contents) {
    wxWindow* host = GetBarWindow(id);
    if (!host || !contents || contents->GetParent() != host) return;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(contents, 1, wxEXPAND);
    host->SetSizer(sizer);
    host->Layout();
}

std::vector<std::pair<std::string, std::string>> DockHost::SaveLayout() {
    std::vector<std::pair<std::string, std::string>> out;
    const wxString all = m_mgr.SavePerspective();
    const wxArrayString parts = LayoutParts(all);
    int n = 0;
    std::vector<std::string> texts;
    for (const wxString& p : parts) {
        if (p == kLayoutTag)
            continue;
        texts.push_back(ToCp(p));
    }
    out.emplace_back("Count", std::to_string(texts.size()));
    for (const std::string& t : texts)
        out.emplace_back("Part" + std::to_string(++n), t);
    if (g_customiser)
        g_customiser->SaveButtons(*this, out);
    return out;
}

bool DockHost::LoadLayout(const std::function<std::string(const std::string&)>& read) {
    // The toolbars' buttons first: the layout's sizes are those of the
    // toolbars as they were saved.
    if (g_customiser)
        g_customiser->LoadButtons(*this, read);
    const std::string countText = read("Count");
    const long count = std::strtol(countText.c_str(), nullptr, 10);
    if (count <= 0 || count > 10000)
        return false;
    // The manager cannot read back a caption with a ';' or '|' (the
    // user's text: a monitor's name) that it wrote itself, and refuses the
    // layout. The captions stay the bars' own (as for a bar added later),
    // so they are left out of what it reads. A layout saved before parts
    // were kept whole has a pane cut at such a caption: that pane keeps its
    // initial place.
    std::vector<wxString> parts;
    for (long i = 1; i <= count; ++i) {
        const std::string text = read("Part" + std::to_string(i));
        if (text.empty())
            return false;
        const wxString part = FromCp(text);
        if (part.StartsWith("name=") || part.StartsWith("dock_size(")) {
            parts.push_back(WithoutCaption(part));
        } else if (!parts.empty() && parts.back().StartsWith("name=")) {
            parts.pop_back();
        }
    }
    wxString all = kLayoutTag;
    all += "|";
    for (const wxString& part : parts)
        all += part + "|";
    // Panes the layout does not name keep their initial places; remember
    // them, since loading hides every pane first.
    std::map<int, bool> shown;
    std::map<int, wxString> captions;
    for (int id : m_order) {
        shown[id] = Pane(id).IsShown();
        captions[id] = Pane(id).caption;
    }
    if (!m_mgr.LoadPerspective(all, false))
        return false;
    for (int id : m_order)
        Pane(id).Caption(captions[id]);
    // The manager drops the places of bars it does not hold yet: they are
    // kept for the bars added later.
    auto& later = SavedPlacesOfLaterBars()[this];
    later.clear();
    for (const wxString& part : parts) {
        if (!part.StartsWith("name=")) continue;
        const wxString name = part.AfterFirst('=').BeforeFirst(';');
        if (!m_mgr.GetPane(name).IsOk()) later[ToCp(name)] = part;
    }
    for (int id : m_order)
        if (all.Find("name=" + PaneName(id) + ";") == wxNOT_FOUND)
            Pane(id).Show(shown[id]);
    m_mgr.Update();
    return true;
}

} // namespace pv::ui
