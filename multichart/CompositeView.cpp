/*
 * Holds the state behind the composite chart's window: which bars are visible, the pixel layout,
 * the tracked bar and the cached screen picture. Commands and mouse positions change the bar range
 * or the series in m_layout and the document, and the picture is then drawn from the two.
 * Measuring comes before any layout, and the bar range before ppb, which is divided by the visible
 * count. Copies, exports and printed pages draw with a layout of their own, so they leave the
 * screen's untouched.
 */
#include "multichart/CompositeView.h"

#include "shell/KestroConfig.h"
#include "platform/base/Codepage.h"
#include "platform/gfx/EmfWriter.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/gfx/RecordingCanvas.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kCompositeSection = "Composite Chart";

} // namespace

// Four command ranges lead to one series index: the first key block gives 0 to 7, the second 8 to
// 11, the third 12 to 19 (kSeriesShiftF5 + 2 is 14), and the menu counts from 0. The index is not
// checked against the document here; ChooseSeries does that.
int CompositeSeriesOfCommand(int id) {
    using namespace composite_cmd;
    if (id >= kSeriesF1 && id < kSeriesF1 + 8) return id - kSeriesF1;
    if (id >= kSeriesShiftF1 && id < kSeriesShiftF1 + 4) return id - kSeriesShiftF1 + 8;
    if (id >= kSeriesShiftF5 && id < kSeriesShiftF5 + 8) return id - kSeriesShiftF5 + 12;
    if (id >= kSeriesMenu && id <= kSeriesMenuLast) return id - kSeriesMenu;
    return -1;
}

// The key names have to match those in SaveCompositeColours, or a saved colour is not found again.
COMPOSITE_COLOURS LoadCompositeColours() {
    COMPOSITE_COLOURS c;
    g_config.GetProfileLong(kCompositeSection, "Background", &c.background);
    g_config.GetProfileLong(kCompositeSection, "Text Color", &c.text);
    g_config.GetProfileLong(kCompositeSection, "Grid Color", &c.grid);
    g_config.GetProfileLong(kCompositeSection, "Line Color", &c.line);
    g_config.GetProfileLong(kCompositeSection, "Avg Line Color", &c.average);
    return c;
}

void SaveCompositeColours(const COMPOSITE_COLOURS& c) {
    g_config.WriteProfileLong(kCompositeSection, "Background", c.background);
    g_config.WriteProfileLong(kCompositeSection, "Text Color", c.text);
    g_config.WriteProfileLong(kCompositeSection, "Grid Color", c.grid);
    g_config.WriteProfileLong(kCompositeSection, "Line Color", c.line);
    g_config.WriteProfileLong(kCompositeSection, "Avg Line Color", c.average);
}

CCompositeViewCore::CCompositeViewCore(CCompositeDoc* doc) : m_doc(doc) {
    m_layout.colours = LoadCompositeColours();
}

// The font is measured once, on a throwaway canvas; four pixels square are enough because only
// text metrics are asked for.
void CCompositeViewCore::Measure() {
    if (m_measured) return;
    pv::gfx::ImageCanvas probe(4, 4);
    MeasureCompositeFont(probe, &m_layout);
    m_measured = true;
}

// An empty document gives a visible count of 0 and a last bar of -1; the layout functions answer
// that count with a ppb of 1.
void CCompositeViewCore::ShowAllBars() {
    m_layout.firstBar = 0;
    m_layout.visibleCount = m_doc->m_barCount;
    m_layout.lastBar = m_doc->m_barCount - 1;
}

void CCompositeViewCore::InitialUpdate() {
    Measure();
    ShowAllBars();
    CompositeScreenLayout(&m_layout, m_cx, m_cy);
    m_doc->SelectSeries(m_doc->m_seriesIndex);
}

// Returns true when a real change of size ended a tracking. The marker rectangles are pixels of
// the old layout and would sit in the wrong place; a call with the same size keeps them.
bool CCompositeViewCore::Size(int cx, int cy) {
    Measure();
    bool stopped = false;
    if ((cx != m_cx || cy != m_cy) && m_layout.tracking) {
        m_layout.tracking = false;
        stopped = true;
    }
    m_cx = cx;
    m_cy = cy;
    CompositeScreenLayout(&m_layout, cx, cy);
    return stopped;
}

