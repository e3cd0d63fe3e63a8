// The list browser bar: window, list control, thumbnail view, popup menu
// and the commands that need the toolkit.
//
// [controls]   list control and thumbnail view
// [bar]        creation, layout, the core's requests
// [commands]   popup menu, clipboard, files, font, Find
// [host]       the application side and the main frame's entry points
#include "listbar/SaveListDlg.h"
#include "platform/ui/Clipboard.h"
#include "listbar/IListView.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "shell/FontSpec.h"
#include "shell/FilterDialogHooks.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "listbar/FindDlg.h"
#include "listbar/ThumbChart.h"
#include "listbar/ThumbProp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ListEdits.h"
#include "platform/ui/ScrollBarRoom.h"
#include "platform/ui/SymbolKeys.h"
#include "platform/ui/ExistingFileChoice.h"

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

constexpr int kButtonSize = 12;
// Room left of the title for both history buttons: the second starts at x 13 and is 12 wide, so it
// ends at 25.
constexpr int kButtonsWidth = 25;

// An arrow picture of a history button (enabled or grey).
wxBitmap ArrowBitmap(bool left, bool enabled) {
    wxBitmap bmp(kButtonSize, kButtonSize);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const wxColour ink = enabled ? wxColour(0, 0, 0) : wxColour(160, 160, 160);
    dc.SetPen(wxPen(ink));
    dc.SetBrush(wxBrush(ink));
    wxPoint p[3];
    if (left) {
        p[0] = wxPoint(3, 6), p[1] = wxPoint(8, 1), p[2] = wxPoint(8, 11);
    } else {
        p[0] = wxPoint(8, 6), p[1] = wxPoint(3, 1), p[2] = wxPoint(3, 11);
    }
    dc.DrawPolygon(3, p);
    // The bitmap has to leave the DC before it is handed out; a bitmap still selected into a DC
    // cannot be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// Lays a stored font over the fallback: an empty face, a zero height or a weight of zero or less
// keeps the fallback's value, while italic and underline are always taken from the spec.
wxFont FontOfSpec(const FontSpec& spec, const wxFont& fallback) {
    wxFont font = fallback;
    if (!spec.m_faceName.empty()) font.SetFaceName(FromCp(spec.m_faceName));
    if (spec.m_height != 0) {
        // A negative height is a pixel size as it stands, a positive one is cut to four fifths:
        // -13 gives 13 pixels and 20 gives 16. The next line raises anything below 6 to 6.
        const int pixels = spec.m_height < 0 ? -spec.m_height : spec.m_height * 4 / 5;
        font.SetPixelSize(wxSize(0, std::max(6, pixels)));
    }
    if (spec.m_weight > 0) font.SetNumericWeight(std::clamp(spec.m_weight, 100, 900));
    font.SetStyle(spec.m_italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    font.SetUnderlined(spec.m_underline != 0);
    return font;
}

// The way back from FontOfSpec. The height is stored negative, so that reading it again gives the
// same pixels without the four-fifths cut, and it is never 0, which would mean "keep the
// fallback". The face name is cut to 31 bytes.
FontSpec SpecOfFont(const wxFont& font) {
    FontSpec spec;
    spec.m_faceName = ToCp(font.GetFaceName()).substr(0, 31);
    spec.m_height = -std::max(1, font.GetPixelSize().y);
    spec.m_weight = font.GetNumericWeight();
    spec.m_italic = font.GetStyle() == wxFONTSTYLE_ITALIC ? 1 : 0;
    spec.m_underline = font.GetUnderlined() ? 1 : 0;
    return spec;
}

// The bar made last by CreateListBar, not owned here; the bar's destructor clears it.
CIListView* g_listBar = nullptr;

// Answers false without a message when the clipboard cannot be opened, because it also serves the
// enabling of a command, where a message box would be out of place.
bool ClipboardOffersText() {
    if (!wxTheClipboard->Open()) return false;
    const bool text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
    wxTheClipboard->Close();
    return text;
}

// The clipboard's text; false (after telling the user when the clipboard
// cannot be opened) when there is none.
bool ReadClipboardText(std::string* text) {
    if (!wxTheClipboard->Open()) {
        pv::MessageBox("Unable to access Windows clipboard", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return false;
    }
    wxTextDataObject data;
    const bool hasText = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    // The caller's string is written only when text was really read; on false it keeps what it
    // held.
    if (hasText) *text = ToCp(data.GetText());
    return hasText;
}

}  // namespace

// ----- [controls] -----

// The virtual list: asks the core for every row it shows.
class CIListView::CListCtrl : public wxListCtrl {
public:
    CListCtrl(CIListView* owner, wxWindow* parent)
        : wxListCtrl(parent, 1, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxBORDER_SUNKEN),
          m_owner(owner) {
        // No type-ahead: it would read every row's text, and the rows stay
        // on the server (a page at a time, fetched on this thread). Letters
        // typed over the list do nothing; the keys' commands still work.
        Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
            const wxChar c = e.GetUnicodeKey();
            // Skipping lets a key go on to the control. Only printable characters that
            // TypesSymbolCharacter accepts are swallowed; control characters, Delete and keys
            // without a character pass.
            if (c == WXK_NONE || c < 32 || c == 127 || !pv::ui::TypesSymbolCharacter(e)) e.Skip();
        });
    }

    wxString OnGetItemText(long item, long column) const override {
        CListBrowser& core = m_owner->m_core;
        // The control's own count can lag behind the core's while SetItemCount waits for a paint
        // to end, so a row past the core's count is drawn empty.
        if (item < 0 || item >= core.RowCount()) return wxString();
        // Reading a row can make the core fetch and report a new count; the flag makes
        // SetItemCount put that off until after the paint. The old value is restored instead of
        // false, so a nested call does not end the guard of an outer one.
        const bool was = m_owner->m_inDisplay;
        m_owner->m_inDisplay = true;
        const std::string text = column == 0 ? core.GetRowSymbol(static_cast<int>(item))
                                             : core.GetRowCompany(static_cast<int>(item));
        m_owner->m_inDisplay = was;
        return FromCp(text);
    }
    int OnGetItemImage(long) const override { return -1; }

private:
    CIListView* m_owner;
};

