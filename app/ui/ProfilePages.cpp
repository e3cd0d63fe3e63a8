#include "app/ui/ProfilePages.h"

#include "app/ui/MainFrame.h"
#include "res/CommandIds.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

wxBookCtrlBase* ProfilePages(CMainFrame& frame) {
    wxWindow* bar = frame.GetBar(ids::kBarStockProfile);
    if (!bar) return nullptr;
    for (wxWindow* child : bar->GetChildren())
        if (auto* pages = dynamic_cast<wxBookCtrlBase*>(child)) return pages;
    auto* pages = new wxNotebook(bar, wxID_ANY);
    // GTK's notebook must never be given less than its tabs need.
    pages->SetMinSize(wxSize(240, 120));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pages, 1, wxEXPAND);
    bar->SetSizer(sizer);
    return pages;
}
