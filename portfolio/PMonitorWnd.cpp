/*
 * Shows the position sheet as a grid window and ties it to the program around it. Create attaches
 * the message target, fills in PositionServices with calls to the quote hub, the local data, the
 * server session and the host's hooks, builds the sheet and lays a Table over it that reads texts
 * and styles straight from m_grid. Menu items and clipboard keys both end in OnCommand, which runs
 * a core command, opens a dialog or notifies the host. The toolkit's grid keeps its own row count,
 * so added or removed sheet rows show after RedrawAll, where SyncTable reports the difference.
 */
#include "portfolio/PMonitorWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/ui/CanvasPrintout.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "lists/LocalList.h"
#include "platform/base/FileNames.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/GridShared.h"
#include "platform/ui/PrintJob.h"
#include "portfolio/PositionDlgWnd.h"
#include "portfolio/PositionPrint.h"
#include "quotes/QuoteHub.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace pv::portfolio {

namespace {

constexpr int kPrintDpi = 300;
// The PDF file's pages (PALVENOR_PRINT_PDF): landscape letter in printer
// dots. A printer's pages are the page its print dialog chose.
constexpr int kPdfPageWidth = 11 * kPrintDpi;
// 8.5 inches in whole dots: multiplying before dividing keeps the half inch, 17 * 300 / 2 = 2550,
// where 17 / 2 * 300 would give 2400.
constexpr int kPdfPageHeight = 17 * kPrintDpi / 2;

// The sheet's clipboard command of a key (0: none): Ctrl+C and Ctrl+Insert
// copy, Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert paste.
int ClipboardCommandOf(const wxKeyEvent& e) {
    // The modifiers are compared for equality, not tested as bits, so Ctrl+Shift+C or Ctrl+Alt+V
    // is no clipboard command and goes on to other handlers.
    const int key = e.GetKeyCode(), mods = e.GetModifiers();
    if (mods == wxMOD_CONTROL) {
        if (key == 'C' || key == WXK_INSERT) return pmcmd::kCopy;
        if (key == 'X') return pmcmd::kCut;
        if (key == 'V') return pmcmd::kPaste;
    } else if (mods == wxMOD_SHIFT) {
        if (key == WXK_INSERT) return pmcmd::kPaste;
        if (key == WXK_DELETE) return pmcmd::kCut;
    }
    return 0;
}

// Keeps the closing slash, so the rest of the path from the result's length on is the bare file
// name: "/home/a/x.pmn" gives "/home/a/", and "x.pmn" starts at 8. A path with no slash gives "",
// which callers take as no folder to remember.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The grid's view of the sheet: grid row i is sheet row i + 1, grid column
// j is sheet column j + 1; the header row is the column labels and the row
// header column is hidden.
class CPMonitor::Table : public wxGridTableBase {
public:
    // The editor is reference counted. The table holds one reference for its whole life and gives
    // it up in the destructor, while the cell attributes share the same editor.
    explicit Table(CPMonitor& m) : m_m(m) {
        wxArrayString choices;
        choices.Add("Long");
        choices.Add("Short");
        m_typeEditor = new pv::ui::ChoiceCellEditor(choices);
    }
    ~Table() override { m_typeEditor->DecRef(); }
    // The sheet's row count leaves out the header row 0, so it is the grid's count as it stands:
    // with 52 rows, grid row 51 is sheet row 52.
    int GetNumberRows() override { return m_m.m_grid.RowCount(); }
    int GetNumberCols() override { return kPositionCols; }
    wxString GetValue(int row, int col) override {
        // The editor gets what was written (a formula's text); the cells
        // show their formatted values.
        if (row == m_rawRow && col == m_rawCol) return pv::ui::FromCp(m_m.m_grid.GetStored(row + 1, col + 1));
        return pv::ui::FromCp(m_m.m_grid.DisplayText(row + 1, col + 1));
    }
    // Only stores the text. The checks and the filling in of the row follow in OnCellChanged, once
    // the grid has reported the change.
    void SetValue(int row, int col, const wxString& value) override {
        m_m.m_grid.SetValue(row + 1, col + 1, pv::ui::ToCp(value));
    }
    bool IsEmptyCell(int row, int col) override { return m_m.m_grid.Cell(row + 1, col + 1).kind == CellKind::Empty; }
    wxString GetColLabelValue(int col) override { return pv::ui::FromCp(m_m.m_grid.GetValue(0, col + 1)); }
    bool CanHaveAttributes() override { return true; }
    // Builds a fresh attribute from the sheet's style on each call and hands its reference to the
    // grid. Nothing is cached here, so a colour that ColorRow puts into the sheet shows at the
    // next repaint with no further step.
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        const CellStyle& s = m_m.m_grid.Cell(row + 1, col + 1).style;
        auto* attr = new wxGridCellAttr;
        if (s.hasBack) attr->SetBackgroundColour(pv::ui::ColourOf(s.back));
        if (s.hasText) attr->SetTextColour(pv::ui::ColourOf(s.text));
        const int h = s.align == CellAlign::Right ? wxALIGN_RIGHT : s.align == CellAlign::Centre ? wxALIGN_CENTRE
                                                                                                 : wxALIGN_LEFT;
        attr->SetAlignment(h, wxALIGN_CENTRE);
        if (s.readOnly) attr->SetReadOnly(true);
        // TOTALS and CASH (grid rows 0 and 1) are bold whatever their stored style says.
        if (s.bold || row + 1 <= kCashRow) {
            wxFont font = m_m.GetDefaultCellFont();
            font.SetWeight(wxFONTWEIGHT_BOLD);
            attr->SetFont(font);
        }
        if (s.choiceList) {
            // The one list editor of every Type cell.
            attr->SetEditor(pv::ui::Shared(m_typeEditor));
        }
        return attr;
    }
    void SetRaw(int row, int col) {
        m_rawRow = row;
        m_rawCol = col;
    }

private:
    CPMonitor& m_m;
    pv::ui::ChoiceCellEditor* m_typeEditor;
    int m_rawRow = -1, m_rawCol = -1;
};

