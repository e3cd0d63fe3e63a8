/*
 * Shows a CTosCore as a caption strip above a wxGrid whose table reads each cell from the core on
 * demand. The grid keeps its own row count, so after the core's rows change it has to be told by a
 * table message: Reshow replaces all rows, OnQuoteChange inserts one on top and CheckVisibleRows
 * appends older ones at the bottom. Hub messages arrive through m_msg, whose handle Create passes
 * to the core, so Create comes before loading a symbol. Leave takes the window off the hub again.
 */
#include "intraday/TimeSalesWnd.h"
#include "platform/ui/Clipboard.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

wxColour Colour(pv::gfx::COLORREF c) {
    return wxColour(pv::gfx::GetRValue(c), pv::gfx::GetGValue(c), pv::gfx::GetBValue(c));
}

} // namespace

// The grid's rows straight from the core: nothing is copied into the grid.
class CTosGrid::Table : public wxGridTableBase {
public:
    explicit Table(const CTosCore& core) : m_core(core) {}
    int GetNumberRows() override { return m_core.RowCount(); }
    int GetNumberCols() override { return m_core.ColumnCount(); }
    bool IsEmptyCell(int row, int col) override { return GetValue(row, col).empty(); }
    // Grid rows count from 0 and the core's data rows from 1, hence the row + 1 here and wherever
    // else the core is asked for a cell.
    wxString GetValue(int row, int col) override {
        return pv::ui::FromCp(m_core.CellText(row + 1, col));
    }
    // Edits are ignored, as the rows belong to the core.
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override { return tos::ColumnHeader(m_core.IsSummary(), col); }
    bool CanHaveAttributes() override { return true; }
    // The grid takes over the reference to the new attribute and releases it. Null leaves a
    // summary cell with the grid's default look.
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        if (m_core.IsSummary()) return nullptr;
        auto* attr = new wxGridCellAttr;
        attr->SetTextColour(Colour(m_core.CellColour(row + 1, col)));
        if (col > 0) attr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
        return attr;
    }

private:
    const CTosCore& m_core;
};

CTosGrid::CTosGrid(bool summary, TOS_SERVICES services) : m_core(summary, std::move(services)) {}

CTosGrid::~CTosGrid() { Leave(); }

bool CTosGrid::Create(wxWindow* parent, int id) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The strip's height is needed first: it places the grid here and is used again by OnSize,
    // OnPaint and Reshow.
    m_core.m_captionHeight = GetCharHeight() + 1;
    m_grid = new wxGrid(this, wxID_ANY, wxPoint(0, m_core.m_captionHeight), wxDefaultSize, wxWANTS_CHARS);
    m_table = new Table(m_core);
    // With true the grid owns the table and deletes it; m_table is just a borrowed pointer for the
    // table messages.
    m_grid->SetTable(m_table, true, wxGrid::wxGridSelectCells);
    m_grid->EnableEditing(false);
    m_grid->SetRowLabelSize(0);
    m_grid->DisableDragRowSize();
    m_grid->SetDefaultCellOverflow(false);
    m_grid->SetScrollRate(m_grid->GetScrollLineX(), m_grid->GetScrollLineY());
    if (!m_core.IsSummary()) m_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    // Columns as wide as a price or their heading, whichever is wider.
    const int priceWidth = m_grid->GetTextExtent("+9999.99").x + 8;
    for (int col = 0; col < m_core.ColumnCount(); ++col) {
        m_grid->AutoSizeColLabelSize(col);
        if (m_grid->GetColSize(col) < priceWidth) m_grid->SetColSize(col, priceWidth);
    }
    m_msg.Attach(this);
    // The core subscribes under this handle. Without it LoadSymbol still fetches ticks but sends
    // nothing to the hub.
    m_core.SetSelf(m_msg.GetSafeHwnd());
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM wParam, pv::LPARAM lParam) -> pv::LRESULT {
        OnQuoteChange(wParam, lParam);
        return 0;
    });

    // The menu's commands and states, first in the routing of its pop-up.
    m_commands.On(tos::kIdTradesOnly, [this](int) { OnMenuCommand(tos::kIdTradesOnly); },
                  [this](pv::ui::CommandState& s) { s.SetCheck(m_core.m_tradesOnly != 0); });
    m_commands.On(tos::kIdRefresh, [this](int) { OnMenuCommand(tos::kIdRefresh); },
                  [this](pv::ui::CommandState& s) { s.SetText(m_core.RefreshLabel()); });
    m_commands.On(tos::kIdCopy, [this](int) { OnMenuCommand(tos::kIdCopy); },
                  [this](pv::ui::CommandState& s) { s.Enable(m_grid && m_grid->GetNumberRows() > 0); });
    pv::ui::BindOwnerCommands(this, [this] { return &m_commands; });

    Bind(wxEVT_PAINT, &CTosGrid::OnPaint, this);
    Bind(wxEVT_SIZE, &CTosGrid::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CTosGrid::OnContextMenu, this);
    m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
        // The click is relative to the grid's inner window and the menu wants this window's
        // coordinates, so the point goes by way of the screen.
        ShowMenu(ScreenToClient(m_grid->GetGridWindow()->ClientToScreen(e.GetPosition())));
    });
    m_grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, [this](wxGridEvent& e) {
        ShowMenu(ScreenToClient(wxGetMousePosition()));
        (void)e;
    });
    // Ctrl+C copies, before the grid's own keys; Ctrl and character keys
    // stay with the grid (they never reach the frame's accelerators).
    m_grid->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetModifiers() == wxMOD_CONTROL && (e.GetKeyCode() == 'C' || e.GetKeyCode() == 'c')) {
            // The event is not skipped here, which keeps wxGrid's own Ctrl+C handling from running
            // as well.
            CopySelection();
            return;
        }
        e.Skip();
    });
    // Whatever moved the rows in view (a scroll bar, the keys, the wheel, a
    // new size) ends in a paint of the grid's window: the check follows it.
    if (!m_core.IsSummary())
        m_grid->GetGridWindow()->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
            e.Skip();
            // Several paints before the check runs queue just one. The check is put off with
            // CallAfter because it may add rows, which must not happen while the grid is painting.
            if (m_checkQueued) return;
            m_checkQueued = true;
            CallAfter(&CTosGrid::CheckVisibleRows);
        });
    // The summary's selection: its minute goes to the trades grid.
    // (the grid places its cursor on the first row by itself when rows
    // come: that is no choice of the user's, unless a click made it)
    m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
        m_clicked = true;
        e.Skip();
    });
    m_grid->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& e) {
        e.Skip();
        // During this event the grid's cursor is still the old cell, and the new one is in the
        // event. A row below 0 means there was no cursor yet, so without a click the grid placed
        // it by itself and the trades grid is left alone.
        const bool placed = m_grid->GetGridCursorRow() < 0 && !m_clicked;
        m_clicked = false;
        if (placed || !m_core.IsSummary() || !m_linkedTrades) return;
        // The core has already put the linked core into page mode, so its window just has to show
        // the new state.
        if (m_core.SelectSummaryRow(e.GetRow() + 1)) m_linkedTrades->Reshow();
    });
    return true;
}

