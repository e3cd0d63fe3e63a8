/*
 * Builds the window that shows a chart's bars as text, plus a second kind of window that holds one
 * empty grid. OpenDataTableWindow loads the bars, attaches the chart to a document, builds the
 * frame, fills its sheets and then drops the chart pointer. Each sheet is a grid whose table reads
 * the strings in the view's own DATA_SHEET, so painting and copying need no chart. The grid learns
 * of new rows and columns only through the messages Sync sends, so a change of the sheet's size
 * has to be followed by Sync.
 */
#include "multichart/DataTableWnd.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "data/ChartData.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Notebook.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>

#include <algorithm>

namespace multichart {

using pv::ui::FromCp;

DataTableProgressFactory g_dataTableProgress;

namespace {

constexpr int kDataTableSaveAs = 57604;
constexpr int kDataTableCopy = 57634;

// Cuts after the last slash and keeps the extension: "/data/run.cdt" gives "run.cdt". A path
// without a slash comes back whole.
std::string DataTableFileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// ----- a sheet's grid over its text -----

class CDataTableView::Table : public wxGridTableBase {
public:
    // The two attributes are shared by all cells, one for column 0 and one for the value columns.
    // Each starts with one reference, which belongs to the table until its destructor gives it
    // back.
    explicit Table(const DATA_SHEET* data) : m_data(data) {
        m_date = new wxGridCellAttr;
        m_date->SetReadOnly();
        m_date->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        m_value = new wxGridCellAttr;
        m_value->SetReadOnly();
        m_value->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    }
    ~Table() override {
        m_date->DecRef();
        m_value->DecRef();
    }
    // These are the counts last announced to the grid, not those of the sheet. While a fill
    // changes the sheet, the grid keeps asking for its old size until Sync has run.
    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return m_cols; }
    wxString GetValue(int row, int col) override { return FromCp(m_data->Cell(row, col)); }
    void SetValue(int, int, const wxString&) override {}
    wxString GetColLabelValue(int col) override {
        return col >= 0 && col < static_cast<int>(m_data->headers.size())
                   ? FromCp(m_data->headers[static_cast<std::size_t>(col)])
                   : wxString();
    }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int, int col, wxGridCellAttr::wxAttrKind) override {
        wxGridCellAttr* a = col == 0 ? m_date : m_value;
        // The grid releases each attribute it is handed, so it needs a reference of its own.
        // Without this the shared attribute would be destroyed while the table still points to it.
        a->IncRef();
        return a;
    }
    // Takes the old rows and columns away, then appends the new ones: going from 0 by 0 to 500
    // rows and 6 columns sends 6 columns appended, then 500 rows. Each count changes before its
    // message goes out, so a grid that asks while handling the message gets the new size. Equal
    // sizes send nothing. The table must already be set on a grid, as GetView is used unchecked.
    void Sync() {
        if (m_rows == m_data->rows && m_cols == m_data->cols) return;
        if (m_rows > 0) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, m_rows);
            m_rows = 0;
            GetView()->ProcessTableMessage(msg);
        }
        if (m_cols > 0) {
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, m_cols);
            m_cols = 0;
            GetView()->ProcessTableMessage(msg);
        }
        if (m_data->cols > 0) {
            m_cols = m_data->cols;
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, m_cols);
            GetView()->ProcessTableMessage(msg);
        }
        if (m_data->rows > 0) {
            m_rows = m_data->rows;
            wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, m_rows);
            GetView()->ProcessTableMessage(msg);
        }
    }

private:
    // Borrowed from the view, whose member it is. The grid base deletes the table after that
    // member is gone, so the destructor must not read it.
    const DATA_SHEET* m_data;
    int m_rows = 0;
    int m_cols = 0;
    wxGridCellAttr* m_date;
    wxGridCellAttr* m_value;
};

CDataTableView::CDataTableView(wxWindow* parent, int sheet)
    : wxGrid(parent, kDataTableFirstSheetId + sheet), m_sheet(sheet) {
    m_table = new Table(&m_data);
    // True hands the table to the grid, which deletes it; m_table is only a borrowed pointer for
    // Sync.
    SetTable(m_table, true);
    EnableEditing(false);
    SetRowLabelSize(56);
    SetDefaultColSize(96);
    DisableDragRowSize();
}

// Starts from the cursor cell and lets the first selected block replace it; further blocks are
// left out. The range is then clamped to the sheet, so an empty sheet ends at row -1 and yields an
// empty string. A block of 2 rows and 3 columns gives two lines with two tabs each.
std::string CDataTableView::SelectionText() const {
    int r0 = GetGridCursorRow(), c0 = GetGridCursorCol(), r1 = r0, c1 = c0;
    for (const wxGridBlockCoords& b : GetSelectedBlocks()) {
        r0 = b.GetTopRow();
        r1 = b.GetBottomRow();
        c0 = b.GetLeftCol();
        c1 = b.GetRightCol();
        break;
    }
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, m_data.rows - 1);
    c1 = std::min(c1, m_data.cols - 1);
    std::string text;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (c > c0) text += '\t';
            text += m_data.Cell(r, c);
        }
        text += '\n';
    }
    return text;
}

