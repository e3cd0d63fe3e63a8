/*
 * Turns the chart of a view into a picture file, an SVG document or a bitmap with a title strip.
 * ExportFile chooses the writer by the path's extension: bitmap formats go through PaintOffscreen,
 * EMF records the same PaintChart calls, and SVG and XML go to WriteSvgDocument. For SVG the chart
 * is drawn on a scratch canvas while the sink attached to it collects the text. The chart is
 * painted anew each time; the view's buffer is only tested for existence. Painting also writes the
 * view's colour flag and markup rectangles, so an export is not read-only.
 */
#include "chartwnd/ChartExport.h"

#include "chart/ChartSettings.h"
#include "chart/SvgSink.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "platform/base/Codepage.h"
#include "platform/base/FileIO.h"
#include "platform/gfx/EmfWriter.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingCanvas.h"

#include <algorithm>
#include <cctype>

using pv::gfx::Bitmap;
using pv::gfx::Rect;

// The order matters: type numbers count from 1, so type 2 is the JPEG row at index 1.
// ExportTypeFilter lists the rows in the same order.
const EXPORT_FILE_TYPE kExportFileTypes[kExportTypeCount] = {
    {"Bitmap (*.BMP)", "*.bmp", "bmp"},
    {"JPEG (*.JPG)", "*.jpg", "jpg"},
    {"TARGA (*.TGA)", "*.tga", "tga"},
    {"TIFF (*.TIF)", "*.tif", "tif"},
    {"Enhanced Metafile (*.EMF)", "*.emf", "emf"},
    {"SVG (*.SVG)", "*.svg", "svg"},
    {"XML (*.XML)", "*.xml", "xml"},
};

// Gives label and pattern pairs joined by bars, "Bitmap (*.BMP)|*.bmp|JPEG (*.JPG)|*.jpg" and so
// on, with no bar at the end.
std::string ExportTypeFilter() {
    std::string out;
    for (const EXPORT_FILE_TYPE& t : kExportFileTypes) {
        if (!out.empty()) out += '|';
        out += t.label;
        out += '|';
        out += t.pattern;
    }
    return out;
}

// A setting outside the table, such as 0, falls back to type 1, the bitmap.
int ExportStartType(int setting) { return setting >= 1 && setting <= kExportTypeCount ? setting : 1; }

// Changes path in place and returns the extension without its dot. An extension already in the
// name wins over typeIndex and keeps its case. With type 2, "chart" and "chart." both become
// "chart.jpg"; a dot in a folder name does not count.
std::string CompleteExportPath(std::string& path, int typeIndex) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    std::string ext;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot + 1);
    if (ext.empty()) {
        ext = typeIndex >= 2 && typeIndex <= kExportTypeCount ? kExportFileTypes[typeIndex - 1].ext : "bmp";
        if (!path.empty() && path.back() == '.') path.pop_back();
        path += "." + ext;
    }
    return ext;
}

// Without the heading the symbol follows the name in brackets; with it the name stands alone. A
// missing name leaves just the symbol.
std::string CopyTitleText(const std::string& name, const std::string& symbol, int showHeading) {
    if (name.empty()) return symbol;
    if (!showHeading) return name + " (" + symbol + ")";
    return name;
}

// Grows by one for each full 52 pixels above 312: a height of 363 still gives 12, 364 gives 13 and
// 520 gives 16.
int CopyTitleFontHeight(int clientHeight) {
    return clientHeight <= 312 ? 12 : 12 + (clientHeight - 312) / 52;
}