// Both links are needed: the core's to switch the minute, the window's to redraw it. Neither is
// owned, and null clears both.
void CTosGrid::SetLinkedTrades(CTosGrid* trades) {
    m_linkedTrades = trades;
    m_core.m_linked = trades ? &trades->Core() : nullptr;
}

// The unregister message carries this window's handle, so it goes out before the message target is
// destroyed. The record is forgotten as well, so that a late quote change no longer matches.
void CTosGrid::Leave() {
    // (a handle the hub no longer answers is ignored by the message layer)
    if (m_core.Hub())
        pv::SendMessage(m_core.Hub(), WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()), 0);
    m_core.ForgetQuote();
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

// Loading the symbol already shown changes nothing, and the grid then keeps its rows and scroll
// position.
void CTosGrid::LoadSymbol(const std::string& symbol) {
    if (m_core.LoadSymbol(symbol)) Reshow();
}

void CTosGrid::Clear() {
    m_core.Clear();
    Reshow();
}

void CTosGrid::Reshow() {
    if (!m_grid) return;
    m_grid->BeginBatch();
    // This is the grid's own count from before the change, while the core already holds the new
    // rows. Going from 120 rows to 100, the grid is told of 120 deleted and then 100 appended, so
    // both counts agree again. The batch holds back drawing in between.
    const int shown = m_grid->GetNumberRows();
    if (shown > 0) {
        wxGridTableMessage removed(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, shown);
        m_grid->ProcessTableMessage(removed);
    }
    const int rows = m_core.RowCount();
    if (rows > 0) {
        wxGridTableMessage added(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows);
        m_grid->ProcessTableMessage(added);
    }
    m_grid->EndBatch();
    // The rows in view are taken afresh at the next paint.
    m_visibleKnown = false;
    m_grid->ForceRefresh();
    // The caption belongs to this window and not to the grid, and it may have changed with page
    // mode.
    RefreshRect(wxRect(0, 0, GetClientSize().x, m_core.m_captionHeight));
}

// Gives the first and last row in view, or -1 twice when there are none. YToRow clips to the
// nearest row, so three rows in a tall window give 0 and 2 even though the bottom pixel lies below
// them.
std::pair<int, int> CTosGrid::VisibleRows() const {
    if (!m_grid || m_grid->GetNumberRows() == 0) return {-1, -1};
    const int height = std::max(1, m_grid->GetGridWindow()->GetClientSize().y);
    const wxPoint top = m_grid->CalcUnscrolledPosition(wxPoint(0, 0));
    const wxPoint bottom = m_grid->CalcUnscrolledPosition(wxPoint(0, height - 1));
    return {m_grid->YToRow(top.y, true), m_grid->YToRow(bottom.y, true)};
}

