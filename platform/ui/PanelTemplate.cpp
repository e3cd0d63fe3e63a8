/*
 * Loads XRC panels and swaps real controls in for their placeholders, which are found by XRC id,
 * so the layout has to be loaded before anything can be placed.
 */
#include "platform/ui/PanelTemplate.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace pv::ui {

bool LoadPanelTemplate(wxWindow* panel, wxWindow* parent, const char* name) {
    auto* p = dynamic_cast<wxPanel*>(panel);
    if (!p || !wxXmlResource::Get()->LoadPanel(p, parent, name)) return false;
    FitTemplateLayout(p);
    wxSize extent = p->GetClientSize();
    for (wxWindow* c : p->GetChildren()) {
        const wxRect r = c->GetRect();
        // GetRight is the last pixel inside the control: x 10 and width 90 give 99, so an extent
        // of 100.
        extent.x = std::max(extent.x, r.GetRight() + 1);
        extent.y = std::max(extent.y, r.GetBottom() + 1);
    }
    p->SetMinClientSize(extent + wxSize(8, 8));
    return true;
}

void PlaceAtPlaceholder(wxWindow* parent, wxWindow* w, int id) {
    wxWindow* p = parent->FindWindow(wxXmlResource::GetXRCID(wxString::Format("place_%d", id)));
    if (!p) return;
    w->SetSize(p->GetRect());
    p->Destroy();
}

} // namespace pv::ui