// The thumbnail view: a grid of small charts with their symbols, drawn for
// the rows in view only.
class CThumbnailView : public wxScrolledCanvas {
public:
    CThumbnailView(wxWindow* parent, CListBrowser& core, std::vector<wxBitmap>& images)
        : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_SUNKEN),
          m_core(core), m_images(images) {
        // wxAutoBufferedPaintDC requires this style: OnPaint then draws the whole background
        // itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CThumbnailView::OnPaint, this);
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            UpdateExtent();
            e.Skip();
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            const int row = HitRow(e.GetPosition());
            // A click beside the cells gives -1, which clears the highlight here but is not
            // reported to the core.
            m_selected = row;
            Refresh();
            if (row >= 0) m_core.OnClickRow(row);
        });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            const int row = HitRow(e.GetPosition());
            if (row >= 0)
                m_core.OnOpenRow(row);
            else
                m_core.OnDoubleClickEmpty();
        });
    }
    // Size of one grid cell: the picture with 5 pixels on each side, and below it a line for the
    // symbol. A 128 by 128 picture with a line height of 20 gives a cell of 138 by 162.
    wxSize Cell() const {
        const ThumbnailSettings& t = m_core.Thumbnails();
        return wxSize(t.width + 10, m_lineHeight + t.height + 14);
    }
    // Kept at 1 or more because it is used as a divisor; a client width of 300 with cells of 138
    // gives 2 columns.
    int Columns() const { return std::max(1, GetClientSize().x / std::max(1, Cell().x)); }
    void UpdateExtent() {
        // Rounded up, so a part-filled last line can still be scrolled to: 7 rows in 3 columns
        // give (7 + 2) / 3 = 3 lines.
        const int rows = (m_core.RowCount() + Columns() - 1) / Columns();
        SetVirtualSize(GetClientSize().x, rows * Cell().y);
        SetScrollRate(0, std::max(1, Cell().y / 4));
    }
    int HitRow(const wxPoint& at) const {
        const wxPoint p = CalcUnscrolledPosition(at);
        const int column = p.x / Cell().x, line = p.y / Cell().y;
        if (column >= Columns()) return -1;
        const int row = line * Columns() + column;
        return row < m_core.RowCount() ? row : -1;
    }
    // Highlights a row, or none for -1, and scrolls only when its cell is not wholly in view.
    void Select(int row) {
        m_selected = row;
        if (row >= 0) {
            const int y = row / Columns() * Cell().y;
            int unitX = 0, unitY = 1;
            GetScrollPixelsPerUnit(&unitX, &unitY);
            const wxPoint top = CalcUnscrolledPosition(wxPoint(0, 0));
            // Scroll counts in scroll units, not pixels. With cells 162 high the unit is 40, so
            // row 7 in 3 columns, at y 324, scrolls to unit 8.
            if (y < top.y || y + Cell().y > top.y + GetClientSize().y) Scroll(0, y / std::max(1, unitY));
        }
        Refresh();
    }
    int m_selected = -1;
    int m_lineHeight = 20;

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        // Shifts the DC by the scroll position, so everything below is drawn in unscrolled
        // coordinates, the same that HitRow and Select use.
        DoPrepareDC(dc);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        const wxSize cell = Cell();
        const wxPoint top = CalcUnscrolledPosition(wxPoint(0, 0));
        const int columns = Columns();
        const int firstLine = top.y / cell.y;
        const int lastLine = (top.y + GetClientSize().y) / cell.y;
        if (m_core.RowCount() > 0) m_core.FetchRows(firstLine * columns, (lastLine - firstLine + 1) * columns);
        dc.SetFont(GetFont());
        for (int line = firstLine; line <= lastLine; ++line) {
            for (int c = 0; c < columns; ++c) {
                const int row = line * columns + c;
                // Rows run left to right and then down, so the first one past the count ends the
                // whole paint, not just its line.
                if (row >= m_core.RowCount()) return;
                const wxRect r(c * cell.x, line * cell.y, cell.x, cell.y);
                if (row == m_selected) {
                    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.DrawRectangle(r);
                }
                const int image = m_core.RowImage(row);
                const ThumbnailSettings& t = m_core.Thumbnails();
                const wxRect pic(r.x + 5, r.y + 5, t.width, t.height);
                // The index is checked against the pictures held now; a row without a usable
                // picture gets an empty white frame of the same size.
                if (image >= 0 && image < static_cast<int>(m_images.size()) && m_images[static_cast<size_t>(image)].IsOk()) {
                    dc.DrawBitmap(m_images[static_cast<size_t>(image)], pic.GetTopLeft());
                } else {
                    dc.SetPen(wxPen(wxColour(160, 160, 160)));
                    dc.SetBrush(*wxWHITE_BRUSH);
                    dc.DrawRectangle(pic);
                }
                dc.SetTextForeground(row == m_selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                                       : GetForegroundColour());
                dc.DrawLabel(FromCp(m_core.GetRowSymbol(row)), wxRect(r.x, pic.GetBottom() + 3, r.width, m_lineHeight),
                             wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
            }
        }
    }

    CListBrowser& m_core;
    // The bar's own pictures, only read here; the bar adds to them in MakeThumbnail and thins them
    // out in KeepThumbnails and DropThumbnails.
    std::vector<wxBitmap>& m_images;
};