CPMonitor::CPMonitor() = default;

CPMonitor::~CPMonitor() {
    // The hub forgets the window (its subscriptions go with it).
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(m_msg.GetSafeHwnd()), 0);
    // The target goes after the unregister message, because its handle is what tells the hub which
    // window is leaving.
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

// Returns false before anything is attached when the toolkit cannot make the window. The steps
// after that depend on their order: the services need the message target, and the table needs a
// filled sheet.
bool CPMonitor::Create(wxWindow* parent, int id, const std::string& title) {
    // A first size that holds the scroll bars until the host lays it out.
    if (!wxGrid::Create(parent, id, wxDefaultPosition, wxSize(400, 200), wxWANTS_CHARS, pv::ui::FromCp(title)))
        return false;
    m_strTitle.clear();
    m_msg.Attach(this);
    // The message carries a pointer to a hub record. OnQuoteChange checks it against the records
    // the sheet holds and takes a copy, so the pointer is not needed after the return.
    m_msg.On(WM_QUOTE_CHANGE, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        OnQuoteChange(reinterpret_cast<const RTQUOTE*>(l));
        return 0;
    });
    // InstallServices copies the target's handle into its functions, so Attach must have run; it
    // also goes before CreateSheet, so the core has its services from its first step on.
    InstallServices();
    CreateSheet();
    m_table = new Table(*this);
    // With true the grid owns the table and deletes it, so m_table is a plain pointer that must
    // not be deleted here.
    SetTable(m_table, true, wxGrid::wxGridSelectCells);
    // Remembers how many rows the grid has been told of; SyncTable compares it with the sheet's
    // count later.
    m_tableRows = m_grid.RowCount();
    SetRowLabelSize(0);
    SetColLabelSize(22);
    SetDefaultRowSize(20, true);
    // Starting widths in pixels, A to P. They also go into the sheet, one index higher because its
    // columns count from 1, so a file saved before the user sizes a column holds them too.
    const int widths[kPositionCols] = {64, 180, 70, 80, 75, 95, 90, 85, 90, 100, 80, 85, 95, 56, 80, 80};
    for (int c = 0; c < kPositionCols; ++c) {
        SetColSize(c, widths[c]);
        m_grid.Widths()[static_cast<std::size_t>(c + 1)] = widths[c];
    }
    // TOTALS, CASH and the symbol column stay in view while the positions scroll.
    FreezeTo(2, 1);
    EnableDragRowSize(false);
    Bind(wxEVT_GRID_EDITOR_SHOWN, &CPMonitor::OnEditorShown, this);
    Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& e) {
        m_table->SetRaw(-1, -1);
        e.Skip();
    });
    Bind(wxEVT_GRID_CELL_CHANGED, &CPMonitor::OnCellChanged, this);
    // A column the user sizes keeps its width in the sheet, which its file
    // stores; a width alone does not mark the sheet changed.
    Bind(wxEVT_GRID_COL_SIZE, [this](wxGridSizeEvent& e) {
        const int col = e.GetRowOrCol();
        auto& widths = m_grid.Widths();
        if (col >= 0 && static_cast<std::size_t>(col + 1) < widths.size())
            widths[static_cast<std::size_t>(col + 1)] = GetColSize(col);
        e.Skip();
    });
    // The clipboard keys are the sheet's own Copy, Cut and Paste, taken
    // before the toolkit's grid (whose own copy puts the shown texts) and
    // the frame's keys see them; an open cell editor keeps them for its text.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        const int id = ClipboardCommandOf(e);
        if (!id || IsCellEditControlShown()) {
            e.Skip();
            return;
        }
        OnCommand(id);
    });
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CPMonitor::OnRightClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CPMonitor::OnRightClick, this);
    Bind(wxEVT_CONTEXT_MENU, &CPMonitor::OnKeyMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
    // The menu's own states: the frame's update pass does not know its ids.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) {
        static const int kIds[] = {pmcmd::kLoad, pmcmd::kSaveFile, pmcmd::kSaveServer, pmcmd::kSortAscending,
                                   pmcmd::kSortDescending, pmcmd::kCopy, pmcmd::kCut, pmcmd::kPaste,
                                   pmcmd::kAddTrade, pmcmd::kInsertRow, pmcmd::kRemoveRow, pmcmd::kClearMonitor,
                                   pmcmd::kPrint, pmcmd::kNewPosition, pmcmd::kNewQuote, pmcmd::kRemoveMonitor,
                                   pmcmd::kDetach, pmcmd::kProperties};
        // A new command of the context menu belongs in this list too, or its enabled state is left
        // to the frame's update pass.
        if (std::find(std::begin(kIds), std::end(kIds), e.GetId()) == std::end(kIds)) {
            e.Skip();
            return;
        }
        e.Enable(true);
    });
    return true;
}

