/*
 * Shows a report in a tabbed child window, one grid for each view, and carries out the popup
 * menu's commands. OpenReportWindow builds the document, then the frame with its views, and loads
 * the first view; another view loads when its tab is first shown. A grid reads its cells from the
 * tab's model through Table, so a change to the model's rows or columns must be followed by Sync,
 * which tells the grid the new counts. Work that could move columns or delete a view during its
 * own event is queued with CallAfter. BeginFill and EndFill enclose a load, so that closing can
 * wait for it.
 */
#include "reportwnd/ReportWnd.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/ui/CanvasPrintout.h"
#include "data/KestroData.h"
#include "platform/base/FileIO.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/GridShared.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/Notebook.h"
#include "platform/ui/PrintJob.h"
#include "reportwnd/ReportDialogs.h"
#include "reports/ReportPrint.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/print.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>

namespace reportwnd {

using pv::ui::FromCp;
using pv::ui::ToCp;

// Takes the report's result instance. While it is unset, the popup's entry is disabled and the
// command does nothing.
std::function<void(int)> g_openGroupPie;
// Gives the path to write, or an empty string on Cancel, at which Export stops. Being a variable,
// it can be replaced by another way of choosing.
std::function<std::string(wxWindow*)> g_exportPathChooser = [](wxWindow* parent) {
    wxFileDialog dlg(parent, "Export to Text File", wxString(), wxString(),
                     pv::ui::FileWildcard("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dlg.SetFilterIndex(0);
    if (dlg.ShowModal() != wxID_OK) return std::string();
    wxString path = dlg.GetPath();
    // Only the part after the last slash is searched, so a dot in a folder does not count:
    // "/a.b/report" becomes "/a.b/report.txt", while "/a.b/report.csv" stays.
    if (path.AfterLast('/').Find('.') == wxNOT_FOUND) path += ".txt";
    return pv::ui::ToPath(path);
};

// ----- the grid's table over the tab's model -----

class CReportView::Table : public wxGridTableBase {
public:
    explicit Table(CReportGrid* grid) : m_grid(grid) {}
    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return m_cols; }
    wxString GetValue(int row, int col) override {
        // The table has one column more than the model, holding the row's key. With 5 model
        // columns, columns 0 to 4 are cells and column 5 is the key.
        if (col < m_grid->Columns()) return FromCp(m_grid->Cell(row, col));
        return row < m_grid->Rows() ? FromCp(m_grid->Key(row)) : wxString();
    }
    // Edits are dropped: the model changes only through the view's commands.
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override {
        if (col < m_grid->Columns()) return FromCp(m_grid->Header(col));
        return FromCp(m_grid->KeyHeader());
    }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int, int col, wxGridCellAttr::wxAttrKind) override {
        if (col < 0 || col >= static_cast<int>(m_attrs.size())) return nullptr;
        // The grid releases each attribute it is given, so it gets a reference of its own. Without
        // this the attribute would be deleted while m_attrs still points to it.
        m_attrs[static_cast<std::size_t>(col)]->IncRef();
        return m_attrs[static_cast<std::size_t>(col)];
    }
    // Takes the model's counts and formats; tells the grid what changed.
    void Sync(wxFont base) {
        // Gives up only the table's own references; an attribute the grid still holds lives until
        // the grid releases it.
        for (wxGridCellAttr* a : m_attrs) a->DecRef();
        m_attrs.clear();
        for (int c = 0; c < m_grid->Columns(); ++c) {
            const COLUMN_FORMAT& f = m_grid->Format(c);
            auto* a = new wxGridCellAttr;
            a->SetReadOnly();
            a->SetAlignment(f.RightAligned() ? wxALIGN_RIGHT : f.kind == COLUMN_FORMAT::Centred ? wxALIGN_CENTRE
                                                                                                 : wxALIGN_LEFT,
                            wxALIGN_CENTRE);
            // A font is set only for a styled column; the others keep following the grid's default
            // font.
            if (f.bold || f.italic || f.underline) {
                wxFont font = base;
                if (f.bold) font.SetWeight(wxFONTWEIGHT_BOLD);
                if (f.italic) font.SetStyle(wxFONTSTYLE_ITALIC);
                if (f.underline) font.SetUnderlined(true);
                a->SetFont(font);
            }
            m_attrs.push_back(a);
        }
        const int rows = m_grid->Rows();
        // The key column is counted once the model has columns or rows: 5 columns make 6 here,
        // while an empty model makes 0 and so an empty grid.
        const int cols = m_grid->Columns() > 0 || rows > 0 ? m_grid->Columns() + 1 : 0;
        wxGrid* view = GetView();
        if (rows < m_rows) {
            // Done while the grid still has these rows, before it is told that they go.
            pv::ui::KeepSelectionOffGoingRows(*view, rows, m_rows - rows);
            // Only the change in count is told, as if it happened at the end: from 100 rows to 60,
            // it is 40 rows deleted from row 60. Changed contents show through the view's
            // ForceRefresh.
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, m_rows - rows);
            // The count changes before the message is processed, so that the table already answers
            // with the new size while the grid adjusts.
            m_rows = rows;
            view->ProcessTableMessage(msg);
        } else if (rows > m_rows) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - m_rows);
            m_rows = rows;
            view->ProcessTableMessage(msg);
        }
        if (cols < m_cols) {
            pv::ui::KeepSelectionOffGoingCols(*view, cols, m_cols - cols);
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, cols, m_cols - cols);
            m_cols = cols;
            view->ProcessTableMessage(msg);
        } else if (cols > m_cols) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, cols - m_cols);
            m_cols = cols;
            view->ProcessTableMessage(msg);
        }
    }
    // Must not read m_grid: the grid deletes its table in wxGrid's destructor, after the view's
    // m_tab has been destroyed.
    ~Table() override {
        for (wxGridCellAttr* a : m_attrs) a->DecRef();
    }

