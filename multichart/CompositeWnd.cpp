/*
 * Puts the composite chart on screen and turns window events into calls on the view core, which
 * holds the layout, the zoom and the picture. Mouse, key and menu handlers change the core, then
 * Refresh marks its kept picture stale and OnPaint has it drawn again and shown. A left press
 * either starts a zoom band or tracks a bar, depending on the core's zoom-area mode, and both hold
 * the mouse capture until the release. Dialogs and the quote bar are reached through replaceable
 * function objects. OpenCompositeWindow prepares the document first and then builds the frame that
 * owns it.
 */
#include "multichart/CompositeWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/CanvasPrintout.h"
#include "platform/ui/Clipboard.h"
#include "platform/base/Paths.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "controls/SharedDialogsWnd.h"
#include "platform/base/Prompt.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/SymbolKeys.h"
#include "res/Resources.h"
#include "server/KestroServer.h"

#include <wx/busyinfo.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/image.h>
#include <wx/printdlg.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

namespace multichart {

using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// Packs a colour with red in the low byte, then green, then blue: red 255, green 128, blue 0 gives
// 255 + 128 * 256 = 33023.
std::uint32_t CompositeRef(const wxColour& c) {
    return static_cast<std::uint32_t>(c.Red()) | (static_cast<std::uint32_t>(c.Green()) << 8) |
           (static_cast<std::uint32_t>(c.Blue()) << 16);
}

// A printed page: the core's page drawn at the printer's size and fitted.
wxPrintout* NewCompositePrintout(const CCompositeViewCore& core) {
    // The callback holds the core by reference, so the core must outlive the printout. The caller
    // owns the returned object.
    return new pv::ui::PicturePrintout(FromCp(core.m_doc->m_title), 150,
                                       [&core](pv::gfx::Canvas& dc, int, int) { core.PrintPage(dc); });
}

// Works on a copy of the application's print data, so the chart's own orientation setting does not
// spread to other printing.
wxPrintData CompositePrintData() {
    wxPrintData data(pv::ui::ApplicationPrintData());
    data.SetOrientation(g_config.GetChartLandscape() ? wxLANDSCAPE : wxPORTRAIT);
    return data;
}

} // namespace

// Starts with empty functions, so each use below tests the function before calling it.
COMPOSITE_SERVICES g_compositeServices;

