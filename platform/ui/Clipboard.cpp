#include "platform/ui/Clipboard.h"

#include <wx/clipbrd.h>

namespace pv::ui {

namespace {

// What the toolkit still holds for either selection is freed here, owned or
// not: when the program still owns the clipboard, the toolkit's own Clear()
// that follows has nothing left to free.
void FreeHeldClipboardData() {
#ifdef __WXGTK__
    wxTheClipboard->GTKClearData(wxClipboard::Clipboard);
    wxTheClipboard->GTKClearData(wxClipboard::Primary);
#endif
}

} // namespace

bool PutOnClipboard(wxDataObject* data) {
    if (!wxTheClipboard->Open()) {
        delete data;
        return false;
    }
    FreeHeldClipboardData();
    const bool put = wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
    return put;
}

void DropClipboardData() {
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->Clear();
    FreeHeldClipboardData();
    wxTheClipboard->Close();
}

} // namespace pv::ui