// The sheet's index comes back out of the window id, so the id set in the constructor must not
// change. The text is filled first, then Sync tells the grid its size, and only then do the
// columns exist whose widths are set.
void CDataTableView::Fill(CDataTableDoc& doc) {
    FillDataSheet(doc, GetId() - kDataTableFirstSheetId, &m_data, g_dataTableProgress);
    BeginBatch();
    m_table->Sync();
    // Each column as wide as its header and the longest of its first rows.
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetDefaultCellFont());
    for (int c = 0; c < m_data.cols; ++c) {
        std::size_t longest = 0;
        const std::string* widest = &m_data.headers[static_cast<std::size_t>(c)];
        // At most 200 rows are looked at, and the longest text by bytes stands in for the widest.
        // That leaves two texts to measure per column, however many bars there are.
        for (int r = 0; r < std::min(m_data.rows, 200); ++r)
            if (m_data.Cell(r, c).size() > longest) {
                longest = m_data.Cell(r, c).size();
                widest = &m_data.Cell(r, c);
            }
        const int text = std::max(dc.GetTextExtent(FromCp(*widest)).x,
                                  dc.GetTextExtent(FromCp(m_data.headers[static_cast<std::size_t>(c)])).x);
        // 16 pixels of room are added and the default width is the minimum: a widest text of 95
        // gives 111, one of 40 stays at the default 96.
        SetColSize(c, std::max(GetDefaultColSize(), text + 16));
    }
    EndBatch();
    // Needed when the size did not change: Sync then sends nothing, yet the text may be new.
    ForceRefresh();
}

// ----- the frame -----

CDataTableFrame::CDataTableFrame(pv::ui::MdiClient* client, std::unique_ptr<CDataTableDoc> doc, const std::string& title)
    : pv::ui::MdiChildFrame(client, FromCp(title)), m_doc(std::move(doc)) {
    const wxSize body = GetBody()->GetClientSize();
    m_tabs = new pv::ui::Notebook(GetBody(), kDataTableFirstSheetId, wxPoint(0, 0),
                                  wxSize(std::max(body.x, 200), std::max(body.y, 120)), wxNB_BOTTOM);
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize s = GetBody()->GetClientSize();
        // A body under 60 pixels either way leaves the tabs at their last size.
        if (s.x >= 60 && s.y >= 60) m_tabs->SetSize(0, 0, s.x, s.y);
        e.Skip();
    });
    for (int t = 0; t < kDataTableSheets; ++t) {
        m_views[t] = new CDataTableView(m_tabs, t);
        m_tabs->AddPage(m_views[t], DataTableSheetName(t), t == 0);
    }
    // Save As keeps the active list, as in every window without a file of its own.
    m_commands.On(kDataTableSaveAs, [](int) { theApp.SaveActiveList(); });
    // Copy: the selected cells (else the current one) as tab-separated text.
    m_commands.On(kDataTableCopy, [this](int) {
        const int at = m_tabs->GetSelection();
        // Without a selected page the index is -1, which must not reach m_views.
        if (at < 0 || at >= kDataTableSheets) return;
        const std::string text = m_views[at]->SelectionText();
        // An empty selection leaves the clipboard as it was.
        if (!text.empty()) pv::ui::PutOnClipboard(new wxTextDataObject(FromCp(text)));
    });
}

CDataTableView* CDataTableFrame::View(int sheet) const {
    return sheet >= 0 && sheet < kDataTableSheets ? m_views[sheet] : nullptr;
}

void CDataTableFrame::FillSheets() {
    // All sheets share one document, so a cancel in one of them carries over to those after it.
    for (CDataTableView* v : m_views) v->Fill(*m_doc);
}

CDataTableFrame* OpenDataTableWindow(pv::ui::MdiClient* client, const std::string& path, CChartData* chart,
                                     const std::string& symbol) {
    if (!client) return nullptr;
    auto doc = std::make_unique<CDataTableDoc>();
    std::string title;
    if (path.empty()) {
        if (chart) {
            // the weekly and monthly bars, when the chart has not shown them yet
            chart->LoadTimeFrame(TF_WEEKLY);
            // Loaded before the sheets are filled, because the fill reads the bars from the chart.
            chart->LoadTimeFrame(TF_MONTHLY);
            doc->Attach(chart, symbol);
        }
        title = doc->m_title.empty() ? std::string("Data Table") : doc->m_title;
    } else {
        title = DataTableFileTitle(path);
    }
    auto* frame = new CDataTableFrame(client, std::move(doc), title);
    frame->Activate();
    frame->FillSheets();
    // The grids keep their own text: the chart window may close.
    frame->Doc().m_chart = nullptr;
    return frame;
}

// ----- the composite data table -----

CCompView::CCompView(wxWindow* parent) : wxGrid(parent, wxID_ANY) {
    // A grid without a table cannot be used as one, so it gets a table of no rows and no columns.
    CreateGrid(0, 0);
    EnableEditing(false);
}

CCompFrame::CCompFrame(pv::ui::MdiClient* client, const std::string& title)
    : pv::ui::MdiChildFrame(client, FromCp(title)) {
    m_view = new CCompView(GetBody());
    m_view->SetSize(GetBody()->GetClientSize());
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_view->SetSize(GetBody()->GetClientSize());
        e.Skip();
    });
}

CCompFrame* OpenCompositeDataTableWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    auto* frame =
        new CCompFrame(client, path.empty() ? std::string("Composite Data Table") : DataTableFileTitle(path));
    frame->Activate();
    return frame;
}

} // namespace multichart
