/*
 * Puts a combo box in front of a list model and keeps the two in step. Opening the list, picking
 * an entry, choosing from the set menu and the two window messages follow one path: the model is
 * told first, then SyncFromModel copies its items and selection back into the control. A change
 * made in the model by other code shows once SyncFromModel runs. Drawing works from the texts
 * already in the control, and typed symbol characters go to a callback instead of the model.
 */
#include "app/ui/ListCombo.h"

#include "platform/ui/ComboItems.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace {

// A small sheet with three lines: the list icon drawn before every item.
wxBitmap ListIcon() {
    wxBitmap bitmap(14, 14, 32);
    bitmap.UseAlpha();
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(wxBrush(wxColour(255, 255, 224)));
    dc.DrawRectangle(1, 0, 12, 14);
    dc.SetPen(wxPen(wxColour(0, 0, 160)));
    // y takes the values 3, 6 and 9; the next step, 12, is past the limit.
    for (int y = 3; y <= 10; y += 3)
        dc.DrawLine(3, y, 11, y);
    // The bitmap must leave the memory DC before it is used elsewhere, so it is deselected before
    // the return.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CListCombo::CListCombo(wxWindow* parent, int id, int width, ListComboHost host)
    : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(std::max(70, width), -1), 0,
                           nullptr, wxCB_READONLY),
      m_model(std::make_unique<CListComboModel>(std::move(host))),
      m_icon(ListIcon()) {
    SetPopupMaxHeight(300);
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    m_msg.Attach(this);
    m_msg.On(CListComboModel::kMsgShowName, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        const char* name = reinterpret_cast<const char*>(lParam);
        m_model->ShowName(name ? name : "");
        SyncFromModel();
        return 0;
    });
    m_msg.On(CListComboModel::kMsgReload, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
        m_model->Reload();
        SyncFromModel();
        return 0;
    });
    Bind(wxEVT_COMBOBOX_DROPDOWN, &CListCombo::OnDropDown, this);
    Bind(wxEVT_COMBOBOX, &CListCombo::OnSelect, this);
    Bind(wxEVT_CONTEXT_MENU, &CListCombo::OnContextMenu, this);
    // The set menu's states come from here, not from the frame's routing.
    pv::ui::BindOwnerCommands(this, [this] { return &m_menuStates; });
    Bind(wxEVT_CHAR, &CListCombo::OnChar, this);
    SyncFromModel();
}

// The message handlers capture this and use the model, so the window is let go before the members
// are destroyed.
CListCombo::~CListCombo() { m_msg.Attach(nullptr); }

void CListCombo::SyncFromModel() {
    // While this is set, OnSelect ignores selection events, so filling the control is not reported
    // to the model as a choice of the user.
    m_syncing = true;
    wxArrayString items;
    for (const std::string& item : m_model->Items())
        items.Add(pv::ui::FromCp(item));
    // Set replaces the whole list, so it is called only when the count or one of the texts
    // differs.
    bool same = items.size() == GetCount();
    for (size_t i = 0; same && i < items.size(); ++i)
        same = GetString(static_cast<unsigned>(i)) == items[i];
    if (!same)
        Set(items);
    const int sel = m_model->Selection();
    // A selection outside the list, such as -1, or 3 with three items, leaves the text blank.
    if (sel >= 0 && sel < static_cast<int>(GetCount()))
        SetSelection(sel);
    else
        SetValue(wxString());
    m_syncing = false;
}

void CListCombo::OnDropDown(wxCommandEvent& event) {
    m_model->DropDown();
    SyncFromModel();
    event.Skip();
}

void CListCombo::OnSelect(wxCommandEvent&) {
    if (m_syncing)
        return;
    // The model may settle on another selection than the one picked, so its answer is read back.
    m_model->SelectionChanged(GetSelection());
    SyncFromModel();
}

std::unique_ptr<wxMenu> CListCombo::MakeSetMenu() {
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("3635"));
    if (!menu)
        menu = std::make_unique<wxMenu>();
    const std::vector<LIST_SET_MENU_ITEM> entries = m_model->SetMenu();
    // Refilled in place, because the binding made in the constructor hands out a pointer to this
    // member.
    m_menuStates = pv::ui::CommandTable();
    for (const LIST_SET_MENU_ITEM& e : entries)
        m_menuStates.OnUpdate(e.command, [checked = e.checked](pv::ui::CommandState& s) {
            s.Enable(true);
            s.SetCheck(checked);
        });
    for (size_t i = 0; i < entries.size(); ++i) {
        const LIST_SET_MENU_ITEM& e = entries[i];
        if (e.command == CListComboModel::kMostRecentCommand) {
            if (!menu->FindItem(e.command))
                menu->AppendCheckItem(e.command, pv::ui::FromCp(e.text));
        } else {
            // The position is capped at the end of the menu: entry 3 in a menu with one item goes
            // to position 1.
            menu->InsertCheckItem(std::min(i, menu->GetMenuItemCount()), e.command, pv::ui::FromCp(e.text));
        }
        menu->Check(e.command, e.checked);
    }
    return menu;
}

void CListCombo::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A context menu asked for from the keyboard has no position and opens near the top-left
    // corner.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    std::unique_ptr<wxMenu> menu = MakeSetMenu();
    const int command = GetPopupMenuSelectionFromUser(*menu, at);
    if (command == wxID_NONE)
        return;
    m_model->SetMenuCommand(command);
    SyncFromModel();
}

void CListCombo::OnChar(wxKeyEvent& event) {
    if (m_enterSymbol && pv::ui::TypesSymbolCharacter(event))
        m_enterSymbol(event.GetKeyCode());
    else
        event.Skip();
}

wxCoord CListCombo::OnMeasureItem(size_t) const {
    // The 14 pixel icon plus 2 makes 16 the least height; a taller font raises it.
    return std::max(GetCharHeight(), m_icon.GetHeight() + 2);
}

void CListCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    // The control can be painted with no entry selected, and there is no text to fetch then.
    if (item == wxNOT_FOUND)
        return;
    pv::ui::DrawIconEntry(dc, rect, m_icon, GetString(static_cast<unsigned>(item)),
                          (flags & wxODCB_PAINTING_SELECTED) != 0);
}

void CListCombo::PaintList(wxDC& dc, int width) const {
    int y = 0;
    for (unsigned i = 0; i < GetCount(); ++i) {
        // Heights and entries come from the same methods the popup uses, so the picture follows
        // any change made to them.
        const int height = OnMeasureItem(i);
        const wxRect rect(0, y, width, height);
        const bool selected = static_cast<int>(i) == GetSelection();
        const wxColour back = wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW);
        dc.SetBrush(wxBrush(back));
        dc.SetPen(wxPen(back));
        dc.DrawRectangle(rect);
        OnDrawItem(dc, rect, static_cast<int>(i), selected ? wxODCB_PAINTING_SELECTED : 0);
        y += height;
    }
}
