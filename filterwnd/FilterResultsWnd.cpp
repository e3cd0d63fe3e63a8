/*
 * Shows one security's filter results in a grid with check boxes for chart history and alarms, and
 * sends each change on to the model or the chart. ShowSecurity and RefreshResults both clear the
 * grid, ask m_model for a DISPLAY and pass it to Fill. Clicks run the other way: OnCellClick leads
 * to ToggleCheck or PickWellColour, which update the cell first and then the alarm or chart band.
 * The cells themselves hold state, namely "1" or "0" for a box, a decimal colour for a well and
 * the filter id in a hidden column. Printing reads those same cells through PrintTable.
 */
#include "filterwnd/FilterResultsWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/CanvasPrintout.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/SymbolKeys.h"
#include "res/Resources.h"

#include <wx/colordlg.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/print.h>

#include <cairo.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <set>

using namespace filterresults;

namespace {

constexpr int kMenu = 3582;
constexpr int kStartRows = 10;

// Packs red into the low byte, then green, then blue: (255, 128, 0) gives 255 + 128 * 256 = 33023.
std::uint32_t ToColorRef(const wxColour& c) {
    return static_cast<std::uint32_t>(c.Red()) | (static_cast<std::uint32_t>(c.Green()) << 8) |
           (static_cast<std::uint32_t>(c.Blue()) << 16);
}

// A colour well in a cell: the swatch of the colour its value holds (a
// decimal COLORREF), framed; an empty value draws nothing.
class CWellRenderer : public wxGridCellRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool selected) override {
        // The base class paints the cell's background, which also wipes an earlier swatch when the
        // value has become empty.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
        const wxString v = grid.GetCellValue(row, col);
        unsigned long c = 0;
        if (v.empty() || !v.ToULong(&c)) return;
        wxRect swatch = rect;
        // Takes 4 pixels off the left and right and 3 off the top and bottom, so a 30 by 16 cell
        // shows a 22 by 10 swatch.
        swatch.Deflate(4, 3);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(pv::ui::ColourOf(static_cast<std::uint32_t>(c))));
        dc.DrawRectangle(swatch);
    }
    wxSize GetBestSize(wxGrid&, wxGridCellAttr&, wxDC&, int, int) override { return wxSize(30, 16); }
    wxGridCellRenderer* Clone() const override { return new CWellRenderer; }
};

// An empty cell, one without a box, counts as unchecked.
bool Checked(const wxString& v) { return v == "1"; }

} // namespace

