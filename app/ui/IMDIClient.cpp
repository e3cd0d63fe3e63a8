#include "app/ui/IMDIClient.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/app.h>

CIMDIClient::CIMDIClient(wxWindow* parent) : pv::ui::MdiClient(parent) {
    onEmptyAreaClick = [] {
        if (wxTheApp && wxTheApp->GetTopWindow())
            wxTheApp->GetTopWindow()->SetFocus();
    };
    tabLabel = [this](pv::ui::MdiChildFrame* child) {
        WORKBOOK_TAB_SOURCE source;
        source.windowText = pv::ui::ToCp(child->GetTitle());
        if (m_tabSource)
            m_tabSource(child, source);
        return pv::ui::FromCp(WorkbookTabLabel(source));
    };
}
