#pragma once
// A chart view leaving the program as a picture: the SVG document (the chart
// engine's SVG elements in the document frame with its style sheet and hover
// tip script), image files of the export types, the clipboard picture with
// its title strip, and the JPEG snapshot. Every picture is the view painted
// again off-screen with the same calls as the screen paint, so it matches the
// window. No window toolkit: the windows only ask for a path and show the
// outcome; every writer says whether the file was written.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiTypes.h"

#include <string>
#include <vector>

class CChartViewCore;

// The types of the Export dialog, index 1-7 as "Export File Type" stores them.
struct EXPORT_FILE_TYPE {
    const char* label;
    const char* pattern;
    const char* ext;
};
inline constexpr int kExportTypeCount = 7;
extern const EXPORT_FILE_TYPE kExportFileTypes[kExportTypeCount];
// The dialog's type list: each label followed by its pattern, '|' between.
std::string ExportTypeFilter();
// The type the dialog opens on: "Export File Type" when 1-7, else the first.
int ExportStartType(int setting);
// The extension of a chosen path (without the dot); when it has none, the
// default extension of the chosen type (any index but 2-7 gives "bmp") is
// appended to the path with its dot.
std::string CompleteExportPath(std::string& path, int typeIndex);

// A view of a multi-view document placed in its frame's client area.
struct SVG_VIEW_PLACE {
    CChartViewCore* view = nullptr;
    int x = 0;
    int y = 0;
};
// The frame around the view being written: its client size and the chart
// views in the document's order with their offsets. Empty: no frame.
struct SVG_FRAME {
    int width = 0;
    int height = 0;
    std::vector<SVG_VIEW_PLACE> views;
};

// Why a write failed (shown to the user) or succeeded.
struct EXPORT_RESULT {
    bool ok = false;
    std::string error;
};

class CChartExport {
public:
    // The SVG document of the view's chart (every chart view of the document
    // when it has several and the frame is given, or else reported by the
    // view's window), written through the atomic save as UTF-8 with CR LF
    // line ends. False (nothing written) when the view has no size or the
    // file cannot be written.
    static EXPORT_RESULT WriteSvgDocument(CChartViewCore& view, const std::string& path,
                                          const SVG_FRAME* frame = nullptr);
    // The document's text (Windows-1252 bytes, LF line ends) for the tests
    // and the writer.
    static std::string SvgDocumentText(CChartViewCore& view, const SVG_FRAME* frame = nullptr);

    // The view painted off-screen into a picture of its client size (plus
    // `stripHeight` rows above the chart), as the copy and the files take it.
    static pv::gfx::Bitmap PaintOffscreen(CChartViewCore& view, int stripHeight = 0);
    // The clipboard picture: the chart below a strip with the security's
    // title. `screenBits` is the screen's bits per pixel.
    static pv::gfx::Bitmap RenderCopy(CChartViewCore& view, int screenBits = 24);
    // Writes the view to `path` by its extension (svg, xml, emf, bmp, jpg,
    // tga, tif, png; any case).
    static EXPORT_RESULT ExportFile(CChartViewCore& view, const std::string& path,
                                    const SVG_FRAME* frame = nullptr);
    // The snapshot's JPEG (quality 100): true when the file was written.
    static bool WriteJpegFile(CChartViewCore& view, const std::string& path);
};

// The copy's title: the company name; the symbol when there is none; the
// name with " (symbol)" when the chart shows no heading of its own.
std::string CopyTitleText(const std::string& name, const std::string& symbol, int showHeading);
// Height of the copy's title font for a client height: 12, plus one for
// every 52 pixels above 312.
int CopyTitleFontHeight(int clientHeight);
// The strip's colour: white in black and white; else the background, or two
// thirds of it when the screen has more than 15 bits, the gradient option is
// on and that darker colour averages 128 or less.
pv::gfx::COLORREF CopyStripColor(pv::gfx::COLORREF background, int color, int screenBits, int gradient);