// Both renderers are reference counted. The pane keeps the reference from new until its
// destructor, so they outlive every ResetGrid that takes them off the cells.
CFilterResults::CFilterResults(wxWindow* parent, wxWindowID id, Query query, Send send)
    : wxGrid(parent, id), m_model(std::move(query), std::move(send)),
      m_checkRenderer(new wxGridCellBoolRenderer), m_wellRenderer(new CWellRenderer) {
    res::LoadResources();
    CreateGrid(kStartRows, kColumns);
    HideRowLabels();
    // No cell editor opens; boxes and wells change through OnCellClick instead.
    EnableEditing(false);
    DisableDragRowSize();
    const int w = GetDefaultColSize();
    const char* headers[kColumns] = {"Filter Title", "State", "Show History", "Band Color", "Alarm - TRUE",
                                     "Alarm - FALSE", "ID"};
    // Widths are multiples of the default column width: at 80 the title gets 320, the state 80 and
    // the box and band columns 120 each. The kCol constants count from 1 and grid columns from 0,
    // hence the - 1 wherever one meets a cell.
    const int widths[kColumns] = {4 * w, w, w * 3 / 2, w * 3 / 2, w * 3 / 2, w * 3 / 2, 0};
    for (int c = 0; c < kColumns; ++c) {
        SetColLabelValue(c, headers[c]);
        SetColSize(c, widths[c]);
    }
    // The id column is hidden but still filled, since ItemOfRow reads the filter id from it.
    HideCol(kColId - 1);
    m_model.m_mode = theApp.GetProfileInt("Settings", "Filter Results Mode", 0);
    m_setChartBand = [](const std::string& symbol, int item, int show, std::uint32_t colour) {
        theApp.SetChartBand(symbol, item, show, colour);
    };

    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CFilterResults::OnCellClick, this);
    // Quick clicks on two boxes arrive as a double click: each is a click.
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CFilterResults::OnCellClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
        // The cursor moves to the clicked row before the menu opens, because "save to defaults"
        // acts on the cursor row.
        SetGridCursor(e.GetRow(), e.GetCol());
        ShowMenu(ScreenToClient(wxGetMousePosition()));
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        // From the keyboard: 5 pixels into the window.
        if (e.GetPosition() == wxDefaultPosition) ShowMenu(wxPoint(5, 5));
    });
    // Typed characters start the symbol entry instead of a cell edit.
    GetGridWindow()->Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        const int c = e.GetKeyCode();
        // Takes printable ASCII without the space (33 to 126). Other keys go on to the grid, so
        // its keyboard navigation still works.
        if (c > 32 && c < 127 && pv::ui::TypesSymbolCharacter(e)) {
            theApp.EnterSymbol(c);
            return;
        }
        e.Skip();
    });
    // The menu's commands and their states, answered here before the frame.
    auto run = [this](int id) { RunCommand(id); };
    m_menuCommands.On(kPassed, run, [this](pv::ui::CommandState& s) {
        s.SetCheck(!m_model.m_alarmView && m_model.m_mode != kModeAll);
    });
    m_menuCommands.On(kAll, run, [this](pv::ui::CommandState& s) {
        s.SetCheck(!m_model.m_alarmView && m_model.m_mode == kModeAll);
    });
    m_menuCommands.On(kAlarmFilters, run, [this](pv::ui::CommandState& s) { s.SetCheck(m_model.m_alarmView); });
    m_menuCommands.On(kSaveToDefaults, run, [this](pv::ui::CommandState& s) { s.Enable(SelectedRowCount() == 1); });
    for (int id : {kSetFromDefaults, kClearDefaults, kClearAlarms, kClearEverySymbol}) m_menuCommands.On(id, run);
    m_menuCommands.On(kPrint, run);
    pv::ui::BindOwnerCommands(this, [this] { return &m_menuCommands; });
    // A security that came while the page was hidden shows when it appears.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        if (m_pending && IsShownOnScreen()) {
            // Cleared before the query, so that an idle event arriving meanwhile cannot start the
            // same one again.
            m_pending = false;
            ShowSecurity(m_pendingSymbol, m_pendingId, m_pendingName);
        }
    });
}

CFilterResults::~CFilterResults() {
    // The mode is written back just when the user chose one in this pane, so merely opening and
    // closing it leaves the stored setting alone.
    if (m_model.m_modeChosen) theApp.WriteProfileInt("Settings", "Filter Results Mode", m_model.m_mode);
    m_checkRenderer->DecRef();
    m_wellRenderer->DecRef();
}

// Empties the cells and restores their colours and text renderers but keeps the number of rows;
// Fill adjusts that once a reply is there.
void CFilterResults::ResetGrid() {
    const int rows = GetNumberRows();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < GetNumberCols(); ++c) {
            SetCellValue(r, c, wxString());
            // the grid's own text renderer again
            if (c >= kColShowHistory - 1 && c <= kColAlarmFalse - 1) SetCellRenderer(r, c, nullptr);
        }
        for (int c = 0; c < GetNumberCols(); ++c) {
            SetCellTextColour(r, c, *wxBLACK);
            SetCellBackgroundColour(r, c, *wxWHITE);
        }
    }
    ForceRefresh();
}

// Queries at once, whether or not the pane is visible. The history rows are emptied first because
// Fill appends to them.
void CFilterResults::ShowSecurity(const std::string& symbol, int securityId, const std::string& name) {
    ResetGrid();
    m_historyRows.clear();
    Fill(m_model.Show(symbol, securityId, name));
}

// Clears the old security's results immediately but puts off the query until the pane is on
// screen. A later security replaces a waiting one, so just the last is fetched; an empty symbol
// clears the pane and cancels the wait.
void CFilterResults::SetProfileSecurity(const std::string& symbol, int securityId, const std::string& name) {
    ResetGrid();
    m_pendingSymbol = symbol;
    m_pendingId = securityId;
    m_pendingName = name;
    m_pending = !symbol.empty();
    if (m_pending && IsShownOnScreen()) {
        m_pending = false;
        ShowSecurity(symbol, securityId, name);
    }
}

void CFilterResults::RefreshResults() {
    ResetGrid();
    m_historyRows.clear();
    Fill(m_model.Refresh());
}

