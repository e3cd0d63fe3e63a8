#pragma once
// Driving modal dialogs of the list windows from a timer: the dialog shown,
// a window's centre, and steps run one after another while a modal loop
// runs.
#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/treectrl.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include "tests/ui/support/WxTestEnv.h"

namespace listtest {

template <class T>
T* ShownDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return t;
    return nullptr;
}

// The first item below `from` (at any depth) whose text is `text`.
inline wxTreeItemId FindItem(wxTreeCtrl* tree, const wxTreeItemId& from, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk(); c = tree->GetNextChild(from, cookie)) {
        if (tree->GetItemText(c) == text) return c;
        if (wxTreeItemId inner = FindItem(tree, c, text); inner.IsOk()) return inner;
    }
    return {};
}

inline wxPoint Centre(wxWindow* w) { return wxPoint(w->GetSize().x / 2, w->GetSize().y / 2); }

// Runs `steps` one after another from a timer while `start` runs (a modal
// dialog's loop): a step returns true when done. False when steps are left.
// `ms` only bounds a failure: the steps wait for what the dialogs show, and
// on a loaded machine a file chooser alone takes ten seconds and more to come
// and go (the list editor's export and import took 40 to 47 s).
inline bool Drive(const std::function<void()>& start, std::vector<std::function<bool()>> steps, int ms = 60000) {
    std::size_t next = 0;
    wxTimer timer;
    wxStopWatch running;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (running.Time() > ms) {
            // Out of time: the modal dialogs go, so the test ends and fails.
            // One a tick, the innermost (the last made) first: ending a
            // dialog quits the innermost loop that runs, so an outer one
            // ended while a nested one (a file chooser) still ran would
            // never return.
            for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
                if (auto* d = dynamic_cast<wxDialog*>(*it); d && d->IsModal()) {
                    d->EndModal(wxID_CANCEL);
                    break;
                }
            return;
        }
        if (next < steps.size() && steps[next]()) ++next;
    });
    timer.Start(150);
    start();
    wxStopWatch sw;
    while (next < steps.size() && sw.Time() < ms) uitest::Pump(1);
    timer.Stop();
    return next == steps.size();
}

}  // namespace listtest