private:
    CReportGrid* m_grid;
    // The counts the grid was last told, which may lag behind the model's until Sync.
    int m_rows = 0;
    int m_cols = 0;
    // One attribute for each model column, each with one reference owned here; the key column has
    // none and gets the grid's defaults.
    std::vector<wxGridCellAttr*> m_attrs;
};

// ----- the view -----

CReportView::CReportView(wxWindow* parent, CReportFrame* frame, CISReportDoc* doc, int index)
    : wxGrid(parent, wxID_ANY), m_frame(frame), m_tab(doc, index) {
    m_table = new Table(&m_tab.m_grid);
    // The grid owns the table from here on; m_table is kept only to call Sync and must not be
    // deleted.
    SetTable(m_table, true);
    EnableEditing(false);
    SetRowLabelSize(40);
    SetDefaultCellOverflow(false);
    DisableDragRowSize();
    // A column dragged by its header moves on the server too; the key column stays last.
    EnableDragColMove(true);
    Bind(wxEVT_GRID_COL_MOVE, [this](wxGridEvent& e) {
        const int col = e.GetCol();
        // An index past the model's columns is the key column, which may not be dragged.
        if (col < 0 || col >= m_tab.m_grid.Columns()) {
            e.Veto();
            return;
        }
        // The grid places the column after this event: the model takes the
        // move then and the grid shows the model's order again.
        CallAfter([this, col, life = std::weak_ptr<bool>(m_life)] {
            // The view may be gone by the time the queued call runs; m_life expires with it.
            if (life.expired()) return;
            // The new position must be read before ResetColPos discards it. A drop behind the key
            // column is pulled back: with 5 model columns, position 5 becomes 4.
            const int at = std::min(GetColPos(col), m_tab.m_grid.Columns() - 1);
            // The model does the reordering, so the grid's own order returns to plain; keeping
            // both would move the column twice on screen.
            ResetColPos();
            MoveColumns(col, col, at);
        });
    });
    // With columns movable the grid leaves a header's click alone: it selects
    // the column here (Ctrl adds to the selection, Shift extends it), then the
    // grid goes on to a drag.
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this](wxGridEvent& e) {
        e.Skip();
        const int col = e.GetCol();
        // Clicks on row labels, the corner or the key column, and clicks over an empty table, are
        // left to the grid.
        if (e.GetRow() >= 0 || col < 0 || col >= m_tab.m_grid.Columns() || GetNumberRows() == 0) return;
        const int anchor = GetGridCursorCol();
        if (e.ShiftDown() && anchor >= 0) {
            // The cursor's column is the fixed end: with the cursor in column 4, Shift and a click
            // on 2 select columns 2 to 4.
            SelectBlock(0, std::min(anchor, col), GetNumberRows() - 1, std::max(anchor, col), e.ControlDown());
            return;
        }
        SelectCol(col, e.ControlDown());
    });
    // Rows and columns are passed on counted from 1. A label's event has -1 for the missing part,
    // so 0 means no row or no column.
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) { OnRightClick(e.GetRow() + 1, e.GetCol() + 1, e.GetPosition()); });
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [this](wxGridEvent& e) {
        OnRightClick(e.GetRow() + 1, e.GetCol() + 1, e.GetPosition());
    });
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& e) { ChartRow(e.GetRow() + 1); });
    Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, [](wxGridEvent&) {});  // no sort on the header
    // The row the grid's cursor moves to is only noted: the grid places its
    // cursor by itself too (as it fills, as its tab first shows). The charts
    // follow it once the user's click or key that moved it is released.
    Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& e) {
        e.Skip();
        // While several whole rows are selected, the noted row stays, so extending a selection
        // does not switch the charts.
        if (GetSelectedRows().size() <= 1) m_currentRow = e.GetRow();
    });
    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        // A release counts only if the press was in this grid too, so one left over from a press
        // elsewhere loads no chart.
        m_pressed = true;
    });
    GetGridWindow()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        if (!std::exchange(m_pressed, false)) return;
        // Queued so that the grid has finished with the release before the charts load.
        CallAfter([this, life = std::weak_ptr<bool>(m_life)] {
            if (!life.expired()) BrowseCurrentRow();
        });
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        e.Skip();
        // Pairs key presses with releases as for the mouse. A held arrow key repeats this event
        // but loads the charts once, on release.
        m_keyDown = true;
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
        e.Skip();
        if (!std::exchange(m_keyDown, false)) return;
        CallAfter([this, life = std::weak_ptr<bool>(m_life)] {
            if (!life.expired()) BrowseCurrentRow();
        });
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint at = e.GetPosition();
        // A menu opened from the keyboard has no position and is shown near the view's corner.
        at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
        // Takes off the label area, then adds the scroll offset. Unscrolled, with the row labels
        // 40 wide, a click at x = 100 is at 60 in the cells.
        const wxPoint logical = CalcUnscrolledPosition(at - GetGridWindow()->GetPosition());
        const int row = YToRow(logical.y), col = XToCol(logical.x);
        // Any data row counts, the last one too.
        const bool cell = row >= 0 && row < m_tab.m_grid.Rows() && col >= 0 && col < m_tab.m_grid.Columns();
        // Outside the cells both become 0, for which MakePopup disables the chart and sort
        // entries.
        m_clickedRow = cell ? row + 1 : 0;
        m_clickedCol = cell ? col + 1 : 0;
        std::unique_ptr<wxMenu> menu = MakePopup(m_clickedRow, m_clickedCol);
        if (SelectedRowsOrCurrent().empty()) {
            menu->Enable(kDeleteRow, false);
            // The recorded state must change along with the menu, or the update handler would
            // enable the entry again from the old one.
            m_popupStates[kDeleteRow] = false;
        }
        PopupMenu(menu.get(), at);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    // The popup's entries are this view's: their states are the ones it was made with.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        const auto it = m_popupStates.find(e.GetId());
        if (it == m_popupStates.end()) {
            e.Skip();
            return;
        }
        e.Enable(it->second);
    });
}

