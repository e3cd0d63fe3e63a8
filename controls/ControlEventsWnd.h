#pragma once
// The one form in which the shared controls tell their parents about cell
// and item events: a typed event carrying the notification record (the
// standard header, then the fields), sent straight to the parent window.
#include "controls/ControlNotify.h"

#include <wx/event.h>
#include <wx/window.h>

namespace controls {

class ControlNotifyEvent : public wxCommandEvent {
public:
    ControlNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new ControlNotifyEvent(*this); }

    unsigned Code() const { return m_code; }
    unsigned m_code = 0;
    GRID_NOTIFY m_grid;      // the grid's codes 1224-1227
    EDITOR_NOTIFY m_editor;  // the list editor's codes 1124-1127
};

wxDECLARE_EVENT(EVT_CONTROL_NOTIFY, ControlNotifyEvent);

// Sends the event to `parent` (nothing without one); true when a handler
// took it.
bool SendControlNotify(wxWindow* parent, ControlNotifyEvent& e);

} // namespace controls
