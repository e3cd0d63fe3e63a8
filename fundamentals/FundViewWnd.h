#pragma once
// The financial statement grid: a toolkit grid over the pane's cells
// (fundamentals/FundGrid.h). Cells can be edited only in the pane's edit
// mode; edits, moves of the current cell, right clicks and the function
// keys go to the pane; typed characters outside edit mode start the
// program's symbol entry. Prints itself with a title line.
#include <wx/grid.h>

#include <string>

class CFundSplit;
class CFundViewCore;

class CFundView : public wxGrid {
public:
    CFundView(wxWindow* parent, CFundSplit& owner);
    ~CFundView() override;

    // The grid shows the cells as they are now (row and column counts,
    // texts, styles); with `fit`, the column widths fit their contents and
    // the tags' column is at most as wide as a long tag.
    void Sync(bool fit);
    // The print run: the print dialog (or the PDF named by the owner or by
    // PALVENOR_PRINT_PDF), then the pages.
    void Print();
    // The selection as whole rows (1-based) and the current cell, into the cells' state.
    void TakeSelection();
    // Copies the selected cells (or the current one) as tab-separated text.
    void CopySelection();

private:
    void OnKeyDown(wxKeyEvent& e);
    void OnChar(wxKeyEvent& e);

    CFundSplit& m_owner;
    class Table;
    Table* m_table = nullptr;
};