// Expects a grid already reset. Without a reply it returns at once and the grid stays blank. The
// row count comes from d.rowCount, which must cover every entry of d.rows, as the loop writes one
// grid row per entry.
void CFilterResults::Fill(const DISPLAY& d) {
    if (!d.replied) return;
    const int rows = GetNumberRows();
    if (d.rowCount > rows)
        AppendRows(d.rowCount - rows);
    else if (d.rowCount < rows)
        pv::ui::DeleteGridRows(*this, d.rowCount, rows - d.rowCount);
    int r = 0;
    for (const ROW& row : d.rows) {
        SetCellValue(r, kColId - 1, std::to_string(row.filterId));
        SetCellValue(r, kColTitle - 1, pv::ui::FromCp(row.title));
        SetCellValue(r, kColState - 1, pv::ui::FromCp(row.state));
        auto check = [&](int col, bool on) {
            SetCellRenderer(r, col - 1, pv::ui::Shared(m_checkRenderer));
            SetCellAlignment(r, col - 1, wxALIGN_CENTRE, wxALIGN_CENTRE);
            SetCellValue(r, col - 1, on ? "1" : "0");
        };
        // A filter without history gets neither a box nor a well. Its cells stay empty, and
        // OnCellClick takes an empty cell as nothing to click.
        if (row.history) {
            check(kColShowHistory, row.showHistory);
            if (row.well >= 0) {
                const size_t n = static_cast<size_t>(row.well);
                // m_wells is indexed by the well number and m_historyRows by order of arrival, yet
                // other methods use one index for both. The wells must therefore be numbered 0, 1,
                // 2 and so on in row order.
                if (m_wells.size() <= n) m_wells.resize(n + 1);
                m_wells[n] = row.colour;
                SetCellRenderer(r, kColBandColor - 1, pv::ui::Shared(m_wellRenderer));
                SetCellValue(r, kColBandColor - 1, std::to_string(row.colour));
                m_historyRows.push_back(r);
            }
        }
        check(kColAlarmTrue, row.alarmTrue);
        check(kColAlarmFalse, row.alarmFalse);
        ++r;
    }
    ForceRefresh();
}

// Returns 0 for a row outside the grid or with an empty id cell; callers treat 0 as no filter.
int CFilterResults::ItemOfRow(int row) const {
    if (row < 0 || row >= GetNumberRows()) return 0;
    return std::atoi(GetCellValue(row, kColId - 1).utf8_str());
}

// An index out of range gives 0, which is also the value of black.
std::uint32_t CFilterResults::WellColour(int n) const {
    return n >= 0 && static_cast<size_t>(n) < m_wells.size() ? m_wells[static_cast<size_t>(n)] : 0;
}

void CFilterResults::OnCellClick(wxGridEvent& e) {
    const int row = e.GetRow(), col = e.GetCol() + 1;
    // The box and well branches return without skipping the event, so the grid would not move its
    // cursor by itself.
    SetGridCursor(e.GetRow(), e.GetCol());
    if (col == kColShowHistory || col == kColAlarmTrue || col == kColAlarmFalse) {
        // Only the cells that hold a check box have a value.
        if (!GetCellValue(row, col - 1).empty()) ToggleCheck(row, col);
        return;
    }
    if (col == kColBandColor && !GetCellValue(row, col - 1).empty()) {
        PickWellColour(row);
        return;
    }
    e.Skip();
}

// Flips the box in the cell, then passes the new state on: Show History goes to the chart, the two
// alarm columns to the model. A row without a filter id sends nothing.
void CFilterResults::ToggleCheck(int row, int col) {
    const bool now = !Checked(GetCellValue(row, col - 1));
    SetCellValue(row, col - 1, now ? "1" : "0");
    const int item = ItemOfRow(row);
    if (item <= 0) return;
    if (col == kColShowHistory) {
        std::uint32_t colour = DefaultColour(0);
        // The band is drawn in the colour of this row's well, including one picked while the
        // history was off. Switching the band off sends the default colour instead.
        for (size_t n = 0; n < m_historyRows.size(); ++n)
            if (m_historyRows[n] == row) colour = m_wells[n];
        const std::string& symbol = m_model.Security().symbol;
        m_setChartBand(symbol, item, now ? 1 : 0, now ? colour : DefaultColour(0));
        return;
    }
    const bool onTrue = col == kColAlarmTrue;
    // The two alarms exclude each other: checking TRUE clears FALSE and the reverse. Unchecking
    // one leaves the other as it is, so both can be off.
    if (now) SetCellValue(row, (onTrue ? kColAlarmFalse : kColAlarmTrue) - 1, "0");
    m_model.AlarmChecked(item, onTrue, now);
}