// The hub, the local data and the hooks are looked up at each call, not here, so they may come or
// go after the window is made; while one is absent its function does nothing or gives an empty
// answer. The window handle is the exception: it is copied now.
void CPMonitor::InstallServices() {
    PositionServices& s = m_services;
    const pv::HWND self = m_msg.GetSafeHwnd();
    // The hub fills in the request on this stack frame during the send and answers 0 when it
    // accepts. A missing hub, a symbol SetSymbol refuses or another answer gives null, and the row
    // then has no live record.
    s.subscribe = [self](const std::string& symbol) -> const RTQUOTE* {
        if (!g_hQuoteFactory) return nullptr;
        QUOTE_REQUEST request{};
        if (!request.SetSymbol(symbol)) return nullptr;
        request.type = 0;
        const pv::LRESULT r = pv::SendMessage(g_hQuoteFactory, WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(self),
                                              reinterpret_cast<pv::LPARAM>(&request));
        return r == 0 ? request.quote : nullptr;
    };
    s.unsubscribe = [self](const std::string& symbol) {
        if (!g_hQuoteFactory) return;
        QUOTE_REQUEST request{};
        if (!request.SetSymbol(symbol)) return;
        pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(self),
                        reinterpret_cast<pv::LPARAM>(&request));
    };
    s.unsubscribeAll = [self] {
        if (g_hQuoteFactory)
            pv::SendMessage(g_hQuoteFactory, WM_QF_UNSUBSCRIBE_ALL, reinterpret_cast<pv::WPARAM>(self), 0);
    };
    s.beginBatch = [self] {
        if (g_pQuoteFactory && g_hQuoteFactory) g_pQuoteFactory->BeginWindowBatch(self);
    };
    s.endBatch = [](int listId) {
        if (g_pQuoteFactory && g_hQuoteFactory) g_pQuoteFactory->EndWindowBatch(listId);
    };
    s.companyName = [](const std::string& symbol) {
        return g_pLocalData ? g_pLocalData->GetCompanyName(symbol) : std::string();
    };
    s.loadDaily = [](const std::string& symbol, DailyPrices& out) {
        if (!g_pLocalData) return false;
        CKestroBlock block;
        if (!g_pLocalData->LoadDailyHistory(symbol.c_str(), &block, 0) || block.GetBarCount() < 1) return false;
        out.name = block.m_companyName;
        out.last = block.GetValue(0, -1);
        // With 2 bars the previous close is bar 0, with 250 bars it is bar 248. A single bar has
        // none before it, so previous is 0. No bars at all has already returned false.
        out.previous = block.GetBarCount() >= 2 ? block.GetValue(0, block.GetBarCount() - 2) : 0;
        return true;
    };
    s.lastDateText = [] {
        // A last date of 0 counts as unknown and gives "", so the print header can leave out its
        // "Last Update" text.
        if (!g_pLocalData || !g_pLocalData->GetLastDate()) return std::string();
        CKestroDay day;
        day.SetYmd(static_cast<int>(g_pLocalData->GetLastDate()));
        return day.Format();
    };
    s.referenceValue = [](double& value) {
        int v = 0;
        if (!g_pLocalData || !g_pLocalData->GetReferenceValue(&v)) return false;
        value = v;
        return true;
    };
    s.isKnownKey = [](const std::string& symbol) { return g_pLocalData && g_pLocalData->IsKnownKey(symbol.c_str()); };
    s.reportPrintOption = [](int option) { return g_config.GetReportPrintOption(option) != 0; };
    s.message = [this](const std::string& text, int icon) {
        // The text is kept before the box opens, so it can be read back afterwards. Icons other
        // than 1 and 2 give a plain box.
        m_lastMessage = text;
        pv::MessageBox(text, icon == 2 ? pv::MB_ICONERROR : icon == 1 ? pv::MB_ICONEXCLAMATION : pv::MB_OK);
    };
    s.progressBegin = [this](const std::string& caption, int range) {
        if (m_hooks.progressBegin) m_hooks.progressBegin(caption, range);
    };
    s.progressPos = [this](int pos) {
        if (m_hooks.progressPos) m_hooks.progressPos(pos);
    };
    // With no hook the answer is false, so a pass without a progress box runs to its end.
    s.progressCancelled = [this] { return m_hooks.progressCancelled && m_hooks.progressCancelled(); };
    s.progressEnd = [this] {
        if (m_hooks.progressEnd) m_hooks.progressEnd();
    };
    s.notify = [this](unsigned code) {
        // The window's label takes the new title before the host hears of it, so a host that reads
        // the label while handling the notification gets the new one.
        if (code == PMN_TITLECHANGED) SetLabel(pv::ui::FromCp(m_strTitle));
        SendHostNotify(code);
    };
    s.query = [](const std::string& call) {
        std::string text = call;
        // The session gets its own copy of the call, so the caller's const text stays unchanged.
        // The unique_ptr owns the result, and a null result stays null for the core to test.
        return std::unique_ptr<CResultSet>(theApp.m_server.QueryData(text));
    };
    s.update = [](const std::string& call) {
        std::string text = call;
        return theApp.m_server.Update(text, 0);
    };
    s.connected = [] { return theApp.m_server.IsConnected() != 0; };
    s.dateSuffix = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char buf[16];
        // An underscore and six digits with the closing null take 8 of the 16 bytes.
        std::strftime(buf, sizeof buf, "_%m%d%y", &local);
        return std::string(buf);
    };
}

