/*
 * Finds or makes the one panel that fills the stock profile bar, and stacks panes in its vertical
 * sizer.
 */
#include "app/ui/ProfilePages.h"

#include "app/ui/MainFrame.h"
#include "res/CommandIds.h"

#include <wx/panel.h>
#include <wx/sizer.h>

wxWindow* ProfilePages(CMainFrame& frame) {
    wxWindow* bar = frame.GetBar(ids::kBarStockProfile);
    if (!bar) return nullptr;
    // The window name is the only record that the panel exists; change it here and below together,
    // or each call adds another panel.
    for (wxWindow* child : bar->GetChildren())
        if (child->GetName() == "ProfilePages") return child;
    auto* pages = new wxPanel(bar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ProfilePages");
    pages->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pages, 1, wxEXPAND);
    bar->SetSizer(sizer);
    return pages;
}

void AddProfilePage(wxWindow* pages, wxWindow* pane) {
    if (!pages || !pane) return;
    pages->GetSizer()->Add(pane, 1, wxEXPAND);
    pages->Layout();
}