pv::gfx::COLORREF CopyStripColor(pv::gfx::COLORREF background, int color, int screenBits, int gradient) {
    if (!color) return pv::gfx::kWhite;
    if (screenBits > 15 && gradient) {
        // The background is darkened to two thirds, but used only if the mean stays at 128 or
        // below. Grey 180 gives 120 and is taken; white gives 170, so the background itself is
        // returned.
        const int r = pv::gfx::GetRValue(background) * 2 / 3;
        const int g = pv::gfx::GetGValue(background) * 2 / 3;
        const int b = pv::gfx::GetBValue(background) * 2 / 3;
        if ((r + g + b) / 3 <= 128) return pv::gfx::RGB(r, g, b);
    }
    return background;
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The markup pass after a paint, as the screen paint has it.
void PaintMarkups(CChartViewCore& view, pv::gfx::Canvas& dc) {
    CChartLayout& layout = view.m_layout;
    if (g_chartSettings.showMarkup && (layout.m_recorded || layout.m_pointFigure))
        view.GetDocument()->m_chart.DrawMarkups(dc, layout);
}

// The chart of the view (panes and layers, then the markups) on any canvas.
void PaintChart(CChartViewCore& view, pv::gfx::Canvas& dc) {
    CChartDoc* doc = view.GetDocument();
    // Set on the view and its layout alike, from the document's black and white switch; both keep
    // the value after the export.
    view.m_color = doc->m_blackWhite ? 0 : 1;
    view.m_layout.m_color = view.m_color;
    view.m_layout.m_markupRects.clear();
    // With no bars there is nothing for Draw to show, so the area is filled with the chart's
    // background instead.
    if (doc->m_chart.GetBarCount(view.m_layout.m_timeFrame) > 0)
        doc->Draw(dc, view.m_layout);
    else
        dc.FillRect({0, 0, view.m_width, view.m_height}, pv::gfx::Brush::Solid(doc->m_chart.m_bkColor));
    PaintMarkups(view, dc);
}

// The frame items before the body: prolog, root element, style sheet and
// the hover tip script.
void WriteSvgHead(std::string& out, int w, int h) {
    // No encoding is named, so XML readers take the file as UTF-8; WriteSvgDocument converts the
    // text to match.
    out += "<?xml version=\"1.0\"?>\n";
    out += "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n";
    out += "\t\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    // The viewBox keeps chart pixels as the coordinates, while the 100% size and
    // preserveAspectRatio "none" stretch the picture to whatever window shows it.
    out += "<svg width=\"100%\" height=\"100%\" version=\"1.1\"\n";
    out += "\tviewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\" preserveAspectRatio=\"none\"\n";
    out += "\txmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "onload=\"init(evt)\" >\n";
    out += "\n";
    out += "\t<style>\n";
    out += "\t\t.tooltip{\n";
    out += "\t\t\tfont-size: 12px;\t\t}\n";
    out += "\t\t.tooltip_bg{\n";
    out += "\t\t\tfill: white; stroke: black; stroke-width: 1; opacity: 0.85;\n";
    out += "\t\t}\n";
    out += "\t</style>\n";
    out += "\n";
    // The script, in the four texts the program keeps it in.
    out += "\t<script type=\"text/ecmascript\">\n"
           "\t\t<![CDATA[\n"
           "\t\tvar svgDocument = null;\n"
           "\t\tvar tooltip = null;\n"
           "\t\tvar tooltip_bg = null;\n";
    // Runs from the root element's onload, when the two tip elements that WriteSvgTail puts at the
    // end exist. The ids here and there must agree.
    out += "\t\tfunction init(evt) {\n"
           "\t\t\tif (svgDocument == null) {\n"
           "\t\t\t\tsvgDocument = evt.target.ownerDocument;\n"
           "\t\t\t}\n"
           "\t\t\ttooltip = svgDocument.getElementById('tooltip');\n"
           "\t\t\ttooltip_bg = svgDocument.getElementById('tooltip_bg');\n"
           "\t\t}\n";
    // The text is set before it is measured, because the box width follows from it. The box starts
    // 8 right of the pointer and the text 11, so a text 40 long gets a box of 48, with 3 free on
    // the left and 5 on the right.
    out += "\t\tfunction ShowTooltip(evt, mouseovertext) {\n"
           "\t\t\ttooltip.setAttributeNS(null, \"x\", evt.clientX + 11);\n"
           "\t\t\ttooltip.setAttributeNS(null, \"y\", evt.clientY + 27);\n"
           "\t\t\ttooltip.firstChild.data = mouseovertext;\n"
           "\t\t\ttooltip.setAttributeNS(null, \"visibility\", \"visible\");\n"
           "\t\t\tvar length = tooltip.getComputedTextLength();\n"
           "\t\t\ttooltip_bg.setAttributeNS(null, \"width\", length + 8);\n"
           "\t\t\ttooltip_bg.setAttributeNS(null, \"x\", evt.clientX + 8);\n"
           "\t\t\ttooltip_bg.setAttributeNS(null, \"y\", evt.clientY + 14);\n"
           "\t\t\ttooltip_bg.setAttributeNS(null, \"visibility\", \"visible\");\n"
           "\t\t}\n";
    out += "\t\tfunction HideTooltip(evt) {\n"
           "\t\t\ttooltip.setAttributeNS(null, \"visibility\", \"hidden\");\n"
           "\t\t\ttooltip_bg.setAttributeNS(null, \"visibility\", \"hidden\");\n"
           "\t\t}\n"
           "\t\t]]>\n"
           "\t</script>\n"
           "\n";
}

// Written last because SVG paints in document order: the tip then lies over the chart. The box
// stands before its text for the same reason.
void WriteSvgTail(std::string& out) {
    out += "\t<rect class=\"tooltip_bg\" id=\"tooltip_bg\" x=\"0\" y=\"0\" rx=\"4\" ry=\"4\" width=\"55\" "
           "height=\"17\" visibility=\"hidden\"/>\n";
    out += "\t<text class=\"tooltip\" id=\"tooltip\" x=\"0\" y=\"0\" visibility=\"hidden\">Tooltip</text>\n";
    out += "</svg>\n";
    out += "\n";
}

// Every line break as carriage return and line feed, as text mode writes it.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Existing carriage returns are dropped, so "a\r\nb" and "a\nb" both give "a\r\nb" and no
        // break is doubled.
        if (c == '\n') out += '\r';
        if (c != '\r') out += c;
    }
    return out;
}

