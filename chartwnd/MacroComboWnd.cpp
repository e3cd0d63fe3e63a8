/*
 * Shows CMacroComboModel in an owner-drawn combo and links it to the program through the host's
 * callbacks. Picks and the two window messages change the model first, and Sync then copies its
 * entries and selection into the control. The model is thus the source and the control only a
 * picture of it, so a model change made elsewhere needs a Sync to be seen.
 */
#include "chartwnd/MacroComboWnd.h"

#include "platform/ui/ComboItems.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EmptyListKeys.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace {

// A small chart: three bars on a light ground.
wxBitmap MacroIcon() {
    wxBitmap bitmap(14, 14, 32);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(wxBrush(wxColour(224, 240, 255)));
    dc.DrawRectangle(0, 0, 14, 14);
    dc.SetPen(wxPen(wxColour(0, 128, 0), 2));
    dc.DrawLine(3, 10, 3, 5);
    dc.DrawLine(7, 8, 7, 2);
    dc.SetPen(wxPen(wxColour(192, 0, 0), 2));
    dc.DrawLine(11, 12, 11, 6);
    // The bitmap must be deselected from the memory DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CMacroCombo::CMacroCombo(wxWindow* parent, int id, int width, MacroComboHost host)
    : m_host(std::move(host)), m_icon(MacroIcon()) {
    Create(parent, id, wxString(), wxDefaultPosition, wxSize(std::max(70, width), -1), 0, nullptr, wxCB_READONLY);
    pv::ui::KeepMoveKeysOffEmptyList(*this);
    // Each host callback may be empty; without files the list holds just the default entry.
    m_model.Fill(m_host.files ? m_host.files() : std::vector<std::string>());
    Sync();
    m_msg.Attach(this);
    m_msg.On(CMacroComboModel::kMsgShowName, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        // A null lParam is read as an empty name, which selects the default entry.
        m_model.ShowName(lParam ? reinterpret_cast<const char*>(lParam) : "");
        Sync();
        return 0;
    });
    m_msg.On(CMacroComboModel::kMsgReload, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
        m_model.Refresh(m_host.files ? m_host.files() : std::vector<std::string>(),
                        m_host.configured ? m_host.configured() : std::string());
        Sync();
        return 0;
    });
    Bind(wxEVT_COMBOBOX, &CMacroCombo::OnSelect, this);
    Bind(wxEVT_CHAR, &CMacroCombo::OnChar, this);
}

// Detached first, since the message handlers capture this.
CMacroCombo::~CMacroCombo() { m_msg.Attach(nullptr); }

void CMacroCombo::Sync() {
    // While the flag is set OnSelect returns at once, so refilling the list can't load a macro.
    m_syncing = true;
    Clear();
    for (const std::string& e : m_model.m_entries) Append(pv::ui::FromCp(e));
    if (m_model.m_selection >= 0) SetSelection(m_model.m_selection);
    m_syncing = false;
}

void CMacroCombo::OnSelect(wxCommandEvent& e) {
    if (m_syncing) return;
    const std::string name = m_model.Pick(e.GetSelection());
    if (!name.empty() && m_host.load) m_host.load(name);
    // Focus moves to the main window so that following keys don't change the pick.
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) top->SetFocus();
    m_model.DropUnselectedTemporary();
    // The refill waits until this event is done, so the list isn't cleared while the control is
    // still handling the pick.
    CallAfter([this] { Sync(); });
}

void CMacroCombo::OnChar(wxKeyEvent& e) {
    // The open list keeps its own keys (arrows, Enter, Escape, search).
    if (IsPopupShown() || !m_host.enterSymbol || !pv::ui::TypesSymbolCharacter(e)) {
        e.Skip();
        return;
    }
    m_host.enterSymbol(e.GetKeyCode());
}

// The 14-pixel icon plus 2 makes rows at least 16 pixels high; a taller font makes them higher.
wxCoord CMacroCombo::OnMeasureItem(size_t) const { return std::max(GetCharHeight(), m_icon.GetHeight() + 2); }

void CMacroCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    // With no item there is no text to fetch, and the cast below would turn -1 into a huge index.
    if (item == wxNOT_FOUND) return;
    pv::ui::DrawIconEntry(dc, rect, m_icon, GetString(static_cast<unsigned>(item)),
                          (flags & wxODCB_PAINTING_SELECTED) != 0);
}
