#include "app/ui/WxPrompt.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

int CWxPrompt::Show(const std::string& text, const std::string& caption, unsigned type) {
    long style = 0;
    switch (type & pv::kMbButtonMask) {
    case pv::MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case pv::MB_YESNO: style = wxYES_NO; break;
    case pv::MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
    }
    switch (type & pv::kMbIconMask) {
    case pv::MB_ICONERROR: style |= wxICON_ERROR; break;
    case pv::MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case pv::MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
    case pv::MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
    }
    wxWindow* parent = m_parent ? m_parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    wxMessageDialog box(parent, pv::ui::FromCp(text), pv::ui::FromCp(caption), style);
    switch (box.ShowModal()) {
    case wxID_OK: return pv::IDOK;
    case wxID_YES: return pv::IDYES;
    case wxID_NO: return pv::IDNO;
    default: return pv::IDCANCEL;
    }
}
