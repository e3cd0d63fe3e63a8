#include "platform/ui/MouseCapture.h"

#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace pv::ui {

MouseCapture::MouseCapture(wxWindow* window, std::function<void()> onLost)
    : m_window(window), m_onLost(std::move(onLost)) {
    if (!m_window) return;
    m_window->Bind(wxEVT_MOUSE_CAPTURE_LOST, &MouseCapture::OnLost, this);
    m_window->Bind(wxEVT_DESTROY, &MouseCapture::OnDestroy, this);
}

MouseCapture::~MouseCapture() {
    Release();
    Unwatch();
}

void MouseCapture::Unwatch() {
    if (!m_window) return;
    m_window->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &MouseCapture::OnLost, this);
    m_window->Unbind(wxEVT_DESTROY, &MouseCapture::OnDestroy, this);
    m_window = nullptr;
}

bool MouseCapture::CanGrab(wxWindow* window) {
    if (!window || window->IsBeingDeleted() || !window->IsShownOnScreen()) return false;
#ifdef __WXGTK__
    // The toolkit grabs on the native window of the widget that takes the
    // window's input; a widget just moved to another parent has none until
    // it is realized again, and one not viewable cannot be grabbed.
    GtkWidget* widget = window->GetConnectWidget();
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    return native && gdk_window_is_viewable(native);
#else
    return true;
#endif
}

bool MouseCapture::Take() {
    if (Held()) return true;
    if (!CanGrab(m_window)) return false;
    m_window->CaptureMouse();
    if (Held()) return true;
#ifdef __WXGTK__
    // Refused after all: the toolkit's stack forgets the window, as when a
    // grab is broken (the window hears of it as a lost capture).
    wxWindow::GTKHandleCaptureLost();
#endif
    return false;
}

void MouseCapture::Release() {
    if (Held()) m_window->ReleaseMouse();
}

bool MouseCapture::Held() const {
    return m_window && m_window->HasCapture();
}

void MouseCapture::OnLost(wxMouseCaptureLostEvent&) {
    // handled (the toolkit checks that a window hears of its lost capture)
    if (m_onLost) m_onLost();
}

void MouseCapture::OnDestroy(wxWindowDestroyEvent& event) {
    // the event comes up from the window's children too
    if (event.GetEventObject() == m_window) {
        Release();
        Unwatch();
    }
    event.Skip();
}

} // namespace pv::ui