// ----- [bar] -----

CIListView::CIListView(wxWindow* dockBar, IListBrowserHost& host)
    : wxPanel(dockBar, wxID_ANY), m_core(host, *this) {
    SetName("CIListView");
    m_back = new wxBitmapButton(this, 5, ArrowBitmap(true, true), wxDefaultPosition, wxSize(kButtonSize, kButtonSize),
                                wxBORDER_NONE);
    m_back->SetBitmapDisabled(ArrowBitmap(true, false));
    m_forward = new wxBitmapButton(this, 6, ArrowBitmap(false, true), wxDefaultPosition,
                                   wxSize(kButtonSize, kButtonSize), wxBORDER_NONE);
    m_forward->SetBitmapDisabled(ArrowBitmap(false, false));
    // Grey until the core reports a history to walk through EnableHistoryButtons.
    m_back->Disable();
    m_forward->Disable();
    m_list = new CListCtrl(this, this);
    m_list->AppendColumn("Symbol", wxLIST_FORMAT_LEFT, 75);
    m_list->AppendColumn("Company", wxLIST_FORMAT_LEFT, 200);
    m_title = new wxStaticText(this, 2, "Browse List", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_thumbs = new CThumbnailView(this, m_core, m_images);
    m_thumbs->Hide();

    // The settings go in before the font: ApplyListFont lays out the bar, and the extent of the
    // thumbnail view is worked out from the picture size. The list, title and thumbnail view must
    // exist by then too.
    m_core.SetThumbnailSettings(ThumbnailSettings::FromProfile(
        g_config.GetProfileInt("Thumbnail", "width", 128), g_config.GetProfileInt("Thumbnail", "height", 128),
        g_config.GetProfileInt("Thumbnail", "interval", 1), g_config.GetProfileInt("Thumbnail", "elements", 52)));
    FontSpec spec;
    ApplyListFont(g_config.GetProfileFont("Settings", "List View Font", &spec) ? FontOfSpec(spec, m_list->GetFont())
                                                                               : m_list->GetFont());

    // A symbol dropped on the bar joins the active list.
    m_msg.Attach(this);
    m_msg.On(kWmListDropSymbol, [this](pv::WPARAM, pv::LPARAM lParam) -> pv::LRESULT {
        // The message carries the symbol as a plain character pointer; a null one is ignored.
        if (const char* symbol = reinterpret_cast<const char*>(lParam)) m_core.AddDroppedSymbol(symbol);
        return 0;
    });
    m_back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_core.OnHistoryBack(); });
    m_forward->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_core.OnHistoryForward(); });
    // The list asks for its cache hint while it paints: a fetch that finds
    // the list shrunk on the server sets the new count after the paint.
    m_list->Bind(wxEVT_LIST_CACHE_HINT, [this](wxListEvent& e) {
        if (e.GetCacheFrom() < 0) return;
        const bool was = m_inDisplay;
        m_inDisplay = true;
        // Runs under the same guard as OnGetItemText, so a count that changes during this fetch is
        // not set on the control in the middle of its paint.
        m_core.OnCacheHint(static_cast<int>(e.GetCacheFrom()));
        m_inDisplay = was;
    });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        // Selections made by the bar itself raise this event too; m_selecting keeps them from
        // reaching the core as clicks.
        if (!m_selecting) m_core.OnClickRow(static_cast<int>(e.GetIndex()));
    });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { m_core.OnOpenRow(static_cast<int>(e.GetIndex())); });
    m_list->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& e) {
        // The space bar is eaten only when the core made use of it; otherwise the list handles it
        // as any other key.
        if (e.GetKeyCode() == ' ' && m_core.OnSpaceBar()) return;
        e.Skip();
    });
    m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& e) {
        // The edit style applies to all rows, so the core decides here which row may really be
        // edited.
        if (!m_core.CanEditRow(static_cast<int>(e.GetIndex()))) e.Veto();
    });
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
        const bool cancelled = e.IsEditCancelled();
        wxString label = e.GetLabel();
        const std::string text = ToCp(label.Trim().Trim(false));
        e.Veto();  // the core keeps the rows
        // Put off until the editor has closed, since the core may change the rows in answer. Text
        // and cancel state are copied, because the event is gone by the time this runs.
        CallAfter([this, text, cancelled]() { m_core.EndSymbolEntry(text, cancelled); });
    });
    // A double click below the rows starts a symbol entry.
    m_list->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
        int flags = 0;
        if (m_list->HitTest(e.GetPosition(), flags) == wxNOT_FOUND) {
            m_core.OnDoubleClickEmpty();
            return;
        }
        // On a row the toolkit's handling must go on, as the activation event that opens the row
        // comes from it.
        e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, &CIListView::OnContextMenu, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, &CIListView::OnContextMenu, this);
    m_thumbs->Bind(wxEVT_CONTEXT_MENU, &CIListView::OnContextMenu, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutBar(); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent& e) { e.Skip(); });
    // The pop-up's command and update events: the bar's commands first,
    // other ids on up to the main frame's routing.
    pv::ui::BindOwnerCommands(this, [this] { return &m_popupCommands; });
    // The bar fills its docking bar.
    dockBar->Bind(wxEVT_SIZE, [this, dockBar](wxSizeEvent& e) {
        SetSize(dockBar->GetClientSize());
        e.Skip();
    });
    // The docking bar may have its size already, so the bar takes it now and does not wait for the
    // next size event.
    SetSize(dockBar->GetClientSize());
    LayoutBar();
}

