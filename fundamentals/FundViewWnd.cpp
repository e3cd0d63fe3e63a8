/*
 * Shows the statement cells held by the pane's core in a wxGrid, passes edits, keys and cursor
 * moves on, and copies and prints the statement. The grid keeps no cell data: the table and the
 * renderer read CFundViewCore on demand, adding 1 to each index because the core's row 0 and
 * column 0 are the labels. Events go to the core first and then to the pane's Sync.
 * CFundView::Sync must run after the core's size changes, since the grid does not notice that by
 * itself. Cell gives the raw text for editing, Shown the styled text for drawing and copying.
 */
#include "fundamentals/FundViewWnd.h"
#include "platform/ui/AcceleratorKeys.h"
#include "platform/ui/CanvasPrintout.h"
#include "platform/ui/Clipboard.h"

#include "fundamentals/FundPrint.h"
#include "fundamentals/FundSplitWnd.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/print.h>
#include <wx/utils.h>

#include <algorithm>
#include <cairo.h>
#include <cstdlib>

namespace {

constexpr int kFundPrintDpi = 300;
// 17 / 2 stands for 8.5 inches in whole numbers: 17 * 300 / 2 = 2550 dots wide and 3300 high, the
// same page that Print gives CreatePdf as 8.5 by 11.
constexpr int kFundPageW = 17 * kFundPrintDpi / 2;
constexpr int kFundPageH = 11 * kFundPrintDpi;

// Cells drawn as the pane's number styles show them.
class FundCellRenderer : public wxGridCellStringRenderer {
public:
    // Keeps a reference to the view, not a copy, so the view has to outlive the renderer and its
    // clones.
    explicit FundCellRenderer(const CFundViewCore& view) : m_view(view) {}
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        // Skips the string renderer's own Draw on purpose: the base class only paints the
        // background, while the string renderer would also write the raw cell text.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        SetTextColoursAndFont(grid, attr, dc, isSelected);
        int h = wxALIGN_LEFT, v = wxALIGN_CENTRE;
        attr.GetAlignment(&h, &v);
        wxRect text = rect;
        text.Deflate(2, 0);
        grid.DrawTextRectangle(dc, pv::ui::FromCp(m_view.Shown(row + 1, col + 1)), text, h, v);
    }
    // AutoSizeColumns in Sync gets its widths from here, so this must measure the same Shown text
    // that Draw writes. The 8 covers the 2 pixels Draw takes off each side and leaves some air.
    wxSize GetBestSize(wxGrid&, wxGridCellAttr& attr, wxDC& dc, int row, int col) override {
        dc.SetFont(attr.GetFont());
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(pv::ui::FromCp(m_view.Shown(row + 1, col + 1)), &w, &h);
        return wxSize(w + 8, h + 4);
    }
    wxGridCellRenderer* Clone() const override { return new FundCellRenderer(m_view); }

private:
    const CFundViewCore& m_view;
};

} // namespace

// The cells of the pane as the grid's table: row and column labels are the
// cells' row 0 and column 0.
class CFundView::Table : public wxGridTableBase {
public:
    // The new renderer starts with one reference, which is the table's own and is dropped in the
    // destructor.
    explicit Table(CFundViewCore& view) : m_view(view), m_renderer(new FundCellRenderer(view)) {}
    ~Table() override { m_renderer->DecRef(); }
    int GetNumberRows() override { return m_view.Rows(); }
    int GetNumberCols() override { return m_view.Cols(); }
    // Grid cell (0, 0) is the core's cell (1, 1). An editor opens on this raw text, not on the
    // styled form.
    wxString GetValue(int row, int col) override { return pv::ui::FromCp(m_view.Cell(row + 1, col + 1)); }
    void SetValue(int row, int col, const wxString& value) override {
        // Checked here as well as in GetAttr, because a value set by program reaches the table
        // without a look at the read-only attribute.
        if (!m_view.m_editMode || m_view.m_readOnly) return;
        m_view.SetCell(row + 1, col + 1, pv::ui::ToCp(value));
    }
    bool IsEmptyCell(int row, int col) override { return m_view.Cell(row + 1, col + 1).empty(); }
    wxString GetRowLabelValue(int row) override { return pv::ui::FromCp(m_view.Cell(row + 1, 0)); }
    wxString GetColLabelValue(int col) override { return pv::ui::FromCp(m_view.Cell(0, col + 1)); }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        // The caller takes over the reference, so the table must not keep the attribute. Being
        // built on request, it follows the edit mode and the cell's style with nothing to reset.
        auto* attr = new wxGridCellAttr;
        attr->SetReadOnly(!m_view.m_editMode || m_view.m_readOnly);
        const bool number = m_view.Style(row + 1, col + 1) != fund::kTextStyle;
        attr->SetAlignment(number ? wxALIGN_RIGHT : wxALIGN_LEFT, wxALIGN_CENTRE);
        // The attribute releases a reference on its renderer when it goes, so it needs one of its
        // own, apart from the one the table holds.
        attr->SetRenderer(pv::ui::Shared(m_renderer));
        return attr;
    }

