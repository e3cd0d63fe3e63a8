#pragma once
// Keeps a window alive while code that pumps messages on its behalf runs (a
// progress loop, a print-abort loop, any nested loop): a destruction asked
// for meanwhile waits until the last guard on the window ends.
#include <type_traits>

#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>

namespace pv::ui {

class BusyGuard {
public:
    explicit BusyGuard(wxWindow* window);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    static bool IsBusy(const wxWindow* window);
    // Runs `destroy` now when no guard holds the window, else once the last
    // guard ends (and only if the window still exists). True when it ran now.
    static bool DestroyWhenIdle(wxWindow* window, std::function<void()> destroy);
    // DestroyWhenIdle with the toolkit's Destroy().
    static bool SafeDestroy(wxWindow* window);

private:
    wxWeakRef<wxWindow> m_window;
    const wxWindow* m_key;
};

// Dispatches every pending event of the thread (any window) without waiting,
// while guarding `owner` (may be null).
void PumpPendingEvents(wxWindow* owner);

} // namespace pv::ui
