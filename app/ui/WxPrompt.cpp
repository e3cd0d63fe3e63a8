#include "app/ui/WxPrompt.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Texts longer than this are not laid out as a label at all: they scroll.
constexpr size_t kLabelLimit = 8192;

} // namespace

wxDialog* MakeMessageBox(wxWindow* parent, const std::string& text, const std::string& caption, unsigned type) {
    auto* dlg = new wxDialog(parent, wxID_ANY, pv::ui::FromCp(caption), wxDefaultPosition, wxDefaultSize,
                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const wxRect area = wxDisplay(static_cast<unsigned>(display == wxNOT_FOUND ? 0 : display)).GetClientArea();
    // Room for the text: three quarters of the screen less the icon, the
    // buttons and the borders.
    const wxSize room(std::max(200, area.width * 3 / 4 - 100), std::max(100, area.height * 3 / 4 - 120));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArtID art;
    switch (type & pv::kMbIconMask) {
    case pv::MB_ICONERROR: art = wxART_ERROR; break;
    case pv::MB_ICONQUESTION: art = wxART_QUESTION; break;
    case pv::MB_ICONEXCLAMATION: art = wxART_WARNING; break;
    case pv::MB_ICONINFORMATION: art = wxART_INFORMATION; break;
    default: break;
    }
    if (!art.empty())
        row->Add(new wxStaticBitmap(dlg, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
                 wxALL | wxALIGN_TOP, 10);

    const wxString shown = pv::ui::FromCp(text);
    wxStaticText* label = nullptr;
    if (text.size() <= kLabelLimit) {
        // Lines of a message box's usual measure (about 64 characters),
        // never wider than the room.
        label = new wxStaticText(dlg, wxID_ANY, shown);
        const int measure = std::min(room.x, label->GetCharWidth() * 64);
        label->Wrap(measure);
        const wxSize extent = label->GetBestSize();
        if (extent.x > room.x || extent.y > room.y) {
            label->Destroy();
            label = nullptr;
        }
    }
    if (label) {
        row->Add(label, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    } else {
        // Too long for the screen: it scrolls, wrapped at the box's width.
        auto* field = new wxTextCtrl(dlg, wxID_ANY, shown, wxDefaultPosition,
                                     wxSize(room.x, room.y),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP);
        field->SetInsertionPoint(0);
        row->Add(field, 1, wxALL | wxEXPAND, 10);
    }

    long buttons = wxOK;
    switch (type & pv::kMbButtonMask) {
    case pv::MB_OKCANCEL: buttons = wxOK | wxCANCEL; break;
    case pv::MB_YESNO: buttons = wxYES | wxNO; break;
    case pv::MB_YESNOCANCEL: buttons = wxYES | wxNO | wxCANCEL; break;
    default: break;
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(dlg->CreateStdDialogButtonSizer(buttons), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    dlg->SetSizerAndFit(column);
    for (int id : {wxID_YES, wxID_NO})
        if (wxWindow* button = dlg->FindWindow(id))
            button->Bind(wxEVT_BUTTON, [dlg, id](wxCommandEvent&) { dlg->EndModal(id); });
    // Escape answers Cancel, or OK on a box with OK alone; a Yes/No box
    // takes no Escape.
    dlg->SetEscapeId(buttons & wxCANCEL ? wxID_CANCEL : buttons == wxOK ? wxID_OK : wxID_NONE);
    dlg->SetAffirmativeId(buttons & wxOK ? wxID_OK : wxID_YES);
    // Centred on its window (the main window), or on the screen without one.
    if (parent && parent->IsShownOnScreen()) {
        const wxRect over = parent->GetScreenRect();
        const wxSize size = dlg->GetSize();
        dlg->Move(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    } else {
        dlg->CentreOnScreen();
    }
    return dlg;
}

int CWxPrompt::Show(const std::string& text, const std::string& caption, unsigned type) {
    wxWindow* parent = m_parent ? m_parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    wxDialog* box = MakeMessageBox(parent, text, caption, type);
    const int answer = box->ShowModal();
    box->Destroy();
    switch (answer) {
    case wxID_OK: return pv::IDOK;
    case wxID_YES: return pv::IDYES;
    case wxID_NO: return pv::IDNO;
    default: return pv::IDCANCEL;
    }
}