std::function<std::string(wxWindow*, int*)> g_compositeExportChooser = [](wxWindow* parent,
                                                                          int* filterIndex) {
    wxFileDialog dlg(parent, "Export Composite Chart to Image File", pv::ui::FromPath(g_config.GetDocumentsPath()),
                     wxString(),
                     pv::ui::FileWildcard("Bitmap (*.BMP)|*.bmp|JPEG (*.JPG)|*.jpg|TARGA (*.TGA)|*.tga|"
                                          "TIFF (*.TIF)|*.tif|Enhanced Metafile (*.EMF)|*.emf"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // An empty path stands for cancel, and the filter number is then left as the caller set it.
    if (dlg.ShowModal() != wxID_OK) return std::string();
    *filterIndex = dlg.GetFilterIndex() + 1;
    return pv::ui::ToPath(dlg.GetPath());
};

// Copies the choice back only on OK, so after a cancel the caller's item, series and list flag are
// as they were.
std::function<bool(wxWindow*, SELECT_ITEM_CHOICE&)> g_compositeChooser = [](wxWindow* parent, SELECT_ITEM_CHOICE& c) {
    CSelectItemDlg dlg(parent);
    dlg.m_caption = c.title;
    dlg.m_items = c.lists;
    dlg.m_seriesNames = c.series;
    if (dlg.ShowModal() != wxID_OK) return false;
    c.item = dlg.m_item;
    c.seriesIndex = dlg.m_series;
    c.currentBrowseList = dlg.m_currentBrowseList;
    return true;
};

// Swaps five buttons of the dialog template for colour wells with the same id, position and size.
// The colours are written back only after OK, so a cancel or a missing button leaves the caller's
// values alone.
std::function<bool(wxWindow*, COMPOSITE_COLOURS&)> g_compositeProperties = [](wxWindow* parent, COMPOSITE_COLOURS& c) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3586")) return false;
    std::pair<int, std::uint32_t*> wells[] = {
        {1311, &c.background}, {1307, &c.text}, {1662, &c.line}, {1308, &c.grid}, {1315, &c.average}};
    // Filled in the order of the wells array, because the write-back after OK pairs the two by
    // index.
    std::vector<pv::ui::ColourWell*> made;
    for (auto& [id, colour] : wells) {
        wxWindow* button = dlg.FindWindow(id);
        if (!button) return false;
        // The rectangle has to be read before the button is destroyed, since the well takes its
        // place.
        const wxRect r = button->GetRect();
        button->Destroy();
        made.push_back(new pv::ui::ColourWell(&dlg, id, pv::ui::ColourOf(*colour), r.GetPosition(), r.GetSize()));
    }
    if (dlg.ShowModal() != wxID_OK) return false;
    for (std::size_t k = 0; k < made.size(); ++k) *wells[k].second = CompositeRef(made[k]->GetColour());
    return true;
};

// ----- the view -----

CCompositeView::CCompositeView(wxWindow* parent, CCompositeDoc* doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_core(doc), m_popupTimer(this) {
    // All drawing happens in OnPaint, so the toolkit must not erase the background first; that
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize s = GetClientSize();
        // Size returns true when the new layout ended a tracking, and the mouse must then be let
        // go as well.
        if (m_core.Size(s.x, s.y)) m_capture.Release();
        // The core's first update waits for a client area that is not empty and runs once. It
        // comes after Size, so the core already knows its dimensions. Until then OnPaint draws
        // nothing.
        if (!m_initialised && s.x > 0 && s.y > 0) {
            m_initialised = true;
            m_core.InitialUpdate();
        }
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, &CCompositeView::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CCompositeView::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CCompositeView::OnLeftUp, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPopupTimer(); });
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
        // The special cursor shows only in zoom-area mode; otherwise the event is skipped so that
        // the default cursor applies.
        if (m_core.m_zoomAreaMode) e.SetCursor(pv::ui::ProgramCursor(2024));
        else e.Skip();
    });
    Bind(wxEVT_CHAR, [](wxKeyEvent& e) {
        // Printable ASCII (32 to 126) typed over the chart goes to the application's symbol entry.
        // The event is skipped in either case, so other handlers still see the key.
        if (e.GetKeyCode() >= 32 && e.GetKeyCode() < 127 && pv::ui::TypesSymbolCharacter(e))
            theApp.EnterSymbol(e.GetKeyCode());
        e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        // A menu opened from the keyboard carries no mouse position, so it is placed near the top
        // left corner.
        wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(e.GetPosition());
        std::unique_ptr<wxMenu> menu = MakeContextMenu();
        // PopupMenu returns only after the menu has closed, so the local pointer keeps the menu
        // alive long enough.
        PopupMenu(menu.get(), at);
    });
    pv::ui::BindOwnerCommands(this, [this] { return &m_commands; });

    // Shared by the key ranges and the context menu. Tracking ends first, because its markers
    // belong to the old series; a series the document lacks causes no repaint.
    auto series = [this](int id) {
        StopTracking();
        const int index = CompositeSeriesOfCommand(id);
        if (m_core.ChooseSeries(index)) Repaint();
    };
    m_commands.OnRange(composite_cmd::kSeriesF1, composite_cmd::kSeriesF1 + 7, series);
    m_commands.OnRange(composite_cmd::kSeriesShiftF1, composite_cmd::kSeriesShiftF1 + 3, series);
    m_commands.OnRange(composite_cmd::kSeriesShiftF5, composite_cmd::kSeriesShiftF5 + 7, series);
    m_commands.OnRange(composite_cmd::kSeriesMenu, composite_cmd::kSeriesMenuLast, series);
    // Ids 33129 to 33224, between the two Shift key ranges, are accepted and do nothing, as does
    // the range after this one.
    m_commands.OnRange(composite_cmd::kSeriesShiftF1 + 4, composite_cmd::kSeriesShiftF5 - 1, [](int) {});
    m_commands.OnRange(33325, 33404, [](int) {});
    m_commands.OnRange(composite_cmd::kZoomAll, composite_cmd::kZoom3, [this](int id) {
        StopTracking();
        if (m_core.Zoom(id)) Repaint();
    });
    m_commands.On(composite_cmd::kAddOverlay, [this](int) { AddOverlay(); });
    m_commands.On(composite_cmd::kProperties, [this](int) { Properties(); });
    m_commands.On(composite_cmd::kCopy, [this](int) { Copy(); });
    m_commands.On(composite_cmd::kExport, [this](int) { Export(); });
    m_commands.On(composite_cmd::kPrint, [this](int) { Print(false); });
    m_commands.On(composite_cmd::kPrintPreview, [this](int) { Print(true); });
    // The mode toggles between 0 and 4 and stays on after a zoom until the command is chosen
    // again. The second function keeps the menu check in step with it.
    m_commands.On(
        composite_cmd::kZoomArea, [this](int) { m_core.m_zoomAreaMode = m_core.m_zoomAreaMode ? 0 : 4; },
        [this](pv::ui::CommandState& s) { s.SetCheck(m_core.m_zoomAreaMode != 0); });
    // Save As keeps the active list.
    m_commands.On(57604, [](int) { theApp.SaveActiveList(); });
}