CReportView::~CReportView() { *m_life = false; }

void CReportView::LoadView() {
    // More than one caller can ask for the same load, such as AddView and the page change it
    // causes; only the first gets past here.
    if (m_tab.m_loaded) return;
    wxBusyCursor wait;
    std::unique_ptr<wxProgressDialog> progress;
    auto step = [&](int done) {
        if (!progress) {
            // Only long replies: the fill asks from row 1 on.
            progress = pv::ui::OpenProgressBox("Creating Report", "Creating Report", 1 << 30, wxGetTopLevelParent(this),
                                               wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        }
        // The box is updated on each hundredth row only. After the user aborts, Update returns
        // false, which is passed to the load as the sign to stop.
        if (done % 100 != 0) return true;
        // The value stays below the box's maximum, since reaching it would hide the box by itself.
        return progress->Update(std::min(done, (1 << 30) - 1));
    };
    // The progress box lets events through, so the user can close the window during the load. The
    // frame then waits until EndFill, as closing at once would destroy the view under this method.
    m_frame->BeginFill();
    m_tab.Load(theApp.m_activeList.m_instanceId, step);
    progress.reset();
    Sync();
    m_frame->EndFill();
}

void CReportView::Sync() {
    BeginBatch();
    // The table must take the new counts first: FitColumns sets widths on columns the grid has to
    // know already.
    m_table->Sync(GetDefaultCellFont());
    EndBatch();
    FitColumns();
    ForceRefresh();
}

// Must be taken before the model changes, because headers and widths are matched by index. The
// hidden key column is left out.
CReportView::ColumnWidthList CReportView::ColumnWidths() const {
    ColumnWidthList widths;
    const CReportGrid& g = m_tab.m_grid;
    for (int c = 0; c < g.Columns() && c < GetNumberCols(); ++c)
        widths.emplace_back(g.Header(c), GetColSize(c));
    return widths;
}

void CReportView::Sync(ColumnWidthList widths) {
    // Fits all columns first, so one without a remembered width, such as a new one, keeps the
    // fitted size.
    Sync();
    // A width the user dragged stays with its column (found by its header,
    // the first one unused where two are alike).
    const CReportGrid& g = m_tab.m_grid;
    for (int c = 0; c < g.Columns() && c < GetNumberCols(); ++c) {
        const auto kept =
            std::find_if(widths.begin(), widths.end(), [&](const auto& w) { return w.first == g.Header(c); });
        if (kept == widths.end()) continue;
        SetColSize(c, kept->second);
        // Each width is used once: with two columns headed "Price", 60 and 90 wide, the first
        // takes 60 and the second 90.
        widths.erase(kept);
    }
    ForceRefresh();
}

void CReportView::FitColumns() {
    const CReportGrid& g = m_tab.m_grid;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetDefaultCellFont());
    for (int c = 0; c < g.Columns(); ++c) {
        // The longest text of the column stands for its width.
        const int at = g.LongestCell(c);
        wxClientDC labels(GetGridColLabelWindow());
        labels.SetFont(GetLabelFont());
        int w = labels.GetTextExtent(FromCp(g.Header(c))).x + 16;
        if (at >= 0) {
            wxFont font = dc.GetFont();
            if (g.Format(c).bold) font.SetWeight(wxFONTWEIGHT_BOLD);
            dc.SetFont(font);
            // The wider of header and longest cell wins: a header of 50 asks for 66, a cell text
            // of 80 asks for 104, so the column gets 104.
            w = std::max(w, dc.GetTextExtent(FromCp(g.Cell(at, c))).x + 24);
            // The bold font of this column must not be used to measure the next.
            dc.SetFont(GetDefaultCellFont());
        }
        SetColSize(c, std::max(w, 30));
        EnableDragColSize(true);
    }
    const int key = g.Columns();
    if (GetNumberCols() > key) {
        // The key column stays in the table but is hidden by a width of 0, and is locked so that
        // the user cannot drag it open.
        SetColSize(key, 0);
        DisableColResize(key);
    }
}

