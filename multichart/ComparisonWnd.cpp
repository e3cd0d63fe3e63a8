/*
 * Shows the comparison chart in a window and turns user actions into calls on the toolkit-free
 * view core and the document. The view paints through the core and lays its legend list over the
 * right side; a change of time frame, compare date or colours refills the legend, which ends in a
 * new layout. Commands run through one table, and the context menu records its x position first
 * because the compare date command reads it. The properties dialog hands back plain values that
 * are applied once it is gone. Copying, preview, PDF and paper output draw through canvases too,
 * and the opening function builds document, frame and view in that order.
 */
#include "multichart/ComparisonWnd.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/CanvasPrintout.h"
#include "platform/ui/Clipboard.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "controls/ListBoxesWnd.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/ui/ColourWell.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PrintJob.h"
#include "res/Resources.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace multichart {

// Makes the progress object for a long recompute, owned by the given window. When it is empty,
// callers pass a null progress instead.
std::function<std::unique_ptr<ICompareProgress>(wxWindow* owner)> g_compareProgress;

namespace {

// Dots per inch of both the PDF page and the page picture: a landscape page of 11 x 8.5 inches
// becomes 1056 x 816 dots.
constexpr int kComparePrintDpi = 96;

// One shared canvas for measuring text in FillLegend and Layout. Its size of 8 x 8 doesn't matter
// there, as it isn't used to hold a picture.
pv::gfx::ImageCanvas& CompareMeasureCanvas() {
    static pv::gfx::ImageCanvas canvas(8, 8);
    return canvas;
}

COLORREF CompareRef(const wxColour& c) { return pv::gfx::RGB(c.Red(), c.Green(), c.Blue()); }

// Comparison Chart Properties (template 3542).
class CComparePropDlg : public wxDialog {
public:
    // A value of 0 leaves the picker at its own date.
    int m_dates[3] = {};  // YYYYMMDD: daily, weekly, monthly
    COLORREF m_colors[5] = {};  // background, text, grid, hilite line, background line