CIListView::~CIListView() {
    pv::ui::DropForgottenLabelEdits(m_list);
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
    if (m_findDlg) m_findDlg->Destroy();
    // The shared pointers are cleared only when they still name this bar, so the end of an older
    // bar does not unregister a newer one.
    if (g_listBar == this) g_listBar = nullptr;
    if (GetListBarHost().m_view == this) GetListBarHost().m_view = nullptr;
}

// Sets the rows' font, and a bold copy of it for the title. The title's line height follows from
// the bold text plus 4 pixels, at least 12: text 15 high gives 19. The thumbnail view uses the
// same height for its symbols, so the layout has to be done anew.
void CIListView::ApplyListFont(const wxFont& font) {
    m_list->SetFont(font);
    m_thumbs->SetFont(font);
    wxFont bold = font;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_title->SetFont(bold);
    m_lineHeight = std::max(12, m_title->GetTextExtent("Ag").y + 4);
    m_thumbs->m_lineHeight = m_lineHeight;
    LayoutBar();
}

void CIListView::LayoutBar() {
    const wxSize size = GetClientSize();
    // Centres the buttons on the title line: a line height of 20 puts them at y 4. A line lower
    // than a button puts them at 0.
    const int d = std::max(0, (m_lineHeight - kButtonSize) / 2);
    m_back->SetSize(0, d, kButtonSize, kButtonSize);
    m_forward->SetSize(13, d, kButtonSize, kButtonSize);
    m_title->SetSize(kButtonsWidth, 0, std::max(0, size.x - kButtonsWidth), m_lineHeight);
    // In a bar made smaller than that, the list and the thumbnails keep the
    // room of their scroll bars, and the bar clips them.
    const wxRect body(0, m_lineHeight, size.x, std::max(0, size.y - m_lineHeight));
    pv::ui::PlaceWithScrollBarRoom(m_list, body);
    pv::ui::PlaceWithScrollBarRoom(m_thumbs, body);
    // The new width can change the number of columns, and with it the height to scroll over.
    m_thumbs->UpdateExtent();
}