// The list bands' SVG group, from the rectangles the band pass placed: a
// band period's caption sits inside the tip script's string, so it is made a
// safe script string first and then safe XML.
void WriteListBandsSvg(CChartViewCore& view, CSvgSink& sink, const std::vector<LIST_BAND_HIT>& hits) {
    if (hits.empty()) return;
    const CKestroChart& chart = view.GetDocument()->m_chart;
    sink.Write("\t<g id=\"listbands\" stroke=\"none\" >\n");
    for (const LIST_BAND_HIT& h : hits) {
        // A hit holds indexes, not pointers; one whose band or item cannot be found is left out.
        const CBandInfo* band = chart.m_listBands.GetBand(h.band);
        const CBandItem* item = band ? band->GetItem(h.item) : nullptr;
        if (!item) continue;
        const std::string colour = chart.SvgName(band->m_color, view.m_layout);
        const Rect& r = h.rect;
        // A band under 3 pixels wide or high is drawn as a plain bar 1 wide, without rounded
        // corners.
        if (r.Width() < 3 || r.Height() < 3)
            sink.Printf("\t\t<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" style=\"fill:%s;stroke:none\"\n", r.left,
                        r.top, 1, r.Height(), colour.c_str());
        else
            sink.Printf("\t\t<rect x=\"%d\" y=\"%d\" rx=\"4\" ry=\"%d\" width=\"%d\" height=\"%d\" "
                        "style=\"fill:%s;stroke:none\"\n",
                        r.left, r.top, r.Height() + 2, r.Width(), r.Height(), colour.c_str());
        sink.Write("\t\t\tonmousemove=\"ShowTooltip(evt, '" + XmlEscape(JsEscape(item->caption)) + "')\"\n");
        sink.Write("\t\t\tonmouseout=\"HideTooltip(evt)\"/>\n");
    }
    sink.Write("\t</g>\n");
}

} // namespace

