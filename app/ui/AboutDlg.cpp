/*
 * Builds the About box from a template and shows it modally. DoModal creates the window when it
 * has no handle yet, and returns wxID_CANCEL if the template fails to load.
 */
#include "app/ui/AboutDlg.h"

#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/statbmp.h>
#include <wx/xrc/xmlres.h>

CAboutDlg::CAboutDlg() = default;

bool CAboutDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "100"))
        return false;
    // A missing or different control gives null and the picture is skipped. The shorter side sets
    // the size: a 48 by 32 control asks for 32.
    if (auto* pic = dynamic_cast<wxStaticBitmap*>(FindWindow(3578))) {
        const wxSize sz = pic->GetSize();
        pic->SetBitmap(res::AboutPicture(std::min(sz.x, sz.y)));
    }
    FindWindow(1880)->SetValidator(pv::ui::TextExchange(&m_dataServer));
    FindWindow(1879)->SetValidator(pv::ui::TextExchange(&m_logonServer));
    FindWindow(1665)->SetValidator(pv::ui::TextExchange(&m_buildText));
    FindWindow(1881)->SetValidator(pv::ui::TextExchange(&m_quoteServer));
    return true;
}

int CAboutDlg::DoModal(wxWindow* parent) {
    if (!GetHandle() && !CreateFromTemplate(parent))
        return wxID_CANCEL;
    CentreOnParent();
    return ShowModal();
}