private:
    CFundViewCore& m_view;
    FundCellRenderer* m_renderer;
};

CFundView::CFundView(wxWindow* parent, CFundSplit& owner)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 50), wxWANTS_CHARS | wxHSCROLL | wxVSCROLL, "FundView"),
      m_owner(owner) {
    m_table = new Table(owner.Core().View());
    // With true the grid owns the table and deletes it; m_table is only a plain pointer for Sync.
    SetTable(m_table, true);
    SetDefaultRowSize(20, true);
    SetRowLabelSize(60);
    SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    DisableDragRowSize();

    Bind(wxEVT_GRID_EDITOR_SHOWN, [this](wxGridEvent& e) {
        // Editing only while the pane edits fundamental data.
        if (!m_owner.Core().View().m_editMode) e.Veto();
    });
    Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
        // The grid has already stored the value through SetValue when this event comes, so the
        // core finds the new text in the cell.
        m_owner.Core().OnCellChanged(e.GetRow() + 1, e.GetCol() + 1);
        e.Skip();
    });
    Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& e) {
        e.Skip();
        // The edit is stored once the editor is gone: then the pane writes.
        CallAfter([this] {
            // The hidden editor control goes too: scrolling a hidden child
            // of the cells' window upsets the toolkit.
            if (!IsCellEditControlEnabled() && GetNumberRows() > 0 && GetNumberCols() > 0) {
                // GetAttr sets no editor, so the cells share one and cell (0, 0) stands for them
                // all, which is why the grid must have a cell. GetCellEditor hands out a reference
                // that has to be dropped; the control is created again at the next edit.
                wxGridCellEditor* editor = GetCellEditor(0, 0);
                if (editor && editor->IsCreated()) editor->Destroy();
                if (editor) editor->DecRef();
            }
            m_owner.Core().OnEditEnded();
            m_owner.Sync();
        });
    });
    Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& e) {
        e.Skip();
        m_owner.Core().OnCurrentCellMoved(e.GetRow() + 1, e.GetCol() + 1);
        m_owner.Sync();
    });
    auto rightClick = [this](wxGridEvent& e) {
        // Labels report -1 for the row or the column and leave the cursor alone. A click inside
        // the selection keeps it, so a menu command can work on all the chosen rows.
        if (e.GetRow() >= 0 && e.GetCol() >= 0 && !IsInSelection(e.GetRow(), e.GetCol()))
            SetGridCursor(e.GetRow(), e.GetCol());
        m_owner.ShowContextMenu(this, wxGetMousePosition());
    };
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, rightClick);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, rightClick);
    // A right click on the cells' window beside or below the cells (no cell
    // event comes for it) shows the menu too.
    GetGridWindow()->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        e.Skip();
        // The event's position is relative to the visible window and XYToCell wants it unscrolled.
        // Outside the cells it answers -1, -1; inside them the cell event shows the menu, so this
        // handler must not.
        const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(e.GetPosition()));
        if (cell.GetRow() >= 0 && cell.GetCol() >= 0) return;
        CallAfter([this] { m_owner.ShowContextMenu(this, wxGetMousePosition()); });
    });
    // The menu key (a right click has shown the menu already).
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        if (e.GetPosition() == wxDefaultPosition) m_owner.ShowContextMenu(this, wxDefaultPosition);
    });
    // Keys typed in the cells: before the grid's own handling.
    GetGridWindow()->Bind(wxEVT_KEY_DOWN, &CFundView::OnKeyDown, this);
    GetGridWindow()->Bind(wxEVT_CHAR, &CFundView::OnChar, this);
}

CFundView::~CFundView() = default;