// Does nothing while no host is set. The record lives on this stack frame, so the host may read it
// during the send but must not keep its address.
void CPMonitor::SendHostNotify(unsigned code) {
    if (!m_hNotify) return;
    PMN_RECORD r{};
    r.hdr.hwndFrom = m_msg.GetSafeHwnd();
    r.hdr.idFrom = static_cast<pv::UINT_PTR>(GetId());
    r.hdr.code = code;
    r.monitor = this;
    pv::SendMessage(m_hNotify, pv::WM_NOTIFY, static_cast<pv::WPARAM>(GetId()), reinterpret_cast<pv::LPARAM>(&r));
}

// Tells the grid how far the sheet's row count has moved since the last call. From 52 to 60 rows
// it reports 8 appended; from 60 to 52 it reports 8 deleted from grid row 52 on. The change can be
// reported at the end even when a row was inserted higher up, since the table reads the cells'
// contents afresh.
void CPMonitor::SyncTable() {
    const int rows = m_grid.RowCount();
    if (rows == m_tableRows) return;
    if (rows > m_tableRows) {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, rows - m_tableRows);
        ProcessTableMessage(msg);
    } else {
        // The selection leaves the going rows while the grid still has them, before the delete
        // message shrinks it.
        pv::ui::KeepSelectionOffGoingRows(*this, rows, m_tableRows - rows);
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, rows, m_tableRows - rows);
        ProcessTableMessage(msg);
    }
    m_tableRows = rows;
}

void CPMonitor::RedrawRow(int row) {
    // The limit is the grid's own count, not the sheet's: during a pass the sheet may already have
    // rows the grid has not been told of. Row 0, the header, is left out too.
    if (row < 1 || row > m_tableRows) return;
    RefreshBlock(row - 1, 0, row - 1, kPositionCols - 1);
}

void CPMonitor::RedrawAll() {
    // The row counts must agree before the repaint, or the grid would ask the table for rows the
    // sheet no longer has.
    SyncTable();
    // The sheet's widths (a loaded file's) are the columns' widths.
    const auto& widths = m_grid.Widths();
    for (int c = 0; c < kPositionCols && static_cast<std::size_t>(c + 1) < widths.size(); ++c) {
        const int width = widths[static_cast<std::size_t>(c + 1)];
        // A stored width of 0 or less leaves the column as it is, and an equal one is skipped to
        // save a needless layout.
        if (width > 0 && width != GetColSize(c)) SetColSize(c, width);
    }
    ForceRefresh();
}

