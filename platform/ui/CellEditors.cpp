#include "platform/ui/CellEditors.h"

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

} // namespace

void DropCellEditorsWhenHidden() {
    static CellEditorDropper* dropper = nullptr;
    if (dropper) return;
    dropper = new CellEditorDropper;
    wxEvtHandler::AddFilter(dropper);
}

} // namespace pv::ui