    // Fill m_dates and m_colors before calling this, because the colour wells and pickers take
    // their starting values from them here. False means the template couldn't be loaded.
    bool Create(wxWindow* parent) {
        res::LoadResources();
        if (!pv::ui::LoadDialogTemplate(this, parent, "3542")) return false;
        const int wells[5] = {1311, 1307, 1308, 1667, 1313};
        for (int i = 0; i < 5; ++i) {
            auto* well = new pv::ui::ColourWell(this, wells[i], pv::ui::ColourOf(m_colors[i]));
            // The well takes the place of the template's unknown control whose name is the number
            // itself, such as "1311".
            wxXmlResource::Get()->AttachUnknownControl(std::to_string(wells[i]), well, this);
            m_wells[i] = well;
        }
        const int dates[3] = {1486, 1749, 1310};
        for (int i = 0; i < 3; ++i) {
            auto* picker = dynamic_cast<wxDatePickerCtrl*>(FindWindow(dates[i]));
            m_pickers[i] = picker;
            // Splits YYYYMMDD for a class that counts months from 0: 20240315 gives day 15, month
            // 3 - 1 = 2 (March) and year 2024.
            if (picker && m_dates[i] > 0)
                picker->SetValue(wxDateTime(m_dates[i] % 100, static_cast<wxDateTime::Month>(m_dates[i] / 100 % 100 - 1),
                                            m_dates[i] / 10000));
        }
        return true;
    }
    // Reads the controls back into m_dates and m_colors. A missing picker or an invalid date keeps
    // the earlier value.
    void Take() {
        for (int i = 0; i < 3; ++i) {
            if (!m_pickers[i]) continue;
            const wxDateTime d = m_pickers[i]->GetValue();
            // The reverse of the split in Create: 2024 * 10000 + (2 + 1) * 100 + 15 = 20240315.
            if (d.IsValid()) m_dates[i] = d.GetYear() * 10000 + (static_cast<int>(d.GetMonth()) + 1) * 100 + d.GetDay();
        }
        // A monthly date is the middle of its month.
        if (m_dates[2] > 0) m_dates[2] = m_dates[2] / 100 * 100 + 15;
        for (int i = 0; i < 5; ++i)
            if (m_wells[i]) m_colors[i] = CompareRef(m_wells[i]->GetColour());
    }

private:
    pv::ui::ColourWell* m_wells[5] = {};
    // Stays null where the template has no date picker of that id; Create and Take both test for
    // it.
    wxDatePickerCtrl* m_pickers[3] = {};
};

// The toolkit's printing of one page, drawn as a picture of the page.
// The printed page: the view's paint as a picture fitted to the page.
wxPrintout* NewComparePrintout(const std::string& name, const std::function<void(pv::gfx::Canvas&, int, int, bool)>& paint) {
    // The lambda keeps its own copy of paint, since a preview goes on drawing after the caller has
    // returned. The page is painted as for a colour printer.
    return new pv::ui::PicturePrintout(pv::ui::FromCp(name), kComparePrintDpi,
                                       [paint](pv::gfx::Canvas& dc, int w, int h) { paint(dc, w, h, true); });
}

CCompareDoc::Sources CompareAppSources() {
    CCompareDoc::Sources s;
    s.server = &theApp.m_server;
    // Asked once for the document when the series loaded at start-up are
    // missing or of other bar counts (a longer daily time frame).
    auto asked = std::make_shared<bool>(false);
    // Copies of this function share the one flag through the pointer, so the refresh is asked for
    // once per document and not once per copy or time frame.
    s.reference = [asked](int tf) -> const std::vector<float>* {
        auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
        if (!local || tf < 0 || tf > 2) return nullptr;
        if (!*asked && (local->m_referenceSeries[static_cast<size_t>(tf)].empty() ||
                        local->ReferenceBarCountsChanged())) {
            *asked = true;
            // The flag is set before this call, so a refresh that brings no data isn't repeated on
            // the next request.
            local->RefreshSecurity(g_config.GetRSSymbol());
        }
        // Read after the refresh so that new data is seen. The caller gets a pointer into the
        // local data's own vector, not a copy, and null for an empty series.
        const std::vector<float>& ref = local->m_referenceSeries[static_cast<size_t>(tf)];
        return ref.empty() ? nullptr : &ref;
    };
    // Looks up the active list at the time of the call, whereas the title and the symbol below are
    // fixed when the sources are built.
    s.activeListSymbols = [] {
        std::vector<std::string> symbols;
        if (theApp.m_activeList.m_instanceId > 0)
            theApp.m_server.GetWorkListSymbols(&symbols, theApp.m_activeList.m_instanceId);
        return symbols;
    };
    s.activeListTitle = theApp.m_activeList.m_title;
    s.rsSymbol = g_config.GetRSSymbol();
    s.dailyBars = [] { return g_pLocalData ? g_pLocalData->GetMaxBars(0) : 0; };
    return s;
}

} // namespace

// ---- view ----