std::vector<int> CReportView::SelectedRowsOrCurrent() const {
    // A row can come from both the row and the block selection; the set keeps it once and in
    // rising order.
    std::set<int> rows;
    for (int r : GetSelectedRows()) rows.insert(r);
    const int lastRow = GetNumberRows() - 1, lastCol = GetNumberCols() - 1;
    for (const wxGridBlockCoords& b : GetSelectedBlocks()) {
        // Whole columns picked by their headers select no rows (the whole
        // table does).
        const bool wholeColumns = b.GetTopRow() == 0 && b.GetBottomRow() >= lastRow &&
                                  (b.GetLeftCol() > 0 || b.GetRightCol() < lastCol);
        // In a table of one row, a single cell looks the same as a whole column, so there the
        // block does select the row.
        if (wholeColumns && lastRow > 0) continue;
        for (int r = b.GetTopRow(); r <= b.GetBottomRow(); ++r) rows.insert(r);
    }
    if (rows.empty() && GetGridCursorRow() >= 0 && m_tab.m_grid.Rows() > 0) rows.insert(GetGridCursorRow());
    return {rows.begin(), rows.end()};
}

std::vector<int> CReportView::SelectedColumnsOrCurrent() const {
    std::vector<int> cols;
    for (int c : GetSelectedCols())
        if (c < m_tab.m_grid.Columns()) cols.push_back(c);
    // The cursor's column stands in when no whole column is selected. The key column is not
    // returned, so the result can be empty.
    if (cols.empty() && GetGridCursorCol() >= 0 && GetGridCursorCol() < m_tab.m_grid.Columns())
        cols.push_back(GetGridCursorCol());
    return cols;
}

// `row` and `col` count from 1, with 0 for none. The enabled states are also recorded in
// m_popupStates, from which the view answers update events.
std::unique_ptr<wxMenu> CReportView::MakePopup(int row, int col) {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kChart, "Kestro Chart", "Display KESTRO Chart");
    auto* sort = new wxMenu;
    sort->Append(kSortDescending, "Descending", "Sort rows in Descending order by the selected field.");
    sort->Append(kSortAscending, "Ascending", "Sort rows in Ascending order by the selected field.");
    const wxString sortCaption =
        col > 0 && col <= m_tab.m_grid.Columns() ? "Sort by " + FromCp(m_tab.m_grid.Header(col - 1)) : wxString("Sort By");
    menu->Append(kSortMenu, sortCaption, sort);
    menu->Append(kGroupPie, "Group Pie Chart");
    menu->Append(kFont, "Font...", "Change font properties");
    menu->AppendSeparator();
    menu->Append(kAddColumn, "Add Column...");
    menu->Append(kRemoveColumn, "Remove Column");
    menu->Append(kEditFilter, "Edit Report Filter...");
    auto* view = new wxMenu;
    view->Append(kSetDefault, "Set as Default");
    view->Append(kNewView, "Create New View");
    view->Append(kHideView, "Hide This View", "Hide the active view from this report.");
    view->Append(kAllVisible, "Reset All to Visible");
    view->Append(kSaveView, "Save Format...", "Save Report View Format");
    menu->Append(kViewMenu, "View", view);
    menu->AppendSeparator();
    menu->Append(kCopy, "Copy");
    menu->Append(kCopyToList, "Copy to Browse List", "Copy the symbols to the active KESTRO list");
    menu->Append(kCopyHtml, "Copy as HTML", "Copy to the Clipboard as HTML");
    const bool several = SelectedRowsOrCurrent().size() > 1;
    menu->Append(kDeleteRow, several ? "Delete Rows" : "Delete Row", "Delete the selected report row(s)");
    menu->Append(kSelectAll, "Select All", "Select the entire document");
    menu->AppendSeparator();
    menu->Append(kExport, "Export to Text File...", "Export report results to a tab delimited text file");
    menu->Append(kPrint, "Print...", "Print the active document");
    if (row == 0 || col == 0) menu->Enable(kChart, false);
    if (col == 0) menu->Enable(kSortMenu, false);
    // The font has no command here; the group chart opens where the program
    // has group windows.
    menu->Enable(kFont, false);
    menu->Enable(kGroupPie, static_cast<bool>(g_openGroupPie));
    // These commands work on the server's report, so they need a result instance.
    const bool instance = m_tab.ResultInstance() > 0;
    for (int id : {kAddColumn, kRemoveColumn, kEditFilter, kSaveView}) menu->Enable(id, instance);
    const bool views = m_frame->Doc().m_views.several;
    for (int id : {kSetDefault, kNewView, kAllVisible}) menu->Enable(id, views);
    // The last tab stays: hiding it would leave an empty window.
    menu->Enable(kHideView, views && m_frame->ViewCount() > 1);
    m_popupStates.clear();
    // The submenus are walked separately because GetMenuItems lists only a menu's own entries.
    for (const wxMenu* m : {static_cast<const wxMenu*>(menu.get()), static_cast<const wxMenu*>(sort), static_cast<const wxMenu*>(view)})
        for (const wxMenuItem* item : m->GetMenuItems())
            if (!item->IsSeparator()) m_popupStates[item->GetId()] = item->IsEnabled();
    return menu;
}

