#include "app/ui/IMDIClient.h"

#include <wx/app.h>

CIMDIClient::CIMDIClient(wxWindow* parent) : pv::ui::MdiClient(parent) {
    onEmptyAreaClick = [] {
        if (wxTheApp && wxTheApp->GetTopWindow())
            wxTheApp->GetTopWindow()->SetFocus();
    };
}