void CPMonitor::OnEditorShown(wxGridEvent& e) {
    OnCellEditStart(e.GetRow() + 1, e.GetCol() + 1);
    e.Skip();
}

// By now the table has put the new text into the sheet, so OnCellValidate finds it there. The
// whole sheet is redrawn because one entry can change formulas in other rows, TOTALS among them.
void CPMonitor::OnCellChanged(wxGridEvent& e) {
    m_table->SetRaw(-1, -1);
    OnCellValidate(e.GetRow() + 1, e.GetCol() + 1);
    RedrawAll();
}

void CPMonitor::OnRightClick(wxGridEvent& e) {
    m_nMenuRow = e.GetRow() + 1;  // the header row gives 0
    m_nMenuCol = e.GetCol() + 1;
    // The point (-2, -2) stands for the mouse position: ShowContextMenu then opens the menu
    // without giving a place.
    ShowContextMenu(wxPoint(-2, -2));
}

void CPMonitor::OnKeyMenu(wxContextMenuEvent& e) {
    wxPoint at = e.GetPosition();
    if (at == wxDefaultPosition) {
        // From the keyboard: 5 pixels inside the top-left corner.
        at = wxPoint(5, 5);
    } else {
        at = ScreenToClient(at);
    }
    // Moves the point from the window's coordinates to those of the cell area; the scroll offset
    // is added next, because YToRow and XToCol count from the sheet's start.
    const wxPoint grid = at - GetGridWindow()->GetPosition();
    int x = 0, y = 0;
    CalcUnscrolledPosition(grid.x, grid.y, &x, &y);
    const int row = YToRow(y), col = XToCol(x);
    // A negative grid.y gives row 0, as a right click on a label does, and a point past the last
    // row gives -1, no row. A point off the columns gives column 0.
    m_nMenuRow = row < 0 ? (grid.y < 0 ? 0 : -1) : row + 1;
    m_nMenuCol = col < 0 ? 0 : col + 1;
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    PopupMenu(menu.get(), at);
}

// Reads m_nMenuCol for the sort caption and m_bDetached for the last command, so the clicked cell
// must be stored before this is called. The submenus are made with plain new because the menu they
// are appended to owns them.
std::unique_ptr<wxMenu> CPMonitor::MakeContextMenu() {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(pmcmd::kLoad, "Load");
    auto* save = new wxMenu;
    save->Append(pmcmd::kSaveFile, "File");
    save->Append(pmcmd::kSaveServer, "To Server");
    menu->AppendSubMenu(save, "Save");
    menu->AppendSeparator();
    auto* sort = new wxMenu;
    sort->Append(pmcmd::kSortAscending, "Ascending");
    sort->Append(pmcmd::kSortDescending, "Descending");
    const std::string sortText =
        m_nMenuCol > 0 ? "Sort by " + m_grid.GetValue(0, m_nMenuCol) : std::string("Sort");
    menu->AppendSubMenu(sort, pv::ui::FromCp(sortText));
    auto* edit = new wxMenu;
    edit->Append(pmcmd::kCopy, "&Copy");
    edit->Append(pmcmd::kCut, "Cu&t");
    edit->Append(pmcmd::kPaste, "&Paste");
    menu->AppendSubMenu(edit, "&Edit");
    menu->Append(pmcmd::kAddTrade, "Add Trade");
    menu->Append(pmcmd::kInsertRow, "&Insert Row");
    menu->Append(pmcmd::kRemoveRow, "&Remove Row");
    menu->Append(pmcmd::kClearMonitor, "Clear Monitor");
    menu->Append(pmcmd::kPrint, "&Print...");
    menu->AppendSeparator();
    auto* fresh = new wxMenu;
    fresh->Append(pmcmd::kNewPosition, "&Position Monitor");
    fresh->Append(pmcmd::kNewQuote, "&Quote Monitor");
    menu->AppendSubMenu(fresh, "&New");
    menu->Append(pmcmd::kRemoveMonitor, "Remove Monitor");
    menu->Append(pmcmd::kDetach, m_bDetached ? "Re-Attach" : "Detach");
    menu->AppendSeparator();
    menu->Append(pmcmd::kProperties, "Pr&operties");
    return menu;
}

void CPMonitor::ShowContextMenu(const wxPoint& at) {
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    if (at == wxPoint(-2, -2))
        PopupMenu(menu.get());
    else
        PopupMenu(menu.get(), at);
}