void CReportView::OnRightClick(int row, int col, const wxPoint& at) {
    // Set before the menu is shown, as RunCommand reads them while PopupMenu is still running.
    m_clickedRow = row;
    m_clickedCol = col;
    std::unique_ptr<wxMenu> menu = MakePopup(row, col);
    PopupMenu(menu.get(), at);
}

void CReportView::BrowseCurrentRow() {
    const int row = m_currentRow;
    // Stops a second call during a load, a repeat for the row already charted, and a noted row
    // that is no longer in the report.
    if (m_busy || row == m_chartedRow || row < 0 || row >= m_tab.m_grid.Rows()) return;
    m_busy = true;
    const std::string key = m_tab.m_grid.Key(row);
    if (!key.empty()) theApp.LoadSymbolInCharts(m_tab.SymbolOf(row), std::atoi(key.c_str()));
    // Also noted for a row with an empty key, which loads nothing and is not tried again on the
    // next release.
    m_chartedRow = row;
    m_busy = false;
}

// Takes the row counted from 1, so a double click on no row arrives as 0 and does nothing.
void CReportView::ChartRow(int row) {
    if (row <= 0 || row > m_tab.m_grid.Rows()) return;
    const std::string key = m_tab.m_grid.Key(row - 1);
    if (key.empty()) return;
    theApp.OpenChart(m_tab.SymbolOf(row - 1), std::atoi(key.c_str()));
    if (auto* client = m_frame->GetClient()) {
        client->TileChildren(true);
        // Comes last so that the report, not the new chart, is the active window.
        client->ActivateChild(m_frame);
    }
}

void CReportView::RunCommand(int id) {
    CReportGrid& g = m_tab.m_grid;
    switch (id) {
    case kChart:
        ChartRow(m_clickedRow);
        break;
    case kGroupPie:
        // The report's securities grouped by count.
        if (g_openGroupPie) g_openGroupPie(m_tab.ResultInstance());
        break;
    case kSortAscending:
    case kSortDescending:
        if (m_clickedCol <= 0 || m_clickedCol > g.Columns()) return;
        g.Sort(m_clickedCol - 1, id == kSortAscending);
        // After sorting, the same row number holds another security, so a click on it must load
        // the charts again.
        m_chartedRow = -1;
        ForceRefresh();
        break;
    case kDeleteRow: {
        // Remembered first because Sync fits the columns anew.
        ColumnWidthList widths = ColumnWidths();
        g.DeleteRows(SelectedRowsOrCurrent());
        // The selection holds row numbers from before the deletion, which would now point to other
        // rows.
        ClearSelection();
        Sync(std::move(widths));
        break;
    }
    case kCopyToList:
        CopyToBrowseList();
        break;
    case kExport:
        Export();
        break;
    case kPrint:
        Print();
        break;
    case kCopy: {
        // The same text that Export writes, whatever is selected.
        const std::string text = g.ExportText();
        pv::ui::PutOnClipboard(new wxTextDataObject(FromCp(text)));
        break;
    }
    case kCopyHtml:
        CopyHtml();
        break;
    case kSelectAll:
        SelectAll();
        break;
    case kAddColumn:
        AddColumns();
        break;
    case kRemoveColumn: {
        std::vector<int> cols = SelectedColumnsOrCurrent();
        // The column clicked for the popup is the last resort, after the selected columns and the
        // cursor's.
        if (cols.empty() && m_clickedCol > 0) cols.push_back(m_clickedCol - 1);
        ColumnWidthList widths = ColumnWidths();
        m_tab.RemoveColumns(cols);
        ClearSelection();
        Sync(std::move(widths));
        break;
    }
    case kEditFilter:
        EditFilter();
        break;
    case kSaveView:
        SaveView();
        break;
    case kSetDefault:
        m_tab.SetDefault();
        break;
    case kNewView: {
        CISReportDoc& doc = m_frame->Doc();
        // The copy is stored at index n before the tab with that index is made: with 2 views, both
        // are 2.
        const int n = static_cast<int>(doc.m_views.views.size());
        const int t = m_tab.m_index;
        if (n == 0) return;
        // A tab whose index is not in the view list copies the first view.
        s_IR_VIEWINFO copy = doc.m_views.views[static_cast<std::size_t>(t < n ? t : 0)];
        // The copy must not be a second default view.
        copy.isDefault = false;
        copy.description = "New View";
        doc.m_views.views.push_back(copy);
        m_frame->AddView(n, "New View");
        break;
    }
    case kHideView:
        // The popup disables this entry for the last tab, but the command checks again for itself.
        if (m_frame->ViewCount() < 2) return;
        m_tab.Hide();
        // The tab goes once this command's event is done with the view.
        m_frame->CallAfter([frame = m_frame, view = this] { frame->RemoveView(view); });
        return;
    case kAllVisible:
        m_tab.AllVisible();
        break;
    default:
        break;
    }
}

