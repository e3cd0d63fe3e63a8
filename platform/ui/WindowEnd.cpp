#include "platform/ui/WindowEnd.h"

#include "platform/ui/EventFilters.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

namespace pv::ui {

namespace {

class GoingWindowsFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_DESTROY) return Event_Skip;
        // A timer's events name its owner, a call queued with CallAfter the
        // window it was queued on.
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        // (the toolkit's answer also holds for every window inside one that
        // is being deleted)
        if (!window || !window->IsBeingDeleted()) return Event_Skip;
        // taken, so that nothing asks why it was not (a lost mouse capture)
        return Event_Processed;
    }
};

} // namespace

void KeepEventsOffGoingWindows() {
    AddFilterOnce<GoingWindowsFilter>();
}

} // namespace pv::ui
