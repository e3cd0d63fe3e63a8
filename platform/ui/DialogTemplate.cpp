/*
 * Loads dialogs from XRC resources, enlarges them to suit the desktop's widgets, and moves values
 * between controls and the program's variables. LoadDialogTemplate creates the children first,
 * then has FitTemplateLayout measure and scale them. The two validators write straight through the
 * pointer they were given, so the variable must outlive the transfers. Their text passes through
 * the Windows-1252 helpers, while file paths have a UTF-8 pair of their own.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/base/Codepage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace pv::ui {

wxString FromCp(const std::string& text) {
    return wxString::FromUTF8(pv::Cp1252ToUtf8(text).c_str());
}

std::string ToCp(const wxString& text) {
    return pv::Utf8ToCp1252(std::string(text.utf8_str()));
}

wxArrayString FromCpList(const std::vector<std::string>& texts) {
    wxArrayString out;
    for (const std::string& s : texts) out.Add(FromCp(s));
    return out;
}

wxString FromPath(const std::string& path) {
    const wxString text = wxString::FromUTF8(path.data(), path.size());
    // FromUTF8 gives an empty string for invalid bytes, so an empty result from a non-empty path
    // selects the Windows-1252 reading.
    return text.empty() && !path.empty() ? FromCp(path) : text;
}

std::string ToPath(const wxString& path) {
    return std::string(path.utf8_str());
}

bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, const char* name) {
    if (!wxXmlResource::Get()->LoadDialog(dlg, parent, name))
        return false;
    FitTemplateLayout(dlg);
    return true;
}

wxPoint2DDouble FitTemplateLayout(wxWindow* w) {
    // Each factor becomes the largest ratio of best to current size: children 20 high that need 25
    // and 30 make sy 1.5.
    double sx = 1.0, sy = 1.0;
    const wxWindowList& kids = w->GetChildren();
    for (wxWindow* c : kids) {
        if (c->IsTopLevel())
            continue;
        const wxSize cur = c->GetSize();
        // A zero size would make the ratios below divide by zero.
        if (cur.x <= 0 || cur.y <= 0)
            continue;
        const wxSize best = c->GetBestSize();
        const bool acrossToo = !(dynamic_cast<wxTextCtrl*>(c) || dynamic_cast<wxComboBox*>(c) ||
                                 dynamic_cast<wxChoice*>(c) || dynamic_cast<wxListBox*>(c) ||
                                 dynamic_cast<wxGauge*>(c) || dynamic_cast<wxStaticBox*>(c));
        // A group box's best height means nothing; its children are measured.
        if (!dynamic_cast<wxStaticBox*>(c) && !dynamic_cast<wxGauge*>(c))
            sy = std::max(sy, static_cast<double>(best.y) / cur.y);
        if (acrossToo)
            sx = std::max(sx, static_cast<double>(best.x) / cur.x);
    }
    // With this cap, a child needing more than three times its size stays below its best size.
    sx = std::min(sx, 3.0);
    sy = std::min(sy, 3.0);
    if (sx > 1.0 || sy > 1.0) {
        for (wxWindow* c : kids) {
            if (c->IsTopLevel())
                continue;
            const wxRect r = c->GetRect();
            // Edges are rounded, not widths, so touching children still touch: at sx 1.5, x 11 and
            // width 11 give edges 17 and 33, and a neighbour at 22 also starts at 33.
            const int x0 = static_cast<int>(r.x * sx + 0.5), y0 = static_cast<int>(r.y * sy + 0.5);
            const int x1 = static_cast<int>((r.x + r.width) * sx + 0.5);
            const int y1 = static_cast<int>((r.y + r.height) * sy + 0.5);
            c->SetSize(x0, y0, x1 - x0, y1 - y0);
        }
        const wxSize cs = w->GetClientSize();
        w->SetClientSize(static_cast<int>(cs.x * sx + 0.5), static_cast<int>(cs.y * sy + 0.5));
    }
    return wxPoint2DDouble(sx, sy);
}

bool TextExchange::TransferToWindow() {
    wxWindow* w = GetWindow();
    const wxString text = FromCp(*m_value);
    // ChangeValue, unlike SetValue, sends no text event, so filling the control does not look like
    // typing.
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        t->ChangeValue(text);
    else if (auto* c = dynamic_cast<wxComboBox*>(w))
        c->SetValue(text);
    else if (w)
        w->SetLabel(text);
    return true;
}

bool TextExchange::TransferFromWindow() {
    wxWindow* w = GetWindow();
    if (auto* t = dynamic_cast<wxTextCtrl*>(w))
        *m_value = ToCp(t->GetValue());
    else if (auto* c = dynamic_cast<wxComboBox*>(w))
        *m_value = ToCp(c->GetValue());
    else if (w)
        *m_value = ToCp(w->GetLabel());
    return true;
}

bool CheckExchange::TransferToWindow() {
    if (auto* c = dynamic_cast<wxCheckBox*>(GetWindow()))
        c->SetValue(*m_value != 0);
    return true;
}

bool CheckExchange::TransferFromWindow() {
    // A stored 5 ticks the box but comes back as 1.
    if (auto* c = dynamic_cast<wxCheckBox*>(GetWindow()))
        *m_value = c->GetValue() ? 1 : 0;
    return true;
}

} // namespace pv::ui