void CTosGrid::CheckVisibleRows() {
    // The flag is cleared first, so that the paint caused by appended rows can queue another
    // check.
    m_checkQueued = false;
    if (!m_grid) return;
    const std::pair<int, int> rows = VisibleRows();
    // The first check after a Reshow just records the rows in view, so filling the grid does not
    // by itself fetch an older page. After that any change of the range does, not just reaching
    // the bottom.
    const bool changed = m_visibleKnown && rows != m_visible;
    m_visible = rows;
    m_visibleKnown = true;
    if (!changed) return;
    const std::size_t added = m_core.OnVisibleRowsChanged();
    if (added == 0) return;
    // The older ticks are the bottom rows.
    wxGridTableMessage appended(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(added));
    m_grid->ProcessTableMessage(appended);
    m_grid->ForceRefresh();
}

void CTosGrid::OnQuoteChange(pv::WPARAM tradeSize, pv::LPARAM quote) {
    // Every message is counted, including those that add no row.
    ++m_quoteChanges;
    // Without a hub the record may be gone. Forgetting it makes the core's pointer comparison fail
    // before anything is read through the pointer.
    if (!g_hQuoteFactory) m_core.ForgetQuote();
    if (!m_core.OnQuoteChange(static_cast<long>(tradeSize), reinterpret_cast<const RTQUOTE*>(quote))) return;
    // One row on top; the rest move down.
    wxGridTableMessage inserted(m_table, wxGRIDTABLE_NOTIFY_ROWS_INSERTED, 0, 1);
    m_grid->ProcessTableMessage(inserted);
    m_grid->RefreshBlock(0, 0, 0, m_core.ColumnCount() - 1);
    m_grid->ForceRefresh();
}

void CTosGrid::OnPaint(wxPaintEvent&) {
    // The paint DC is made before the size check because a paint handler has to create one even
    // when it draws nothing.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    const wxRect strip(0, 0, size.x, m_core.m_captionHeight);
    dc.SetBrush(wxBrush(Colour(tos::kCaptionGrey)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(strip);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(pv::ui::FromCp(m_core.Caption()), strip, wxALIGN_CENTRE);
}

void CTosGrid::OnSize(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    pv::ui::PlaceWithScrollBarRoom(
        m_grid, wxRect(0, m_core.m_captionHeight, size.x, size.y - m_core.m_captionHeight));
    Refresh(false);
}

void CTosGrid::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // From the keyboard: 5 pixels into the grid.
    ShowMenu(at == wxDefaultPosition ? wxPoint(5, m_core.m_captionHeight + 5) : ScreenToClient(at));
}

// The menu is built anew each time, as the refresh label depends on the kind of grid and the check
// mark on the current setting. The chosen command comes back through m_commands to OnMenuCommand.
void CTosGrid::ShowMenu(wxPoint at) {
    wxMenu menu;
    menu.AppendCheckItem(tos::kIdTradesOnly, "Trades Only");
    menu.Append(tos::kIdRefresh, m_core.RefreshLabel());
    menu.Append(tos::kIdCopy, "Copy");
    menu.Check(tos::kIdTradesOnly, m_core.m_tradesOnly != 0);
    PopupMenu(&menu, at);
}

void CTosGrid::OnMenuCommand(int id) {
    switch (id) {
    case tos::kIdTradesOnly:
        // The core changes first, because Reshow reads the new row count from it.
        m_core.ToggleTradesOnly();
        Reshow();
        break;
    case tos::kIdRefresh:
        m_core.Refresh();
        Reshow();
        break;
    case tos::kIdCopy: CopySelection(); break;
    default: break;
    }
}

// Copies the rectangle around all selected blocks, with tabs between columns and a newline after
// each row. Cells inside it that are not selected stay blank, which keeps the columns aligned:
// selecting the first cell of row 0 (A) and the second of row 2 (B) gives "A\t\n\t\n\tB\n".
// Without a selection the cursor's cell is taken.
std::string CTosGrid::SelectionText() const {
    if (!m_grid || m_grid->GetNumberRows() == 0) return std::string();
    int top = m_grid->GetGridCursorRow(), left = m_grid->GetGridCursorCol();
    int bottom = top, right = left;
    const wxGridBlocks blocks = m_grid->GetSelectedBlocks();
    bool any = false;
    for (const wxGridBlockCoords& b : blocks) {
        if (!any) {
            top = b.GetTopRow(), left = b.GetLeftCol(), bottom = b.GetBottomRow(), right = b.GetRightCol();
            any = true;
        } else {
            top = std::min(top, b.GetTopRow()), left = std::min(left, b.GetLeftCol());
            bottom = std::max(bottom, b.GetBottomRow()), right = std::max(right, b.GetRightCol());
        }
    }
    // Without a selection and without a cursor both are -1, and there is nothing to copy.
    if (top < 0 || left < 0) return std::string();
    std::string text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left) text += '\t';
            if (!any || m_grid->IsInSelection(r, c)) text += m_core.CellText(r + 1, c);
        }
        text += '\n';
    }
    return text;
}

bool CTosGrid::CopySelection() {
    const std::string text = SelectionText();
    // Empty text leaves the clipboard as it was. A single blank cell still counts as text, since
    // its row ends in a newline.
    if (text.empty() ||
        !pv::ui::PutOnClipboard(new wxTextDataObject(pv::ui::FromCp(text))))
        return false;
    // Flushing keeps the text on the clipboard after the program ends.
    wxTheClipboard->Flush();
    return true;
}