void CChartViewCore::PaintSvgBody(CSvgSink& sink) {
    // The drawing calls need a canvas, but its pixels are thrown away; the result is the text in
    // the sink. At least 1 by 1, even for a view without a size.
    pv::gfx::ImageCanvas dc(std::max(1, m_width), std::max(1, m_height));
    CKestroChart& chart = m_doc->m_chart;
    // A plain pointer to the caller's sink. It must be cleared before returning, or a later paint
    // of the chart would write to a sink that may be gone.
    chart.m_svg = &sink;
    m_color = m_doc->m_blackWhite ? 0 : 1;
    m_layout.m_color = m_color;
    m_layout.m_markupRects.clear();
    if (chart.GetBarCount(m_layout.m_timeFrame) > 0)
        m_doc->Draw(dc, m_layout);
    else
        dc.FillRect({0, 0, m_width, m_height}, pv::gfx::Brush::Solid(chart.m_bkColor));
    // List bands go out only for a colour chart that is not point and figure, in time frames 0 to
    // 2, with the shading switched on.
    if (!m_layout.m_pointFigure && m_color && g_chartSettings.showRdglineShading && m_layout.m_timeFrame <= 2) {
        // the band pass fills the hit list; the screen's list is kept
        std::vector<LIST_BAND_HIT> screen;
        screen.swap(m_bandHits);
        // Detached during the band pass, so that the bands' SVG comes from WriteListBandsSvg
        // alone, and attached again for the markups, which thus follow the bands in the text.
        chart.m_svg = nullptr;
        PaintBands(dc);
        WriteListBandsSvg(*this, sink, m_bandHits);
        chart.m_svg = &sink;
        m_bandHits.swap(screen);
    }
    PaintMarkups(*this, dc);
    chart.m_svg = nullptr;
}

std::string CChartExport::SvgDocumentText(CChartViewCore& view, const SVG_FRAME* frame) {
    CChartDoc* doc = view.GetDocument();
    // Several views are written only if both the frame and the document have more than one;
    // otherwise the given view alone fills the picture, sized by its layout.
    const bool multi = frame && frame->views.size() > 1 && doc && doc->Views().size() > 1;
    int w = view.m_layout.m_chartRight;
    int h = view.m_layout.m_chartBottom;
    if (multi) {
        w = frame->width;
        h = frame->height;
    }
    std::string out;
    WriteSvgHead(out, w, h);
    CSvgSink sink;
    if (!multi) {
        view.PaintSvgBody(sink);
        out += sink.Text();
    } else {
        for (const SVG_VIEW_PLACE& place : frame->views) {
            if (!place.view) continue;
            // One sink serves all views, so it is emptied before each; otherwise the text of
            // earlier views would be repeated.
            sink.Clear();
            // Each view draws from its own 0,0; the group moves it to its place in the frame.
            out += "<g transform=\"translate(" + std::to_string(place.x) + "," + std::to_string(place.y) + ")\">\n";
            place.view->PaintSvgBody(sink);
            out += sink.Text();
            out += "</g>\n";
        }
    }
    WriteSvgTail(out);
    return out;
}

EXPORT_RESULT CChartExport::WriteSvgDocument(CChartViewCore& view, const std::string& path, const SVG_FRAME* frame) {
    EXPORT_RESULT result;
    if (view.m_width <= 0 || view.m_height <= 0 || !view.Buffer()) {
        result.error = "The chart has no picture yet.";
        return result;
    }
    // without a given frame, the one the window reports (a split frame)
    SVG_FRAME own;
    // The frame pointer then refers to the local object, which lasts until the text has been
    // built.
    if (!frame && view.m_svgFrame && view.m_svgFrame(own)) frame = &own;
    // The body is collected in code page 1252 and converted as a whole, after which the line
    // breaks are set.
    const std::string text = WithCrLf(pv::Cp1252ToUtf8(SvgDocumentText(view, frame)));
    std::string error;
    result.ok = pv::SaveFileAtomic(path, text, &error);
    if (!result.ok) result.error = error.empty() ? "The file could not be written." : error;
    return result;
}

Bitmap CChartExport::PaintOffscreen(CChartViewCore& view, int stripHeight) {
    const int w = std::max(1, view.m_width);
    const int h = std::max(1, view.m_height) + std::max(0, stripHeight);
    pv::gfx::ImageCanvas dc(w, h);
    // The origin moves down by the strip, so the chart paints in its usual coordinates and leaves
    // the top rows free: with a strip of 20, its row 0 lands on row 20.
    dc.SetViewportOrg(0, stripHeight);
    PaintChart(view, dc);
    dc.SetViewportOrg(0, 0);
    return dc.GetBitmap();
}