wxListCtrl* CIListView::GetList() const { return m_list; }

wxWindow* CIListView::GetThumbnails() const { return m_thumbs; }

int CIListView::RowsPerPage() const { return m_list->GetCountPerPage(); }

// False also when the bar itself is shown but a window around it is hidden.
bool CIListView::IsBarShown() const { return wxPanel::IsShownOnScreen(); }

// Takes the core's row count over into the list and the thumbnail view. During a paint the count
// is only remembered, and one deferred call sets it afterwards.
void CIListView::SetItemCount(int count) {
    if (m_inDisplay) {
        // The count changed while a row was drawn: set it after the paint.
        m_pendingCount = count;
        // Several counts in one paint share a single deferred call, which uses the last: 50
        // followed by 48 sets 48 once.
        if (!m_countPending) {
            m_countPending = true;
            // Set as any other count: a symbol entry still open ends first.
            CallAfter([this]() {
                m_countPending = false;
                SetItemCount(m_pendingCount);
                m_list->Refresh();
            });
        }
        return;
    }
    m_pendingCount = count;  // a count still pending from a paint is this one now
    // A symbol entry still open in a row ends first: its row may be gone.
    if (m_list->GetEditControl()) m_list->EndEditLabel(true);
    m_list->SetItemCount(count);
    m_thumbs->UpdateExtent();
}

void CIListView::ScrollToTop() {
    // Left out during a paint, when the control's count may be out of date and scrolling would
    // disturb the drawing.
    if (m_list->GetItemCount() > 0 && !m_inDisplay) m_list->EnsureVisible(0);
    m_thumbs->Scroll(0, 0);
}

void CIListView::EnsureVisible(int row) {
    if (row >= 0 && row < m_list->GetItemCount()) m_list->EnsureVisible(row);
    // In the thumbnail view, bringing a row into sight also highlights it, as Select does both.
    if (m_core.ViewMode() == 1) m_thumbs->Select(row);
}

// Selects one row in both views without the core taking it for a click. A row outside the list
// leaves the list control with no selection.
void CIListView::SelectOnly(int row) {
    m_selecting = true;
    ClearSelectedRows();
    if (row >= 0 && row < m_list->GetItemCount()) {
        m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    m_thumbs->Select(row);
    m_selecting = false;
}

void CIListView::ClearSelectedRows() {
    // SelectOnly calls this with the flag already set; resetting it to false here would let the
    // selection that SelectOnly makes next pass for a click.
    const bool was = m_selecting;
    m_selecting = true;
    for (long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = m_list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        m_list->SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_thumbs->m_selected = -1;
    m_selecting = was;
}

// The two views keep separate selections, so the one in use answers; -1 means no row is selected.
int CIListView::SelectedRow() const {
    if (m_core.ViewMode() == 1) return m_thumbs->m_selected;
    return static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CIListView::RedrawRows() {
    m_list->Refresh();
    m_thumbs->UpdateExtent();
    m_thumbs->Refresh();
}

void CIListView::ShowTitle(const std::string& text) { m_title->SetLabel(FromCp(text)); }

void CIListView::EnableHistoryButtons(bool back, bool forward) {
    m_back->Enable(back);
    m_forward->Enable(forward);
}

void CIListView::EditRow(int row) {
    // The editor opens once the event that asked for it is done: opened from
    // the pop-up's Add Symbol while the menu still closed, it lost the focus
    // at once and the entry ended empty.
    CallAfter([this, row] {
        // Checked when the deferred call runs, not when it was asked for: by then the entry may
        // have ended, the list may have become shorter, or an editor may already be open.
        if (!m_core.IsEntering() || row >= m_list->GetItemCount() || m_list->GetEditControl()) return;
        m_list->SetFocus();
        m_list->EditLabel(row);
        // The keypad's Enter ends the entry as Return does, from after the
        // key: the toolkit's editor handled it by deleting itself inside
        // its own key event, and the program crashed.
        if (wxTextCtrl* edit = m_list->GetEditControl())
            edit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
                if (e.GetKeyCode() != WXK_NUMPAD_ENTER) {
                    e.Skip();
                    return;
                }
                CallAfter([this] {
                    // The entry can end by another way between the key and this call, so the
                    // editor is looked up again.
                    if (m_list->GetEditControl()) m_list->EndEditLabel(false);
                });
            });
    });
}

void CIListView::PostAddSymbol() {
    CallAfter([this]() { m_core.StartSymbolEntry(); });
}

void CIListView::EnableFindButtons(bool next, bool previous) {
    // A hidden dialog is left alone, so its buttons keep their last state until the text changes
    // or a later call finds it shown.
    if (m_findDlg && m_findDlg->IsShown()) {
        m_findDlg->EnableNext(next);
        m_findDlg->EnablePrevious(previous);
    }
}

void CIListView::DropThumbnails() { m_images.clear(); }

// Packs the pictures down to those named, in the order given, which renumbers them: keep = {4, 1}
// makes old picture 4 the new 0 and old 1 the new 1. Indexes out of range are passed over, and
// those after them move up. Indexes held elsewhere must be renumbered the same way.
void CIListView::KeepThumbnails(const std::vector<int>& keep) {
    std::vector<wxBitmap> kept;
    for (int i : keep)
        if (i >= 0 && i < static_cast<int>(m_images.size())) kept.push_back(m_images[static_cast<size_t>(i)]);
    m_images = std::move(kept);
}

// Draws a picture for the symbol, adds it at the end and returns its index. That index holds until
// DropThumbnails or KeepThumbnails changes the set.
int CIListView::MakeThumbnail(int, const std::string& symbol) {
    const ThumbnailSettings& t = m_core.Thumbnails();
    wxBitmap bmp;
    // The drawing hook may be unset or return no valid bitmap; both cases fall through to the
    // plain picture, so a valid index comes back either way.
    if (m_drawThumbnail) bmp = m_drawThumbnail(symbol, t);
    if (!bmp.IsOk()) {
        // Without the chart engine: a plain picture with the symbol.
        bmp = wxBitmap(t.width, t.height);
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, t.width, t.height);
        dc.DrawLabel(FromCp(symbol), wxRect(0, 0, t.width, t.height), wxALIGN_CENTRE);
        dc.SelectObject(wxNullBitmap);
    }
    m_images.push_back(bmp);
    return static_cast<int>(m_images.size()) - 1;
}

