#pragma once
// Helpers of the list dialogs built from templates: a control of our own
// put where the template keeps a placeholder panel, and the pages of a tab
// control fitted like the dialog itself.
#include <wx/bookctrl.h>
#include <wx/datetime.h>
#include <wx/window.h>

namespace listdlg {

// Destroys the placeholder `id` of `dlg` and makes the control in its
// place with `make(parent, rect)`; null when the template has none.
template <class T, class Make>
T* ReplacePlaceholder(wxWindow* dlg, int id, Make make) {
    wxWindow* placeholder = dlg->FindWindow(id);
    if (!placeholder) return nullptr;
    wxWindow* parent = placeholder->GetParent();
    const wxRect rect = placeholder->GetRect();
    placeholder->Destroy();
    return make(parent, rect);
}

// Fits the children of every page of `book` (as the template loader fits a
// dialog's) and grows the book and the dialog when a page needs more room.
void FitPages(wxWindow* dlg, wxBookCtrlBase* book);

// A date picker's value from YYYYMMDD (today for 0) and back (0 for none).
wxDateTime FromYmd(int ymd);
int ToYmd(const wxDateTime& d);

}  // namespace listdlg