CCompositeView::~CCompositeView() {
    // The timer and the capture both call back into this view, so they are stopped before its
    // members go.
    m_popupTimer.Stop();
    m_capture.Release();
}

// The capture is already gone here, so only the state that relied on it is reset. A band being
// dragged disappears without zooming, and the tracking markers are removed.
void CCompositeView::OnCaptureLost() {
    m_buttonDown = m_dragging = false;
    m_core.StopTracking();
    Refresh(false);
}

std::unique_ptr<wxMenu> CCompositeView::MakeContextMenu() {
    auto menu = std::make_unique<wxMenu>();
    menu->Append(composite_cmd::kCopy, "&Copy");
    menu->Append(composite_cmd::kPrint, "&Print");
    auto* series = new wxMenu;
    const CResultSet* lookup = m_core.m_doc->m_lookup.get();
    const int rows = lookup ? lookup->GetStoredRowCount() : 0;
    // Without a lookup or any rows, the submenu still gets one entry, "None", under the first
    // series id.
    series->Append(composite_cmd::kSeriesMenu, rows > 0 ? FromCp(lookup->GetField(0, "series_desc")) : wxString("None"));
    for (int i = 1; i < rows; ++i) {
        // Items past the last id stay in the list but cannot be chosen.
        const int id = composite_cmd::kSeriesMenu + i;
        // The id range 36805 to 36855 has room for 51 series: row 50 gets 36855, while row 51
        // would need 36856, which is Add Overlay, so it gets a neutral id and is disabled. Each
        // row adds one item, so the row number is also the menu position.
        series->Append(id <= composite_cmd::kSeriesMenuLast ? id : wxID_ANY, FromCp(lookup->GetField(i, "series_desc")));
        if (id > composite_cmd::kSeriesMenuLast) series->FindItemByPosition(static_cast<std::size_t>(i))->Enable(false);
    }
    menu->AppendSubMenu(series, "Composite Series");
    menu->Append(composite_cmd::kAddOverlay, "Add Overlay");
    menu->Append(composite_cmd::kProperties, "P&roperties");
    return menu;
}

wxBitmap CCompositeView::Picture() { return pv::ui::PictureOf(m_core.Paint()); }

