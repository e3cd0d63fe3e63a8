#include "app/ui/IMDIClient.h"

#include "platform/ui/DialogTemplate.h"

CIMDIClient::CIMDIClient(wxWindow* parent) : pv::ui::MdiClient(parent) {
    // A press on the empty workspace takes the keys for the main window:
    // the workspace itself holds them, since the main frame's symbol entry
    // listens there (focus given to the frame went on to whichever of its
    // bars or fields takes keys first).
    onEmptyAreaClick = [this] { SetFocus(); };
    tabLabel = [this](pv::ui::MdiChildFrame* child) {
        WORKBOOK_TAB_SOURCE source;
        source.windowText = pv::ui::ToCp(child->GetTitle());
        if (m_tabSource) m_tabSource(child, source);
        return pv::ui::FromCp(WorkbookTabLabel(source));
    };
}