void CReportView::CopyToBrowseList() {
    std::vector<int> rows;
    // Unlike SelectedRowsOrCurrent, this counts only rows selected whole; with none, Symbols gets
    // an empty list.
    for (int r : GetSelectedRows()) rows.push_back(r);
    // The program's lists and charts take tickers: the ticker column when the
    // report has one, else "#" and the security id.
    std::vector<std::string> symbols = m_tab.Symbols(rows, true);
    ReplaceActiveList(&symbols);
}

void ReplaceActiveList(std::vector<std::string>* symbols) {
    // The active list is about to be replaced, so its changes are offered for saving first; a
    // refusal there leaves it untouched.
    if (symbols->empty() || !theApp.SaveModifiedFiles(1)) return;
    if (!theApp.m_activeList.AddSymbols(symbols, true)) return;
    theApp.m_activeList.ClearProperties();
    theApp.m_activeList.m_modified = true;
    std::string call = "work_list_clear(0)";
    std::unique_ptr<CResultSet> table(theApp.m_server.Query(call, 0));
    // Without a reply the list is not updated from the server, but the captions are still
    // refreshed.
    if (table) theApp.m_activeList.UpdateFromInstanceTable(table.get());
    theApp.UpdateListCaptions(1, 1, 1);
}

void CReportView::Export() {
    const std::string path = g_exportPathChooser(this);
    if (path.empty()) return;
    // The whole path chosen, saved atomically; a failure is told.
    if (!pv::SaveFileAtomic(path, m_tab.m_grid.ExportText()))
        pv::MessageBox("Unable to open file " + pv::FileNameText(path) + ".", pv::MB_OK);
}

void CReportView::MoveColumns(int from, int to, int dest) {
    // `from` to `to` is an inclusive range. A column dropped back where it was gives dest == from
    // and leaves model and selection alone.
    if (from < 0 || to < from || dest == from) return;
    ColumnWidthList widths = ColumnWidths();
    m_tab.MoveColumns(from, to, dest);
    ClearSelection();
    Sync(std::move(widths));
}

namespace {

constexpr int kReportPrintDpi = 300;

// The settings' report print options, today's date and the last update.
REPORT_PRINT_SETUP ReportPrintSetup(const std::string& title) {
    REPORT_PRINT_SETUP setup = REPORT_PRINT_SETUP::FromOptions([](int option) {
        return g_config.GetReportPrintOption(option) != 0;
    });
    setup.title = title;
    // The last update line is set only when its option is on and the local data has a date.
    if (g_config.GetReportPrintOption(2) && g_pLocalData && g_pLocalData->GetLastDate()) {
        CKestroDay day;
        day.SetYmd(static_cast<int>(g_pLocalData->GetLastDate()));
        setup.lastUpdate = "Last Update: " + day.Format();
    }
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &setup.when);
    return setup;
}

} // namespace