// The one way in for menu items and clipboard keys. Making, removing and detaching monitors is the
// host's work, so those commands only send it a notification.
void CPMonitor::OnCommand(int id) {
    switch (id) {
    case pmcmd::kLoad: OnLoad(); break;
    case pmcmd::kSaveFile: OnSaveFile(); break;
    case pmcmd::kSaveServer: OnSaveToServer(); break;
    case pmcmd::kSortAscending: SortPositions(true); break;
    case pmcmd::kSortDescending: SortPositions(false); break;
    case pmcmd::kCopy: Copy(false); break;
    case pmcmd::kCut: Copy(true); break;
    case pmcmd::kPaste: Paste(); break;
    case pmcmd::kAddTrade: OnAddTrade(); break;
    case pmcmd::kInsertRow: InsertRow(); break;
    case pmcmd::kRemoveRow: RemoveRow(); break;
    case pmcmd::kClearMonitor: ClearMonitor(); break;
    case pmcmd::kPrint: OnPrint(); break;
    case pmcmd::kNewPosition: SendHostNotify(kPwnNewPositionMonitor); break;
    case pmcmd::kNewQuote: SendHostNotify(kPwnNewMonitor); break;
    case pmcmd::kRemoveMonitor: SendHostNotify(kPwnRemoveMonitor); break;
    case pmcmd::kDetach: SendHostNotify(m_bDetached ? kPwnReattach : kPwnDetach); break;
    case pmcmd::kProperties: OnProperties(); break;
    default: break;
    }
}

// A set m_runModal decides the dialog's result in place of ShowModal, which lets a caller drive
// the commands without a user.
int CPMonitor::RunModal(wxDialog& dialog) {
    if (m_runModal) return m_runModal(dialog);
    return dialog.ShowModal();
}

