#pragma once
// The main frame's MDI client: a press on the empty workspace gives the
// keyboard focus back to the main window and goes no further.
#include "platform/ui/MdiClient.h"

class CIMDIClient : public pv::ui::MdiClient {
public:
    explicit CIMDIClient(wxWindow* parent);
};