CCompareView::CCompareView(wxWindow* parent, CCompareDoc* doc)
    : PictureView(parent, wxID_ANY, wxSize(600, 400), wxBORDER_NONE | wxWANTS_CHARS),
      m_doc(doc),
      m_core(doc) {
    // The position and size are only a start; Relayout places the list. The view, as its parent
    // window, deletes it.
    m_legend = new CIListBox(this, 1, wxPoint(500, 40), wxSize(100, 300), wxBORDER_NONE | wxVSCROLL);
    m_legend->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_legend->SetSelectionColors(pv::ui::ColourOf(m_core.m_background), pv::ui::ColourOf(m_core.m_textColor));
    m_legend->m_columnCount = 2;
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Relayout(); });
    // Passes the keyboard on to the legend, so arrow keys move the highlighted row.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        if (m_legend) m_legend->SetFocus();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { SetCompareDateAt(e.GetX()); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        // A menu opened from the keyboard has no mouse position. It then opens at (5, 5), and 5
        // also becomes the x used for the compare date.
        const wxPoint p = e.GetPosition() == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(e.GetPosition());
        ShowContextMenu(p);
    });
    // Ctrl+Insert copies the chart's picture, also from the legend, which
    // has the keyboard; the legend's own Ctrl+C copies its rows.
    m_legend->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetModifiers() != wxMOD_CONTROL || e.GetKeyCode() != WXK_INSERT) {
            // Without this the list would lose all its other keys, its own copy key included.
            e.Skip();
            return;
        }
        CopyPicture();
    });
    m_legend->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        const int row = e.GetSelection();
        // The row is remembered in colour mode too, but only highlight mode needs a repaint for
        // it.
        if (row < 0 || row == m_core.m_hiliteRow) return;
        m_core.m_hiliteRow = row;
        if (!m_core.m_colorMode) Refresh(false);
    });
    InstallCommands();
    pv::ui::BindOwnerCommands(this, [this]() -> const pv::ui::CommandTable* { return &m_commands; });
}

CCompareView::~CCompareView() = default;

void CCompareView::InstallCommands() {
    // Uses the x stored when the menu opened, as the mouse has moved to the menu item since then.
    m_commands.On(kSetCompareDate, [this](int) { SetCompareDateAt(m_core.m_menuX); });
    m_commands.On(kCompareProperties, [this](int) { RunProperties(); });
    m_commands.On(kHighlightMode, [this](int) {
        m_core.m_colorMode = !m_core.m_colorMode;
        // The setting holds the opposite of m_colorMode: 1 stands for highlight mode, 0 for colour
        // mode.
        g_config.SetCompareHighlight(m_core.m_colorMode ? 0 : 1);
        RefillLegend();
        Refresh(false);
    }, [this](pv::ui::CommandState& s) { s.SetCheck(!m_core.m_colorMode); });
    m_commands.OnRange(kFirstRange, kFirstRange + 3, [this](int id) {
        // The range changes only the bars shown. The legend belongs to the time frame, so it isn't
        // refilled here.
        if (!m_core.SetTimeRange(id - kFirstRange)) return;
        Refresh(false);
    }, [this](pv::ui::CommandState& s) {
        // The texts depend on the current time frame, so they are built afresh at each update of
        // an item. The id kFirstRange + 2 takes texts[2].
        const std::vector<std::string> texts = m_core.RangeMenuTexts();
        const int r = s.id - kFirstRange;
        if (r >= 0 && r < static_cast<int>(texts.size())) s.SetText(pv::ui::FromCp(texts[static_cast<size_t>(r)]));
    });
    m_commands.OnRange(kFirstTimeFrame, kFirstTimeFrame + 2, [this](int id) {
        // Weekly and monthly data load on first use, which can take a while.
        wxBusyCursor wait;
        if (!m_core.SetTimeFrame(id - kFirstTimeFrame)) return;
        RefillLegend();
        Refresh(false);
    });
    m_commands.On(kCopy, [this](int) { CopyPicture(); });
    m_commands.On(kPrint, [this](int) { Print(false); });
    m_commands.On(kPrintPreview, [this](int) { Print(true); });
    m_commands.On(kSaveAs, [](int) { theApp.SaveActiveList(); });
}

// Call once the document has its data and the frame exists. The legend goes first because its
// width decides how much room the plot gets.
void CCompareView::OnInitialUpdate() {
    RefillLegend();
    m_core.SetTimeRange(m_core.TimeRange());
    Refresh(false);
}