void CIListView::ShowViewMode(int mode) {
    // Mode 0 is the list and mode 1 the thumbnails; the hidden view is still laid out, so it has
    // the right size when its turn comes.
    m_list->Show(mode == 0);
    m_thumbs->Show(mode == 1);
    LayoutBar();
}

// ----- [commands] -----

namespace {
// The entries shown with a check mark place: the two views and a checked
// quick sort.
bool IsCheckEntry(const ListMenuEntry& e) {
    return e.checked || e.id == listbar::kViewList || e.id == listbar::kViewThumbnails;
}

// Builds the menu from the core's entries by their shape: neither text nor children is a
// separator, children make a submenu filled by recursion, and the rest are commands. Each submenu
// belongs to the menu it is appended to.
void AppendEntries(wxMenu* menu, const std::vector<ListMenuEntry>& entries) {
    for (const ListMenuEntry& e : entries) {
        if (e.text.empty() && e.children.empty()) {
            menu->AppendSeparator();
        } else if (!e.children.empty()) {
            auto* sub = new wxMenu;
            AppendEntries(sub, e.children);
            wxMenuItem* item = menu->AppendSubMenu(sub, FromCp(e.text));
            item->Enable(e.enabled);
        } else {
            wxMenuItem* item = IsCheckEntry(e) ? menu->AppendCheckItem(e.id, FromCp(e.text))
                                               : menu->Append(e.id, FromCp(e.text));
            item->Enable(e.enabled);
            if (item->IsCheckable()) item->Check(e.checked);
        }
    }
}
}  // namespace

void CIListView::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no mouse position; it then appears near the bar's top
    // left corner.
    at = at == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(at);
    // One model feeds both the menu and the command table, so what the menu shows and what the
    // commands report cannot differ.
    const std::vector<ListMenuEntry> model = m_core.BuildPopupMenu();
    // The bar answers for every command of its menu, in the state the menu
    // was built with.
    m_popupCommands = pv::ui::CommandTable();
    AddPopupCommands(model);
    wxMenu menu;
    AppendEntries(&menu, model);
    PopupMenu(&menu, at);
}

// Flattens the entries into the command table, submenus included, as an id is looked up there
// without regard to its place in the menu. Entries without a positive id, such as separators, are
// no commands.
void CIListView::AddPopupCommands(const std::vector<ListMenuEntry>& entries) {
    for (const ListMenuEntry& e : entries) {
        if (!e.children.empty()) {
            AddPopupCommands(e.children);
            continue;
        }
        if (e.id <= 0) continue;
        const bool check = IsCheckEntry(e);
        m_popupCommands.On(e.id, [this](int id) { RunCommand(id); },
                           [enabled = e.enabled, checked = e.checked, check](pv::ui::CommandState& s) {
                               s.Enable(enabled);
                               if (check) s.SetCheck(checked);
                           });
    }
}

