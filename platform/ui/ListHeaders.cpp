/*
 * Catches sideways scroll events ahead of the report list, passes each to the list itself, then
 * repaints the header at its new position.
 */
#include "platform/ui/ListHeaders.h"

#include "platform/ui/EventFilters.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/listctrl.h>

namespace pv::ui {

namespace {

bool IsScrollEvent(wxEventType type) {
    return type == wxEVT_SCROLLWIN_TOP || type == wxEVT_SCROLLWIN_BOTTOM || type == wxEVT_SCROLLWIN_LINEUP ||
           type == wxEVT_SCROLLWIN_LINEDOWN || type == wxEVT_SCROLLWIN_PAGEUP ||
           type == wxEVT_SCROLLWIN_PAGEDOWN || type == wxEVT_SCROLLWIN_THUMBTRACK ||
           type == wxEVT_SCROLLWIN_THUMBRELEASE;
}

class ListHeaderFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        // ProcessEvent below runs the filters again for the same event; without the m_scrolling
        // test this filter would call itself endlessly.
        if (&event == m_scrolling || !IsScrollEvent(event.GetEventType())) return Event_Skip;
        if (static_cast<wxScrollWinEvent&>(event).GetOrientation() != wxHORIZONTAL) return Event_Skip;
        auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
        if (!list || !list->InReportView()) return Event_Skip;
        // The step as the list takes it, then its header drawn again.
        m_scrolling = &event;
        const bool handled = list->GetEventHandler()->ProcessEvent(event);
        m_scrolling = nullptr;
        // The header: the list's window other than the rows it scrolls.
        for (wxWindow* child : list->GetChildren())
            if (child != list->GetTargetWindow() && child->IsShown()) {
                child->Refresh();
                // Update paints now instead of leaving the refresh to a later paint.
                child->Update();
            }
        // Both answers end the outer processing, as the list has had the event; Event_Skip would
        // scroll it twice.
        return handled ? Event_Processed : Event_Ignore;
    }

private:
    const wxEvent* m_scrolling = nullptr;
};

} // namespace

void KeepListHeadersOverTheirColumns() {
    // Calling this again adds no second filter.
    AddFilterOnce<ListHeaderFilter>();
}

} // namespace pv::ui