// Rebuilds the list from the core's legend and selects the first row again. Call it after any
// change to values, time frame, colours or mode; it ends with a layout because the legend's width
// may have changed.
void CCompareView::RefillLegend() {
    m_core.FillLegend(CompareMeasureCanvas());
    std::vector<std::string> rows;
    int nameWidth = 0, valueWidth = 0;
    // The columns are measured with the list's own font on its own device, apart from the widths
    // the core measures for its layout.
    wxClientDC dc(m_legend);
    dc.SetFont(m_legend->GetFont());
    for (const COMPARE_LEGEND_ROW& r : m_core.Legend()) {
        rows.push_back(r.name + "\t" + r.value);
        nameWidth = std::max(nameWidth, dc.GetTextExtent(pv::ui::FromCp(r.name)).x);
        valueWidth = std::max(valueWidth, dc.GetTextExtent(pv::ui::FromCp(r.value)).x);
    }
    const int avg = dc.GetCharWidth();
    // One average character separates the names from the values.
    m_legend->m_columnWidths = {nameWidth + avg, valueWidth};
    m_legend->m_bands.colours.clear();
    // Six colours fit the background: with k = 2 a light one takes entry 8, a dark one entry 2.
    for (int k = 0; k < 6; ++k) m_legend->m_bands.colours.push_back(g_comparePalette[k + (m_core.IsLightBackground() ? 6 : 0)]);
    m_legend->m_bands.on = m_core.m_colorMode;
    m_legend->m_bands.repeat = true;
    m_legend->SetSelectionColors(pv::ui::ColourOf(m_core.m_background), pv::ui::ColourOf(m_core.m_textColor));
    m_legend->SetRows(std::move(rows));
    if (!m_core.Legend().empty()) m_legend->SetSelection(0);
    // Keeps the highlighted line in step with the row selected above.
    m_core.m_hiliteRow = 0;
    Relayout();
}

void CCompareView::Relayout() {
    // A window not yet sized or squeezed to nothing has no room to lay out, so the last layout
    // stays.
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    // Must come before LegendTop is read, as that value is part of the layout.
    m_core.Layout(CompareMeasureCanvas(), size.x, size.y);
    // The list keeps room for its scroll bar (a squeezed one upsets the toolkit).
    const int width = std::min(m_core.LegendWidth(), size.x);
    const int height = size.y - m_core.LegendTop();
    m_legend->Show(width >= pv::ui::kLeastScrolledSide && height >= pv::ui::kLeastScrolledSide);
    // The list sits flush right below the strip: 600 wide with a legend of 100 puts it at x = 500.
    if (m_legend->IsShown()) m_legend->SetSize(size.x - width, m_core.LegendTop(), width, height);
    Refresh(false);
}

// Paints the screen version, without a legend, because the list window covers that part. The
// core's function of the same name draws the legend in and serves CopyPicture.
void CCompareView::PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) {
    m_core.PaintScreen(canvas, width, height);
}

// The view's own factory goes before the global one. Null means the work runs without progress
// display.
std::unique_ptr<ICompareProgress> CCompareView::MakeProgress() {
    if (m_progressFactory) return m_progressFactory();
    return g_compareProgress ? g_compareProgress(this) : nullptr;
}

void CCompareView::SetCompareDateAt(int x) {
    auto progress = MakeProgress();
    // False means the recompute was cancelled, so legend and chart are left as they are.
    if (!m_core.SetCompareDateAt(x, progress.get())) return;
    RefillLegend();
    Refresh(false);
}

void CCompareView::ShowContextMenu(const wxPoint& at) {
    // Stored before the menu runs, because the compare date command reads it.
    m_core.m_menuX = at.x;
    res::LoadResources();
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("3529"));
    if (!menu) return;
    // Returns only when the menu is closed, so the menu may be freed at the end of this function.
    PopupMenu(menu.get(), at);
}

