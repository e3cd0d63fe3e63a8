#include "RealInput.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

#include "WxTestEnv.h"

// Xlib last: its macros would rename the toolkit's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uitest {

namespace {

// Lets the display deliver what was sent.
void Settle() {
    Pump(2);
    wxMilliSleep(20);
    Pump(2);
}

} // namespace

void KeysFollowPointer() {
    if (Display* display = XOpenDisplay(nullptr)) {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XFlush(display);
        XCloseDisplay(display);
    }
}

void MovePointer(wxWindow* w, const wxPoint& client) {
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(client));
    Settle();
}

void Click(wxWindow* w, const wxPoint& client, int button) {
    MovePointer(w, client);
    wxUIActionSimulator().MouseClick(button);
}

void DoubleClick(wxWindow* w, const wxPoint& client) {
    MovePointer(w, client);
    wxUIActionSimulator().MouseDblClick();
    Settle();
}

void PressKey(int keyCode, int modifiers) {
    wxUIActionSimulator().Char(keyCode, modifiers);
    Settle();
}

void TypeText(const std::string& text) {
    wxUIActionSimulator sim;
    for (char c : text) {
        sim.Char(static_cast<unsigned char>(c));
        Pump(1);
    }
    Settle();
}

EventWatch::EventWatch() { wxEvtHandler::AddFilter(this); }

EventWatch::~EventWatch() { wxEvtHandler::RemoveFilter(this); }

int EventWatch::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU_OPEN) {
        auto& e = static_cast<wxMenuEvent&>(event);
        if (e.IsPopup() && e.GetMenu() && !e.GetMenu()->GetParent() && e.GetMenu() != popup) {
            popup = e.GetMenu();
            ++popupsOpened;
        }
    } else if (type == wxEVT_MENU_CLOSE) {
        auto& e = static_cast<wxMenuEvent&>(event);
        if (e.GetMenu() == popup)
            popup = nullptr;
    } else if (type == wxEVT_MENU) {
        commands.push_back(event.GetId());
    }
    return Event_Skip;
}

bool EventWatch::Reached(int id) const {
    for (int c : commands)
        if (c == id)
            return true;
    return false;
}

std::vector<MenuItemState> MenuItems(wxMenu& menu, wxWindow* owner, const std::string& prefix) {
    std::vector<MenuItemState> items;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        const std::string label = wxMenuItem::GetLabelText(item->GetItemLabel()).ToStdString();
        const std::string path = prefix.empty() ? label : prefix + " > " + label;
        if (wxMenu* sub = item->GetSubMenu()) {
            // The update pass that opening the submenu makes.
            sub->UpdateUI(owner);
            for (MenuItemState& s : MenuItems(*sub, owner, path))
                items.push_back(std::move(s));
            continue;
        }
        items.push_back({path, item->GetId(), item->IsEnabled(), item->IsCheckable(),
                         item->IsCheckable() && item->IsChecked()});
    }
    return items;
}

bool InsidePopup(const std::function<void()>& open, const std::function<bool(wxMenu&)>& inside, int ms) {
    EventWatch watch;
    bool ran = false;
    wxTimer timer;
    int shownTicks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (ran || !watch.popup)
            return;
        // a few ticks for the pop-up to draw itself
        if (++shownTicks < 6)
            return;
        ran = true;
        if (inside(*watch.popup))
            wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.Start(50);
    open();
    // While the pop-up shows, its own loop runs inside one of these pumps;
    // once a pump returns after `inside` ran, the pop-up has closed.
    wxStopWatch sw;
    while (!ran && sw.Time() < ms) {
        Pump(1);
        wxMilliSleep(10);
    }
    timer.Stop();
    Pump(2);
    return ran;
}

wxImage ScreenImage() {
    // Straight from the display: the toolkit's screen context leaves out
    // the pop-up windows that sit above the others.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxImage();
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    wxImage image;
    if (shot) {
        image.Create(attributes.width, attributes.height, false);
        auto shift = [](unsigned long mask) {
            int n = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++n;
            }
            return n;
        };
        const int rs = shift(shot->red_mask), gs = shift(shot->green_mask), bs = shift(shot->blue_mask);
        unsigned char* out = image.GetData();
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                *out++ = static_cast<unsigned char>((p & shot->red_mask) >> rs);
                *out++ = static_cast<unsigned char>((p & shot->green_mask) >> gs);
                *out++ = static_cast<unsigned char>((p & shot->blue_mask) >> bs);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

wxRect ChangedBox(const wxImage& before, const wxImage& after, const wxRect& within) {
    if (!before.IsOk() || !after.IsOk() || before.GetSize() != after.GetSize())
        return wxRect();
    const int w = before.GetWidth(), h = before.GetHeight();
    const unsigned char* a = before.GetData();
    const unsigned char* b = after.GetData();
    const wxRect area = within.Intersect(wxRect(0, 0, w, h));
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 3;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect PopupBox(const wxImage& before, const wxImage& after, const wxPoint& corner) {
    // the pop-up lies within a little of the corner
    const wxRect near = ChangedBox(before, after, wxRect(corner.x - 6, corner.y - 6, 13, 13));
    if (near.IsEmpty())
        return near;
    const int w = after.GetWidth(), h = after.GetHeight();
    auto changed = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        const unsigned char* a = before.GetData() + i;
        const unsigned char* b = after.GetData() + i;
        return a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    };
    // along a line inside the top and left borders, over gaps of a few pixels
    const int left = near.GetLeft(), top = near.GetTop(), row = std::min(h - 1, top + 2), col = std::min(w - 1, left + 2);
    auto reach = [](int from, int end, const std::function<bool(int)>& changedAt) {
        int last = from, gap = 0;
        for (int i = from; i < end && gap < 6; ++i) {
            if (changedAt(i)) {
                last = i;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return last;
    };
    const int right = reach(left, w, [&](int x) { return changed(x, row); });
    const int bottom = reach(top, h, [&](int y) { return changed(col, y); });
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

wxRect TopPopupBox() {
    wxRect box;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return box;
    Window root = DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        // bottom to top: the last mapped override-redirect window is the pop-up
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
                a.width > 8 && a.height > 8)
                box = wxRect(a.x, a.y, a.width, a.height);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return box;
}

void SaveImageBox(const wxImage& image, const wxRect& box, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!dir || !*dir || box.IsEmpty() || !image.IsOk())
        return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    image.GetSubImage(box.Intersect(wxRect(image.GetSize())))
        .SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

class DialogCanceller::Impl : public wxTimer {
public:
    explicit Impl(DialogCanceller& owner) : m_owner(owner) { Start(100); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                m_owner.titles.push_back(d->GetTitle().ToStdString());
                d->EndModal(wxID_CANCEL);
            }
    }

private:
    DialogCanceller& m_owner;
};

DialogCanceller::DialogCanceller() : m_impl(new Impl(*this)) {}

DialogCanceller::~DialogCanceller() { delete m_impl; }

} // namespace uitest
