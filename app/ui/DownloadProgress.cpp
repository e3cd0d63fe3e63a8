#include "app/ui/DownloadProgress.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {
constexpr int kTextId = 1799;
} // namespace

CDownloadProgress::CDownloadProgress() : CProgressDlg(Template{"3611", 1800, 1801, false}) {}

std::unique_ptr<CDownloadProgress> CDownloadProgress::Make(wxWindow* parent) {
    auto window = std::make_unique<CDownloadProgress>();
    if (!window->Create(parent))
        return nullptr;
    window->SetRange(0, 100);
    return window;
}

void CDownloadProgress::SetPos(int position) { MoveTo(position); }

void CDownloadProgress::SetText(const std::string& text) {
    if (wxDialog* dlg = GetDialog())
        if (auto* line = dynamic_cast<wxStaticText*>(dlg->FindWindow(kTextId)))
            line->SetLabelText(pv::ui::FromCp(text));
}

std::string CDownloadProgress::GetText() const {
    wxDialog* dlg = GetDialog();
    auto* line = dlg ? dynamic_cast<wxStaticText*>(dlg->FindWindow(kTextId)) : nullptr;
    return line ? pv::ui::ToCp(line->GetLabelText()) : std::string();
}

void CDownloadProgress::OnCancel() {
    CProgressDlg::OnCancel();
    // The dialog ends as a Cancel ends it: the window goes; the object (and
    // the disabled owner) stay until the update destroys it.
    if (wxDialog* dlg = GetDialog())
        dlg->Hide();
}