// Starts from all bars and narrows to the newest ones only if the document has enough: with 1000
// bars and a length of 250 it shows 750 to 999, while with 200 bars it shows all and stores range
// 0. An id outside the zoom commands changes nothing.
bool CCompositeViewCore::Zoom(int id) {
    if (id < composite_cmd::kZoomAll || id > composite_cmd::kZoom3) return false;
    m_layout.tracking = false;
    ShowAllBars();
    const int n = m_doc->m_barCount;
    int range = id - composite_cmd::kZoomAll;
    const int len = CompositeRangeLength(n, range);
    if (range > 0 && n >= len && len > 0) {
        m_layout.firstBar = n - len;
        m_layout.visibleCount = len;
        m_layout.lastBar = n - 1;
    } else {
        range = 0;
    }
    // The range is stored before the series is selected again, so that SelectSeries already runs
    // with the new one.
    m_doc->m_zoomRange = range;
    m_layout.fixedScale = 1;
    m_doc->SelectSeries(m_doc->m_seriesIndex);
    m_layout.ppb = m_layout.visibleCount < 1
                       ? 1.0
                       : static_cast<double>(m_layout.pane[0].right - m_layout.pane[0].left - 1) / m_layout.visibleCount;
    return true;
}

bool CCompositeViewCore::ChooseSeries(int index) {
    m_layout.tracking = false;
    if (index < 0 || index >= static_cast<int>(m_doc->m_series.size())) return false;
    return m_doc->SelectSeries(index);
}

bool CCompositeViewCore::AreaZoom(int x0, int x1) {
    const int left = std::min(x0, x1), right = std::max(x0, x1) + 1;
    // A drag of 3 pixels or less counts as a click: 100 to 103 is refused and 100 to 104 zooms.
    if (right - 1 - left <= 3) return false;
    const int first = CompositeXToBar(m_layout, std::max(left, m_layout.pane[0].left));
    int last = CompositeXToBar(m_layout, std::min(right, m_layout.pane[0].right));
    if (first >= last) return false;
    // The last bar is limited to the document first and the start to that last bar, so the visible
    // count is at least 1 and the division below is sound.
    last = std::clamp(last, 0, std::max(m_doc->m_barCount - 1, 0));
    const int start = std::clamp(first, 0, last);
    // From here the value scale follows the visible bars instead of the stored extremes, until
    // Zoom sets it back.
    m_layout.fixedScale = 0;
    m_layout.firstBar = start;
    m_layout.lastBar = last;
    m_layout.visibleCount = last - start + 1;
    m_layout.ppb = static_cast<double>(m_layout.pane[0].right - m_layout.pane[0].left - 1) / m_layout.visibleCount;
    return true;
}

int CCompositeViewCore::TrackedBarAt(int x, bool clampLeft) const {
    if (x > m_layout.pane[0].right) return m_layout.lastBar;
    if (clampLeft && x < m_layout.pane[0].left) return m_layout.firstBar;
    return std::clamp(CompositeXToBar(m_layout, x), m_layout.firstBar, m_layout.lastBar);
}

// Puts a marker two character widths across on the bar's value in each pane. The y comes from the
// scale that the last screen drawing left in m_layout, so the marker meets the drawn line; the
// extremes serve only when that scale is not valid.
void CCompositeViewCore::TrackBar(int bar) {
    m_trackedBar = bar;
    const int x = CompositeBarToX(m_layout, bar);
    const int w = m_layout.charWidth;
    for (int pane = 0; pane < 2; ++pane) {
        float lo = 0, hi = 0;
        CompositePaneExtremes(*m_doc, m_layout, pane, &lo, &hi);
        const int y = CompositeValueY(m_layout, pane, lo, hi, m_doc->GetPaneValue(pane, bar));
        m_layout.marker[pane] = pv::gfx::Rect{x - w, y - w, x + w, y + w};
    }
    m_layout.tracking = true;
}

COMPOSITE_READOUT CCompositeViewCore::ReadOut(int x) const {
    COMPOSITE_READOUT r;
    // The upper limit is held at 0 or more because an empty document has a last bar of -1, and
    // clamp needs its limits in order.
    const int bar = std::clamp(CompositeXToBar(m_layout, x), m_layout.firstBar, std::max(m_layout.lastBar, 0));
    r.date = m_doc->BarDate(bar);
    r.label1 = m_doc->GetPaneTitle(0);
    r.label2 = m_doc->GetPaneTitle(1);
    r.value1 = m_doc->GetPaneValue(0, bar);
    r.value2 = m_doc->GetPaneValue(1, bar);
    return r;
}

