#include "platform/ui/CellEditors.h"

#include <wx/combobox.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/weakref.h>

namespace pv::ui {

namespace {

class CellEditorDropper : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_GRID_EDITOR_HIDDEN) return Event_Skip;
        auto* grid = wxDynamicCast(event.GetEventObject(), wxGrid);
        if (!grid) return Event_Skip;
        const auto& e = static_cast<wxGridEvent&>(event);
        // The grid hides the control while this event is sent: it goes once
        // the grid is done with it.
        grid->CallAfter([grid = wxWeakRef<wxGrid>(grid), row = e.GetRow(), col = e.GetCol()] {
            if (!grid || row < 0 || col < 0 || row >= grid->GetNumberRows() || col >= grid->GetNumberCols())
                return;
            wxGridCellEditor* editor = grid->GetCellEditor(row, col);
            if (!editor) return;
            const bool editing = grid->IsCellEditControlShown() && grid->GetGridCursorRow() == row &&
                                 grid->GetGridCursorCol() == col;
            if (!editing && editor->IsCreated() && !editor->GetWindow()->IsShown()) editor->Destroy();
            editor->DecRef();
        });
        return Event_Skip;
    }
};

// F2 over a grid's cells, before the window's accelerators: the current
// cell's editor opens, as the grid itself does for the character.
class F2CellEditStarter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        // The window hook comes first: a window of the frame may take a
        // function key there.
        if (event.GetEventType() != wxEVT_CHAR_HOOK && event.GetEventType() != wxEVT_KEY_DOWN)
            return Event_Skip;
        const auto& key = static_cast<wxKeyEvent&>(event);
        if (key.GetKeyCode() != WXK_F2 || key.HasAnyModifiers()) return Event_Skip;
        // The key comes to the grid or to the cell window that has the
        // focus: its own or one of its frozen parts.
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* grid = dynamic_cast<wxGrid*>(window);
        if (!grid && window) {
            grid = dynamic_cast<wxGrid*>(window->GetParent());
            if (grid && window != grid->GetGridWindow() && window != grid->GetFrozenColGridWindow() &&
                window != grid->GetFrozenRowGridWindow() && window != grid->GetFrozenCornerGridWindow())
                grid = nullptr;
        }
        if (!grid) return Event_Skip;
        if (grid->IsCellEditControlEnabled() || !grid->CanEnableCellControl()) return Event_Skip;
        grid->MakeCellVisible(grid->GetGridCursorCoords());
        grid->EnableCellEditControl();
        return Event_Processed;
    }
};

} // namespace

void ChoiceCellEditor::StartingKey(wxKeyEvent& event) {
    const wxChar ch = event.GetUnicodeKey();
    wxComboBox* combo = Combo();
    if (!combo || ch == WXK_NONE || ch < ' ') {
        event.Skip();
        return;
    }
    if (m_allowOthers) {
        combo->SetValue(wxString(ch));
        combo->SetInsertionPointEnd();
        return;
    }
    const wxString first = wxString(ch).Lower();
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (combo->GetString(i).Lower().StartsWith(first)) {
            combo->SetSelection(static_cast<int>(i));
            return;
        }
}

void StartCellEditsWithF2() {
    static F2CellEditStarter* starter = nullptr;
    if (starter) return;
    starter = new F2CellEditStarter;
    wxEvtHandler::AddFilter(starter);
}

void DropCellEditorsWhenHidden() {
    static CellEditorDropper* dropper = nullptr;
    if (dropper) return;
    dropper = new CellEditorDropper;
    wxEvtHandler::AddFilter(dropper);
}

} // namespace pv::ui