// Handles the commands that need windows, files or the clipboard here and passes every other id to
// the core with the selected row.
void CIListView::RunCommand(int id) {
    using namespace listbar;
    // Another command ends a symbol entry that is still open (Add Symbol).
    if (id != kAddSymbol && m_list->GetEditControl()) m_list->EndEditLabel(true);
    switch (id) {
        case kFind: OnFind(); return;
        case kPaste: OnPaste(); return;
        case kCopy: OnCopy(); return;
        case kImportFile: OnImportFile(); return;
        case kSaveAs:
        case listbar::kProperties: OnSaveListDialog(id == kSaveAs); return;
        case kExportFile: OnExportFile(); return;
        case kFont: OnFont(); return;
        case kThumbnailProperties: OnThumbnailProperties(); return;
        case kOpenSelected: m_core.OnOpenRow(SelectedRow()); return;
        case kEditConditions:
            // The hook is optional; without it the command does nothing.
            if (g_filterDialogs.editListConditions) g_filterDialogs.editListConditions();
            return;
        default: m_core.RunCommand(id, SelectedRow()); return;
    }
}

// The dialog is made once and then shown again, so its text and check box survive closing, which
// only hides it.
void CIListView::OnFind() {
    if (m_findDlg) {
        m_findDlg->Show();
        m_findDlg->Raise();
        m_findDlg->SetFocus();
        return;
    }
    m_findDlg = new CFindDlg(this, m_core.m_findText);
    if (!m_findDlg->CreateFromTemplate(this)) {
        delete m_findDlg;
        // Reset so that the next Find tries again and does not use a deleted dialog.
        m_findDlg = nullptr;
        return;
    }
    m_findDlg->Show();
}

void CIListView::OnPaste() {
    std::string text;
    if (ReadClipboardText(&text)) m_core.Paste(text);
}

void CIListView::OnCopy() {
    const std::string text = m_core.CopyText();
    // With nothing to copy, the clipboard keeps its contents.
    if (!text.empty()) pv::ui::PutOnClipboard(new wxTextDataObject(FromCp(text)));
}