// Works on local copies of dates and colours, so a cancelled dialog changes nothing. After OK the
// daily bar comes first, then weekly and monthly together, then the colours, and one refill and
// repaint cover them all.
void CCompareView::RunProperties() {
    int dates[3] = {};
    COLORREF colours[5] = {m_core.m_background, m_core.m_textColor, m_core.m_gridColor, m_core.m_hiliteColor,
                           m_core.m_bkLineColor};
    {
        // The dialog lives on this scope's stack: leaving the scope ends it,
        // before the recompute's progress box runs the event loop.
        CComparePropDlg dlg;
        for (int tf = 0; tf < 3; ++tf)
            dlg.m_dates[tf] = m_doc->BarToDate(tf, m_doc->m_compareBar[static_cast<size_t>(tf)]).GetYmd();
        std::copy(colours, colours + 5, dlg.m_colors);
        if (!dlg.Create(this) || dlg.ShowModal() != wxID_OK) return;
        dlg.Take();
        std::copy(dlg.m_dates, dlg.m_dates + 3, dates);
        std::copy(dlg.m_colors, dlg.m_colors + 5, colours);
    }
    // Daily.
    const int daily = dates[0];
    if (daily > 0) {
        int bar = m_doc->DateToBar(0, CKestroDay(daily));
        // A date outside the loaded bars falls back to bar 0.
        if (bar < 0 || bar > m_doc->m_barCount[0] - 1) bar = 0;
        // The same bar needs no recompute, so closing the dialog with the daily date untouched
        // stays quick.
        if (bar != m_doc->m_compareBar[0]) {
            auto progress = MakeProgress();
            m_doc->SetCompareBar(0, bar, progress.get());
        }
    }
    g_config.SetCompareDate(daily, 0);
    // Weekly and monthly.
    bool changed = false;
    if (dates[1] >= 1) {
        int bar = m_doc->DateToBar(1, CKestroDay(dates[1]));
        if (bar < 0 || bar > m_doc->m_barCount[1] - 1) bar = 0;
        // Collected over both time frames, so that one load below serves either or both.
        changed |= bar != m_doc->m_compareBar[1];
        m_doc->m_compareBar[1] = bar;
    }
    if (dates[2] > 0) {
        // The dialog gives the 15th of a month. It is moved to the month's last trading day before
        // the bar is looked up, so 20240315 searches for the end of March 2024.
        CKestroDay d(dates[2]);
        d.LastTradingDayOfMonth();
        int bar = m_doc->DateToBar(2, d);
        if (bar < 0 || bar > m_doc->m_barCount[2] - 1) bar = 0;
        changed |= bar != m_doc->m_compareBar[2];
        m_doc->m_compareBar[2] = bar;
    }
    g_config.SetCompareDate(dates[1], 1);
    g_config.SetCompareDate(dates[2], 2);
    // If these series aren't loaded yet, the bars set above simply wait for the first use.
    if (changed && m_doc->m_loaded[1]) m_doc->LoadWeeklyMonthly();
    m_core.SetColors(colours[0], colours[1], colours[2], colours[3], colours[4]);
    m_core.SaveColors();
    // Needed for the colours too, as a change between light and dark background switches the
    // legend's palette.
    RefillLegend();
    Refresh(false);
}

void CCompareView::CopyPicture() {
    // The desktop's clipboard carries pictures as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxBusyCursor wait;
    const wxSize size = GetClientSize();
    // Keeps the bitmap at least 1 x 1 when the client area is empty.
    pv::gfx::ImageCanvas canvas(std::max(1, size.x), std::max(1, size.y));
    // Draws the legend into the picture, since the list is a separate window and wouldn't be in
    // it.
    m_core.PaintPicture(canvas, size.x, size.y);
    pv::ui::PutOnClipboard(new wxBitmapDataObject(pv::ui::PictureOf(canvas.GetBitmap())));
}

void CCompareView::Print(bool preview) {
    PrintMultiChartPage(this, m_doc->GetTitle(), g_config.GetChartLandscape() != 0, preview,
                        [this](pv::gfx::Canvas& dc, int w, int h, bool colour) { m_core.PrintPage(dc, w, h, colour); });
}

