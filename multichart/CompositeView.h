#pragma once
// The composite trend chart's view without a window: the screen layout and
// the visible bars, the series keys and the zoom ranges, the zoom to a
// dragged area, the tracking markers and the read-out of the bar under the
// mouse, the colours of the "Composite Chart" settings, and the picture
// painted into a back buffer that the window shows.
#include "multichart/CompositeDoc.h"
#include "multichart/CompositePaint.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/KeptPicture.h"

#include <memory>
#include <string>

// Commands of the view.
namespace composite_cmd {
inline constexpr int kSeriesF1 = 33025;       // F1-F8: series 0-7
inline constexpr int kSeriesShiftF1 = 33125;  // Shift+F1-F4: series 8-11
inline constexpr int kSeriesShiftF5 = 33225;  // Shift+F5-F12: series 12-19
inline constexpr int kZoomAll = 32871;        // F9
inline constexpr int kZoom1 = 32872, kZoom2 = 32873, kZoom3 = 32874;
inline constexpr int kSeriesMenu = 36805;     // 36805-36855
inline constexpr int kSeriesMenuLast = 36855;
inline constexpr int kAddOverlay = 36856;
inline constexpr int kProperties = 33744;
inline constexpr int kCopy = 57634;
inline constexpr int kExport = 33608;
inline constexpr int kPrint = 57607;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kZoomArea = 32940;
inline constexpr int kNewComposite = 33606;
inline constexpr int kContextMenu = 3519;
inline constexpr int kPropertiesDialog = 3586;
} // namespace composite_cmd

// The series a key command picks (-1: not a series key).
int CompositeSeriesOfCommand(int id);

// What the "Chart Quote" bar shows for a bar.
struct COMPOSITE_READOUT {
    int date = 0;
    std::string label1, label2;
    float value1 = 0.0f, value2 = 0.0f;
};

// The settings section and its five colours.
COMPOSITE_COLOURS LoadCompositeColours();
void SaveCompositeColours(const COMPOSITE_COLOURS& colours);

class CCompositeViewCore {
public:
    explicit CCompositeViewCore(CCompositeDoc* doc);

    // The first showing: all bars, the current series, a repaint.
    void InitialUpdate();
    // A new client size: the layout (a tracking stops; true when it did).
    bool Size(int cx, int cy);
    // F9-F12 (32871-32874): the zoom range; true when run.
    bool Zoom(int id);
    // A series key or menu item; false for a series the document lacks.
    bool ChooseSeries(int index);
    // Zoom to a band from x0 to x1 (client x); false when nothing changes.
    bool AreaZoom(int x0, int x1);
    // The bar a tracking at x shows (the last visible bar right of pane 0).
    int TrackedBarAt(int x, bool clampLeft) const;
    // Puts the markers on a bar's values and turns tracking on.
    void TrackBar(int bar);
    void StopTracking() { m_layout.tracking = false; }
    bool Tracking() const { return m_layout.tracking; }
    COMPOSITE_READOUT ReadOut(int x) const;

    // Paints the chart into the kept pixels (client size) and returns them.
    const pv::gfx::Bitmap& Paint();
    // The picture the screen shows: painted again (as Paint does) when the
    // chart changed (Invalidate) or its size did, else the one kept.
    const pv::gfx::Bitmap& ScreenPicture();
    void Invalidate() { m_picture.Invalidate(); }
    const pv::gfx::KeptPicture& Kept() const { return m_picture; }
    // The picture of the client size for copy and export.
    std::unique_ptr<pv::gfx::ImageCanvas> Picture() const;
    // A printed page on any canvas (PDF, printer).
    void PrintPage(pv::gfx::Canvas& printer) const;

    CCompositeDoc* m_doc;
    COMPOSITE_LAYOUT m_layout;
    int m_cx = 0, m_cy = 0;
    int m_trackedBar = 0;
    int m_zoomAreaMode = 0;  // 4 while on
    pv::gfx::KeptPicture m_picture;

private:
    void ShowAllBars();
    void Measure();
    bool m_measured = false;
};

// Export: the name with the chosen filter's extension added when it has none
// (filters 1 BMP, 2 JPEG, 3 Targa, 4 TIFF, 5 EMF).
std::string CompositeExportPath(const std::string& path, int filterIndex);
// Writes the picture by the file's extension through the atomic save; false
// with *error set (an unknown extension writes nothing and says so).
bool ExportCompositePicture(const CCompositeViewCore& view, const std::string& path, std::string* error);
// The chart on one printed page in a PDF file (letter, landscape or portrait).
bool PrintCompositeToPdf(const CCompositeViewCore& view, const std::string& path, bool landscape, std::string* error);