void CCompositeView::Refresh(bool eraseBackground, const wxRect* rect) {
    m_core.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

// Update paints at once instead of waiting for the event loop, so a key press or mouse move shows
// its result straight away.
void CCompositeView::Repaint() {
    Refresh(false);
    Update();
}

void CCompositeView::OnPaint() {
    // The paint DC must be created even when nothing is drawn; on Windows the area would otherwise
    // stay invalid and paint events would keep coming.
    wxPaintDC dc(this);
    if (!m_initialised) return;
    ++m_repaints;
    // Brings the kept picture up to date if needed; the next line then shows that same picture.
    m_core.ScreenPicture();
    pv::ui::ShowPicture(dc, m_core.Kept());
    if (m_dragging) {
        // the band from pane 0's top to pane 1's bottom, border 2 by 2
        const COMPOSITE_LAYOUT& l = m_core.m_layout;
        // The drag may run either way, so the ends are sorted, and the right one is moved a pixel
        // outward. A drag from 120 to 80 gives x0 = 80 and x1 = 121, a band 41 wide.
        const int x0 = std::min(m_dragStart.x, m_dragCurrent.x), x1 = std::max(m_dragStart.x, m_dragCurrent.x) + 1;
        // The band is inverted onto the window only and never enters the kept picture, so the next
        // paint starts without it.
        dc.SetLogicalFunction(wxINVERT);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(*wxWHITE, 2));
        dc.DrawRectangle(x0, l.pane[0].top, x1 - x0, l.pane[1].bottom - l.pane[0].top);
    }
    m_painted = true;
}

// Also gives up the capture when no bar is tracked, but refreshes only if there were markers to
// remove.
void CCompositeView::StopTracking() {
    m_capture.Release();
    if (m_core.Tracking()) {
        m_core.StopTracking();
        Refresh(false);
    }
}

void CCompositeView::SendReadOut(const wxPoint& at, int onlyIfVisible) {
    if (g_compositeServices.setPopupQuote) g_compositeServices.setPopupQuote(m_core.ReadOut(at.x), onlyIfVisible);
}

void CCompositeView::OnLeftDown(wxMouseEvent& e) {
    SetFocus();
    const wxPoint p = e.GetPosition();
    // A bar that an earlier press popped up is closed before the new press is handled.
    if (m_popupShown && g_compositeServices.showChartQuote) g_compositeServices.showChartQuote(false);
    m_popupShown = m_popupPending = false;
    if (m_core.Tracking()) {
        m_core.StopTracking();
        Refresh(false);
    }
    const COMPOSITE_LAYOUT& l = m_core.m_layout;
    if (m_core.m_zoomAreaMode) {
        // Only the start point is noted. The band appears once OnMotion sees more than 3 pixels of
        // movement, so a plain click draws nothing.
        m_dragStart = m_dragCurrent = p;
        m_dragging = false;
        m_buttonDown = m_capture.Take();
        return;
    }
    // Presses left of pane 0 are ignored before the capture is taken. Without the capture no
    // tracking starts, since a release outside the window could be missed.
    if (p.x < l.pane[0].left || !m_capture.Take()) return;
    m_core.TrackBar(m_core.TrackedBarAt(p.x, false));
    Repaint();
    // Kept in screen coordinates, because the bar is moved to this point later. The x is limited
    // to pane 0's right edge.
    m_clickPoint = ClientToScreen(wxPoint(std::min(p.x, l.pane[0].right), p.y));
    // If the quote bar is not already showing, holding the button for half a second pops it up.
    if (!g_compositeServices.isChartQuoteVisible || !g_compositeServices.isChartQuoteVisible()) {
        m_popupPending = true;
        m_popupTimer.StartOnce(500);
    }
}