Bitmap CChartExport::RenderCopy(CChartViewCore& view, int screenBits) {
    CChartDoc* doc = view.GetDocument();
    const CKestroChart& chart = doc->m_chart;
    pv::gfx::LogFont font;
    font.height = CopyTitleFontHeight(view.m_height);
    font.weight = pv::gfx::FW_BOLD;
    font.quality = pv::gfx::PROOF_QUALITY;
    font.pitchAndFamily = pv::gfx::FF_MODERN;
    font.faceName = "Arial";
    int t = 0;
    {
        // The title's height must be known before the picture can be allocated, so the font is
        // measured on a canvas of one pixel.
        pv::gfx::ImageCanvas measure(1, 1);
        measure.SelectFont(font);
        pv::gfx::TextMetrics tm;
        measure.GetTextMetrics(tm);
        t = tm.tmHeight;
    }
    Bitmap picture = PaintOffscreen(view, t);
    pv::gfx::ImageCanvas dc(picture);
    const int color = doc->m_blackWhite ? 0 : 1;
    Rect strip{-1, -1, std::max(1, view.m_width) + 1, t + 1};
    dc.FillRect(strip, pv::gfx::Brush::Solid(
                           CopyStripColor(chart.m_bkColor, color, screenBits, g_chartSettings.GetChartOption(18))));
    std::string name, symbol;
    doc->GetSecurityName(name);
    doc->GetSymbol(symbol);
    const std::string title = CopyTitleText(name, symbol, g_chartSettings.GetChartOption(1));
    dc.SelectFont(font);
    // The title is black on a black and white chart, where CopyStripColor gives a white strip.
    dc.SetTextColor(color ? chart.m_textColor : pv::gfx::kBlack);
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    // Starts at the plot's left edge to line up with the chart. DT_NOPREFIX prints an ampersand in
    // a name as it stands.
    Rect text{view.m_layout.m_plotLeft, 0, std::max(1, view.m_width), t};
    dc.DrawText(title, text, pv::gfx::DT_LEFT | pv::gfx::DT_NOPREFIX);
    return picture;
}

// The extension is compared in lower case, so "A.BMP" works. PNG is accepted as well, though
// kExportFileTypes does not offer it. A path without an extension ends in the unknown type error.
EXPORT_RESULT CChartExport::ExportFile(CChartViewCore& view, const std::string& path, const SVG_FRAME* frame) {
    EXPORT_RESULT result;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const std::string ext =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? Lower(path.substr(dot + 1)) : "";
    if (ext == "svg" || ext == "xml") return WriteSvgDocument(view, path, frame);
    if (view.m_width <= 0 || view.m_height <= 0 || !view.Buffer()) {
        result.error = "The chart has no picture yet.";
        return result;
    }
    std::string error;
    if (ext == "emf") {
        // Records the drawing calls instead of pixels, so the metafile holds the chart as drawing
        // records.
        pv::gfx::RecordingCanvas dc(view.m_width, view.m_height);
        PaintChart(view, dc);
        std::string symbol;
        view.GetDocument()->GetSymbol(symbol);
        result.ok = pv::gfx::WriteEmf(dc, path, pv::Cp1252ToUtf8("KESTRO - " + symbol), &error);
    } else if (ext == "bmp" || ext == "jpg" || ext == "tga" || ext == "tif" || ext == "png") {
        const Bitmap picture = PaintOffscreen(view);
        if (ext == "bmp") result.ok = pv::gfx::WriteBmp(picture, path, &error);
        else if (ext == "jpg") result.ok = pv::gfx::WriteJpeg(picture, path, 100, &error);
        else if (ext == "tga") result.ok = pv::gfx::WriteTga(picture, path, &error);
        else if (ext == "tif") result.ok = pv::gfx::WriteTiff(picture, path, pv::gfx::TiffCompression::PackBits, &error);
        else result.ok = pv::gfx::WritePng(picture, path, &error);
    } else {
        result.error = "No image type is known for the extension \"" + ext + "\".";
        return result;
    }
    // A writer that fails without giving a reason still leaves the caller a text to show.
    if (!result.ok) result.error = error.empty() ? "The file could not be written." : error;
    return result;
}

// Writes JPEG whatever the path's extension is, and reports failure by the return value alone.
bool CChartExport::WriteJpegFile(CChartViewCore& view, const std::string& path) {
    if (view.m_width <= 0 || view.m_height <= 0 || !view.Buffer()) return false;
    return pv::gfx::WriteJpeg(PaintOffscreen(view), path, 100);
}