std::unique_ptr<pv::gfx::ImageCanvas> CCompositeViewCore::Picture() const {
    auto canvas = std::make_unique<pv::gfx::ImageCanvas>(std::max(m_cx, 1), std::max(m_cy, 1), m_layout.colours.background);
    // A copy, so that the markers can be left out and the scales written by the drawing do not
    // reach the screen's layout.
    COMPOSITE_LAYOUT l = m_layout;
    l.tracking = false;
    DrawCompositeChart(*canvas, *m_doc, l);
    return canvas;
}

const pv::gfx::Bitmap& CCompositeViewCore::Paint() {
    m_picture.Invalidate();
    return ScreenPicture();
}

// The callback draws with m_layout itself, which is how the scales get to TrackBar. Current is
// given only size, background and callback, so after a change of bars or series Paint is the call
// to use, as it invalidates first.
const pv::gfx::Bitmap& CCompositeViewCore::ScreenPicture() {
    return m_picture.Current(m_cx, m_cy, m_layout.colours.background, [this](pv::gfx::ImageCanvas& canvas) {
        DrawCompositeChart(canvas, *m_doc, m_layout);
    });
}

void CCompositeViewCore::PrintPage(pv::gfx::Canvas& printer) const {
    COMPOSITE_LAYOUT l = CompositePrintLayout(m_layout, printer);
    DrawCompositeChart(printer, *m_doc, l);
}

std::string CompositeExportPath(const std::string& path, int filterIndex) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts as an extension only after the last slash: "a.b/chart" with filter 5 becomes
    // "a.b/chart.emf", while "chart.png" stays as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
    static const char* const ext[6] = {"bmp", "bmp", "jpg", "tga", "tif", "emf"};
    return path + "." + ext[filterIndex >= 0 && filterIndex < 6 ? filterIndex : 0];
}

// The format follows the path's extension in any case of letters. A path without one is refused,
// so CompositeExportPath should be applied first.
bool ExportCompositePicture(const CCompositeViewCore& view, const std::string& path, std::string* error) {
    const std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "emf") {
        pv::gfx::RecordingCanvas dc(std::max(view.m_cx, 1), std::max(view.m_cy, 1));
        // An EMF keeps the drawing calls instead of pixels, and DrawCompositeChart does not fill
        // the background, so the fill has to be recorded first.
        dc.FillSolidRect(pv::gfx::Rect{0, 0, std::max(view.m_cx, 1), std::max(view.m_cy, 1)}, view.m_layout.colours.background);
        COMPOSITE_LAYOUT l = view.m_layout;
        l.tracking = false;
        DrawCompositeChart(dc, *view.m_doc, l);
        return pv::gfx::WriteEmf(dc, path, pv::Cp1252ToUtf8(view.m_doc->m_title), error);
    }
    if (ext != "bmp" && ext != "jpg" && ext != "tga" && ext != "tif") {
        if (error) *error = "\"" + ext + "\" is not a picture type this chart exports (BMP, JPG, TGA, TIF or EMF)";
        return false;
    }
    const std::unique_ptr<pv::gfx::ImageCanvas> picture = view.Picture();
    const pv::gfx::Bitmap& b = picture->GetBitmap();
    if (ext == "bmp") return pv::gfx::WriteBmp(b, path, error);
    if (ext == "jpg") return pv::gfx::WriteJpeg(b, path, 100, error);
    if (ext == "tga") return pv::gfx::WriteTga(b, path, error);
    return pv::gfx::WriteTiff(b, path, pv::gfx::TiffCompression::PackBits, error);
}

bool PrintCompositeToPdf(const CCompositeViewCore& view, const std::string& path, bool landscape, std::string* error) {
    constexpr double kLetterWidth = 8.5, kLetterHeight = 11.0;
    constexpr int kCompositePrintDpi = 300;
    auto pdf = pv::gfx::PrinterCanvas::CreatePdf(path, landscape ? kLetterHeight : kLetterWidth,
                                                 landscape ? kLetterWidth : kLetterHeight, kCompositePrintDpi, false, error);
    if (!pdf) return false;
    view.PrintPage(*pdf);
    // NewPage follows the drawing, so its failure means that the drawn page was lost, and Finish
    // is not reached.
    if (!pdf->NewPage()) {
        if (error) *error = "the page could not be written";
        return false;
    }
    return pdf->Finish(error);
}
