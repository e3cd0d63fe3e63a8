#pragma once
// A panel of `parent` holding a list whose in-place label entry is open and
// has the keyboard, as the List Viewer's symbol entry is after a double
// click. Null when the entry did not open.
#include "support/WxTestEnv.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

namespace uitest {

inline wxListCtrl* OpenListEntry(wxWindow* parent) {
    auto* panel = new wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    auto* list = new wxListCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT | wxLC_EDIT_LABELS);
    list->InsertColumn(0, "Symbol", wxLIST_FORMAT_LEFT, 120);
    list->InsertItem(0, "IBM");
    Pump();
    list->SetFocus();
    list->EditLabel(0);
    return PumpUntil([&] { return list->GetEditControl() && list->GetEditControl()->HasFocus(); }) ? list : nullptr;
}

} // namespace uitest
