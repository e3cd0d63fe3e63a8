/*
 * Defines the control notification event and passes it synchronously to a parent window's handler,
 * giving false when there is no parent.
 */
#include "controls/ControlEventsWnd.h"

namespace controls {

wxDEFINE_EVENT(EVT_CONTROL_NOTIFY, ControlNotifyEvent);

bool SendControlNotify(wxWindow* parent, ControlNotifyEvent& e) {
    if (!parent) return false;
    e.SetEventObject(parent);
    return parent->GetEventHandler()->ProcessEvent(e);
}

} // namespace controls