void CReportView::Print() {
    const CReportGrid& g = m_tab.m_grid;
    std::vector<int> widths;
    // The pages follow the widths on screen, including those the user dragged.
    for (int c = 0; c < g.Columns(); ++c) widths.push_back(GetColSize(c));
    REPORT_PRINT_SETUP setup = ReportPrintSetup(ToCp(m_frame->GetTitle()));
    // PALVENOR_PRINT_PDF names a file that takes the pages instead of the printer.
    if (const char* pdfPath = std::getenv("PALVENOR_PRINT_PDF"); pdfPath && *pdfPath) {
        const double inchesW = 8.5, inchesH = 11.0;
        std::string error;
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, inchesW, inchesH, kReportPrintDpi, false, &error);
        // Page size in dots: 8.5 by 11 inches at 300 dpi give 2550 by 3300.
        const int w = static_cast<int>(inchesW * kReportPrintDpi), h = static_cast<int>(inchesH * kReportPrintDpi);
        if (pdf) {
            const REPORT_PAGE_LAYOUT layout = LayoutReportPages(g, widths, w, h, kReportPrintDpi, setup.rowNumbers);
            // Here one call draws all pages and starts each new one through the callback; for the
            // printer, each page is a call of its own with no callback.
            PrintReportPages(g, layout, setup, *pdf, w, h, 1, layout.Pages(), [&] { return pdf->NewPage(); });
            // A failure to finish falls through to the same message as a failure to create the
            // file.
            if (pdf->Finish(&error)) return;
        }
        pv::MessageBox("Unable to print the report: " + error, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    wxPrintDialogData data(pv::ui::ApplicationPrintData());
    data.SetAllPages(true);
    wxPrinter printer(&data);
    // Filled by the first callback and read by the second, so it must outlive the printout.
    REPORT_PAGE_LAYOUT layout;
    pv::ui::CanvasPrintout printout(
        FromCp(setup.title), kReportPrintDpi,
        [&](int w, int h) {
            layout = LayoutReportPages(g, widths, w, h, kReportPrintDpi, setup.rowNumbers);
            return layout.Pages();
        },
        [&](pv::gfx::Canvas& dc, int w, int h, int page) {
            PrintReportPages(g, layout, setup, dc, w, h, page, page, nullptr);
        });
    pv::ui::PrintOrTell(printer, this, printout, true, "Unable to print the report.");
}

void CReportView::CopyHtml() {
    const CReportGrid& g = m_tab.m_grid;
    // Without a selected block the whole report is copied; otherwise only the first block is.
    int r0 = 0, c0 = 0, r1 = g.Rows() - 1, c1 = g.Columns() - 1;
    const wxGridBlocks blocks = GetSelectedBlocks();
    for (const wxGridBlockCoords& b : blocks) {
        r0 = std::max(b.GetTopRow(), 0);
        r1 = std::min(b.GetBottomRow(), g.Rows() - 1);
        c0 = std::max(b.GetLeftCol(), 0);
        // Cuts off the key column: with 5 model columns, Select All reaches column 5 and is cut
        // back to 4.
        c1 = std::min(b.GetRightCol(), g.Columns() - 1);
        break;
    }
    if (g.Rows() == 0) return;
    const std::string html = g.Html(r0, c0, r1, c1);
    if (!html.empty()) pv::ui::PutOnClipboard(new wxTextDataObject(FromCp(html)));
}

void CReportView::AddColumns() {
    std::vector<int> ids;
    if (!RunAddColumnDialog(this, m_tab.ResultInstance(), &ids)) return;
    wxBusyCursor wait;
    m_tab.AddColumns(ids);
    // Fits all columns afresh, so widths the user dragged are not kept here.
    Sync();
}

void CReportView::EditFilter() {
    std::vector<FILTER_CONDITION> conditions = m_tab.FilterConditions();
    if (!m_tab.Definitions()) return;
    std::vector<std::string> columns;
    for (int r = 0; r < m_tab.Definitions()->GetStoredRowCount(); ++r) {
        const std::string d = m_tab.Definitions()->GetField(r, "report_column_desc");
        // An empty name would look like the dialog's blank choice, which means no condition.
        if (!d.empty()) columns.push_back(d);
    }
    if (!RunReportFilterDialog(this, columns, &conditions)) return;
    m_tab.ApplyFilter(conditions);
}

void CReportView::SaveView() {
    if (m_tab.ResultInstance() < 1) return;
    std::vector<std::string> names;
    // The starting values are kept beside the chosen ones because Save takes both.
    const CReportTab::SAVE_VALUES start = m_tab.SaveStart(&names);
    CReportTab::SAVE_VALUES chosen = start;
    if (!RunSaveViewDialog(this, names, &chosen)) return;
    const std::string name = m_tab.Save(start, chosen);
    // With an empty name the tab and the report combo stay as they are.
    if (name.empty()) return;
    if (!EqualsNoCaseR(name, m_tab.m_name)) m_frame->SetTabName(this, name);
    if (m_tab.m_reportId < 1) {
        // A view of the default or of a new report saved: the server holds a
        // new report, which the combo lists and shows.
        g_report.m_title = name;
        if (theApp.m_frame.refreshReportCombo) theApp.m_frame.refreshReportCombo();
    }
}

// ----- the frame -----

CReportFrame::CReportFrame(pv::ui::MdiClient* client, std::unique_ptr<CISReportDoc> doc)
    : pv::ui::MdiChildFrame(client, "IReport"), m_doc(std::move(doc)) {
    const wxSize body = GetBody()->GetClientSize();
    // The least size keeps the notebook usable if the body has no real size yet.
    m_tabs = new pv::ui::Notebook(GetBody(), wxID_ANY, wxPoint(0, 0),
                                  wxSize(std::max(body.x, 200), std::max(body.y, 120)), wxNB_BOTTOM);
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize s = GetBody()->GetClientSize();
        // The tab strip needs room of its own: a window too small for it keeps its last size.
        if (s.x >= 60 && s.y >= 60) m_tabs->SetSize(0, 0, s.x, s.y);
        e.Skip();
    });
    const std::vector<std::string> names = m_doc->TabNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* view = new CReportView(m_tabs, this, m_doc.get(), static_cast<int>(i));
        m_views.push_back(view);
        m_tabs->AddPage(view, FromCp(names[i]), i == 0);
    }
    // TabNames must give at least one name, as the title takes the first.
    SetTitle(FromCp(names.front()));
    m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        // Page events of other notebooks can travel up from child windows, hence the test. Loading
        // is queued until the page change is complete.
        if (e.GetEventObject() == m_tabs) CallAfter([this] { OnPageChanged(); });
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // During a load the wish to close is remembered and the event refused; EndFill closes
        // later. A close that cannot be refused goes on at once.
        if (m_filling > 0) {
            m_closeAfterFill = true;
            if (e.CanVeto()) {
                e.Veto();
                return;
            }
        }
        AskToSaveViews();
        e.Skip();
    });
}