// `path` goes in as the suggestion and comes out as the choice; cancelling the dialog leaves it
// alone. An empty path starts in the documents folder with no name, while "/home/a/x.pmn" starts
// in "/home/a/" with "x.pmn" filled in.
bool CPMonitor::ChooseFile(bool save, const std::string& title, const std::string& filter, std::string& path,
                           int& filterIndex) {
    filterIndex = 1;
    if (m_chooseFile) return m_chooseFile(save, path, filterIndex);
    const std::string folder = m_hooks.documentsFolder ? m_hooks.documentsFolder() : std::string();
    const std::string start = path.empty() ? folder : FolderOf(path);
    const std::string name = path.empty() ? std::string() : path.substr(FolderOf(path).size());
    wxFileDialog dialog(this, pv::ui::FromCp(title),
                        pv::ui::ChooserFolder(pv::ui::FromPath(start), pv::ui::FromPath(folder)),
                        pv::ui::FromCp(name), pv::ui::FileWildcard(filter),
                        save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    pv::ui::RequireExistingFiles(dialog);
    if (RunModal(dialog) != wxID_OK) return false;
    path = pv::ui::ToPath(dialog.GetPath());
    // The dialog counts its filters from 0 and callers here from 1.
    filterIndex = dialog.GetFilterIndex() + 1;
    return true;
}

void CPMonitor::OnLoad() {
    std::string path;
    int filter = 0;
    if (!ChooseFile(false, "Open",
                    "Position Monitor (*.PMN)|*.pmn|Stock List (*.LST)|*.lst|Import File (*.TXT)|*.txt", path,
                    filter))
        return;
    // The file's extension decides how it is read, not the filter picked in the dialog, so a .txt
    // name typed under another filter is still imported as text.
    if (pv::HasExtension(path, "lst")) {
        CLocalList list;
        const bool loaded = list.LoadFile(path);
        // The list's message is told before the result is tested, so a failed load gets to tell
        // its reason too.
        list.TellFileMessage();
        if (loaded) LoadSymbols(list.m_symbols);
    } else if (pv::HasExtension(path, "pmn")) {
        LoadPositions(path, false);
    } else if (pv::HasExtension(path, "txt")) {
        ImportTextFile(path);
    }
    const std::string folder = FolderOf(path);
    if (m_hooks.setDocumentsFolder && !folder.empty()) m_hooks.setDocumentsFolder(folder);
    SendHostNotify(PMN_FILECHANGED);
}

void CPMonitor::OnSaveFile() {
    std::string path = m_strFilePath;
    int filter = 0;
    if (!ChooseFile(true, "Save As", "Position Monitor (*.PMN)|*.PMN", path, filter)) return;
    if (!SaveFileAs(path, filter)) return;
    // SaveFileAs works on its own copy of the path, so the folder is taken from m_strFilePath and
    // not from the local variable.
    const std::string folder = FolderOf(m_strFilePath);
    if (m_hooks.setDocumentsFolder && !folder.empty()) m_hooks.setDocumentsFolder(folder);
}

void CPMonitor::OnSaveToServer() {
    // Without the hook the answer is false, which SaveToServer takes as a cancelled dialog.
    SaveToServer([this](SaveListValues& v) { return m_hooks.saveListDialog && m_hooks.saveListDialog(v); });
}

void CPMonitor::OnAddTrade() {
    TradeRequest preset;
    // The dialog opens as a Buy (transaction 0) of the top chart's symbol, or with an empty symbol
    // when no hook supplies one.
    preset.symbol = m_hooks.topChartSymbol ? m_hooks.topChartSymbol() : std::string();
    preset.transaction = 0;
    CAddPosDlg dialog(this, preset);
    if (RunModal(dialog) != wxID_OK) return;
    AddTrade(dialog.Values());
}

void CPMonitor::OnProperties() {
    PositionPropValues v;
    // The order of the eight colours is an agreement with the dialog: back then text for positive,
    // negative, unchanged and totals. The reading back below relies on the same indexes 0 to 7.
    v.colours = {m_clrPositiveBack, m_clrPositiveText, m_clrNegativeBack, m_clrNegativeText,
                 m_clrUnchangedBack, m_clrUnchangedText, m_clrTotalsBack, m_clrTotalsText};
    v.basis = m_wColorBasis;
    v.name = m_strTitle;
    v.rows = m_grid.RowCount();
    v.costMode = m_wCostMode;
    v.cash = m_grid.GetValue(kCashRow, kColShares);
    v.roundShares = m_strRoundShares;
    // The callback works on the sheet itself, not on the dialog's values, so a rebalance it has
    // run stands even if the dialog is then cancelled. Cash and round shares are not read back
    // after OK.
    CPositionProp sheet(this, v, [this](double cash, long round) { Rebalance(cash, round); });
    if (RunModal(sheet) != wxID_OK) return;
    const PositionPropValues out = sheet.Values();
    m_clrPositiveBack = out.colours[0];
    m_clrPositiveText = out.colours[1];
    m_clrNegativeBack = out.colours[2];
    m_clrNegativeText = out.colours[3];
    m_clrUnchangedBack = out.colours[4];
    m_clrUnchangedText = out.colours[5];
    m_clrTotalsBack = out.colours[6];
    m_clrTotalsText = out.colours[7];
    m_wColorBasis = static_cast<unsigned short>(out.basis);
    StyleChange totals;
    totals.setBack = totals.setText = true;
    totals.back = m_clrTotalsBack;
    totals.text = m_clrTotalsText;
    // The totals colours cover the CASH row as well, over the full 16 columns.
    m_grid.ApplyStyle(kTotalsRow, 1, kCashRow, kPositionCols, totals);
    // An emptied name keeps the old title, so the monitor does not lose its name.
    if (!out.name.empty()) {
        m_strTitle = out.name;
        m_services.notify(PMN_TITLECHANGED);
    }
    // The row count changes first, so that the cost mode and the colouring below work on the final
    // set of rows.
    if (out.rows != m_grid.RowCount()) ApplyRowCount(out.rows);
    if (out.costMode != m_wCostMode) {
        // ApplyCostMode takes no argument, so the new mode is stored before the call.
        m_wCostMode = static_cast<unsigned short>(out.costMode);
        ApplyCostMode();
    }
    ColorRows();
    m_bModified = true;
    RedrawAll();
}

void CPMonitor::Copy(bool cut) {
    // Without a selection the cursor's cell is the range. Of several selected blocks the first is
    // taken, since the clipboard text is a single rectangle.
    int top = GetGridCursorRow(), left = GetGridCursorCol(), bottom = top, right = left;
    const wxGridBlocks blocks = GetSelectedBlocks();
    for (const wxGridBlockCoords& b : blocks) {
        top = b.GetTopRow();
        left = b.GetLeftCol();
        bottom = b.GetBottomRow();
        right = b.GetRightCol();
        break;
    }
    if (top < 0 || left < 0) return;
    // Grid indexes become sheet indexes here: the cursor at grid row 2, column 0 copies sheet row
    // 3, column 1.
    const std::string text = CopyText(top + 1, left + 1, bottom + 1, right + 1);
    // When the clipboard refuses the text, a cut stops before it clears anything, so the cells are
    // not lost.
    if (!pv::ui::PutOnClipboard(new wxTextDataObject(pv::ui::FromCp(text)))) return;
    if (!cut) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (!m_grid.Cell(r + 1, c + 1).style.readOnly) m_grid.ClearCell(r + 1, c + 1);
    m_bModified = true;
    RedrawAll();
}

void CPMonitor::Paste() {
    std::string text;
    {
        // The lock ends with this block, so the clipboard is open to other programs again before
        // the longer work of PasteText starts.
        wxClipboardLocker lock;
        if (!lock) return;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data)) return;
        text = pv::ui::ToCp(data.GetText());
    }
    // A missing cursor (-1) counts as the first cell, so the paste then starts at sheet row 1,
    // column 1.
    const int top = std::max(GetGridCursorRow(), 0) + 1, left = std::max(GetGridCursorCol(), 0) + 1;
    // Painting is held back while the cells are written, since the sheet may gain rows that the
    // grid learns of only in RedrawAll.
    GetGridWindow()->Freeze();
    PasteText(top, left, text);
    GetGridWindow()->Thaw();
    RedrawAll();
}