void CFundView::OnKeyDown(wxKeyEvent& e) {
    // Asked first so that F5 can write the edits. A key it takes is not skipped and goes no
    // further.
    if (m_owner.FunctionKey(e)) return;
    // The grid's clipboard and undo keys are its own, never the frame's:
    // the copy keys copy the selection, the others have nothing to do on
    // cells that take no paste.
    switch (pv::ui::EditKeyOf(e)) {
    case pv::ui::EditKey::None:
        e.Skip();
        return;
    case pv::ui::EditKey::Copy:
        CopySelection();
        return;
    default:
        return;
    }
}

void CFundView::OnChar(wxKeyEvent& e) {
    const int ch = e.GetUnicodeKey();
    // Codes up to 32 are control characters and the blank, which stay with the grid. In edit mode
    // typed characters go on to the grid too, where they can open the cell editor.
    if (!m_owner.Core().View().m_editMode && ch > 32 && ch != WXK_NONE && pv::ui::TypesSymbolCharacter(e)) {
        if (m_owner.Hooks().enterSymbol) m_owner.Hooks().enterSymbol(ch);
        return;
    }
    e.Skip();
}

// Copies the grid's selection and cursor into the core's view as 1-based rows, sorted and without
// repeats. Grid row 2 selected along with a full-width block over rows 1 to 2 gives 3, 2, 3 and
// ends as 2, 3.
void CFundView::TakeSelection() {
    CFundViewCore& view = m_owner.Core().View();
    view.m_selectedRows.clear();
    for (int r : GetSelectedRows()) view.m_selectedRows.push_back(r + 1);
    // Blocks that span every column count as rows too.
    const wxGridCellCoordsArray tops = GetSelectionBlockTopLeft(), bottoms = GetSelectionBlockBottomRight();
    for (size_t i = 0; i < tops.size() && i < bottoms.size(); ++i)
        if (tops[i].GetCol() == 0 && bottoms[i].GetCol() == GetNumberCols() - 1)
            for (int r = tops[i].GetRow(); r <= bottoms[i].GetRow(); ++r) view.m_selectedRows.push_back(r + 1);
    std::sort(view.m_selectedRows.begin(), view.m_selectedRows.end());
    view.m_selectedRows.erase(std::unique(view.m_selectedRows.begin(), view.m_selectedRows.end()),
                              view.m_selectedRows.end());
    // Without a cursor the grid answers -1, and the view keeps its former current cell.
    if (GetGridCursorRow() >= 0) view.m_curRow = GetGridCursorRow() + 1;
    if (GetGridCursorCol() >= 0) view.m_curCol = GetGridCursorCol() + 1;
}

// Brings the grid's idea of its size in line with the table's by sending the difference as
// messages: from 12 rows to 20 it reports 8 appended, from 20 to 12 it reports 8 deleted from
// position 12. With fit the column widths are measured anew.
void CFundView::Sync(bool fit) {
    const int rows = m_table->GetNumberRows(), cols = m_table->GetNumberCols();
    BeginBatch();
    // An open editor sits on a cell that may be about to go, so it is closed before the counts
    // change.
    if (IsCellEditControlEnabled()) DisableCellEditControl();
    const int shownRows = GetNumberRows(), shownCols = GetNumberCols();
    // Other columns are other periods (or the dividends' fields): what was
    // chosen among the old ones is chosen no more.
    if (cols != shownCols) ClearSelection();
    if (rows > shownRows) {
        wxGridTableMessage m(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - shownRows);
        ProcessTableMessage(m);
    } else if (rows < shownRows) {
        // Has to come before the message, while the grid still has these rows.
        pv::ui::KeepSelectionOffGoingRows(*this, rows, shownRows - rows);
        wxGridTableMessage m(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, shownRows - rows);
        ProcessTableMessage(m);
    }
    if (cols > shownCols) {
        wxGridTableMessage m(m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, cols - shownCols);
        ProcessTableMessage(m);
    } else if (cols < shownCols) {
        wxGridTableMessage m(m_table, wxGRIDTABLE_NOTIFY_COLS_DELETED, cols, shownCols - cols);
        ProcessTableMessage(m);
    }
    if (fit && rows > 0 && cols > 0) {
        AutoSizeColumns(false);
        // The tags' column: as wide as its longest label, at most as wide as a long tag.
        wxClientDC dc(GetGridRowLabelWindow());
        dc.SetFont(GetLabelFont());
        int widest = 0;
        for (int r = 0; r < rows; ++r) widest = std::max(widest, dc.GetTextExtent(GetRowLabelValue(r)).x);
        const int cap = dc.GetTextExtent("SellingGeneralAndAdministrativeExpense").x;
        widest += 12;
        // The label width plus 12 is used up to the cap: if the cap is 250, a longest label of 100
        // gives 112 and one of 300 gives 250. A cap of 0 is ignored, or the column would vanish.
        SetRowLabelSize(cap > 0 && cap < widest ? cap : widest);
    }
    EndBatch();
    // The messages only cover a changed size; with the same counts the cells may still hold other
    // values.
    ForceRefresh();
}

