#pragma once
// The main frame's MDI client: a press on the empty workspace gives the
// keyboard focus back to the main window and goes no further; in the workbook
// mode each window's tab shows its document's name (a chart's symbol) or,
// without a document, the window's text.
#include "shell/WorkbookTabs.h"
#include "platform/ui/MdiClient.h"

#include <functional>

class CIMDIClient : public pv::ui::MdiClient {
public:
    explicit CIMDIClient(wxWindow* parent);

    // Adds the document facts of a child window to the source of its tab
    // (which holds the window's text already); none when not set.
    std::function<void(pv::ui::MdiChildFrame*, WORKBOOK_TAB_SOURCE&)> m_tabSource;
};
