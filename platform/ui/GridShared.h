#pragma once
// A grid's cell editors and renderers are made once and shared: each cell or
// attribute that uses one holds a reference to the same object. The grid
// asks again for the editor it showed when it hides it or asks whether it
// shows; one made anew for that asking was never created and has no
// control.
#include <wx/grid.h>

#include <vector>

namespace pv::ui {

// One more reference to `shared`, for the cell or attribute that takes it.
template <class T> T* Shared(T* shared) {
    shared->IncRef();
    return shared;
}

// Every cell of column `col` edited by `editor` (the column takes the
// reference handed in).
inline void SetColumnEditor(wxGrid& grid, int col, wxGridCellEditor* editor) {
    auto* attr = new wxGridCellAttr;
    attr->SetEditor(editor);
    grid.SetColAttr(col, attr);
}

// Drops the selected blocks that `cut` names and keeps the others chosen.
template <class Cut> void DropSelectedBlocks(wxGrid& grid, Cut cut) {
    std::vector<wxGridBlockCoords> kept;
    bool any = false;
    for (const wxGridBlockCoords& b : grid.GetSelectedBlocks()) {
        if (cut(b))
            any = true;
        else
            kept.push_back(b);
    }
    if (!any) return;
    grid.ClearSelection();
    for (const wxGridBlockCoords& b : kept)
        grid.SelectBlock(b.GetTopRow(), b.GetLeftCol(), b.GetBottomRow(), b.GetRightCol(), true);
}

// Called before rows pos .. pos + count - 1 of `grid` go (DeleteRows or a
// table's rows-deleted message). The toolkit's selection cuts a block that
// starts above those rows and ends among them to end at row `pos`, one row
// past the ones left when they were the last: a whole column chosen by its
// label and the grid then filled again with fewer rows kept a row that was
// gone, and the next change of the selection failed the grid's row check.
// Such a block is dropped first; the other blocks stay chosen.
inline void KeepSelectionOffGoingRows(wxGrid& grid, int pos, int count) {
    if (count <= 0 || pos <= 0) return;  // no block starts above row 0
    DropSelectedBlocks(grid, [&](const wxGridBlockCoords& b) {
        return b.GetTopRow() < pos && b.GetBottomRow() >= pos && b.GetBottomRow() < pos + count;
    });
}

// DeleteRows with the selection kept to rows that stay.
inline void DeleteGridRows(wxGrid& grid, int pos, int count) {
    KeepSelectionOffGoingRows(grid, pos, count);
    grid.DeleteRows(pos, count);
}

// The same for columns pos .. pos + count - 1: whole rows chosen and the
// grid then given fewer columns kept a column that was gone ("invalid column
// index in GetColPos" at the next click).
inline void KeepSelectionOffGoingCols(wxGrid& grid, int pos, int count) {
    if (count <= 0 || pos <= 0) return; // no block starts left of column 0
    DropSelectedBlocks(grid, [&](const wxGridBlockCoords& b) {
        return b.GetLeftCol() < pos && b.GetRightCol() >= pos && b.GetRightCol() < pos + count;
    });
}

// DeleteCols with the selection kept to columns that stay.
inline void DeleteGridCols(wxGrid& grid, int pos, int count) {
    KeepSelectionOffGoingCols(grid, pos, count);
    grid.DeleteCols(pos, count);
}

} // namespace pv::ui
