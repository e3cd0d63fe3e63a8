// "Edit Subscriber Table": the grid over the subscriber table core.
#include "chartwnd/AnnotSubscribers.h"
#include "chartwnd/AnnotationDlgWnd.h"

#include "data/KestroBlock.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/grid.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// Unpacks a COLORREF, whose low byte is red: 0x0000FF gives pure red.
wxColour ToColour(int c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Grid row r shows m_rows[r]. Sorting or leaving out rows here would make OK send changes for the
// wrong subscriptions.
void FillGrid(wxGrid& grid, const CSubscriberTable& table) {
    grid.CreateGrid(static_cast<int>(table.m_rows.size()), 4);
    grid.HideRowLabels();
    for (int c = 0; c < 4; ++c) grid.SetColLabelValue(c, CSubscriberTable::kHeaders[c]);
    grid.SetColFormatBool(2);
    for (int r = 0; r < static_cast<int>(table.m_rows.size()); ++r) {
        const SUBSCRIBER_ROW& row = table.m_rows[static_cast<size_t>(r)];
        grid.SetCellValue(r, 0, pv::ui::FromCp(row.category));
        grid.SetCellValue(r, 1, pv::ui::FromCp(row.publisher));
        grid.SetReadOnly(r, 0);
        grid.SetReadOnly(r, 1);
        // wxGrid's boolean cells hold "1" for checked and an empty text for unchecked; the click
        // and OK handlers depend on these same values.
        grid.SetCellValue(r, 2, row.enabled ? "1" : "");
        grid.SetCellAlignment(r, 2, wxALIGN_CENTRE, wxALIGN_CENTRE);
        grid.SetReadOnly(r, 3);
        if (row.colour > 0)
            grid.SetCellBackgroundColour(r, 3, ToColour(row.colour));
        else
            grid.SetCellValue(r, 3, pv::ui::FromCp(CSubscriberTable::ColourText(row.colour)));
    }
    grid.AutoSizeColumns(false);
}

} // namespace

void RunSubscriberTable(wxWindow* parent) {
    res::LoadResources();
    CSubscriberTable table;
    // The result is not checked: if loading fails, the dialog opens with an empty grid.
    table.Load(g_pServerSession);
    wxDialog window;
    if (!pv::ui::LoadDialogTemplate(&window, parent, "3672")) return;
    wxWindow* host = window.FindWindow(CSubscriberTable::kGrid);
    if (!host) return;
    auto* grid = new wxGrid(host, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    host->SetSizer(sizer);
    // Filled before the widths are measured below, since FillGrid sizes the columns to their
    // contents.
    FillGrid(*grid, table);
    host->Layout();
    // column 1 takes what the four columns leave of the grid's width
    int used = 0;
    for (int c = 0; c < 4; ++c) used += grid->GetColSize(c);
    // Four pixels are held back. A client width of 400 with 300 used gives the publisher column 96
    // more.
    const int spare = host->GetClientSize().x - used - 4;
    if (spare > 0) grid->SetColSize(1, grid->GetColSize(1) + spare);
    // one click flips the check box cell
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [grid](wxGridEvent& e) {
        // Other columns keep the grid's normal click handling through Skip. For the check box it
        // is withheld, so this handler alone deals with the click.
        if (e.GetCol() != 2) {
            e.Skip();
            return;
        }
        grid->SetCellValue(e.GetRow(), 2, grid->GetCellValue(e.GetRow(), 2) == "1" ? "" : "1");
    });
    // Window and table are captured by reference, which works because both live on this stack
    // frame until ShowModal has returned.
    window.Bind(wxEVT_BUTTON, [&window, &table, grid](wxCommandEvent&) {
        std::vector<int> checked;
        // Builds one entry per grid row in order, as Commit matches them to the rows by index.
        for (int r = 0; r < grid->GetNumberRows(); ++r) checked.push_back(grid->GetCellValue(r, 2) == "1" ? 1 : 0);
        table.Commit(g_pServerSession, checked);
        // Closes with OK whatever number of calls Commit reports.
        window.EndModal(wxID_OK);
    }, wxID_OK);
    window.CentreOnParent();
    window.ShowModal();
}
