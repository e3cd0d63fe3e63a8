/*
 * Keeps each hook in two places that must agree: the window's wxWidgets handler chain, which
 * delivers the events, and a shared map from window to hooks, used for counting and for taking all
 * hooks off. HookWindow updates both, and TryBefore offers each event to WindowProc.
 */
#include "controls/SubclassWnd.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The hooks of each window, the last installed at the back.
std::map<const wxWindow*, std::vector<CSubclassWnd*>>& Hooks() {
    static std::map<const wxWindow*, std::vector<CSubclassWnd*>> hooks;
    return hooks;
}

} // namespace

CSubclassWnd::~CSubclassWnd() { HookWindow(nullptr); }

bool CSubclassWnd::HookWindow(wxWindow* window) {
    if (m_window) {
        auto it = Hooks().find(m_window);
        if (it != Hooks().end()) {
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            // Dropping the empty entry leaves no key behind for a window that may be gone.
            if (list.empty()) Hooks().erase(it);
        }
        m_window->RemoveEventHandler(this);
        m_window = nullptr;
    }
    if (window) {
        window->PushEventHandler(this);
        m_window = window;
        Hooks()[window].push_back(this);
    }
    return true;
}

bool CSubclassWnd::WindowProc(wxEvent&) { return false; }

int CSubclassWnd::HookCount(const wxWindow* window) {
    auto it = Hooks().find(window);
    return it == Hooks().end() ? 0 : static_cast<int>(it->second.size());
}

void CSubclassWnd::UnhookAll(wxWindow* window) {
    auto it = Hooks().find(window);
    if (it == Hooks().end()) return;
    // A copy, because each HookWindow call erases from the list being walked, and the last one
    // erases the entry itself.
    const std::vector<CSubclassWnd*> hooks = it->second;
    for (auto h = hooks.rbegin(); h != hooks.rend(); ++h) (*h)->HookWindow(nullptr);
}

bool CSubclassWnd::TryBefore(wxEvent& event) {
    // Destroy events of child windows travel up to their parents, so the event object is compared.
    if (m_window && event.GetEventType() == wxEVT_DESTROY && event.GetEventObject() == m_window) {
        // The window goes: every hook leaves its chain, and the window
        // itself still sees the event.
        wxWindow* window = m_window;
        UnhookAll(window);
        window->GetEventHandler()->ProcessEvent(event);
        // The event was sent again above, so passing it on would deliver it twice.
        return true;
    }
    if (WindowProc(event)) return true;
    return wxEvtHandler::TryBefore(event);
}