void CCompositeView::OnMotion(wxMouseEvent& e) {
    const wxPoint p = e.GetPosition();
    const COMPOSITE_LAYOUT& l = m_core.m_layout;
    if (m_core.m_zoomAreaMode && m_buttonDown) {
        // Movement in either direction starts the band, but OnLeftUp zooms only on horizontal
        // distance.
        if (!m_dragging && (std::abs(p.x - m_dragStart.x) > 3 || std::abs(p.y - m_dragStart.y) > 3)) m_dragging = true;
        m_dragCurrent = p;
        if (m_dragging) Refresh(false);
        return;
    }
    // The pending flag stays set after the timer has fired, so both flags together mean a bar
    // popped up by this press. Moving off the pressed point closes it.
    if (m_popupPending && m_popupShown) {
        const wxPoint screen = ClientToScreen(wxPoint(std::min(p.x, l.pane[0].right), p.y));
        if (screen != m_clickPoint) {
            if (g_compositeServices.showChartQuote) g_compositeServices.showChartQuote(false);
            m_popupPending = m_popupShown = false;
        }
    }
    if (m_core.Tracking()) {
        const int bar = m_core.TrackedBarAt(p.x, true);
        // Repaints only when the mouse reaches another bar, not for every pixel moved.
        if (bar != m_core.m_trackedBar) {
            m_core.TrackBar(bar);
            Repaint();
        }
    }
    if (p.x >= l.pane[0].left) SendReadOut(p, 1);
}

void CCompositeView::OnLeftUp(wxMouseEvent& e) {
    m_capture.Release();
    if (m_core.m_zoomAreaMode) {
        // Needs more than 3 pixels sideways: from 100, a release at 103 leaves the zoom alone and
        // one at 104 zooms.
        const bool zoom = m_buttonDown && std::abs(e.GetPosition().x - m_dragStart.x) > 3;
        m_buttonDown = m_dragging = false;
        if (zoom) m_core.AreaZoom(m_dragStart.x, e.GetPosition().x);
        // Repaints even without a zoom, so that the band disappears.
        Repaint();
        return;
    }
    if (m_core.Tracking()) {
        m_core.StopTracking();
        Refresh(false);
    }
    // A release within the half second cancels the pop-up before it opens.
    m_popupTimer.Stop();
    m_popupPending = false;
    if (m_popupShown && g_compositeServices.showChartQuote) g_compositeServices.showChartQuote(false);
    m_popupShown = false;
}

void CCompositeView::OnPopupTimer() {
    if (!m_popupPending) return;
    // The bar is filled and moved before it is shown, so it never appears with old values or in
    // the old place. It is still hidden here, so the read-out is sent with 0 rather than only if
    // visible.
    SendReadOut(ScreenToClient(m_clickPoint), 0);
    if (g_compositeServices.moveChartQuote) g_compositeServices.moveChartQuote(m_clickPoint.x, m_clickPoint.y);
    if (g_compositeServices.showChartQuote) g_compositeServices.showChartQuote(true);
    m_popupShown = true;
}

void CCompositeView::AddOverlay() {
    CCompositeDoc& doc = *m_core.m_doc;
    std::string call = "view_security_directory(NULL)";
    std::unique_ptr<CResultSet> dir(doc.m_query ? doc.m_query(call) : nullptr);
    if (!dir) return;
    SELECT_ITEM_CHOICE c;
    c.title = "Select Overlay Composite Trend List";
    // One name per directory row, in row order, so the chosen item can be used directly as a row
    // number below.
    for (int r = 0; r < dir->GetStoredRowCount(); ++r) c.lists.push_back(dir->GetField(r, "security_desc"));
    const int rows = doc.m_lookup ? doc.m_lookup->GetStoredRowCount() : 0;
    for (int r = 0; r < rows; ++r) c.series.push_back(doc.m_lookup->GetField(r, "series_desc"));
    if (!g_compositeChooser(this, c)) return;
    wxBusyCursor wait;
    bool added;
    // The current browse list is passed as (0, 0). The same call serves when the choice names no
    // valid row or the directory has no security_id column.
    if (c.currentBrowseList || c.item < 0 || c.item >= dir->GetStoredRowCount() || dir->FindColumn("security_id") < 0)
        added = doc.AddOverlay(0, 0, c.seriesIndex);
    else
        added = doc.AddOverlay(1, std::atoi(dir->GetField(c.item, "security_id").c_str()), c.seriesIndex);
    if (added) Repaint();
}

