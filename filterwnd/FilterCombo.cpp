/*
 * Shows a CFilterComboModel as a read-only drop-down list. User choices, menu commands and calls
 * from the frame change the model first, then Sync rebuilds the entries and selection from it, so
 * the control keeps no state of its own to reconcile.
 */
#include "filterwnd/FilterCombo.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/menu.h>

CFilterCombo::CFilterCombo(wxWindow* parent, wxWindowID id, int width, FilterComboHost host)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(std::max(70, width), -1), 0, nullptr,
                 wxCB_READONLY | wxCB_DROPDOWN),
      m_model(std::move(host)) {
    m_model.Create();
    Sync();
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        // Sync appends the entries in model order and the box is unsorted, so the selected index
        // is also the model's.
        m_model.Choose(e.GetSelection());
        Sync();
        if (wxWindow* top = wxGetTopLevelParent(this)) top->SetFocus();
    });
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        if (GetCount() <= 1) RefreshEntries();
        e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        std::unique_ptr<wxMenu> menu = MakeSetMenu();
        // A context menu opened from the keyboard carries no position and appears at (5, 5); a
        // mouse position is in screen coordinates, while PopupMenu takes client ones.
        wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(e.GetPosition());
        PopupMenu(menu.get(), at);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        m_model.SetSet(CFilterComboModel::kMyFilters);
        Sync();
    }, kMyFilters);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        m_model.SetSet(CFilterComboModel::kFilterLibrary);
        Sync();
    }, kFilterLibrary);
}

std::unique_ptr<wxMenu> CFilterCombo::MakeSetMenu() const {
    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(kMyFilters, "My Filters");
    menu->AppendCheckItem(kFilterLibrary, "Filter Library");
    menu->Check(m_model.Set() == CFilterComboModel::kMyFilters ? kMyFilters : kFilterLibrary, true);
    return menu;
}

void CFilterCombo::ShowText(const std::string& text) {
    m_model.SetText(text);
    Sync();
}

void CFilterCombo::RefreshEntries() {
    m_model.Refresh();
    Sync();
}

void CFilterCombo::Sync() {
    Freeze();
    Clear();
    for (const std::string& e : m_model.Entries()) Append(pv::ui::FromCp(e));
    // SetSelection sends no event, so this does not lead back into Choose.
    if (m_model.Selection() >= 0) SetSelection(m_model.Selection());
    Thaw();
}