// A pass with a progress box lets messages through, so a request to close can arrive in the middle
// of it. Destroying the window then would take the sheet from under the running pass, so the
// request is noted and PassEnded carries it out.
void CPMonitor::SafeDestroy() {
    if (Busy()) {
        m_destroyPending = true;
        return;
    }
    Destroy();
}

void CPMonitor::PassEnded() {
    // The core's code that called this is still on the stack, so the destruction waits for the
    // event loop.
    if (m_destroyPending) CallAfter([this] { Destroy(); });
}

wxBitmap CPMonitor::Picture() {
    const wxSize size = GetClientSize();
    // A window not laid out yet can have a size of 0, which makes no valid bitmap, so each side is
    // at least 1.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The column labels, then the cells as the grid draws them (at their
    // unscrolled places: the sheet from its top-left corner).
    dc.SetDeviceOrigin(0, 0);
    wxArrayInt cols;
    for (int c = 0; c < GetNumberCols(); ++c) cols.push_back(c);
    DrawColLabels(dc, cols);
    // Moves the drawing down by the label height, so the first row starts under the labels instead
    // of over them.
    dc.SetDeviceOrigin(0, GetColLabelSize());
    wxGridCellCoordsArray cells;
    for (int r = 0; r < GetNumberRows(); ++r) {
        // Rows run downwards, so the first one that starts below the picture ends the loop, and a
        // long sheet costs no more than a short one.
        if (GetRowTop(r) > size.y) break;
        for (int c = 0; c < GetNumberCols(); ++c) cells.Add(wxGridCellCoords(r, c));
    }
    DrawGridCellArea(dc, cells);
    // The bitmap has to leave the device context before it is handed out, or its use elsewhere
    // could fail.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CPMonitor::OnPrint() {
    // The time is taken once, so the pages of one print carry the same time even when drawing runs
    // over a minute.
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    DateThePrintHeader();
    std::string pdfPath = m_printPdfPath;
    // A path set on the monitor comes before the environment variable; with either of them no
    // print dialog is shown.
    if (pdfPath.empty())
        if (const char* env = std::getenv("PALVENOR_PRINT_PDF")) pdfPath = env;
    if (!pdfPath.empty()) {
        std::string error;
        // The size in inches must agree with kPdfPageWidth and kPdfPageHeight: 11.0 and 8.5 at 300
        // dots an inch are 3300 and 2550.
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, 11.0, 8.5, kPrintDpi, false, &error);
        if (!pdf) {
            m_services.message("Unable to print the position monitor: " + error, 1);
            return;
        }
        const int pages = PositionPageGeometry(*this, kPdfPageWidth, kPdfPageHeight, kPrintDpi).pages;
        // The PDF's pages are drawn in one call that starts new pages through the callback. The
        // printout below instead asks for one page at a time, with equal first and last page and
        // no callback, because the print job turns the pages itself.
        PrintPositionPages(*this, *pdf, kPdfPageWidth, kPdfPageHeight, kPrintDpi, when, 1, pages,
                           [&] { return pdf->NewPage(); });
        // Errors in writing the file can show as late as Finish, so its result is reported as well
        // as that of CreatePdf.
        if (!pdf->Finish(&error)) m_services.message("Unable to print the position monitor: " + error, 1);
        return;
    }
    wxPrintDialogData data(pv::ui::ApplicationPrintData());
    wxPrinter printer(&data);
    pv::ui::CanvasPrintout printout(
        pv::ui::FromCp(m_strTitle), kPrintDpi,
        [this](int w, int h) { return PositionPageGeometry(*this, w, h, kPrintDpi).pages; },
        [this, when](pv::gfx::Canvas& dc, int w, int h, int page) {
            PrintPositionPages(*this, dc, w, h, kPrintDpi, when, page, page, nullptr);
        });
    const std::string failed = pv::ui::PrintFailureText(pv::ui::RunPrintJob(printer, this, printout, true),
                                                        "Unable to print the position monitor");
    if (!failed.empty()) m_services.message(failed, 1);
}

} // namespace pv::portfolio