void CFilterResults::PickWellColour(int row) {
    for (size_t n = 0; n < m_historyRows.size(); ++n) {
        if (m_historyRows[n] != row) continue;
        wxColourData data;
        data.SetColour(pv::ui::ColourOf(m_wells[n]));
        wxColourDialog dlg(this, &data);
        // The row's position in m_historyRows becomes a well id, so index 2 passes kFirstWellId +
        // 2 and OnWellColour subtracts it again. Cancelling changes nothing.
        if (dlg.ShowModal() == wxID_OK) OnWellColour(kFirstWellId + static_cast<int>(n), ToColorRef(dlg.GetColourData().GetColour()));
        return;
    }
}

void CFilterResults::OnWellColour(int wellId, std::uint32_t colour) {
    const int n = wellId - kFirstWellId;
    if (n < 0 || n >= static_cast<int>(m_historyRows.size())) return;
    m_wells[static_cast<size_t>(n)] = colour;
    const int row = m_historyRows[static_cast<size_t>(n)];
    SetCellValue(row, kColBandColor - 1, std::to_string(colour));
    const int item = ItemOfRow(row);
    // With the history unchecked the colour is just remembered for the next time the box is
    // checked; the chart hears of it now only when the band is showing.
    if (!Checked(GetCellValue(row, kColShowHistory - 1)) || item <= 0) return;
    m_setChartBand(m_model.Security().symbol, item, 1, colour);
}

// Counts distinct rows over whole-row selections, selected blocks and the cursor, with the set
// removing overlaps. A block over rows 2 to 4 with the cursor on row 3 counts 3, and a cursor
// alone counts 1.
int CFilterResults::SelectedRowCount() const {
    std::set<int> rows;
    for (int r : GetSelectedRows()) rows.insert(r);
    const wxGridCellCoordsArray tl = GetSelectionBlockTopLeft(), br = GetSelectionBlockBottomRight();
    for (size_t i = 0; i < tl.size() && i < br.size(); ++i)
        for (int r = tl[i].GetRow(); r <= br[i].GetRow(); ++r) rows.insert(r);
    if (GetGridCursorRow() >= 0) rows.insert(GetGridCursorRow());
    return static_cast<int>(rows.size());
}

wxMenu* CFilterResults::MakeMenu() {
    wxMenu* menu = wxXmlResource::Get()->LoadMenu(std::to_string(kMenu));
    if (!menu) return nullptr;
    return menu;
}

void CFilterResults::ShowMenu(const wxPoint& at) {
    // PopupMenu does not take ownership, so the menu is freed here after it closes.
    std::unique_ptr<wxMenu> menu(MakeMenu());
    if (menu) PopupMenu(menu.get(), at);
}

// The three view choices break out to the shared end, which refreshes and scrolls to the top. The
// other commands return from their own case, and those that change the alarms shown refresh
// without scrolling.
void CFilterResults::RunCommand(int id) {
    switch (id) {
    case kPassed: m_model.ChoosePassed(); break;
    case kAll: m_model.ChooseAll(); break;
    case kAlarmFilters: m_model.ChooseAlarms(); break;
    case kSaveToDefaults: {
        const int row = GetGridCursorRow();
        if (row >= 0)
            m_model.SaveItemToDefaults(ItemOfRow(row), Checked(GetCellValue(row, kColAlarmTrue - 1)),
                                       Checked(GetCellValue(row, kColAlarmFalse - 1)));
        return;
    }
    case kSetFromDefaults:
        m_model.SetAlarmsFromDefaults();
        RefreshResults();
        return;
    case kClearAlarms:
        m_model.ClearAlarms();
        RefreshResults();
        return;
    case kClearDefaults:
        if (pv::MessageBox("Delete All Filter Alarm Defaults?", pv::MB_YESNO | pv::MB_ICONQUESTION) == pv::IDYES)
            m_model.ClearDefaults();
        return;
    case kClearEverySymbol:
        if (pv::MessageBox("Delete All Filter Alarms?", pv::MB_YESNO | pv::MB_ICONQUESTION) != pv::IDYES) return;
        m_model.ClearEverySecurity();
        RefreshResults();
        return;
    case kPrint: OnPrint(); return;
    default: return;
    }
    RefreshResults();
    if (GetNumberRows() > 0) MakeCellVisible(0, 0);
}

// Returns the pane already among the direct children of the pages, or creates one that the pages
// window then owns, so repeated calls do not add a second.
CFilterResults* MakeProfileFilterResults(wxWindow* pages) {
    if (!pages) return nullptr;
    for (wxWindow* child : pages->GetChildren())
        if (auto* pane = dynamic_cast<CFilterResults*>(child)) return pane;
    return new CFilterResults(
        pages, wxID_ANY, theApp.FilterQuery(), [](std::string& call) { theApp.m_server.Execute(call, 0); });
}