CReportFrame::~CReportFrame() = default;

void CReportFrame::EndFill() {
    // Close is queued because LoadView, which calls this, is still running in a view that closing
    // destroys.
    if (--m_filling == 0 && m_closeAfterFill) CallAfter([this] { Close(); });
}

CReportView* CReportFrame::View(int index) const {
    return index >= 0 && index < ViewCount() ? m_views[static_cast<std::size_t>(index)] : nullptr;
}

CReportView* CReportFrame::ActiveView() const {
    const int at = m_tabs->GetSelection();
    return at >= 0 ? dynamic_cast<CReportView*>(m_tabs->GetPage(static_cast<std::size_t>(at))) : nullptr;
}

void CReportFrame::OnPageChanged() {
    const int at = m_tabs->GetSelection();
    if (at < 0) return;
    SetTitle(m_tabs->GetPageText(static_cast<std::size_t>(at)));
    // A view loads here when its tab is first shown, so unopened tabs cost no request.
    if (CReportView* v = ActiveView(); v && !v->Tab().m_loaded) v->LoadView();
}

void CReportFrame::AddView(int index, const std::string& name) {
    // `index` is the place in the document's view list, which can differ from the tab's position
    // once views have been hidden.
    auto* view = new CReportView(m_tabs, this, m_doc.get(), index);
    view->Tab().m_changed = true;
    m_views.push_back(view);
    m_tabs->AddPage(view, FromCp(name), false);
    m_tabs->SetSelection(m_tabs->GetPageCount() - 1);
    SetTitle(FromCp(name));
    view->LoadView();
    // Set again so that the mark stands whatever the load did to it; AskToSaveViews then asks
    // about the new view.
    view->Tab().m_changed = true;
}

void CReportFrame::RemoveView(CReportView* view) {
    const int at = m_tabs->FindPage(view);
    if (at < 0) return;
    // Must come before DeletePage, which destroys the view and would leave a dangling pointer in
    // m_views.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    m_tabs->DeletePage(static_cast<std::size_t>(at));
    // The tab that comes forward may never have been loaded, and the title must follow it.
    CallAfter([this] { OnPageChanged(); });
}

void CReportFrame::SetTabName(CReportView* view, const std::string& name) {
    const int at = m_tabs->FindPage(view);
    if (at >= 0) m_tabs->SetPageText(static_cast<std::size_t>(at), FromCp(name));
    SetTitle(FromCp(name));
}

void CReportFrame::AskToSaveViews() {
    // Goes over a copy, since the message and dialog run events that could change m_views.
    for (CReportView* v : std::vector<CReportView*>(m_views)) {
        if (!v->Tab().m_changed) continue;
        const int at = m_tabs->FindPage(v);
        const std::string name = at >= 0 ? ToCp(m_tabs->GetPageText(static_cast<std::size_t>(at))) : std::string();
        const std::string question =
            name.empty() ? std::string("Save changes to Report View") : "Save changes to Report View '" + name + "'";
        // Yes runs the same command as the popup. No, or Cancel in the save dialog, does not stop
        // the window from closing.
        if (pv::MessageBox(question, pv::MB_YESNO | pv::MB_ICONQUESTION) == pv::IDYES) v->RunCommand(kSaveView);
    }
}

CReportFrame* OpenReportWindow(pv::ui::MdiClient* client) {
    if (!client) return nullptr;
    auto doc = std::make_unique<CISReportDoc>();
    // The list chosen in the "Load List" combo carries its title as its name.
    const CISList& active = theApp.m_activeList;
    // The document must be complete before the frame is made, as the frame's constructor asks it
    // for the tab names.
    doc->Create(g_report, g_reportRequest, active.m_title.empty() ? active.m_name : active.m_title);
    doc->CopyList(theApp.m_activeList);
    auto* frame = new CReportFrame(client, std::move(doc));
    frame->Activate();
    if (CReportView* first = frame->View(0)) first->LoadView();
    return frame;
}

void RegisterReportCommands(pv::ui::CommandTable& table, pv::ui::MdiClient* client) {
    table.On(kCreateReport, [client](int) {
        g_report.Reset();
        g_report.m_viewId = -1;
        g_report.m_reportId = -1;
        // The columns of the active report format, when it names its own.
        const std::vector<int> columns = theApp.m_reportFormat.ReportColumns();
        // The columns are meant for this one opening: they are set after Reset and cleared once
        // the window is open, so the next report does not inherit them.
        g_report.m_columns = columns;
        OpenReportWindow(client);
        g_report.m_columns.clear();
    });
}

} // namespace reportwnd