void CCompositeView::Properties() {
    // The dialog edits a copy, so a cancel changes neither the chart nor the saved settings.
    COMPOSITE_COLOURS c = m_core.m_layout.colours;
    if (!g_compositeProperties(this, c)) return;
    m_core.m_layout.colours = c;
    SaveCompositeColours(c);
    Repaint();
}

void CCompositeView::Copy() {
    wxBusyCursor wait;
    // the clipboard offers a bitmap as PNG too
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::unique_ptr<pv::gfx::ImageCanvas> picture = m_core.Picture();
    pv::ui::PutOnClipboard(new wxBitmapDataObject(pv::ui::PictureOf(picture->GetBitmap())));
}

void CCompositeView::Export() {
    int filter = 1;
    const std::string chosen = g_compositeExportChooser(this, &filter);
    if (chosen.empty()) return;
    wxBusyCursor wait;
    const std::string path = CompositeExportPath(chosen, filter);
    std::string error;
    if (!ExportCompositePicture(m_core, path, &error))
        pv::MessageBox("The chart could not be exported to " + pv::FileNameText(path) + ": " + error,
                       pv::MB_ICONEXCLAMATION);
}

void CCompositeView::Print(bool preview) {
    // PALVENOR_PRINT_PDF names a PDF file that every print goes into.
    const char* env = std::getenv("PALVENOR_PRINT_PDF");
    const std::string pdf = env ? env : "";
    // The PDF file replaces real printing only; a preview still opens its window.
    if (!preview && !pdf.empty()) {
        std::string error;
        if (!PrintCompositeToPdf(m_core, pdf, g_config.GetChartLandscape() != 0, &error))
            pv::MessageBox("The chart could not be printed: " + error, pv::MB_ICONEXCLAMATION);
        return;
    }
    wxPrintData data = CompositePrintData();
    if (preview) {
        // The preview takes ownership of two printouts, one to display and one to print from, so
        // deleting it on failure frees both.
        auto* p = new wxPrintPreview(NewCompositePrintout(m_core), NewCompositePrintout(m_core), &data);
        if (!p->IsOk()) {
            delete p;
            return;
        }
        pv::ui::ShowPrintPreview(p, this);
        return;
    }
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    // Unlike the preview, wxPrinter does not own the printout, so it is held here until printing
    // ends.
    const std::unique_ptr<wxPrintout> printout(NewCompositePrintout(m_core));
    pv::ui::PrintOrTell(printer, this, *printout, true, "The chart could not be printed.");
}

// ----- the frame -----

CCompositeFrame::CCompositeFrame(pv::ui::MdiClient* client, std::unique_ptr<CCompositeDoc> doc)
    : pv::ui::MdiChildFrame(client, FromCp(doc->m_title)), m_doc(std::move(doc)) {
    m_view = new CCompositeView(GetBody(), m_doc.get());
    const wxSize s = GetBody()->GetClientSize();
    // At least 1 by 1, because the view runs its first update only at a size above zero.
    m_view->SetSize(0, 0, std::max(s.x, 1), std::max(s.y, 1));
}

CCompositeFrame* OpenCompositeWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    auto doc = std::make_unique<CCompositeDoc>();
    // The query and the active list are set before OnNewDocument, so the document has both when it
    // starts.
    doc->m_query = [](std::string& call) { return theApp.m_server.Query(call, kServerData); };
    doc->m_activeListInstance = theApp.m_activeList.m_instanceId;
    if (path.empty()) {
        wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        // The frame does not exist yet, so the main window is the dialog's parent. On cancel the
        // document is freed and no window is opened.
        if (!doc->OnNewDocument([main](SELECT_ITEM_CHOICE& c) { return g_compositeChooser(main, c); })) return nullptr;
    } else {
        // The title is the part after the last slash: "lists/tech.cmp" becomes "tech.cmp".
        const std::size_t slash = path.find_last_of('/');
        doc->m_title = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    auto* frame = new CCompositeFrame(client, std::move(doc));
    frame->Activate();
    return frame;
}

} // namespace multichart