// Searches the whole tree below the bar, depth first, and returns null when no pane has been made
// yet.
CFilterResults* GetProfileFilterResults(wxWindow* bar) {
    if (!bar) return nullptr;
    for (wxWindow* child : bar->GetChildren()) {
        if (auto* pane = dynamic_cast<CFilterResults*>(child)) return pane;
        if (CFilterResults* pane = GetProfileFilterResults(child)) return pane;
    }
    return nullptr;
}

namespace {

// Letter, portrait, at the printer canvas's resolution.
constexpr int kResultsPrintDpi = 300;
// 8.5 inches written as 17 / 2 to stay in integers: 17 * 300 / 2 = 2550 dots wide, and 11 * 300 =
// 3300 high.
constexpr int kResultsPageW = 17 * kResultsPrintDpi / 2;
constexpr int kResultsPageH = 11 * kResultsPrintDpi;

} // namespace

// Copies the grid as it stands into a table that can be drawn without it. Hidden or zero-width
// columns, the id among them, are left out, and the same list of columns picks the cells of each
// row so that headers and values stay aligned.
PRINT_TABLE CFilterResults::PrintTable() const {
    PRINT_TABLE t;
    t.title = PrintTitle(m_model.Security().symbol, m_model.Name());
    // The title is converted from the code page to UTF-8, which the cell texts use as well and
    // OnPrint expects for the printout's name.
    t.title = std::string(pv::ui::FromCp(t.title).utf8_str());
    t.pageNumbers = g_config.GetReportPrintOption(3) != 0;
    std::vector<int> shown;
    for (int c = 0; c < GetNumberCols(); ++c) {
        if (!IsColShown(c) || GetColSize(c) <= 0) continue;
        shown.push_back(c);
        const int col = c + 1;
        // The cells hold raw values such as "1" or a decimal colour, so the kind tells the drawing
        // code whether to make a box, a swatch or text of them.
        const PrintCell kind = col == kColBandColor ? PrintCell::Colour
                               : col == kColShowHistory || col == kColAlarmTrue || col == kColAlarmFalse
                                   ? PrintCell::Check
                                   : PrintCell::Text;
        t.columns.push_back({std::string(GetColLabelValue(c).utf8_str()), GetColSize(c), kind});
    }
    for (int r = 0; r < GetNumberRows(); ++r) {
        std::vector<std::string> row;
        for (int c : shown) row.push_back(std::string(GetCellValue(r, c).utf8_str()));
        t.rows.push_back(std::move(row));
    }
    return t;
}

void CFilterResults::OnPrint() {
    const PRINT_TABLE table = PrintTable();
    std::string pdfPath = m_printPdfPath;
    // A path set on the pane comes before the environment variable. With either, the output goes
    // to a PDF file and no print dialog appears.
    if (pdfPath.empty())
        if (const char* env = std::getenv("PALVENOR_PRINT_PDF")) pdfPath = env;
    if (!pdfPath.empty()) {
        std::string error;
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, 8.5, 11.0, kResultsPrintDpi, false, &error);
        if (pdf) {
            const int pages = PrintGeometry(table, kResultsPageH, kResultsPrintDpi).pages;
            PrintPages(table, *pdf, kResultsPageW, kResultsPageH, kResultsPrintDpi, 1, pages,
                       [&] { return pdf->NewPage(); });
            // A PDF that could not be created and one that could not be finished both end in the
            // message below, with the text left in error.
            if (pdf->Finish(&error)) return;
        }
        pv::MessageBox("Unable to print the filter results: " + error, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    wxPrintDialogData data(pv::ui::ApplicationPrintData());
    data.SetAllPages(true);
    wxPrinter printer(&data);
    // The printer's pages of the pane.
    pv::ui::CanvasPrintout printout(
        wxString::FromUTF8(table.title), kResultsPrintDpi,
        [&table](int, int h) { return PrintGeometry(table, h, kResultsPrintDpi).pages; },
        [&table](pv::gfx::Canvas& canvas, int w, int h, int page) {
            // The printout asks for one page at a time, so first and last are the same page and no
            // new-page callback is given; the PDF branch above draws all its pages in one call and
            // needs one.
            PrintPages(table, canvas, w, h, kResultsPrintDpi, page, page, nullptr);
        });
    pv::ui::PrintOrTell(printer, this, printout, true, "Unable to print the filter results");
}