// Takes the first selected block, else the first selected row at full width, else the cursor's
// cell. Columns are parted by tabs and each row ends with a newline, the last one too.
void CFundView::CopySelection() {
    int top = GetGridCursorRow(), left = GetGridCursorCol(), bottom = top, right = left;
    const wxGridCellCoordsArray tops = GetSelectionBlockTopLeft(), bottoms = GetSelectionBlockBottomRight();
    if (!tops.empty() && !bottoms.empty()) {
        top = tops[0].GetRow();
        left = tops[0].GetCol();
        bottom = bottoms[0].GetRow();
        right = bottoms[0].GetCol();
    } else if (!GetSelectedRows().empty()) {
        top = bottom = GetSelectedRows()[0];
        left = 0;
        right = GetNumberCols() - 1;
    }
    // No selection and no cursor, as in an empty grid: the clipboard keeps what it has.
    if (top < 0 || left < 0) return;
    const CFundViewCore& view = m_owner.Core().View();
    wxString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left) text += '\t';
            text += pv::ui::FromCp(view.Shown(r + 1, c + 1));
        }
        text += '\n';
    }
    pv::ui::PutOnClipboard(new wxTextDataObject(text));
}

void CFundView::Print() {
    const CFundViewCore& view = m_owner.Core().View();
    const bool numbers = m_owner.Hooks().printPageNumbers && m_owner.Hooks().printPageNumbers();
    std::string pdfPath = m_owner.m_printPdfPath;
    // The pane's own path goes before the environment variable; if both are empty the printer is
    // used.
    if (pdfPath.empty())
        if (const char* env = std::getenv("PALVENOR_PRINT_PDF")) pdfPath = env;
    auto tell = [this](const std::string& text) { m_owner.Core().Tell(text); };
    if (!pdfPath.empty()) {
        std::string error;
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, 8.5, 11.0, kFundPrintDpi, false, &error);
        if (!pdf) {
            tell("Unable to print the statement: " + error);
            return;
        }
        // The pages are counted on the same canvas, size and resolution that the drawing uses, so
        // the last page number matches the layout.
        const int pages = fund::PrintLayout(view, *pdf, kFundPageW, kFundPageH, kFundPrintDpi).Pages();
        fund::PrintGridPages(view, *pdf, kFundPageW, kFundPageH, kFundPrintDpi, numbers, 1, pages,
                             [&] { return pdf->NewPage(); });
        if (!pdf->Finish(&error)) tell("Unable to print the statement: " + error);
        return;
    }
    wxPrintDialogData data(pv::ui::ApplicationPrintData());
    wxPrinter printer(&data);
    // The printer's pages of the grid.
    pv::ui::CanvasPrintout printout(
        pv::ui::FromCp(fund::PrintTitle(view)), kFundPrintDpi,
        [&view](int w, int h) {
            // Counting pages only needs text measures, so a canvas of one pixel will do; its
            // resolution must be the one used for printing.
            pv::gfx::ImageCanvas measure(1, 1, pv::gfx::kWhite, false, kFundPrintDpi);
            return fund::PrintLayout(view, measure, w, h, kFundPrintDpi).Pages();
        },
        [&view, numbers](pv::gfx::Canvas& canvas, int w, int h, int page) {
            // The printout asks for one page at a time and turns the pages itself, so first and
            // last are the same and there is no new-page callback.
            fund::PrintGridPages(view, canvas, w, h, kFundPrintDpi, numbers, page, page, nullptr);
        });
    const std::string failed = pv::ui::PrintFailureText(pv::ui::RunPrintJob(printer, this, printout, true),
                                                        "Unable to print the statement");
    if (!failed.empty()) tell(failed);
}