void CIListView::OnImportFile() {
    wxFileDialog dlg(this, wxFileSelectorPromptStr, pv::ui::FromPath(g_config.GetDocumentsPath()), wxString(),
                     pv::ui::FileWildcard("Stock List (*.LST)|*.lst|All Files (*.*)|*.*"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    pv::ui::RequireExistingFiles(dlg);
    if (dlg.ShowModal() == wxID_OK) m_core.ImportFile(pv::ui::ToPath(dlg.GetPath()));
}

// Save As and Properties share one dialog: the core fills the model, the dialog changes it, and
// the core carries out the result, told which command it came from. On Cancel the model is dropped
// and the core hears nothing.
void CIListView::OnSaveListDialog(bool saveAs) {
    CSaveListModel dialog;
    if (saveAs)
        m_core.FillSaveAsDialog(&dialog);
    else
        m_core.FillPropertiesDialog(&dialog);
    if (!CSaveList::Run(this, &dialog)) return;
    m_core.FinishSaveDialog(dialog, saveAs ? SaveListCaller::SaveAs : SaveListCaller::Properties);
}

void CIListView::OnExportFile() {
    wxFileDialog dlg(this, wxFileSelectorPromptStr, pv::ui::FromPath(g_config.GetDocumentsPath()),
                     FromCp(theApp.m_activeList.m_name),
                     pv::ui::FileWildcard("Stock List (*.LST)|*.LST|All Files (*.*)|*.*"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() == wxID_OK) m_core.ExportFile(pv::ui::ToPath(dlg.GetPath()));
}

void CIListView::OnFont() {
    wxFontData data;
    data.SetInitialFont(m_list->GetFont());
    // Takes the effects, such as underline and colour, out of the font chooser.
    data.EnableEffects(false);
    wxFontDialog dlg(this, data);
    if (dlg.ShowModal() != wxID_OK) return;
    const wxFont font = dlg.GetFontData().GetChosenFont();
    if (!font.IsOk()) return;
    // Stored under the same key the constructor reads, so the next bar starts with this font.
    g_config.WriteProfileFont("Settings", "List View Font", SpecOfFont(font));
    ApplyListFont(font);
}

void CIListView::OnThumbnailProperties() {
    CThumbProp dlg;
    if (!dlg.CreateFromTemplate(this)) return;
    const ThumbnailSettings& t = m_core.Thumbnails();
    dlg.m_width = t.width;
    dlg.m_height = t.height;
    dlg.m_timeFrame = t.interval;
    dlg.m_bars = t.bars;
    // The fields were set after the template was loaded, so they have to be moved into the
    // controls by hand.
    dlg.TransferDataToWindow();
    if (dlg.ShowModal() != wxID_OK) return;
    dlg.TransferDataFromWindow();
    ApplyThumbnailProperties(dlg.m_width, dlg.m_height, dlg.m_timeFrame, dlg.m_bars);
}

void CIListView::ApplyThumbnailProperties(int width, int height, int interval, int bars) {
    // The dialog's numbers go through FromDialog first, and its results, not the raw input, are
    // both stored and used. The profile names must match those read in the constructor; the number
    // of bars is kept as "elements".
    const ThumbnailSettings s = ThumbnailSettings::FromDialog(width, height, interval, bars);
    g_config.WriteProfileInt("Thumbnail", "interval", s.interval);
    g_config.WriteProfileInt("Thumbnail", "elements", s.bars);
    g_config.WriteProfileInt("Thumbnail", "width", s.width);
    g_config.WriteProfileInt("Thumbnail", "height", s.height);
    m_core.SetThumbnailSettings(s);
    // Comes after the new settings are in the core, so that the refresh works with the new size,
    // interval and number of bars.
    m_core.Refresh(true);
}

// ----- [host] -----

CISList& CListBarHost::ActiveList() { return theApp.m_activeList; }

CListHistory& CListBarHost::History() { return theApp.m_listHistory; }

void CListBarHost::UpdateListCaptions(bool refresh, bool reset, bool push) {
    // With a main frame the application refreshes the captions, the history
    // and this bar; a bar on its own keeps its history and refreshes itself.
    if (theApp.m_frame.setStatusPaneText) {
        theApp.UpdateListCaptions(refresh, reset, push);
        return;
    }
    CISList& active = theApp.m_activeList;
    // Without refresh only the title changes; the history and the rows stay as they are.
    if (!refresh) {
        if (m_view) m_view->SetTitle(active.m_name);
        return;
    }
    // Clearing comes before pushing, so with both flags set the push lands in the history just
    // cleared.
    if (reset) theApp.m_listHistory.Clear(active);
    if (push) theApp.m_listHistory.Push(active);
    if (m_view) {
        m_view->ClearSelection();
        m_view->Refresh(reset);
    }
}

// The hook, when set, takes over entirely. Otherwise the symbol only becomes the application's
// current one, with -1 for an id of zero or less.
void CListBarHost::OpenChart(const std::string& symbol, int securityId) {
    if (m_openChart) {
        m_openChart(symbol, securityId);
        return;
    }
    theApp.m_currentSymbol.symbol = symbol;
    theApp.m_currentSymbol.id = securityId > 0 ? securityId : -1;
}

bool CListBarHost::SaveModifiedFiles(int kind) { return theApp.SaveModifiedFiles(kind); }

void CListBarHost::ShowListInCombo(const std::string& title) {
    if (theApp.m_frame.setListComboFile) theApp.m_frame.setListComboFile(title);
}

namespace {
// The one host passed to each bar that CreateListBar makes; m_view names the bar it refreshes when
// there is no main frame.
CListBarHost g_listBarHost;
}

CListBarHost& GetListBarHost() { return g_listBarHost; }

CIListView* GetListBar() { return g_listBar; }

// Makes the bar as a child window of the docking bar, which destroys it, and registers it as the
// current one. The returned pointer is not for the caller to delete.
CIListView* CreateListBar(wxWindow* dockBar, pv::ui::CommandTable& commands) {
    if (!dockBar) return nullptr;
    auto* bar = new CIListView(dockBar, g_listBarHost);
    // Set before the first refresh, so that the pictures come from the chart drawing and not from
    // the plain stand-by in MakeThumbnail.
    bar->m_drawThumbnail = DrawThumbChart;
    g_listBar = bar;
    g_listBarHost.m_view = bar;
    // The application's Paste Symbol List, enabled while the clipboard offers text.
    commands.On(
        listbar::kPasteSymbolList,
        [](int) {
            // Looked at again when the command runs, as another program may have changed the
            // clipboard since the command was enabled.
            if (!ClipboardOffersText()) return;
            std::string text;
            const bool hasText = ReadClipboardText(&text);
            PasteSymbolList(g_listBarHost, hasText, text);
        },
        [](pv::ui::CommandState& s) { s.Enable(ClipboardOffersText()); });
    // Last, when both the global pointer and the host already know the bar, so calls coming back
    // during the refresh find it.
    bar->Refresh(false);
    return bar;
}
