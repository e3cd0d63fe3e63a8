/*
 * Counts the guards alive for each window and puts off destroying a window until its last guard is
 * gone. The counts and waiting callbacks sit in one map, whose entries last only while guards
 * exist. PumpPendingEvents holds a guard while handlers run, so a DestroyWhenIdle call from one of
 * them waits.
 */
#include "platform/ui/BusyGuard.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <map>

namespace pv::ui {

namespace {

struct State {
    int count = 0;
    std::function<void()> pending;
};

std::map<const wxWindow*, State>& States() {
    static std::map<const wxWindow*, State> states;
    return states;
}

} // namespace

BusyGuard::BusyGuard(wxWindow* window) : m_window(window), m_key(window) {
    if (m_key)
        ++States()[m_key].count;
}

BusyGuard::~BusyGuard() {
    if (!m_key)
        return;
    auto& states = States();
    auto it = states.find(m_key);
    if (it == states.end())
        return;
    if (--it->second.count > 0)
        return;
    // Taken out and the entry erased first, so the callback finds the window idle and may change
    // the map.
    std::function<void()> pending = std::move(it->second.pending);
    states.erase(it);
    if (pending && m_window)
        pending();
}

bool BusyGuard::IsBusy(const wxWindow* window) {
    auto it = States().find(window);
    return it != States().end() && it->second.count > 0;
}

bool BusyGuard::DestroyWhenIdle(wxWindow* window, std::function<void()> destroy) {
    auto it = States().find(window);
    if (it == States().end() || it->second.count == 0) {
        destroy();
        return true;
    }
    // A later request replaces the one waiting.
    it->second.pending = std::move(destroy);
    return false;
}

bool BusyGuard::SafeDestroy(wxWindow* window) {
    return DestroyWhenIdle(window, [window] { window->Destroy(); });
}

void PumpPendingEvents(wxWindow* owner) {
    BusyGuard guard(owner);
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    else if (wxTheApp)
        wxTheApp->Yield(true);
}

} // namespace pv::ui
