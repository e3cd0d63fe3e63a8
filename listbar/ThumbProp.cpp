/*
 * Moves four integers between the thumbnail dialog's members and its controls; CreateFromTemplate
 * has to come first, as both transfers look the controls up by id.
 */
#include "listbar/ThumbProp.h"

#include <cstdlib>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

namespace {
void PutNumber(wxWindow* w, int value) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) t->ChangeValue(wxString::Format("%d", value));
}
void GetNumber(wxWindow* w, int* value) {
    // atoi takes the leading digits: "128px" gives 128, and text without a number gives 0.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) *value = std::atoi(pv::ui::ToCp(t->GetValue()).c_str());
}
}  // namespace

bool CThumbProp::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    return pv::ui::LoadDialogTemplate(this, parent, "3695");
}

bool CThumbProp::TransferDataToWindow() {
    PutNumber(FindWindow(kWidth), m_width);
    PutNumber(FindWindow(kHeight), m_height);
    PutNumber(FindWindow(kBars), m_bars);
    // A value outside 0 to 2 is shown as 1.
    if (auto* c = dynamic_cast<wxChoice*>(FindWindow(kTimeFrame)))
        c->SetSelection(m_timeFrame >= 0 && m_timeFrame <= 2 ? m_timeFrame : 1);
    return true;
}

bool CThumbProp::TransferDataFromWindow() {
    GetNumber(FindWindow(kWidth), &m_width);
    GetNumber(FindWindow(kHeight), &m_height);
    GetNumber(FindWindow(kBars), &m_bars);
    // With no selection (-1) the old time frame stays.
    if (auto* c = dynamic_cast<wxChoice*>(FindWindow(kTimeFrame)))
        if (c->GetSelection() >= 0) m_timeFrame = c->GetSelection();
    return true;
}