// Takes one of three ways: a PDF file when the environment variable names one and no preview is
// wanted, the preview window, or the printer. The paint function gets the canvas, its width and
// height in dots, and whether to use colour.
void PrintMultiChartPage(wxWindow* parent, const std::string& name, bool landscape, bool preview,
                         const std::function<void(pv::gfx::Canvas&, int, int, bool)>& paint) {
    const char* pdfPath = std::getenv("PALVENOR_PRINT_PDF");
    if (!preview && pdfPath && *pdfPath) {
        std::string error;
        // Paper size in inches.
        const double w = landscape ? 11.0 : 8.5, h = landscape ? 8.5 : 11.0;
        auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, w, h, kComparePrintDpi, false, &error);
        if (pdf) {
            wxBusyCursor wait;
            paint(*pdf, static_cast<int>(w * kComparePrintDpi), static_cast<int>(h * kComparePrintDpi), true);
        }
        // One message serves both failures. The null test comes first, so Finish runs only on a
        // PDF that was created.
        if (!pdf || !pdf->Finish(&error)) pv::MessageBox("Unable to print\n" + error, pv::MB_ICONEXCLAMATION);
        return;
    }
    wxPrintData data(pv::ui::ApplicationPrintData());
    // Set on a local copy of the application's print data.
    data.SetOrientation(landscape ? wxLANDSCAPE : wxPORTRAIT);
    if (preview) {
        // The preview takes over both printouts, one to show and one to print from, so they must
        // be separate objects.
        auto* p = new wxPrintPreview(NewComparePrintout(name, paint), NewComparePrintout(name, paint), &data);
        if (!p->IsOk()) {
            // Frees the two printouts as well.
            delete p;
            pv::MessageBox("Unable to print", pv::MB_ICONEXCLAMATION);
            return;
        }
        pv::ui::ShowPrintPreview(p, parent);
        return;
    }
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    // The printer doesn't take ownership, so the printout is released here.
    const std::unique_ptr<wxPrintout> printout(NewComparePrintout(name, paint));
    pv::ui::PrintOrTell(printer, parent, *printout, true, "Unable to print");
}

// ---- frame ----

CCompareFrame::CCompareFrame(pv::ui::MdiClient* client, std::unique_ptr<CCompareDoc> doc)
    : pv::ui::MdiChildFrame(client, pv::ui::FromCp(doc->GetTitle())), m_doc(std::move(doc)) {
    // The base class read the title before the document was moved into m_doc, so the view takes
    // its pointer from m_doc. The frame owns the document and the view only borrows it.
    m_view = new CCompareView(GetBody(), m_doc.get());
}

// Opens a chart for the pending request when path is empty, otherwise a window titled after the
// file. Null means there is no client or the new document wasn't completed.
CCompareFrame* OpenComparisonWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    // Asked before the new frame exists, as that frame would itself count as the active child.
    const bool firstChild = client->GetActiveChild() == nullptr;
    const std::array<int, 3> dates{g_config.GetCompareDate(0), g_config.GetCompareDate(1), g_config.GetCompareDate(2)};
    auto doc = std::make_unique<CCompareDoc>(path.empty() ? g_compareRequest : COMPARE_REQUEST{}, CompareAppSources(), dates);
    if (path.empty()) {
        std::unique_ptr<ICompareProgress> progress = g_compareProgress ? g_compareProgress(client) : nullptr;
        // Happens before a frame is made, so giving up leaves no empty window behind.
        if (!doc->OnNewDocument(progress.get())) return nullptr;
    } else {
        const size_t slash = path.find_last_of('/');
        // Keeps what follows the last slash: "lists/tech.cmp" becomes "tech.cmp". A path without a
        // slash is used whole.
        doc->SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    auto* frame = new CCompareFrame(client, std::move(doc));
    frame->Activate();
    if (firstChild) frame->Maximise();
    frame->View()->OnInitialUpdate();
    return frame;
}

} // namespace multichart
